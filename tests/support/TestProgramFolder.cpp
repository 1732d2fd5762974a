/*
 * Builds a temporary program folder with a database behind it, and takes both down again. The
 * constructor makes the subfolders, then either copies a SQLite template built once per process or
 * asks a pool for a server database, making a new one when the pool has none that can be reset.
 * The destructor removes the Qt connection first and only then hands a ready server database back
 * to the pool. A failure during construction leaves m_ready false and a message in m_error, so
 * callers check isReady() before using anything else.
 */
#include "tests/support/TestProgramFolder.h"

#include "platform/credentials/ServerPasswordStore.h"
#include "tests/support/FakeKeyring.h"

#include "platform/db/DbConnection.h"

#include "tools/setup/AdminAccount.h"
#include "tools/setup/DatabaseScripts.h"
#include "tools/setup/MySqlServer.h"
#include "tools/setup/SchemaInstaller.h"
#include "tools/setup/ScopedConnection.h"
#include "tools/setup/ServerDatabaseSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace {

// Parents come with their children: mkpath makes Backup on the way to Backup/Hour.
const QStringList programSubfolders = {
    QStringLiteral("Backup/Hour"), QStringLiteral("Backup/Month"), QStringLiteral("Archive"),
    QStringLiteral("Archive/Doc"), QStringLiteral("Lib"),          QStringLiteral("Rep"),
};

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// The server is joined as "host:port". Unset variables would give just ":", which is why
// makeMySql() asks skipReason() before it uses this login.
ServerLogin testServerLogin()
{
    return {env("CUSPWELL_TEST_MYSQL_HOST") + QLatin1Char(':') + env("CUSPWELL_TEST_MYSQL_PORT"),
            env("CUSPWELL_TEST_MYSQL_USER"), env("CUSPWELL_TEST_MYSQL_PASSWORD")};
}

// The schema is built once per test process and copied for every fixture.
QString sqliteTemplate(QString* error)
{
    static QTemporaryDir folder;
    static QString path;
    static QString failure;
    // Success and failure are both remembered, so a template that could not be built is not tried
    // again and every later fixture gets the same message.
    if (path.isEmpty() && failure.isEmpty()) {
        const QString candidate = folder.filePath(QStringLiteral("Data.db"));
        ScopedConnection connection(QStringLiteral("QSQLITE"), QStringLiteral("cuspwell-template"));
        connection.database().setDatabaseName(candidate);
        if (!folder.isValid() || !connection.database().open()) {
            failure = QStringLiteral("cannot make the template database in %1").arg(folder.path());
        } else {
            SchemaInstaller installer(connection.database());
            // The path is set only after the whole schema is installed, so a half-built template
            // is never copied.
            if (installer.install())
                path = candidate;
            else
                failure = installer.errorText();
        }
    }
    if (path.isEmpty() && error)
        *error = failure;
    return path;
}

// Making a MariaDB database costs most of a second (one file per table), so a test process keeps
// the databases of finished fixtures and empties them for the next one: every table truncated
// (which also restarts its keys) and the reference data put back. A database whose tables or
// columns a test changed is dropped instead. The kept ones are dropped when the application ends.
class MySqlDatabasePool
{
public:
    static MySqlDatabasePool& instance()
    {
        static MySqlDatabasePool pool;
        return pool;
    }

    // A kept database made fresh again on `db` (an added, unopened QMYSQL connection), or false.
    bool takeReset(QSqlDatabase& db, QString* name)
    {
        // The database given back last is tried first. It leaves the list before it is tested, so
        // one that cannot be reset is never offered again, and the loop ends with a success or an
        // empty list.
        while (!m_free.isEmpty()) {
            const QString candidate = m_free.takeLast();
            QString error;
            // The lock limit must be set before reset(), whose TRUNCATE statements may have to
            // wait for another connection. On success `db` stays open on the candidate and becomes
            // the fixture's own connection.
            if (MySqlServer::open(db, testServerLogin(), candidate, &error)
                && limitLockWaits(db) && reset(db, candidate)) {
                *name = candidate;
                return true;
            }
            // Closed first so that this connection does not keep the database busy while drop()
            // works over another one. The next candidate, or makeMySql(), opens `db` again.
            db.close();
            drop(candidate);
        }
        return false;
    }

    // Remembers the shape of a freshly made database, to recognise it later.
    void noteFresh(const QSqlDatabase& db, const QString& name)
    {
        // Only the first fresh database is measured, and the later ones are held to the same
        // shape. As long as this is empty, reset() refuses every kept database.
        if (m_expectedFingerprint.isEmpty())
            m_expectedFingerprint = fingerprint(db, name);
    }

    // Keeps the database for a later fixture, or drops it when there is no application whose end
    // would drop it.
    void giveBack(const QString& name)
    {
        if (!QCoreApplication::instance()) {
            drop(name);
            return;
        }
        if (!m_cleanupRegistered) {
            qAddPostRoutine(&MySqlDatabasePool::dropAll);
            m_cleanupRegistered = true;
        }
        m_free << name;
    }

    // Connects without naming a database, since the named one is about to go. A failure is only a
    // warning: a database left behind does not fail the test that used it.
    static void drop(const QString& name)
    {
        ScopedConnection server(QStringLiteral("QMYSQL"), QStringLiteral("cuspwell-test-drop"));
        QString error;
        if (!MySqlServer::open(server.database(), testServerLogin(), QString(), &error)
            || !limitLockWaits(server.database())
            || !MySqlServer::dropDatabase(server.database(), name, &error))
            qWarning("TestProgramFolder: cannot drop %s: %s", qPrintable(name), qPrintable(error));
    }

    // Static because qAddPostRoutine takes a plain function. The list is emptied at the end, so a
    // call through dropKeptDatabases() leaves nothing for the routine at the application's end to
    // drop twice.
    static void dropAll()
    {
        MySqlDatabasePool& pool = instance();
        for (const QString& name : std::as_const(pool.m_free))
            drop(name);
        pool.m_free.clear();
    }

private:
    // A connection that a test left open on the database may still hold locks; wait for them a
    // few seconds, not the server's default of a day.
    static bool limitLockWaits(const QSqlDatabase& db)
    {
        QSqlQuery query(db);
        return query.exec(QStringLiteral("SET SESSION lock_wait_timeout = 10"));
    }

    // Gives "columns/checksum sum", for example "3/600" for three columns whose checksums are 100,
    // 200 and 300. A sum does not depend on the order of the rows. CONCAT_WS leaves out a null
    // collation, while a null default counts as '-'. Only columns are looked at, so a test that
    // adds a trigger must drop it itself, as RefusingTrigger does.
    static QString fingerprint(const QSqlDatabase& db, const QString& name)
    {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "SELECT COUNT(*), COALESCE(SUM(CRC32(CONCAT_WS(',', TABLE_NAME, COLUMN_NAME, "
            "COLUMN_TYPE, ORDINAL_POSITION, IS_NULLABLE, COALESCE(COLUMN_DEFAULT, '-'), "
            "COLLATION_NAME))), 0) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = :db"));
        query.bindValue(QStringLiteral(":db"), name);
        // An empty result never matches a noted fingerprint, which has at least the slash in it.
        if (!query.exec() || !query.next())
            return {};
        return query.value(0).toString() + QLatin1Char('/') + query.value(1).toString();
    }

    // Any false from here makes takeReset() drop the database, so a reset that stops halfway needs
    // no repair.
    bool reset(QSqlDatabase& db, const QString& name)
    {
        if (m_expectedFingerprint.isEmpty() || fingerprint(db, name) != m_expectedFingerprint)
            return false;
        QSqlQuery query(db);
        // BASE TABLE leaves out the views, which cannot be truncated.
        query.prepare(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                     "TABLE_SCHEMA = :db AND TABLE_TYPE = 'BASE TABLE'"));
        query.bindValue(QStringLiteral(":db"), name);
        if (!query.exec())
            return false;
        QStringList tables;
        // The names are collected first because the same query object runs the TRUNCATE
        // statements, which would end this result.
        while (query.next())
            tables << query.value(0).toString();
        // A table name cannot be bound as a value and goes into the statement's text, so one with
        // other characters, such as a backquote, ends the reset.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
        for (const QString& table : std::as_const(tables)) {
            if (!plainName.match(table).hasMatch()
                || !query.exec(QStringLiteral("TRUNCATE TABLE `%1`").arg(table)))
                return false;
        }
        QString error;
        const QStringList reference = DatabaseScripts::referenceStatements(&error);
        // TRUNCATE commits by itself on this server, so the transaction starts after it and covers
        // only the reference rows. An empty list of statements counts as a failure, as the tables
        // would stay without their data.
        if (reference.isEmpty() || !db.transaction())
            return false;
        for (const QString& statement : reference) {
            if (!query.exec(statement)) {
                db.rollback();
                return false;
            }
        }
        return db.commit();
    }

    // Names of databases that no fixture is using: giveBack() adds one, takeReset() takes it out.
    QStringList m_free;
    QString m_expectedFingerprint;
    bool m_cleanupRegistered = false;
};

} // namespace

bool TestProgramFolder::testOnMySql()
{
    // The comparison is exact: "mysql" in small letters, or no value, means SQLite.
    return env("CUSPWELL_TEST_ENGINE") == QLatin1String("MySQL");
}

void TestProgramFolder::dropKeptDatabases()
{
    MySqlDatabasePool::dropAll();
}

TestProgramFolder::Engine TestProgramFolder::engineFromEnvironment()
{
    return testOnMySql() ? Engine::MySql : Engine::SQLite;
}

QString TestProgramFolder::skipReason()
{
    if (!testOnMySql())
        return {};
    for (const char* name : {"CUSPWELL_TEST_MYSQL_HOST", "CUSPWELL_TEST_MYSQL_PORT",
                             "CUSPWELL_TEST_MYSQL_USER", "CUSPWELL_TEST_MYSQL_PASSWORD"}) {
        // A variable that is set but empty passes, so a test account without a password can be
        // used. The first missing name is the one reported.
        if (!qEnvironmentVariableIsSet(name))
            return QStringLiteral("MariaDB test server not configured (%1 is not set)")
                .arg(QLatin1String(name));
    }
    return {};
}

TestProgramFolder::TestProgramFolder(Engine engine)
    : m_engine(engine), m_folder(std::make_unique<QTemporaryDir>())
{
    // Set before the first early return, because the destructor looks this name up however far
    // construction came.
    m_connectionName = ScopedConnection::uniqueName(QStringLiteral("cuspwell-test"));
    if (!m_folder->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder: %1").arg(m_folder->errorString());
        return;
    }
    const QDir root(m_folder->path());
    for (const QString& sub : programSubfolders) {
        if (!root.mkpath(sub)) {
            m_error = QStringLiteral("cannot make %1").arg(root.filePath(sub));
            return;
        }
    }
    m_ready = engine == Engine::SQLite ? makeSqlite() : makeMySql();
}

// The temporary folder is a member and goes after this body, so the SQLite connection is closed
// before its file is deleted.
TestProgramFolder::~TestProgramFolder()
{
    // The inner block ends the local handle before removeDatabase(), which warns about a
    // connection still in use when a copy is alive. A fixture that failed early never added the
    // connection, hence the check.
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (m_engine == Engine::MySql && !m_databaseName.isEmpty()) {
        // Only a database that was completely set up may be reused; one that was made but could
        // not be opened is dropped.
        if (m_ready)
            MySqlDatabasePool::instance().giveBack(m_databaseName);
        else
            MySqlDatabasePool::drop(m_databaseName);
    }
}

bool TestProgramFolder::makeSqlite()
{
    const QString source = sqliteTemplate(&m_error);
    if (source.isEmpty())
        return false;
    m_databaseName = filePath(QStringLiteral("Data.db"));
    if (!QFile::copy(source, m_databaseName)) {
        m_error = QStringLiteral("cannot copy the database to %1").arg(m_databaseName);
        return false;
    }
    // QFile::copy takes over the template's permissions, so the owner's read and write access is
    // set explicitly.
    QFile::setPermissions(m_databaseName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_databaseName);
    if (!db.open()) {
        m_error = QStringLiteral("cannot open %1").arg(m_databaseName);
        return false;
    }
    return true;
}

bool TestProgramFolder::makeMySql()
{
    const QString reason = skipReason();
    if (!reason.isEmpty()) {
        m_error = reason;
        return false;
    }
    const ServerLogin login = testServerLogin();
    m_server = login.server;
    m_user = login.user;
    m_password = login.password;
    // Added but not opened, as takeReset() expects. When it returns false the same connection
    // serves the new database below.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_connectionName);
    if (MySqlDatabasePool::instance().takeReset(db, &m_databaseName))
        return true;

    static std::atomic<int> counter{0};
    // For example cuspwell_test_4711_2_52340: the process id separates programs running at once,
    // the counter the databases of one program, and the random part (0 to 999999) a leftover from
    // an earlier process with the same id.
    const QString name = QStringLiteral("cuspwell_test_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter)
                             .arg(QRandomGenerator::global()->bounded(1000000));
    ServerDatabaseSetup setup(login, name);
    if (!setup.apply(QString())) {
        m_error = setup.errorText();
        return false;
    }
    // Recorded after the setup but before the open, so the destructor drops the new database if
    // opening it fails.
    m_databaseName = name;
    if (!MySqlServer::open(db, login, name, &m_error))
        return false;
    MySqlDatabasePool::instance().noteFresh(db, name);
    return true;
}

QString TestProgramFolder::folder() const
{
    return m_folder->path();
}

QString TestProgramFolder::filePath(const QString& relative) const
{
    return QDir(m_folder->path()).filePath(relative);
}

QSqlDatabase TestProgramFolder::database() const
{
    // The false keeps Qt from opening a closed connection behind the test's back. The returned
    // handle is a copy and should be gone before the fixture is.
    return QSqlDatabase::database(m_connectionName, false);
}

QString TestProgramFolder::driverId() const
{
    return isMySql() ? QStringLiteral("MySQL") : QStringLiteral("SQLite");
}

QString TestProgramFolder::databaseName() const
{
    return m_databaseName;
}

QString TestProgramFolder::server() const
{
    return m_server;
}

QString TestProgramFolder::userName() const
{
    return m_user;
}

QString TestProgramFolder::password() const
{
    return m_password;
}

bool TestProgramFolder::writeConnectionDefs() const
{
    QFile file(filePath(QStringLiteral("FDConnectionDefs.ini")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // All four values go in through one arg() call, so a "%2" inside a path is not filled in
    // again. On SQLite the Server and User_Name lines are still written, with nothing after the
    // "=".
    const QString text = QStringLiteral("[ConnectionDef1]\nDatabase=%1\nDriverID=%2\nServer=%3\nUser_Name=%4\n")
                             .arg(m_databaseName, driverId(), m_server, m_user);
    if (file.write(text.toUtf8()) < 0 || !file.flush())
        return false;
    if (!isMySql())
        return true;
    // The password goes where the setup puts it on a computer without a keyring service: tests
    // never reach the desktop's keyring.
    FakeKeyring noKeyring(false);
    // Stored under server, user and database together; a reader must give the same three.
    return ServerPasswordStore(noKeyring, folder()).store({m_server, m_user, m_databaseName}, m_password).has_value();
}

bool TestProgramFolder::addReports(const QStringList& names) const
{
    for (const QString& name : names) {
        const QString target = filePath(QStringLiteral("Rep/") + name);
        // QFile::copy refuses to overwrite, so an older template has to go first. The loop stops
        // at the first failure and leaves the templates copied before it in place.
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports/") + name, target)) {
            qWarning("TestProgramFolder: cannot copy the report template %s", qPrintable(name));
            return false;
        }
    }
    return true;
}

bool TestProgramFolder::addShippedReports() const
{
    const QDir shipped(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports"));
    const QStringList names = shipped.entryList({QStringLiteral("*.fr3")}, QDir::Files);
    // An empty list counts as a failure, so a wrong source path cannot pass as "nothing to copy".
    return !names.isEmpty() && addReports(names);
}

bool TestProgramFolder::addChartTemplate() const
{
    // Nothing is removed first here, so a second call on the same folder returns false.
    return QFile::copy(QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx"),
                       filePath(QStringLiteral("Data.idx")));
}

int TestProgramFolder::addUser(const QString& userName, const QString& password)
{
    QString error;
    const int id = AdminAccount::create(database(), userName, password, &error);
    // Only the message changes: isReady() stays true after a user could not be added.
    if (id < 0)
        m_error = error;
    return id;
}

ConnectionSettings TestProgramFolder::connectionSettings() const
{
    return {driverId(), databaseName(), server(), userName(), password()};
}

std::unique_ptr<DbConnection> TestProgramFolder::openConnection() const
{
    static int serial = 0;
    // The serial gives each connection its own Qt name, ending in _program1, _program2 and so on,
    // so none replaces the fixture's or another's. Let it go before the fixture ends, as an open
    // one may hold locks on a database the pool wants to empty.
    auto connection = std::make_unique<DbConnection>(QStringLiteral("%1_program%2").arg(m_connectionName).arg(++serial));
    connection->setSettings(connectionSettings());
    connection->open();
    return connection;
}
