#pragma once

#include "tools/setup/MySqlServer.h"

#include <QString>

// Puts the program's tables, reference data and first user "admin" into a database on a MariaDB
// server. The database is created when it does not exist; one that already holds tables is
// refused. A database this run created is dropped again when a later step fails.
class ServerDatabaseSetup
{
public:
    ServerDatabaseSetup(ServerLogin login, QString databaseName);

    // `adminPassword` empty: no user is created (test databases).
    bool apply(const QString& adminPassword);

    QString errorText() const { return m_error; }

private:
    ServerLogin m_login;
    QString m_databaseName;
    QString m_error;
};
