#pragma once

#include "tools/setup/ServerAddress.h"

#include <QSqlDatabase>
#include <QString>

// How to reach a MariaDB server: "host" or "host:port", user and password.
struct ServerLogin
{
    QString server;
    QString user;
    QString password;
};

// Small helpers around a MariaDB server: opening a connection, creating and dropping databases.
class MySqlServer
{
public:
    // A database name we accept: letters, digits, '_' and '$', at most 64 characters (it is put
    // into CREATE/DROP DATABASE as an identifier, so nothing else may get in).
    static bool isValidDatabaseName(const QString& name);

    // Opens `database` (a connection already added with the "QMYSQL" driver) on the server, on
    // `databaseName` or on no database when that is empty; utf8mb4, connect timeout 5 s.
    static bool open(QSqlDatabase& database, const ServerLogin& login, const QString& databaseName,
                     QString* error);

    // On an open server connection: whether the database exists; create (utf8mb4, no-pad binary
    // collation); drop.
    static bool databaseExists(const QSqlDatabase& server, const QString& name, bool* exists,
                               QString* error);
    static bool createDatabase(const QSqlDatabase& server, const QString& name, QString* error);
    static bool dropDatabase(const QSqlDatabase& server, const QString& name, QString* error);
};
