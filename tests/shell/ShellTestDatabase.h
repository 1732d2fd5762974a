/*
 * Builds, in its constructor, the program folder, the admin user and an open connection, and stops
 * at the first step that fails, leaving a skip reason or an error text behind. A test asks
 * skipReason() first, then isReady(), and only then uses the accessors.
 */
#pragma once

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "tests/support/TestProgramFolder.h"

#include <QString>

#include <memory>

// A fresh program folder and database (SQLite or MariaDB, as the test run asks) with one user
// "admin" holding every right, and the program's own connection to it.
class ShellTestDatabase
{
public:
    ShellTestDatabase()
    {
        m_skip = TestProgramFolder::skipReason();
        if (!m_skip.isEmpty())
            return;
        m_folder = std::make_unique<TestProgramFolder>();
        if (!m_folder->isReady()) {
            m_error = m_folder->errorText();
            return;
        }
        if (m_folder->addUser(QStringLiteral("admin"), QStringLiteral("admin password")) < 0) {
            m_error = QStringLiteral("the admin user could not be added");
            return;
        }
        // Counts over all objects of the process, so two of them alive together get different
        // connection names: shell_test_1, then shell_test_2.
        static int serial = 0;
        m_connection = std::make_unique<DbConnection>(QStringLiteral("shell_test_%1").arg(++serial));
        ConnectionSettings settings;
        settings.driverId = m_folder->driverId();
        settings.database = m_folder->databaseName();
        settings.server = m_folder->server();
        settings.userName = m_folder->userName();
        settings.password = m_folder->password();
        m_connection->setSettings(settings);
        try {
            m_connection->open();
        } catch (const DbError& e) {
            m_error = e.message();
        }
    }

    bool isReady() const { return m_error.isEmpty() && m_connection && m_connection->isOpen(); }
    QString skipReason() const { return m_skip; }
    QString error() const { return m_error; }
    DbConnection* connection() const { return m_connection.get(); }
    // Needs a folder: after a skip m_folder is null, and this would dereference it.
    TestProgramFolder& fixture() const { return *m_folder; }
    QString folder() const { return m_folder->folder(); }

private:
    // Declared before m_connection and so destroyed after it: the connection goes while its
    // database is still there.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<DbConnection> m_connection;
    QString m_skip;
    QString m_error;
};
