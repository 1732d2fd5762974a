// Setting up the database on a MariaDB server. The tests that need the server run in the
// "mysql" registration only. CUSPWELL_BOTH_ENGINES
#include "platform/credentials/PasswordHash.h"
#include "tests/support/TestProgramFolder.h"
#include "tools/setup/MySqlServer.h"
#include "tools/setup/ScopedConnection.h"
#include "tools/setup/ServerDatabaseSetup.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QtTest/QtTest>

namespace {

// Builds databases through ServerDatabaseSetup and the cuspwell-setup program, then reads the
// tables back over separate QMYSQL connections. The address and account come from environment
// variables and serve the setup, the checks and the clean-up alike. QtTest runs init() before each
// test function, and the tests that need the server skip themselves on the flag it sets. Those
// tests hand a unique name to a DropAtEnd guard before creating anything. The tests for
// unreachable servers and unusable names run without a server.
ServerLogin testLogin()
{
    return {qEnvironmentVariable("CUSPWELL_TEST_MYSQL_HOST") + QLatin1Char(':')
                + qEnvironmentVariable("CUSPWELL_TEST_MYSQL_PORT"),
            qEnvironmentVariable("CUSPWELL_TEST_MYSQL_USER"),
            qEnvironmentVariable("CUSPWELL_TEST_MYSQL_PASSWORD")};
}

// The process id keeps two runs on one server apart, and the tag keeps the tests of one run apart:
// "admin" in process 4711 gives cuspwell_tst_admin_4711.
QString uniqueName(const char* what)
{
    return QStringLiteral("cuspwell_tst_%1_%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

// Drops the database when the test ends, whatever happened.
struct DropAtEnd
{
    QString name;
    // A failed QVERIFY returns from the test early, and this still runs. Connections declared
    // after the guard are destroyed before it, so the test has let go of the database by then. It
    // logs in without choosing a database and ignores errors, which cannot change the result.
    ~DropAtEnd()
    {
        ScopedConnection server(QStringLiteral("QMYSQL"), QStringLiteral("tst-drop"));
        QString error;
        if (MySqlServer::open(server.database(), testLogin(), QString(), &error))
            MySqlServer::dropDatabase(server.database(), name, &error);
    }
};

// A failed login or query also gives false, so only a true result is conclusive.
bool databaseExists(const QString& name)
{
    ScopedConnection server(QStringLiteral("QMYSQL"), QStringLiteral("tst-exists"));
    QString error;
    bool exists = false;
    return MySqlServer::open(server.database(), testLogin(), QString(), &error)
        && MySqlServer::databaseExists(server.database(), name, &exists, &error) && exists;
}

} // namespace

class tst_ServerSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void createsDatabaseWithAdmin();
    void toolTakesThePasswordsOffTheCommandLine();
    void refusesADatabaseWithTables();
    void unreachableServerIsAnError();
    void unusableNamesAreRefused_data();
    void unusableNamesAreRefused();

private:
    bool m_onServer = false;
};

void tst_ServerSetup::init()
{
    // Only stored here, because a QSKIP in init() would also skip the tests that need no server.
    m_onServer = TestProgramFolder::testOnMySql() && TestProgramFolder::skipReason().isEmpty();
}

void tst_ServerSetup::createsDatabaseWithAdmin()
{
    if (!m_onServer)
        QSKIP("needs the MariaDB test server");
    const DropAtEnd drop{uniqueName("admin")};
    ServerDatabaseSetup setup(testLogin(), drop.name);
    QVERIFY2(setup.apply(QStringLiteral("server pass")), qPrintable(setup.errorText()));

    ScopedConnection connection(QStringLiteral("QMYSQL"), QStringLiteral("tst-admin"));
    QString error;
    QVERIFY2(MySqlServer::open(connection.database(), testLogin(), drop.name, &error), qPrintable(error));
    QSqlQuery query(connection.database());
    QVERIFY(query.exec(QStringLiteral("SELECT ID, PassWord FROM TblUsers WHERE UserName = 'admin'")));
    QVERIFY(query.next());
    // Read now, since the next exec() on this query discards the row.
    const int id = query.value(0).toInt();
    QVERIFY(PasswordHash::verify(query.value(1).toString(), QStringLiteral("server pass")));
    QVERIFY(!query.next());
    // Under a collation that pads with blanks, 'admin ' equals 'admin' and the count would be 1.
    // Zero shows that a trailing blank makes a different user name.
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM TblUsers WHERE UserName = 'admin '")));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 0);
    // TblUser holds the rights, one row per form, while TblUsers above holds the accounts.
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = :id AND CanView = 1 "
                                 "AND CanAdd = 1 AND CanEdit = 1 AND CanDelete = 1 AND CanPrint = 1"));
    query.bindValue(QStringLiteral(":id"), id);
    QVERIFY(query.exec() && query.next());
    QCOMPARE(query.value(0).toInt(), 22);
}

void tst_ServerSetup::toolTakesThePasswordsOffTheCommandLine()
{
    if (!m_onServer)
        QSKIP("needs the MariaDB test server");
    const QString tool = QStringLiteral(CUSPWELL_BINARY_DIR "/tools/setup/cuspwell-setup");
    if (!QFileInfo(tool).isExecutable())
        QSKIP("cuspwell-setup is not built");
    const DropAtEnd drop{uniqueName("piped")};
    QTemporaryDir dir;
    const QString adminFile = dir.filePath(QStringLiteral("admin.secret"));
    {
        // The inner scope closes the file, so its content is written out before the tool reads it.
        QFile file(adminFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("admin from a file\n");
    }
    const ServerLogin login = testLogin();
    QProcess setup;
    // The "-" makes the tool read the server password from standard input, while the admin
    // password comes from the file.
    setup.start(tool, {QStringLiteral("--mysql"), QStringLiteral("--server"), login.server, QStringLiteral("--user"),
                       login.user, QStringLiteral("--database"), drop.name, QStringLiteral("--password-file"),
                       QStringLiteral("-"), QStringLiteral("--admin-password-file"), adminFile});
    QVERIFY(setup.waitForStarted());
    setup.write(login.password.toUtf8() + "\n");
    // Signals the end of input once the pending line has been written.
    setup.closeWriteChannel();
    QVERIFY(setup.waitForFinished(120000));
    QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
    QVERIFY(!setup.arguments().join(QLatin1Char(' ')).contains(login.password));

    ScopedConnection connection(QStringLiteral("QMYSQL"), QStringLiteral("tst-piped"));
    QString error;
    QVERIFY2(MySqlServer::open(connection.database(), testLogin(), drop.name, &error), qPrintable(error));
    QSqlQuery query(connection.database());
    QVERIFY(query.exec(QStringLiteral("SELECT PassWord FROM TblUsers WHERE UserName = 'admin'")));
    QVERIFY(query.next());
    // The line break written after the password must not have become part of it.
    QVERIFY(PasswordHash::verify(query.value(0).toString(), QStringLiteral("admin from a file")));
}

void tst_ServerSetup::refusesADatabaseWithTables()
{
    if (!m_onServer)
        QSKIP("needs the MariaDB test server");
    const DropAtEnd drop{uniqueName("twice")};
    ServerDatabaseSetup first(testLogin(), drop.name);
    // Without a password the setup makes the tables but no admin, so the count of 0 below shows
    // that the second run added no user.
    QVERIFY2(first.apply(QString()), qPrintable(first.errorText()));
    ServerDatabaseSetup second(testLogin(), drop.name);
    QVERIFY(!second.apply(QStringLiteral("x")));
    QVERIFY(second.errorText().contains(QLatin1String("already")));
    // The refused run neither dropped the database nor added a user.
    QVERIFY(databaseExists(drop.name));
    ScopedConnection connection(QStringLiteral("QMYSQL"), QStringLiteral("tst-twice"));
    QString error;
    QVERIFY(MySqlServer::open(connection.database(), testLogin(), drop.name, &error));
    QSqlQuery query(connection.database());
    QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM TblUsers")) && query.next());
    QCOMPARE(query.value(0).toInt(), 0);
}

void tst_ServerSetup::unreachableServerIsAnError()
{
    // Port 1 normally has no listener, so the connection is refused quickly.
    ServerDatabaseSetup setup({QStringLiteral("127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p")},
                              QStringLiteral("clinic"));
    QVERIFY(!setup.apply(QStringLiteral("x")));
    QVERIFY(setup.errorText().contains(QLatin1String("127.0.0.1:1")));
    ServerDatabaseSetup badServer({QStringLiteral("host:port"), QStringLiteral("u"), QStringLiteral("p")},
                                  QStringLiteral("clinic"));
    QVERIFY(!badServer.apply(QStringLiteral("x")));
    QVERIFY(!badServer.errorText().isEmpty());
}

void tst_ServerSetup::unusableNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("quote") << QStringLiteral("a`b");
    QTest::newRow("statement") << QStringLiteral("x; DROP DATABASE mysql");
    QTest::newRow("blank") << QStringLiteral("my db");
    // One character over the server's limit of 64.
    QTest::newRow("too long") << QString(65, QLatin1Char('a'));
}

void tst_ServerSetup::unusableNamesAreRefused()
{
    QFETCH(QString, name);
    QVERIFY(!MySqlServer::isValidDatabaseName(name));
    ServerDatabaseSetup setup(testLogin(), name);
    // Without the environment variables the login's server is just ":", yet the error must still
    // be about the name.
    QVERIFY(!setup.apply(QStringLiteral("x")));
    QVERIFY(setup.errorText().contains(QLatin1String("name")));
}

QTEST_GUILESS_MAIN(tst_ServerSetup)
#include "tst_serversetup.moc"
