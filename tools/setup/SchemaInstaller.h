#pragma once

#include "tools/setup/SchemaDialect.h"

#include <QSqlDatabase>
#include <QString>

// Makes the program's tables, view and reference data in an open, empty database (SQLite or
// MariaDB), from the files of db/. The reference data goes in as one transaction; on SQLite the
// schema does too, so a failure leaves nothing behind there.
class SchemaInstaller
{
public:
    explicit SchemaInstaller(const QSqlDatabase& database);

    // True when the database already holds tables or views.
    bool hasTables() const;

    // Creates everything; refuses a database that already has tables. False with errorText() set
    // on any failure.
    bool install();

    QString errorText() const { return m_error; }

private:
    bool run(const QStringList& statements);

    QSqlDatabase m_database;
    QString m_error;
};
