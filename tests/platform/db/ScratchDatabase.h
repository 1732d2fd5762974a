/*
 * Gives a test its own empty database and an open connection to it, and removes both when the
 * object goes out of scope. create() has to return true before connection() is used, because the
 * connection pointer is null until then. The settings it fills in also drive the administrative
 * connection that creates and drops the server database. Tests normally go through the
 * SCRATCH_DATABASE macro, which turns a failed create() into a skipped or failed test.
 */
#pragma once

// A throw-away database for the data-layer tests: an empty SQLite file in a temporary folder, or,
// when CUSPWELL_TEST_ENGINE is "MySQL", a scratch database on the MariaDB server named by
// CUSPWELL_TEST_MYSQL_HOST/PORT/USER/PASSWORD, dropped again at the end.

#include "platform/db/DbConnection.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>

class ScratchDatabase
{
public:
    static bool wantsMySql() { return qEnvironmentVariable("CUSPWELL_TEST_ENGINE") == QLatin1String("MySQL"); }

    // False (with the reason) when the engine asked for cannot be used here.
    bool create(QString* reason)
    {
        // The process id keeps parallel test programs apart and the counter keeps databases within
        // one program apart: the second one in process 4120 gets the suffix 4120_2.
        static int counter = 0;
        const QString suffix = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        m_connectionName = QStringLiteral("scratch_") + suffix;
        if (!wantsMySql()) {
            if (!m_dir.isValid()) {
                *reason = QStringLiteral("no temporary folder");
                return false;
            }
            m_settings.driverId = QStringLiteral("SQLite");
            m_settings.database = m_dir.filePath(QStringLiteral("Data.db"));
            QFile file(m_settings.database);
            // Opening for writing creates the file with no content, which SQLite accepts as an
            // empty database. It has to exist beforehand because DbConnection refuses a missing
            // SQLite file.
            if (!file.open(QIODevice::WriteOnly)) {
                *reason = QStringLiteral("cannot create the database file");
                return false;
            }
            file.close();
        } else {
            const QString host = qEnvironmentVariable("CUSPWELL_TEST_MYSQL_HOST");
            const QString user = qEnvironmentVariable("CUSPWELL_TEST_MYSQL_USER");
            if (host.isEmpty() || user.isEmpty()) {
                *reason = QStringLiteral("CUSPWELL_TEST_MYSQL_HOST/USER are not set");
                // Set only for missing server settings, so that the macro skips the test. A server
                // that is configured but refuses the work leaves it false, and the test fails.
                m_unavailable = true;
                return false;
            }
            const QString port = qEnvironmentVariable("CUSPWELL_TEST_MYSQL_PORT", QStringLiteral("3306"));
            m_settings.driverId = QStringLiteral("MySQL");
            // Host and port travel as one string, such as localhost:3306; admin() splits it again
            // at the colon.
            m_settings.server = host + QLatin1Char(':') + port;
            m_settings.userName = user;
            m_settings.password = qEnvironmentVariable("CUSPWELL_TEST_MYSQL_PASSWORD");
            m_settings.database = QStringLiteral("cuspwell_h1_") + suffix;
            // The name cannot be a bound parameter, so it is put into the text; it holds only a
            // fixed prefix, digits and underscores and needs no quoting. Under a NO PAD collation
            // trailing spaces count in comparisons, as they do in SQLite.
            if (!admin(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_nopad_ci").arg(m_settings.database), reason))
                return false;
            // Set only once the database exists, and before open(), which reports failure by
            // throwing: the destructor then still drops the database.
            m_dropDatabase = true;
        }
        m_connection = std::make_unique<DbConnection>(m_connectionName);
        m_connection->setSettings(m_settings);
        m_connection->open();
        return true;
    }

    ~ScratchDatabase()
    {
        // The connection goes before the database it uses is dropped. For SQLite it is also gone
        // before m_dir deletes the folder, which happens after this body.
        m_connection.reset();
        if (m_dropDatabase) {
            QString ignored;
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_settings.database), &ignored);
        }
    }

    DbConnection& connection() { return *m_connection; }
    const ConnectionSettings& settings() const { return m_settings; }
    bool isMySql() const { return m_settings.driverId == QLatin1String("MySQL"); }
    // The key column of a table, in the engine's own words.
    QString keyColumn(const QString& name = QStringLiteral("ID")) const
    {
        // With AUTOINCREMENT SQLite does not hand out the key of a deleted highest row again,
        // which the connection tests rely on.
        return isMySql() ? name + QStringLiteral(" INT NOT NULL AUTO_INCREMENT PRIMARY KEY")
                         : name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    }
    QString folder() const { return m_dir.path(); }

private:
    // Runs one statement on a short-lived connection that names no database, since the one in
    // m_settings does not exist yet or is about to be dropped. Needs m_connectionName and the
    // server settings filled in first.
    bool admin(const QString& sql, QString* reason)
    {
        const QString name = m_connectionName + QStringLiteral("_admin");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
            const QStringList server = m_settings.server.split(QLatin1Char(':'));
            db.setHostName(server.value(0));
            db.setPort(server.value(1).toInt());
            db.setUserName(m_settings.userName);
            db.setPassword(m_settings.password);
            if (!db.open()) {
                *reason = db.lastError().text();
            } else {
                QSqlQuery query(db);
                ok = query.exec(sql);
                if (!ok)
                    *reason = query.lastError().text();
            }
        }
        // Must come after the block above: Qt warns and invalidates queries if a QSqlDatabase or
        // QSqlQuery still uses the connection being removed.
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

    QTemporaryDir m_dir;
    QString m_connectionName;
    ConnectionSettings m_settings;
    std::unique_ptr<DbConnection> m_connection;
    bool m_dropDatabase = false;
    bool m_unavailable = false;

public:
    bool unavailable() const { return m_unavailable; }
};

// The object is declared outside the inner block so that it lives until the test function ends,
// while reason_ stays local. QSKIP and QFAIL leave the function they stand in, so the macro
// belongs directly in a test function that returns void.
#define SCRATCH_DATABASE(db)                                                                       \
    ScratchDatabase db;                                                                            \
    {                                                                                              \
        QString reason_;                                                                           \
        if (!db.create(&reason_)) {                                                                \
            if (db.unavailable())                                                                  \
                QSKIP(qPrintable(QStringLiteral("MariaDB not available: ") + reason_));            \
            QFAIL(qPrintable(reason_));                                                            \
        }                                                                                          \
    }
