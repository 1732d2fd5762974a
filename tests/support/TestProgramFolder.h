#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

class DbConnection;
struct ConnectionSettings;

// A fresh program folder with a fresh database made from db/ (tables, view, reference data; no
// user), one per test. The engine follows CUSPWELL_TEST_ENGINE: "MySQL" gives a uniquely named
// database on the MariaDB test server (CUSPWELL_TEST_MYSQL_HOST/PORT/USER/PASSWORD); anything else
// gives Data.db in the folder. A finished fixture's server database is emptied and handed to the
// next fixture of the same process (much quicker than making one; a database whose tables a test
// changed is replaced), and dropped when the test application ends.
//
//     void tst_X::balances()
//     {
//         CUSPWELL_TEST_FOLDER(fixture);            // skips when MariaDB is asked but not set up
//         QSqlQuery query(fixture.database());
//         ...
//     }
//
// The folder (a temporary folder, removed by the destructor) holds Backup/Hour, Backup/Month,
// Archive, Archive/Doc, Lib and Rep; on SQLite also Data.db. `writeConnectionDefs()` adds
// FDConnectionDefs.ini with the settings below, so a program started on the folder finds the
// same database.
class TestProgramFolder
{
public:
    enum class Engine { SQLite, MySql };

    // CUSPWELL_TEST_ENGINE says "MySQL".
    static bool testOnMySql();
    static Engine engineFromEnvironment();
    // Why a test cannot run here (MariaDB asked for, but its CUSPWELL_TEST_MYSQL_* variables are
    // missing); empty when it can.
    static QString skipReason();
    // Drops now the server databases kept for later fixtures (otherwise dropped when the
    // application ends), e.g. before the server itself is stopped.
    static void dropKeptDatabases();

    explicit TestProgramFolder(Engine engine = engineFromEnvironment());
    ~TestProgramFolder();
    TestProgramFolder(const TestProgramFolder&) = delete;
    TestProgramFolder& operator=(const TestProgramFolder&) = delete;

    // False (with errorText()) when the folder or the database could not be made.
    bool isReady() const { return m_ready; }
    QString errorText() const { return m_error; }

    Engine engine() const { return m_engine; }
    bool isMySql() const { return m_engine == Engine::MySql; }

    // The program folder and a path inside it ("Rep/1001.fr3").
    QString folder() const;
    QString filePath(const QString& relative) const;

    // The open connection to the fixture's database, under a Qt connection name of its own.
    QSqlDatabase database() const;
    QString connectionName() const { return m_connectionName; }

    // The settings a program would use for this database.
    QString driverId() const;     // "SQLite" or "MySQL"
    QString databaseName() const; // SQLite: the path of Data.db; MySQL: the database name
    QString server() const;       // "host:port"; empty on SQLite
    QString userName() const;     // empty on SQLite
    QString password() const;     // empty on SQLite

    // The same settings as the program's connection takes them.
    ConnectionSettings connectionSettings() const;
    // A program connection (DbConnection) of its own on the fixture's database, open.
    std::unique_ptr<DbConnection> openConnection() const;

    // Writes FDConnectionDefs.ini ([ConnectionDef1] Database, DriverID, Server, User_Name) into
    // the folder; on MariaDB the password goes into the folder's private ServerPassword.ini, as
    // the setup keeps it where no keyring service runs.
    bool writeConnectionDefs() const;

    // Copies the named report templates the program ships (tools/reports: "1002.fr3") into Rep,
    // in place of any there.
    bool addReports(const QStringList& names) const;
    // Copies every report template the program ships into Rep.
    bool addShippedReports() const;
    // Copies the tooth chart template the build makes (Data.idx) into the folder.
    bool addChartTemplate() const;

    // Adds a user with every right (as the setup makes "admin"); returns its TblUsers.ID or -1.
    int addUser(const QString& userName, const QString& password);

private:
    bool makeSqlite();
    bool makeMySql();

    Engine m_engine;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_connectionName;
    QString m_databaseName;
    QString m_server;
    QString m_user;
    QString m_password;
    bool m_ready = false;
    QString m_error;
};

// Declares a ready TestProgramFolder `name`, or skips / fails the current test function.
#define CUSPWELL_TEST_FOLDER(name)                                                                 \
    if (const QString cuspwellSkipReason = TestProgramFolder::skipReason();                       \
        !cuspwellSkipReason.isEmpty())                                                             \
        QSKIP(qPrintable(cuspwellSkipReason));                                                     \
    TestProgramFolder name;                                                                        \
    QVERIFY2(name.isReady(), qPrintable(name.errorText()))

// Makes a fresh ready TestProgramFolder in the std::unique_ptr `pointer` (a fixture that init()
// makes for every test function), or skips / fails the current test function.
#define CUSPWELL_NEW_TEST_FOLDER(pointer)                                                          \
    if (const QString cuspwellSkipReason = TestProgramFolder::skipReason();                       \
        !cuspwellSkipReason.isEmpty())                                                             \
        QSKIP(qPrintable(cuspwellSkipReason));                                                     \
    pointer = std::make_unique<TestProgramFolder>();                                               \
    QVERIFY2(pointer->isReady(), qPrintable(pointer->errorText()))
