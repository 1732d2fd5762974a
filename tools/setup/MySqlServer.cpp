/*
 * Opens connections to a MariaDB server and creates, finds and drops databases on them. open()
 * comes first; the other calls that take a server run their SQL on the connection it opened. Each
 * reports failure by returning false and filling `error` when the caller gave one.
 */
#include "tools/setup/MySqlServer.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool execute(const QSqlDatabase& server, const QString& sql, QString* error)
{
    QSqlQuery query(server);
    if (query.exec(sql))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

bool MySqlServer::isValidDatabaseName(const QString& name)
{
    // The backtick is not among the allowed characters, so a matching name cannot end the quoted
    // identifier in CREATE or DROP DATABASE.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_$]{1,64}$"));
    return allowed.match(name).hasMatch();
}

bool MySqlServer::open(QSqlDatabase& database, const ServerLogin& login,
                       const QString& databaseName, QString* error)
{
    ServerAddress address;
    if (!ServerAddress::parse(login.server, &address)) {
        if (error)
            *error = QStringLiteral("the server \"%1\" is not \"host\" or \"host:port\"")
                         .arg(login.server);
        return false;
    }
    // Qt reads these settings when the connection opens, so they all have to be set before open().
    database.setHostName(address.host);
    database.setPort(address.port);
    database.setUserName(login.user);
    database.setPassword(login.password);
    database.setDatabaseName(databaseName);
    database.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5"));
    if (!database.open()) {
        if (error)
            *error = QStringLiteral("cannot connect to the MariaDB server %1: %2")
                         .arg(address.toString(), database.lastError().text());
        return false;
    }
    return execute(database, QStringLiteral("SET NAMES utf8mb4"), error);
}

// The return value tells whether the query ran, and `exists` is written only then. A caller must
// check the result before reading it.
bool MySqlServer::databaseExists(const QSqlDatabase& server, const QString& name, bool* exists,
                                 QString* error)
{
    QSqlQuery query(server);
    query.prepare(QStringLiteral(
        "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :Name"));
    // The name is a plain value here and can be bound. In CREATE and DROP DATABASE it is an
    // identifier, which cannot be a bound parameter, hence the name check there.
    query.bindValue(QStringLiteral(":Name"), name);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    *exists = query.next();
    return true;
}

bool MySqlServer::createDatabase(const QSqlDatabase& server, const QString& name, QString* error)
{
    if (!isValidDatabaseName(name)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a usable database name (letters, digits, _)")
                         .arg(name);
        return false;
    }
    // There is no IF NOT EXISTS, so a database of that name makes the call fail instead of being
    // reused. With the nopad collation trailing blanks count: 'a' and 'a ' differ.
    return execute(server,
                   QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE "
                                  "utf8mb4_general_nopad_ci")
                       .arg(name),
                   error);
}

bool MySqlServer::dropDatabase(const QSqlDatabase& server, const QString& name, QString* error)
{
    if (!isValidDatabaseName(name)) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a usable database name").arg(name);
        return false;
    }
    // Dropping a database that does not exist counts as success.
    return execute(server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name), error);
}
