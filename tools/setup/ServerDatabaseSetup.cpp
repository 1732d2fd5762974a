/*
 * Works with two connections: one to the server without a database, which checks for, creates and
 * if need be drops the database, and one inside that database, which installs the schema and the
 * first user. The first stays open throughout, so it can still undo the creation after the second
 * has failed.
 */
#include "tools/setup/ServerDatabaseSetup.h"

#include "tools/setup/AdminAccount.h"
#include "tools/setup/SchemaInstaller.h"
#include "tools/setup/ScopedConnection.h"

ServerDatabaseSetup::ServerDatabaseSetup(ServerLogin login, QString databaseName)
    : m_login(std::move(login)), m_databaseName(std::move(databaseName))
{
}

bool ServerDatabaseSetup::apply(const QString& adminPassword)
{
    m_error.clear();
    if (!MySqlServer::isValidDatabaseName(m_databaseName)) {
        m_error = QStringLiteral("\"%1\" is not a usable database name (letters, digits, _)")
                      .arg(m_databaseName);
        return false;
    }
    ScopedConnection server(QStringLiteral("QMYSQL"), QStringLiteral("cuspwell-setup-server"));
    if (!MySqlServer::open(server.database(), m_login, QString(), &m_error))
        return false;
    // Remembered for the cleanup below: true means the database was there before and must not be
    // dropped.
    bool exists = false;
    if (!MySqlServer::databaseExists(server.database(), m_databaseName, &exists, &m_error))
        return false;
    if (!exists && !MySqlServer::createDatabase(server.database(), m_databaseName, &m_error))
        return false;

    bool done = false;
    {
        ScopedConnection connection(QStringLiteral("QMYSQL"), QStringLiteral("cuspwell-setup-db"));
        if (MySqlServer::open(connection.database(), m_login, m_databaseName, &m_error)) {
            // The installer holds its own copy of the handle; it is destroyed before the
            // connection, which can then remove its name.
            SchemaInstaller installer(connection.database());
            if (!installer.install()) {
                m_error = QStringLiteral("cannot make the database %1: %2")
                              .arg(m_databaseName, installer.errorText());
            } else if (adminPassword.isEmpty()) {
                done = true;
            } else {
                QString error;
                done = AdminAccount::create(connection.database(),
                                            QLatin1String(AdminAccount::defaultUserName),
                                            adminPassword, &error)
                    > 0;
                if (!done)
                    m_error = QStringLiteral("cannot create the user admin: %1").arg(error);
            }
        }
    }
    // The inner block has closed its connection by now. The drop's own error is discarded so that
    // m_error keeps the first cause.
    if (!done && !exists) {
        QString ignored;
        MySqlServer::dropDatabase(server.database(), m_databaseName, &ignored);
    }
    return done;
}
