// The per-test program folder of tests/support, on each engine. CUSPWELL_BOTH_ENGINES
#include "platform/credentials/PasswordHash.h"
#include "tests/support/TestProgramFolder.h"

#include "platform/credentials/ServerPasswordStore.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/TestSql.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest/QtTest>

// Checks the fixture by using it as a test would. Each function that needs a fixture makes its
// own, so on MariaDB the later functions mostly run on databases the earlier ones gave back, and a
// poor reset would show up here as well. The last function is different: it starts this same
// program again as a child.
class tst_Fixture : public QObject
{
    Q_OBJECT

private slots:
    void laysOutAProgramFolder();
    void givesTheSettingsOfItsDatabase();
    void twoFixturesDoNotShare();
    void nothingLeaksIntoTheNextFixture();
    void schemaChangesDoNotLeak();
    void writesConnectionDefinitions();
    void addsUsersWithEveryRight();
    void addsTheShippedFiles();
    void readsAndWritesRowsWithEitherPlaceholder();
    void aFailingStatementOrAMissingRowStopsTheTest_data();
    void aFailingStatementOrAMissingRowStopsTheTest();
};

void tst_Fixture::laysOutAProgramFolder()
{
    CUSPWELL_TEST_FOLDER(fixture);
    for (const char* sub : {"Backup/Hour", "Backup/Month", "Archive", "Archive/Doc", "Lib", "Rep"})
        QVERIFY2(QFileInfo(fixture.filePath(QLatin1String(sub))).isDir(), sub);
    // Both ways are checked: the file is there on SQLite and absent on MariaDB.
    QCOMPARE(QFileInfo::exists(fixture.filePath(QStringLiteral("Data.db"))), !fixture.isMySql());
    QVERIFY(fixture.database().isOpen());
    QCOMPARE(fixture.database().connectionName(), fixture.connectionName());
    // These rows come with the reference data, so the count shows that the data was loaded and not
    // just the tables made.
    QCOMPARE(count(fixture.database(), QStringLiteral("SELECT COUNT(*) FROM tblPer")), 22);
}

void tst_Fixture::givesTheSettingsOfItsDatabase()
{
    CUSPWELL_TEST_FOLDER(fixture);
    if (fixture.isMySql()) {
        QCOMPARE(fixture.driverId(), QStringLiteral("MySQL"));
        QCOMPARE(fixture.database().driverName(), QStringLiteral("QMYSQL"));
        // Compares the connection's own idea of its database with the name the fixture reports.
        QCOMPARE(fixture.database().databaseName(), fixture.databaseName());
        QCOMPARE(fixture.server(), qEnvironmentVariable("CUSPWELL_TEST_MYSQL_HOST") + QLatin1Char(':')
                                       + qEnvironmentVariable("CUSPWELL_TEST_MYSQL_PORT"));
        QCOMPARE(fixture.userName(), qEnvironmentVariable("CUSPWELL_TEST_MYSQL_USER"));
        QCOMPARE(fixture.password(), qEnvironmentVariable("CUSPWELL_TEST_MYSQL_PASSWORD"));
    } else {
        QCOMPARE(fixture.driverId(), QStringLiteral("SQLite"));
        QCOMPARE(fixture.databaseName(), fixture.filePath(QStringLiteral("Data.db")));
        QVERIFY(fixture.server().isEmpty());
        QVERIFY(fixture.userName().isEmpty());
    }
}

void tst_Fixture::twoFixturesDoNotShare()
{
    CUSPWELL_TEST_FOLDER(first);
    // Both fixtures are alive at once. The first has not given its database back, so the pool
    // cannot hand the same one to the second.
    CUSPWELL_TEST_FOLDER(second);
    QVERIFY(first.folder() != second.folder());
    QVERIFY(first.databaseName() != second.databaseName());
    QVERIFY(first.connectionName() != second.connectionName());
    QSqlQuery insert(first.database());
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO Patients (PatNo) VALUES (1)")));
    QCOMPARE(count(first.database(), QStringLiteral("SELECT COUNT(*) FROM Patients")), 1);
    // The row went into the first database only; a shared one would count 1 here too.
    QCOMPARE(count(second.database(), QStringLiteral("SELECT COUNT(*) FROM Patients")), 0);
}

void tst_Fixture::nothingLeaksIntoTheNextFixture()
{
    // The fixture lives inside the loop body and ends with each round. On MariaDB the second and
    // third rounds therefore normally get the database of the round before, emptied by the pool.
    for (int round = 0; round < 3; ++round) {
        CUSPWELL_TEST_FOLDER(fixture);
        const QSqlDatabase db = fixture.database();
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Patients")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM tblPer")), 22);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Clinic")), 1);
        QSqlQuery query(db);
        // On a reused server database the key starts again because the pool truncates; a plain
        // DELETE would keep the counter, and the second round would get 2.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Patients (PatNo) VALUES (5)")));
        // Keys start again in each fresh database.
        QCOMPARE(query.lastInsertId().toInt(), 1);
        // Leaves damage for the next round: deleted and changed reference rows, which only a full
        // reload puts right.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM tblPer")));
        QVERIFY(query.exec(QStringLiteral("UPDATE Clinic SET ClinicName = 'changed'")));
    }
}

void tst_Fixture::schemaChangesDoNotLeak()
{
    {
        // The block ends this fixture before the next one is made, so its altered database has
        // already gone back to the pool.
        CUSPWELL_TEST_FOLDER(fixture);
        QSqlQuery query(fixture.database());
        QVERIFY(query.exec(QStringLiteral("ALTER TABLE Patients ADD COLUMN Extra INTEGER")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE Junk (A INTEGER)")));
    }
    // The extra column and table change the fingerprint, so the pool drops that database and a new
    // one is made. On SQLite the next fixture is simply another copy of the template.
    CUSPWELL_TEST_FOLDER(next);
    QVERIFY(!next.database().record(QStringLiteral("Patients")).contains(QStringLiteral("Extra")));
    QVERIFY(!next.database().tables().contains(QStringLiteral("Junk")));
}

void tst_Fixture::writesConnectionDefinitions()
{
    CUSPWELL_TEST_FOLDER(fixture);
    QVERIFY(fixture.writeConnectionDefs());
    QFile file(fixture.filePath(QStringLiteral("FDConnectionDefs.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith(QLatin1String("[ConnectionDef1]\n")));
    // The line breaks on both sides make the whole line match. On SQLite the server is empty, so
    // the line looked for is just "Server=".
    QVERIFY(text.contains(QStringLiteral("\nDatabase=%1\n").arg(fixture.databaseName())));
    QVERIFY(text.contains(QStringLiteral("\nDriverID=%1\n").arg(fixture.driverId())));
    QVERIFY(text.contains(QStringLiteral("\nServer=%1\n").arg(fixture.server())));
    QVERIFY(text.contains(QStringLiteral("\nUser_Name=%1\n").arg(fixture.userName())));
    // The settings file holds no password; a server's is kept where the program finds it.
    QVERIFY(!text.contains(QLatin1String("Password")));
    if (fixture.isMySql()) {
        // Reads with the same kind of keyring as writeConnectionDefs() used, so both sides look in
        // the same place, and under the same server, user and database.
        FakeKeyring noKeyring(false);
        QCOMPARE(ServerPasswordStore(noKeyring, fixture.folder())
                     .read({fixture.server(), fixture.userName(), fixture.databaseName()}),
                 fixture.password());
    }
}

void tst_Fixture::addsUsersWithEveryRight()
{
    CUSPWELL_TEST_FOLDER(fixture);
    const int id = fixture.addUser(QStringLiteral("nurse"), QStringLiteral("pw 1"));
    // A failed addUser() gives -1 and leaves its message in errorText(), which is printed here.
    QVERIFY2(id > 0, qPrintable(fixture.errorText()));
    QSqlQuery query(fixture.database());
    query.prepare(QStringLiteral("SELECT PassWord FROM TblUsers WHERE ID = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    QVERIFY(query.exec() && query.next());
    // The stored value is a hash, so it is checked with verify() and not compared with the
    // password's text.
    QVERIFY(PasswordHash::verify(query.value(0).toString(), QStringLiteral("pw 1")));
    // Counts only rows with both rights set: a single row lacking one of them would bring the
    // count below 22.
    QCOMPARE(count(fixture.database(),
                   QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = %1 AND CanView = 1 "
                                  "AND CanPrint = 1").arg(id)),
             22);
}

void tst_Fixture::addsTheShippedFiles()
{
    CUSPWELL_TEST_FOLDER(fixture);
    // False when either file cannot be opened, so a file that is missing on both sides never
    // passes as equal.
    const auto same = [&fixture](const QString& shipped, const QString& relative) {
        QFile from(shipped);
        QFile to(fixture.filePath(relative));
        return from.open(QIODevice::ReadOnly) && to.open(QIODevice::ReadOnly) && from.readAll() == to.readAll();
    };
    // A template already in Rep is replaced by the shipped one.
    QFile stale(fixture.filePath(QStringLiteral("Rep/1002.fr3")));
    // The 5 is the length of "stale": the old content must really be there for the replacement to
    // prove anything.
    QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("stale") == 5);
    // Closed so that the bytes are written out and no open handle stands in the way of the
    // replacement.
    stale.close();
    QVERIFY(fixture.addReports({QStringLiteral("1002.fr3"), QStringLiteral("ClinicHeader.fr3")}));
    QVERIFY(same(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports/1002.fr3"), QStringLiteral("Rep/1002.fr3")));
    QVERIFY(same(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports/ClinicHeader.fr3"), QStringLiteral("Rep/ClinicHeader.fr3")));
    // A name that is not shipped must be reported as a failure. It also leaves no file in Rep,
    // which the comparison of the lists below relies on.
    QVERIFY(!fixture.addReports({QStringLiteral("no such template.fr3")}));
    QVERIFY(fixture.addShippedReports());
    const QStringList shipped = QDir(QStringLiteral(CUSPWELL_SOURCE_DIR "/tools/reports"))
                                    .entryList({QStringLiteral("*.fr3")}, QDir::Files);
    QVERIFY(!shipped.isEmpty());
    // Both lists use the same filter and the same order, so Rep must hold exactly the shipped
    // names, neither fewer nor more.
    QCOMPARE(QDir(fixture.filePath(QStringLiteral("Rep"))).entryList({QStringLiteral("*.fr3")}, QDir::Files), shipped);
    QVERIFY(fixture.addChartTemplate());
    QVERIFY(same(QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx"), QStringLiteral("Data.idx")));
}

void tst_Fixture::readsAndWritesRowsWithEitherPlaceholder()
{
    CUSPWELL_TEST_FOLDER(fixture);
    // The Arabic name also checks that text outside Latin-1 comes back unchanged.
    const qint64 first = insertRow(fixture, QStringLiteral("Patients"),
                                   {{QStringLiteral("PatNo"), 7}, {QStringLiteral("FirstName"), QStringLiteral("رنا")}});
    const qint64 second = insertRow(fixture, QStringLiteral("Patients"), {{QStringLiteral("PatNo"), 8}});
    QVERIFY(first > 0);
    QVERIFY(second > first);
    QCOMPARE(scalar(fixture, QStringLiteral("SELECT FirstName FROM Patients WHERE PatID = ?"), {first}).toString(),
             QStringLiteral("رنا"));
    // The same call with named values: a list of name and value pairs picks the named constructor
    // of SqlParams, a plain list the positional one.
    QVERIFY(exec(fixture, QStringLiteral("UPDATE Patients SET FirstName = :N WHERE PatID = :P"),
                 {{QStringLiteral("N"), QStringLiteral("Lina")}, {QStringLiteral("P"), second}}));
    QCOMPARE(count(fixture, QStringLiteral("SELECT COUNT(*) FROM Patients WHERE FirstName = :N"),
                   {{QStringLiteral("N"), QStringLiteral("Lina")}}),
             1);
    QCOMPARE(rowsOf(fixture, QStringLiteral("Patients")), 2);
    // The patients have numbers 7 and 8, so "PatNo > 7" leaves one of the two.
    QCOMPARE(rowsOf(fixture, QStringLiteral("Patients"), QStringLiteral("PatNo > ?"), {7}), 1);
    // Max() over no rows still gives one row, holding NULL. That must come back as a null value
    // and not stop the program as a missing row would.
    QVERIFY(scalar(fixture, QStringLiteral("SELECT Max(PatID) FROM Patients WHERE PatNo = ?"), {99}).isNull());
}

// One row for each way scalar() can stop: the first statement fails when it is run, the second
// runs but has no row to read.
void tst_Fixture::aFailingStatementOrAMissingRowStopsTheTest_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("a statement the database refuses") << QStringLiteral("UPDATE NoSuchTable SET A = 1");
    QTest::newRow("a read that finds no row") << QStringLiteral("SELECT PatID FROM Patients WHERE PatID = -1");
}

// Run in a child process of its own (see main): a fixture that could not be laid out, or a row
// that is not there, ends the test program instead of letting the test go on.
void tst_Fixture::aFailingStatementOrAMissingRowStopsTheTest()
{
    QFETCH(QString, statement);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable is what turns the child's main() from running the tests to running one
    // statement; without it the child would run the whole suite again.
    environment.insert(QStringLiteral("CUSPWELL_FIXTURE_STATEMENT"), statement);
    child.setProcessEnvironment(environment);
    // The fatal message goes to the error output, so both channels are read as one.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    // qFatal aborts, which Qt reports as a crash. A child that returned 0 or 2 would count as a
    // normal exit and fail here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The message must name the statement, so a crash for some other reason does not pass.
    QVERIFY2(output.contains(QLatin1String("The test's statement failed: ") + statement), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("went on")), qPrintable(output));
}

// Two programs in one: with CUSPWELL_FIXTURE_STATEMENT set it runs that statement and is expected
// to abort, otherwise it runs the tests. The application object comes first because the SQL
// drivers need it and because its end drops the server databases the pool has kept.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString statement = qEnvironmentVariable("CUSPWELL_FIXTURE_STATEMENT");
    if (!statement.isEmpty()) {
        // The engine is fixed whatever the environment says: an abort runs no destructors, so a
        // server database would stay behind.
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite); // nothing left on a server
        if (!fixture.isReady())
            return 2;
        // Returns only when the statement worked and found a row; the line after it then tells the
        // parent that the program was not stopped.
        scalar(fixture, statement);
        qInfo("went on");
        return 0;
    }
    tst_Fixture test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fixture.moc"
