#pragma once

#include <QSqlDatabase>
#include <QString>

// The first user of a new database: a TblUsers row whose password is stored only as a hash, and
// one TblUser rights row per tblPer template row with every right granted, in one transaction.
class AdminAccount
{
public:
    static constexpr const char* defaultUserName = "admin";

    // Creates the user; returns its TblUsers.ID, or -1 with `error` set (nothing is left behind).
    static int create(const QSqlDatabase& database, const QString& userName,
                      const QString& password, QString* error = nullptr);
};
