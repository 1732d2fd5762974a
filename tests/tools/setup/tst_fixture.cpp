// The per-test program folder of tests/support, on each engine. CUSPWELL_BOTH_ENGINES
#include "platform/credentials/PasswordHash.h"
#include "tests/support/TestProgramFolder.h"

#include "platform/credentials/ServerPasswordStore.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/TestSql.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest/QtTest>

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
};

void tst_Fixture::laysOutAProgramFolder()
{
    CUSPWELL_TEST_FOLDER(fixture);
    for (const char* sub : {"Backup/Hour", "Backup/Month", "Archive", "Archive/Doc", "Lib", "Rep"})
        QVERIFY2(QFileInfo(fixture.filePath(QLatin1String(sub))).isDir(), sub);
    QCOMPARE(QFileInfo::exists(fixture.filePath(QStringLiteral("Data.db"))), !fixture.isMySql());
    QVERIFY(fixture.database().isOpen());
    QCOMPARE(fixture.database().connectionName(), fixture.connectionName());
    QCOMPARE(count(fixture.database(), QStringLiteral("SELECT COUNT(*) FROM tblPer")), 22);
}

void tst_Fixture::givesTheSettingsOfItsDatabase()
{
    CUSPWELL_TEST_FOLDER(fixture);
    if (fixture.isMySql()) {
        QCOMPARE(fixture.driverId(), QStringLiteral("MySQL"));
        QCOMPARE(fixture.database().driverName(), QStringLiteral("QMYSQL"));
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
    CUSPWELL_TEST_FOLDER(second);
    QVERIFY(first.folder() != second.folder());
    QVERIFY(first.databaseName() != second.databaseName());
    QVERIFY(first.connectionName() != second.connectionName());
    QSqlQuery insert(first.database());
    QVERIFY(insert.exec(QStringLiteral("INSERT INTO Patients (PatNo) VALUES (1)")));
    QCOMPARE(count(first.database(), QStringLiteral("SELECT COUNT(*) FROM Patients")), 1);
    QCOMPARE(count(second.database(), QStringLiteral("SELECT COUNT(*) FROM Patients")), 0);
}

void tst_Fixture::nothingLeaksIntoTheNextFixture()
{
    for (int round = 0; round < 3; ++round) {
        CUSPWELL_TEST_FOLDER(fixture);
        const QSqlDatabase db = fixture.database();
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Patients")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM tblPer")), 22);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Clinic")), 1);
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("INSERT INTO Patients (PatNo) VALUES (5)")));
        // Keys start again in each fresh database.
        QCOMPARE(query.lastInsertId().toInt(), 1);
        QVERIFY(query.exec(QStringLiteral("DELETE FROM tblPer")));
        QVERIFY(query.exec(QStringLiteral("UPDATE Clinic SET ClinicName = 'changed'")));
    }
}

void tst_Fixture::schemaChangesDoNotLeak()
{
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QSqlQuery query(fixture.database());
        QVERIFY(query.exec(QStringLiteral("ALTER TABLE Patients ADD COLUMN Extra INTEGER")));
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE Junk (A INTEGER)")));
    }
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
    QVERIFY(text.contains(QStringLiteral("\nDatabase=%1\n").arg(fixture.databaseName())));
    QVERIFY(text.contains(QStringLiteral("\nDriverID=%1\n").arg(fixture.driverId())));
    QVERIFY(text.contains(QStringLiteral("\nServer=%1\n").arg(fixture.server())));
    QVERIFY(text.contains(QStringLiteral("\nUser_Name=%1\n").arg(fixture.userName())));
    // The settings file holds no password; a server's is kept where the program finds it.
    QVERIFY(!text.contains(QLatin1String("Password")));
    if (fixture.isMySql()) {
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
    QVERIFY2(id > 0, qPrintable(fixture.errorText()));
    QSqlQuery query(fixture.database());
    query.prepare(QStringLiteral("SELECT PassWord FROM TblUsers WHERE ID = :id"));
    query.bindValue(QStringLiteral(":id"), id);
    QVERIFY(query.exec() && query.next());
    QVERIFY(PasswordHash::verify(query.value(0).toString(), QStringLiteral("pw 1")));
    QCOMPARE(count(fixture.database(),
                   QStringLiteral("SELECT COUNT(*) FROM TblUser WHERE UserID = %1 AND CanView = 1 "
                                  "AND CanPrint = 1").arg(id)),
             22);
}

QTEST_GUILESS_MAIN(tst_Fixture)
#include "tst_fixture.moc"
