// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "platform/credentials/PasswordHash.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/ini/IniFile.h"
#include "platform/credentials/ServerPasswordStore.h"
#include "tests/support/FakeKeyring.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {
// Inserts straight through the fixture's SQL, so the row exists without any TfrmGlobals being
// involved. The Date matters to the tests: the patient with the latest one is expected as the
// current row after connecting.
void addPatient(const TestProgramFolder& fixture, const QString& first, const QString& last, const QDateTime& date)
{
    exec(fixture, QStringLiteral("Insert Into Patients (FirstName, LastName, Date) Values (?, ?, ?)"),
         {first, last, SqlDates::toDb(date)});
}
} // namespace

// Checks connecting, logging in, rights, the current patient and switching databases against a
// real database in a throwaway program folder. A test first seeds rows through the fixture, then
// makes that folder the program folder, and only then creates a TfrmGlobals and calls
// ensureConnected. Settings in G(), the program folder and the keyring are shared by the whole
// process, so a test that changes G() does so after useAsProgramFolder and before the call that
// reads it. A second TfrmGlobals in the same test stands for the next program start.
class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, also after a failed or
    // skipped one, so the process-wide settings are undone even when a check returned early.
    void cleanup()
    {
        setProgramFolder({});
        // The registered keyring is a local variable of the test and is already destroyed here;
        // without this reset the next test would start with a dangling pointer.
        SettingsFiles::setServerKeyring(nullptr);
    }

    // An older FDConnectionDefs.ini holds the server's password in clear: its first use moves it
    // into the keyring, or without a keyring service into the private file, and the connection
    // works on from there.
    void theServerPasswordLeavesTheSettingsFile_data()
    {
        QTest::addColumn<bool>("keyringRunning");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring service") << false;
    }

    // Connects twice: the first start has to move the password out of the settings file, the
    // second has to find it at its new place. Both starts use the same FakeKeyring, which
    // therefore has to outlive both TfrmGlobals objects.
    void theServerPasswordLeavesTheSettingsFile()
    {
        QFETCH(bool, keyringRunning);
        CUSPWELL_TEST_FOLDER(fixture);
        if (!fixture.isMySql())
            QSKIP("an SQLite file has no password");
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const QString defsPath = QDir(fixture.folder()).filePath(QStringLiteral("FDConnectionDefs.ini"));
        // Removed so that the check for this file further down tells only what this run wrote.
        QFile::remove(QDir(fixture.folder()).filePath(ServerPasswordStore::fileName()));
        // Puts the password where an older settings file has it; this must happen before the first
        // connect, which is the step that moves it.
        QVERIFY(IniFile(defsPath).writeString(QStringLiteral("ConnectionDef1"), QStringLiteral("Password"),
                                              fixture.password()));
        FakeKeyring keyring(keyringRunning);
        SettingsFiles::setServerKeyring(&keyring);
        {
            // The inner block ends the first start before the files are examined, so the second
            // object below cannot profit from its open connection.
            TfrmGlobals globals;
            globals.ensureConnected();
            QVERIFY(globals.FDMyCN->isOpen());
        }
        // The raw bytes are searched as well as the key, because a password left under another key
        // or in a comment would escape hasKey.
        QFile defs(defsPath);
        QVERIFY(defs.open(QIODevice::ReadOnly));
        const QByteArray text = defs.readAll();
        QVERIFY2(!text.contains(fixture.password().toUtf8()), text.constData());
        QVERIFY(!IniFile(defsPath).hasKey(QStringLiteral("ConnectionDef1"), QStringLiteral("Password")));
        const ServerAccount account{fixture.server(), fixture.userName(), fixture.databaseName()};
        // A key that is not in the map yields a null QString, which compares equal to the
        // QString() expected when no keyring service runs.
        QCOMPARE(keyring.secrets().value(account.key()), keyringRunning ? fixture.password() : QString());
        // The password ends up in exactly one place: with a running keyring the private file must
        // not exist, without one it must.
        QCOMPARE(QFile::exists(QDir(fixture.folder()).filePath(ServerPasswordStore::fileName())), !keyringRunning);
        // The next start connects with the kept password.
        TfrmGlobals again;
        // The settings file no longer holds the password, so on a server that asks for one this
        // connect succeeds only if it is read back from the keyring or the private file.
        again.ensureConnected();
        QVERIFY(again.FDMyCN->isOpen());
    }

    void connectingOpensTheSharedDatasets()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        QVERIFY(!globals.FDMyCN->isOpen()); // closed until first needed
        globals.ensureConnected();
        QVERIFY(globals.FDQueryPatients->isOpen());
        QVERIFY(globals.FDQuerySchool->isOpen());
        QVERIFY(globals.FDQueryClinic->isOpen());
        // The test adds no clinic itself, so a new database has to come with at least one row
        // here.
        QVERIFY(globals.FDQueryClinic->recordCount() >= 1);
        QVERIFY(!globals.FDQueryUsers->isOpen()); // only a login opens it
        // Without a login there are no rights rows; the record count is 0 and not an error.
        QCOMPARE(globals.FDQueryUser->recordCount(), 0);
        QCOMPARE(globals.currentPatientId(), 0); // no patients: no current patient
        // With no current row, reading a field gives a null value instead of failing.
        QVERIFY(globals.FDQueryPatients->value(QStringLiteral("FirstName")).isNull());
    }

    // A database on which the step after connecting fails (no Patients table) is closed again:
    // nobody logs in to it, and every later use tries again and fails again.
    void failedAfterConnectStepClosesTheConnection()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        // The account is real, so the failing login at the end cannot be blamed on a wrong name or
        // password.
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        QVERIFY(user > 0);
        // Connecting itself still works; it is opening the patients that fails, which leaves a
        // connection that has to be closed again.
        exec(fixture, QStringLiteral("Drop Table Patients"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        QVERIFY_THROWS_EXCEPTION(DbError, globals.ensureConnected());
        QVERIFY(!globals.FDMyCN->isOpen());
        QVERIFY(!globals.FDQueryPatients->isOpen());
        // The second call has to throw too: a failure remembered as "connected" would let it
        // return quietly.
        QVERIFY_THROWS_EXCEPTION(DbError, globals.ensureConnected());
        QVERIFY(!globals.FDMyCN->isOpen());
        // With no usable database checkLogin throws, whereas a refused name or password returns 0;
        // callers can tell the two apart.
        QVERIFY_THROWS_EXCEPTION(DbError, globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")));
    }

    void userNameComparedExactly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expectedUser"); // empty = refused
        QTest::newRow("exact") << "a%b" << "p1" << "a%b";
        // As a Like pattern "a%" would match the user "a%b", and "axc" in the next row is matched
        // by "a_c" taken as one. Both rows give the password of the user that would be hit, so
        // only the name can cause the refusal.
        QTest::newRow("percent is no pattern") << "a%" << "p1" << "";
        QTest::newRow("underscore is no pattern") << "axc" << "p2" << "";
        QTest::newRow("underscore itself") << "a_c" << "p2" << "a_c";
        // Many MySQL collations ignore case, and many also ignore trailing blanks, so a plain
        // comparison in SQL could let this row and the next one in.
        QTest::newRow("other case") << "A%B" << "p1" << "";
        QTest::newRow("trailing blank") << "a%b " << "p1" << "";
        // "p2" is a valid password, but of the other user; it must not open this account.
        QTest::newRow("wrong password") << "a%b" << "p2" << "";
        QTest::newRow("password case") << "a%b" << "P1" << "";
        QTest::newRow("password trailing blank") << "a%b" << "p1 " << "";
    }

    // Both users exist in every row, so each refusal is a decision between real accounts and not
    // the result of an empty table.
    void userNameComparedExactly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, expectedUser);
        CUSPWELL_TEST_FOLDER(fixture);
        const int percent = fixture.addUser(QStringLiteral("a%b"), QStringLiteral("p1"));
        const int underscore = fixture.addUser(QStringLiteral("a_c"), QStringLiteral("p2"));
        QVERIFY(percent > 0 && underscore > 0);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        const int id = globals.checkLogin(typed, password);
        // A refused login returns 0 and leaves both the user and the rights dataset without rows.
        if (expectedUser.isEmpty()) {
            QCOMPARE(id, 0);
            QCOMPARE(globals.FDQueryUsers->recordCount(), 0);
            QCOMPARE(globals.FDQueryUser->recordCount(), 0);
        } else {
            QCOMPARE(id, expectedUser == QLatin1String("a%b") ? percent : underscore);
            QCOMPARE(globals.FDQueryUsers->recordCount(), 1);
            QCOMPARE(globals.FDQueryUsers->asString(QStringLiteral("UserName")), expectedUser);
            // Checked before the loop, which would pass without comparing anything if there were
            // no rights rows.
            QVERIFY(globals.FDQueryUser->recordCount() > 0);
            for (int row = 0; row < globals.FDQueryUser->recordCount(); ++row)
                QCOMPARE(globals.FDQueryUser->value(row, QStringLiteral("UserID")).toInt(), id);
        }
    }

    // A name may occur twice; the password then decides which account is meant.
    void twoUsersOfOneName()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        const int first = fixture.addUser(QStringLiteral("Dr"), QStringLiteral("one"));
        const int second = fixture.addUser(QStringLiteral("Dr"), QStringLiteral("two"));
        QVERIFY(first > 0 && second > 0 && first != second);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        // "two" belongs to the row added second, so a lookup that tried only the first "Dr" would
        // return 0 here.
        QCOMPARE(globals.checkLogin(QStringLiteral("Dr"), QStringLiteral("two")), second);
        QCOMPARE(globals.FDQueryUsers->recordCount(), 1);
        // A further login on the same object replaces the earlier one: the user dataset now holds
        // the other ID.
        QCOMPARE(globals.checkLogin(QStringLiteral("Dr"), QStringLiteral("one")), first);
        QCOMPARE(globals.FDQueryUsers->asInt(QStringLiteral("ID")), first);
        QCOMPARE(globals.checkLogin(QStringLiteral("Dr"), QStringLiteral("three")), 0);
    }

    // A password stored as plain text is still accepted, and the successful login replaces it by a
    // hash. The same password then has to pass through the hash check.
    void legacyPasswordIsUpgraded()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        const int id = fixture.addUser(QStringLiteral("old"), QStringLiteral("ignored"));
        // Overwrites what addUser stored, so the column holds readable text as in an older
        // database.
        exec(fixture, QStringLiteral("Update TblUsers Set PassWord=? Where ID=?"), {QStringLiteral("Legacy 1"), id});
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        // Differs from the stored text only in the case of one letter, which shows that plain-text
        // passwords are compared exactly too.
        QCOMPARE(globals.checkLogin(QStringLiteral("old"), QStringLiteral("legacy 1")), 0);
        QCOMPARE(scalar(fixture, QStringLiteral("Select PassWord From TblUsers Where ID=?"), {id}).toString(),
                 QStringLiteral("Legacy 1")); // a refused login changes nothing
        QCOMPARE(globals.checkLogin(QStringLiteral("old"), QStringLiteral("Legacy 1")), id);
        const QString stored = scalar(fixture, QStringLiteral("Select PassWord From TblUsers Where ID=?"), {id}).toString();
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verify(stored, QStringLiteral("Legacy 1")));
        // The hash logs in from now on.
        QCOMPARE(globals.checkLogin(QStringLiteral("old"), QStringLiteral("Legacy 1")), id);
    }

    // The right to view can be lacking in three ways, CanView 0, CanView NULL or no row at all for
    // the form, and each must come out as refused.
    void rightsFollowTheLogin()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        const int id = fixture.addUser(QStringLiteral("nurse"), QStringLiteral("pw"));
        exec(fixture, QStringLiteral("Update TblUser Set CanView=0 Where UserID=? And FormID=2001"), {id});
        exec(fixture, QStringLiteral("Update TblUser Set CanView=NULL Where UserID=? And FormID=1002"), {id});
        exec(fixture, QStringLiteral("Delete From TblUser Where UserID=? And FormID=4002"), {id});
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.checkLogin(QStringLiteral("nurse"), QStringLiteral("pw")), id);
        // checkLogin only returns the ID; the test sets the logged-in user itself before asking
        // for rights.
        G().GUserID = id;
        ScreenOpener& opener = ScreenOpener::instance();
        // Forms 6002 and 4001 were not changed above, so they show that the refusals below come
        // from the edited rows and not from a general denial.
        QVERIFY(opener.rightsFor(6002).canView);
        QVERIFY(opener.rightsFor(4001).canView);
        QVERIFY(!opener.rightsFor(2001).canView);
        QVERIFY(!opener.rightsFor(1002).canView);
        QVERIFY(!opener.rightsFor(4002).canView);
        // Looking up one form must not leave a filter on the shared dataset, or later readers
        // would see only part of the rights.
        QVERIFY(!globals.FDQueryUser->isFiltered());
    }

    void currentPatientIsTheLastOpened()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        // The dates become 3 May, 5 May and 4 May in order of insertion. The newest belongs to the
        // middle row, so neither the first nor the last row inserted can pass for it by chance.
        const QDateTime base(QDate(2024, 5, 3), QTime(10, 0));
        addPatient(fixture, QStringLiteral("سامي"), QStringLiteral("خليل"), base);
        addPatient(fixture, QStringLiteral("Rana"), QStringLiteral("Haddad"), base.addDays(2));
        addPatient(fixture, QStringLiteral("Omar"), QStringLiteral("Nasser"), base.addDays(1));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        qint64 samiId = 0;
        {
            TfrmGlobals globals;
            // Attached before connecting, because the first caption is sent during
            // ensureConnected.
            QSignalSpy captions(&globals, &TfrmGlobals::captionChanged);
            globals.ensureConnected();
            QCOMPARE(globals.FDQueryPatients->asString(QStringLiteral("FirstName")), QStringLiteral("Rana"));
            QVERIFY(!captions.isEmpty());
            QCOMPARE(captions.last().first().toString(), QStringLiteral("Cuspwell Ver Rana Haddad"));
            // Moving the row is enough to change both the current patient and the caption; no
            // further call is made.
            QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("FirstName"), QStringLiteral("سامي")));
            samiId = globals.currentPatientId();
            QCOMPARE(captions.last().first().toString(), QStringLiteral("Cuspwell Ver سامي خليل"));
            // Goes back to Rana so that the stamp is made for a patient who is not the current
            // one.
            globals.FDQueryPatients->first();
            globals.stampPatientDate(samiId);
            // Stamping does not move the current row.
            QCOMPARE(globals.FDQueryPatients->asString(QStringLiteral("FirstName")), QStringLiteral("Rana"));
        }
        // The next start shows the stamped patient first.
        TfrmGlobals next;
        next.ensureConnected();
        // Sami had the oldest date; he comes first now only because his stamp is later than Rana's
        // 5 May 2024.
        QCOMPARE(next.currentPatientId(), samiId);
    }

    void lowerCaseSqliteTriesTheMySqlDriver()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (fixture.isMySql())
            QSKIP("a driver text for SQLite only");
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        // Set after useAsProgramFolder, so that the connect below sees this text. The driver name
        // is compared exactly: "sqlite" does not count as SQLite and falls through to MySQL.
        G().GDriverID = QStringLiteral("sqlite");
        TfrmGlobals globals;
        bool failed = false;
        try {
            globals.ensureConnected();
        } catch (const DbError&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(globals.FDMyCN->settings().driverId, QStringLiteral("MySQL"));
        // The path of the SQLite file is handed on unchanged as the database name, even though the
        // driver is now another one.
        QCOMPARE(globals.FDMyCN->settings().database, fixture.databaseName());
    }

    void foreignDatabaseIsNamed_data()
    {
        QTest::addColumn<QByteArray>("setup"); // SQL for a fresh SQLite file, or "empty" for zero bytes
        QTest::newRow("zero bytes") << QByteArray("empty");
        // Setting user_version makes SQLite write its file header, which gives a valid database
        // that has no tables, unlike the zero-byte file above.
        QTest::newRow("no tables") << QByteArray("PRAGMA user_version = 1");
        QTest::newRow("another program's") << QByteArray("CREATE TABLE Customers (ID INTEGER PRIMARY KEY)");
    }

    void foreignDatabaseIsNamed()
    {
        QFETCH(QByteArray, setup);
        CUSPWELL_TEST_FOLDER(fixture);
        if (fixture.isMySql())
            QSKIP("a database file is an SQLite one");
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const QString foreign = QDir(fixture.folder()).filePath(QStringLiteral("Other.db"));
        {
            // Opening for writing creates the file with zero bytes; SQLite accepts such a file as
            // an empty database, so opening alone does not reveal that it is foreign.
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (setup != "empty") {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign_setup"));
            db.setDatabaseName(foreign);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QString::fromLatin1(setup)));
            db.close();
            // The handle has to be released before removeDatabase, since Qt warns about a
            // connection that is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("foreign_setup"));
        }
        G().GDatabase = foreign;
        TfrmGlobals globals;
        try {
            globals.ensureConnected();
            // Reached only if no exception came; QFAIL records the failure and leaves the test.
            QFAIL("a foreign database was accepted");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), TfrmGlobals::notOurDatabaseMessage(foreign));
            QVERIFY(error.message().contains(QLatin1String("not a Cuspwell database")));
            // The message shows the path with the separators of the platform, so the expected text
            // is converted the same way.
            QVERIFY(error.message().contains(QDir::toNativeSeparators(foreign)));
        }
        QVERIFY(!globals.FDMyCN->isOpen());
    }

    void failedDatabaseChoiceRestoresThePrevious_data()
    {
        QTest::addColumn<QString>("chosen");
        // Neither the file nor its folder exists, so SQLite cannot simply create a new empty
        // database at this path.
        QTest::newRow("missing file") << QStringLiteral("missing/None.db");
        QTest::newRow("a file that is no database") << QStringLiteral("Notes.db");
    }

    // After a failed switch everything has to be as before: connection, setting, patients, login,
    // rights and the settings file. On MySQL the chosen file is ignored and both rows try the same
    // unknown database name.
    void failedDatabaseChoiceRestoresThePrevious()
    {
        QFETCH(QString, chosen);
        CUSPWELL_TEST_FOLDER(fixture);
        const int id = fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        addPatient(fixture, QStringLiteral("Rana"), QStringLiteral("Haddad"), QDateTime::currentDateTime());
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        {
            // The block closes the file, and so writes out its text, before anything tries to open
            // it as a database.
            QFile notes(QDir(fixture.folder()).filePath(QStringLiteral("Notes.db")));
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("a list of things to do, not a database\n");
        }
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.checkLogin(QStringLiteral("admin"), QStringLiteral("pw")), id);
        G().GUserID = id;
        const QString previous = G().GDatabase;
        const QString bad = fixture.isMySql() ? QStringLiteral("cuspwell_no_such_database")
                                              : QDir(fixture.folder()).filePath(chosen);
        QString error;
        QVERIFY(!globals.switchDatabase(bad, &error));
        QVERIFY(!error.isEmpty());
        if (!fixture.isMySql() && chosen == QLatin1String("Notes.db"))
            QVERIFY2(error.contains(QLatin1String("not a Cuspwell database")), qPrintable(error));
        QVERIFY(globals.FDMyCN->isOpen());
        QCOMPARE(G().GDatabase, previous);
        // The one patient seeded above shows that the dataset was opened again on the previous
        // database.
        QCOMPARE(globals.FDQueryPatients->recordCount(), 1);
        // The user is still logged in there: his screens open as before.
        QCOMPARE(globals.FDQueryUsers->recordCount(), 1);
        QVERIFY(ScreenOpener::instance().rightsFor(2001).canView);
        const IniFile defs(QDir(fixture.folder()).filePath(QStringLiteral("FDConnectionDefs.ini")));
        QCOMPARE(defs.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database")), previous);
    }

    // A switch that succeeds opens the new database but drops the rights, and it is not written to
    // the settings file until saveDatabaseChoice is called.
    void chosenDatabaseLeavesRightsEmpty()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (fixture.isMySql())
            QSKIP("a database file is chosen on SQLite only");
        // Added before the file is copied, so the same user with the same rights exists in the
        // copy as well; the refusal after the switch is therefore not due to a missing account.
        const int id = fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const QString copy = QDir(fixture.folder()).filePath(QStringLiteral("Copy.db"));
        QVERIFY(QFile::copy(fixture.databaseName(), copy));
        {
            // The block ends the lives of the handle and the query before removeDatabase is called
            // below.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            other.setDatabaseName(copy);
            QVERIFY(other.open());
            QSqlQuery insert(other);
            // The original has no patients, so finding this one after the switch proves that the
            // copy is being read.
            QVERIFY(insert.exec(QStringLiteral("Insert Into Patients (FirstName, LastName, Date) "
                                               "Values ('Copy', 'Patient', '2024-01-01 10:00:00')")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.checkLogin(QStringLiteral("admin"), QStringLiteral("pw")), id);
        G().GUserID = id;
        // The right is there before the switch, which makes its loss afterwards an effect of the
        // switch.
        QVERIFY(ScreenOpener::instance().rightsFor(2001).canView);
        QString error;
        QVERIFY2(globals.switchDatabase(copy, &error), qPrintable(error));
        QCOMPARE(G().GDatabase, copy);
        QCOMPARE(globals.FDQueryPatients->asString(QStringLiteral("FirstName")), QStringLiteral("Copy"));
        QVERIFY(!ScreenOpener::instance().rightsFor(2001).canView); // refused until the user logs in there
        // The next start keeps the previous database until a login on the new one succeeded.
        const IniFile defs(QDir(fixture.folder()).filePath(QStringLiteral("FDConnectionDefs.ini")));
        QCOMPARE(defs.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database")), fixture.databaseName());
        QVERIFY(globals.saveDatabaseChoice());
        // The same IniFile object gave the old name two lines earlier, so its answer has to
        // reflect what was saved in between.
        QCOMPARE(defs.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database")), copy);
    }
};

// Supplies main and runs the private slots of the class. The class is declared in a .cpp file, so
// the moc output has to be included after it.
QTEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
