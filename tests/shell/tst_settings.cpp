/*
 * Puts Main.ini and FDConnectionDefs.ini into a temporary program folder, lets StartupSettings
 * read them and checks the values in G(), the returned LoginBoxValues and what is left on disk. A
 * restart is played by a second StartupSettings over the same folder and the same keeper. The
 * password goes to the keeper, while user name, clinic and the remember-me flag go to Main.ini;
 * read() brings them together again. G() outlives every StartupSettings, so init resets it before
 * each test.
 */
#include "data/LoginValues.h"
#include "platform/ini/IniFile.h"
#include "shell/PasswordKeeper.h"
#include "shell/StartupSettings.h"
#include "tests/support/MemoryKeeper.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir* folder = nullptr;
    // Valid only between init and cleanup, while the folder exists.
    QString path(const QString& name) const { return QDir(folder->path()).filePath(name); }
    // Cleaned, so that it carries no trailing slash and the tests can append exactly one when they
    // compare with the folder values in G().
    QString exeFolder() const { return QDir::cleanPath(folder->path()); }

private slots:
    void init()
    {
        resetLoginValues();
        folder = new QTemporaryDir;
        // A failed check in init keeps the test function from running, so no test writes its files
        // to a folder that could not be made.
        QVERIFY(folder->isValid());
        setProgramFolder(folder->path());
    }

    void cleanup()
    {
        setProgramFolder({});
        delete folder;
        folder = nullptr;
    }

    // init and cleanup run around every row, so each one meets a folder as empty as on a first
    // start. All four rows must end in the same defaults.
    void firstRunWritesConnectionDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        QTest::newRow("empty values") << QByteArray("[ConnectionDef1]\nDatabase=\nDriverID=\n");
        // The driver is already given here, so only the database is filled in.
        QTest::newRow("SQLite without database") << QByteArray("[ConnectionDef1]\nDriverID=SQLite\n");
    }

    void firstRunWritesConnectionDefaults()
    {
        QFETCH(QByteArray, content);
        // Writing empty content would still create a file, so the row's tag, not the content,
        // decides whether one exists.
        if (QByteArray(QTest::currentDataTag()) != "no file")
            writeFile(path(QStringLiteral("FDConnectionDefs.ini")), content);
        MemoryKeeper keeper;
        // read() has two results: it fills G() and returns what the login box shows. It also
        // writes the defaults back to the file, which is checked below.
        const LoginBoxValues box = StartupSettings(keeper).read();

        const QString expected = QDir(exeFolder()).filePath(QStringLiteral("Data.db"));
        QCOMPARE(G().GDatabase, expected);
        QCOMPARE(G().GDriverID, QStringLiteral("SQLite")); // also in memory, not only in the file
        const IniFile defs(path(QStringLiteral("FDConnectionDefs.ini")));
        QCOMPARE(defs.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("DriverID")), QStringLiteral("SQLite"));
        QCOMPARE(defs.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database")), expected);
        QCOMPARE(G().GExePath, exeFolder() + QLatin1Char('/'));
        // The data folder is the folder of the database file, with a slash at the end. As Data.db
        // lies in the program folder, both paths are equal here, and templates and photographs
        // follow the data folder.
        QCOMPARE(G().GDataDir, exeFolder() + QLatin1Char('/'));
        QCOMPARE(G().GRepPath, G().GDataDir);
        QCOMPARE(G().GLibPath, G().GDataDir);
        // A first start has no clinic yet: no error, nothing preselected.
        QVERIFY(box.error.isEmpty());
        QVERIFY(!box.hasClinic);
        QCOMPARE(G().GClinicID, 0);
    }

    void mySqlKeepsEmptyDatabase()
    {
        writeFile(path(QStringLiteral("FDConnectionDefs.ini")),
                  "[ConnectionDef1]\nDriverID=MySQL\nServer=db.local:3307\nUser_Name=clinic\n");
        MemoryKeeper keeper;
        StartupSettings(keeper).read();
        QCOMPARE(G().GDriverID, QStringLiteral("MySQL"));
        // A server database may go without a name; the Data.db default belongs to SQLite alone and
        // is neither set in memory nor written to the file.
        QCOMPARE(G().GDatabase, QString());
        QCOMPARE(G().GServer, QStringLiteral("db.local:3307"));
        // There is no database file whose folder could be taken, so the data folder stays empty.
        QCOMPARE(G().GDataDir, QString());
        const IniFile defs(path(QStringLiteral("FDConnectionDefs.ini")));
        QVERIFY(!defs.hasKey(QStringLiteral("ConnectionDef1"), QStringLiteral("Database")));
        // Without a folder of the database, templates and photographs stay in the program folder.
        QCOMPARE(G().GRepPath, G().GExePath);
        QCOMPARE(G().GLibPath, G().GExePath);
    }

    // The driver name is compared with its case and kept as written: "sqlite" is passed on
    // unchanged and gets none of the SQLite defaults.
    void lowerCaseDriverIsNotSqlite()
    {
        writeFile(path(QStringLiteral("FDConnectionDefs.ini")), "[ConnectionDef1]\nDriverID=sqlite\n");
        MemoryKeeper keeper;
        StartupSettings(keeper).read();
        QCOMPARE(G().GDriverID, QStringLiteral("sqlite"));
        QCOMPARE(G().GDatabase, QString()); // no default file for a driver that is not "SQLite"
    }

    void databaseInAnotherFolderMovesTheDataFolder()
    {
        // A second folder, so that the data folder and the program folder can be told apart.
        QTemporaryDir other;
        const QString database = QDir(other.path()).filePath(QStringLiteral("Clinic.db"));
        writeFile(path(QStringLiteral("FDConnectionDefs.ini")),
                  "[ConnectionDef1]\nDriverID=SQLite\nDatabase=" + database.toUtf8() + "\n");
        // The section has no LibPath, so the photographs' folder still falls back to the data
        // folder.
        writeFile(path(QStringLiteral("Main.ini")), "[Viewer]\nViewer=viewer/show\n");
        MemoryKeeper keeper;
        StartupSettings(keeper).read();
        QCOMPARE(G().GDatabase, database);
        // A database at /b/Clinic.db gives the data folder "/b/"; the program folder stays where
        // it is.
        QCOMPARE(G().GDataDir, QDir::cleanPath(other.path()) + QLatin1Char('/'));
        QCOMPARE(G().GRepPath, G().GDataDir);
        QCOMPARE(G().GLibPath, G().GDataDir);
        QCOMPARE(G().GExePath, exeFolder() + QLatin1Char('/'));
        QCOMPARE(G().GViewer, QStringLiteral("viewer/show"));
    }

    void libPathAndSkinFromMainIni()
    {
        writeFile(path(QStringLiteral("Main.ini")),
                  "[LookAndFeel]\nSkinName=Office2010Blue\n[Viewer]\nLibPath=/photos/\n");
        MemoryKeeper keeper;
        StartupSettings(keeper).read();
        QCOMPARE(G().GSkinName, QStringLiteral("Office2010Blue"));
        // A LibPath in Main.ini wins over the data folder that would otherwise be used.
        QCOMPARE(G().GLibPath, QStringLiteral("/photos/"));
    }

    void relativeDatabaseIsInTheProgramFolder()
    {
        writeFile(path(QStringLiteral("FDConnectionDefs.ini")), "[ConnectionDef1]\nDriverID=SQLite\nDatabase=Data.db\n");
        MemoryKeeper keeper;
        StartupSettings(keeper).read();
        // A bare file name is resolved against the program folder and not the current directory,
        // which depends on how the program was started.
        QCOMPARE(G().GDatabase, QDir(exeFolder()).filePath(QStringLiteral("Data.db")));
    }

    void badClinicIdIsReported()
    {
        // "abc" is no number. The error is handed back in the result and does not end the reading:
        // the user name still arrives, but ChkSave=1 has no effect.
        writeFile(path(QStringLiteral("Main.ini")), "[Login]\nUserName=admin\nClinicID=abc\nChkSave=1\n");
        G().GClinicID = 0;
        MemoryKeeper keeper;
        const LoginBoxValues box = StartupSettings(keeper).read();
        QVERIFY(!box.error.isEmpty());
        QVERIFY(!box.remember); // the remember-me box keeps its default
        QCOMPARE(G().GClinicID, 0);
        QCOMPARE(box.userName, QStringLiteral("admin"));
        // The connection settings are still read.
        QCOMPARE(G().GDriverID, QStringLiteral("SQLite"));
    }

    void rememberedAcrossARestart()
    {
        MemoryKeeper keeper;
        {
            // The block ends the first object before the next one reads, as a restart does, so it
            // cannot hand anything on through its own members.
            StartupSettings settings(keeper);
            settings.read();
            settings.saveLogin(QStringLiteral("dr. Samir"), QStringLiteral("s3cret pass"), true, 2,
                               QStringLiteral("العيادة"));
        }
        // Only the keeper may hold the password; the file must not contain even a part of it.
        QVERIFY(!readFile(path(QStringLiteral("Main.ini"))).contains("s3cret"));
        const LoginBoxValues box = StartupSettings(keeper).read();
        QCOMPARE(box.userName, QStringLiteral("dr. Samir"));
        QCOMPARE(box.password, QStringLiteral("s3cret pass"));
        QVERIFY(box.remember);
        QVERIFY(box.hasClinic);
        QCOMPARE(box.clinicId, 2);
        QCOMPARE(G().GClinicID, 2);
        const IniFile main(path(QStringLiteral("Main.ini")));
        QCOMPARE(main.readString(QStringLiteral("Login"), QStringLiteral("ClinicName")), QStringLiteral("العيادة"));
    }

    void notRememberedAcrossARestart()
    {
        MemoryKeeper keeper;
        StartupSettings first(keeper);
        first.read();
        first.saveLogin(QStringLiteral("admin"), QStringLiteral("pw1"), true, 1, QStringLiteral("A"));
        // The second save has to undo the first: the kept password and the user name go, and
        // clinic 3 replaces clinic 1.
        first.saveLogin(QStringLiteral("admin"), QStringLiteral("pw1"), false, 3, QStringLiteral("C"));
        QVERIFY(keeper.kept.isEmpty()); // the keyring forgets it as well
        const LoginBoxValues box = StartupSettings(keeper).read();
        QCOMPARE(box.userName, QString());
        QCOMPARE(box.password, QString());
        QVERIFY(!box.remember);
        QVERIFY(box.hasClinic); // the last clinic is still preselected
        QCOMPARE(box.clinicId, 3);
        const IniFile main(path(QStringLiteral("Main.ini")));
        // The default of -1 tells a missing key from a stored 0, so this proves that the 0 was
        // written.
        QCOMPARE(main.readInteger(QStringLiteral("Login"), QStringLiteral("ChkSave"), -1), 0);
    }

    void noKeyringRemembersNoPassword()
    {
        // Keeps nothing, like a system without a keyring. Main.ini must not serve as a substitute
        // store, so the password is lost while the name and the remember-me mark survive.
        NoPasswordKeeper keeper;
        StartupSettings first(keeper);
        first.read();
        first.saveLogin(QStringLiteral("admin"), QStringLiteral("pw1"), true, 1, QStringLiteral("A"));
        QVERIFY(!readFile(path(QStringLiteral("Main.ini"))).contains("pw1"));
        const LoginBoxValues box = StartupSettings(keeper).read();
        QCOMPARE(box.userName, QStringLiteral("admin"));
        QCOMPARE(box.password, QString()); // the user types it once
        QVERIFY(box.remember);
    }

    void clearTextPasswordInMainIniIsIgnored()
    {
        writeFile(path(QStringLiteral("Main.ini")), "[Login]\nUserName=admin\nPassWord=plain\nChkSave=1\nClinicID=1\n");
        // The keeper is empty, so a password in the result could only have come from the file.
        MemoryKeeper keeper;
        const LoginBoxValues box = StartupSettings(keeper).read();
        QCOMPARE(box.password, QString());
    }

    // A folder laid out by an older setup, or copied, leaves every data file readable by every
    // account: the start-up takes that away (the group keeps its access where the folder is shared
    // with it).
    void theStartTightensOlderDataFiles_data()
    {
        QTest::addColumn<unsigned>("folderMode");
        QTest::addColumn<unsigned>("fileMode");
        // Every data file starts as 0644. In a 0755 folder it must lose the read access of group
        // and others and end as 0600; in a 02770 folder, where the group may write and the setgid
        // bit is set, it loses only that of others and ends as 0640.
        QTest::newRow("owner's folder") << 0755u << 0600u;
        QTest::newRow("folder shared with a group") << 02770u << 0640u;
    }

    void theStartTightensOlderDataFiles()
    {
        QFETCH(unsigned, folderMode);
        QFETCH(unsigned, fileMode);
        QDir(folder->path()).mkpath(QStringLiteral("Backup/Hour"));
        QDir(folder->path()).mkpath(QStringLiteral("Backup/Month"));
        const QStringList files{QStringLiteral("Main.ini"), QStringLiteral("FDConnectionDefs.ini"),
                                QStringLiteral("Data.db"), QStringLiteral("Data.db-journal"),
                                QStringLiteral("Backup/Hour/Data14.db"), QStringLiteral("Backup/Month/Data05.db"),
                                QStringLiteral("Backup/BeforeImport-20260305-140500.db")};
        // Needs real content, because read() learns from it which database file is in use. The
        // loop below therefore fills in only files that do not exist yet.
        writeFile(path(QStringLiteral("FDConnectionDefs.ini")),
                  "[ConnectionDef1]\nDriverID=SQLite\nDatabase=" + QFile::encodeName(path(QStringLiteral("Data.db"))) + "\n");
        for (const QString& name : files) {
            if (!QFile::exists(path(name)))
                writeFile(path(name), "x");
            ::chmod(QFile::encodeName(path(name)).constData(), 0644);
        }
        const QString layout = path(QStringLiteral("1001.lt2")); // not a data file: left alone
        writeFile(layout, "x");
        ::chmod(QFile::encodeName(layout).constData(), 0644);
        ::chmod(QFile::encodeName(folder->path()).constData(), folderMode);

        MemoryKeeper keeper;
        StartupSettings(keeper).read();
        ::chmod(QFile::encodeName(folder->path()).constData(), 0700);
        // The message prints the mode in octal, so an unchanged file shows up as 644.
        for (const QString& name : files)
            QVERIFY2(modeOf(path(name)) == fileMode,
                     qPrintable(QStringLiteral("%1: %2").arg(name).arg(modeOf(path(name)), 0, 8)));
        QCOMPARE(modeOf(layout), 0644u);
        // Masks out everything but the bits for others: 0755 would leave 5 and fail, 0750 leaves
        // 0. Owner and group bits are not judged here.
        QCOMPARE(modeOf(path(QStringLiteral("Backup"))) & 0007u, 0u);
    }

    void otherKeysAreKept()
    {
        // TimeScal and ShowDent share the [Login] section with the keys that saveLogin writes, so
        // a save that replaced the whole section would lose them; Field checks a section that is
        // not written at all.
        writeFile(path(QStringLiteral("Main.ini")), "[Srch]\nField=2\n[Login]\nShowDent=1\nTimeScal=15\n");
        MemoryKeeper keeper;
        StartupSettings settings(keeper);
        settings.read();
        settings.saveLogin(QStringLiteral("a"), QStringLiteral("b"), false, 1, QStringLiteral("c"));
        // Static, so it needs neither a keeper nor an earlier read(). It writes to the same
        // Main.ini and must keep what saveLogin has just put there.
        StartupSettings::saveSkinName(QStringLiteral("Black"));
        const IniFile main(path(QStringLiteral("Main.ini")));
        QCOMPARE(main.readString(QStringLiteral("Srch"), QStringLiteral("Field")), QStringLiteral("2"));
        QCOMPARE(main.readString(QStringLiteral("Login"), QStringLiteral("TimeScal")), QStringLiteral("15"));
        QCOMPARE(StartupSettings::readShowDent(), 1);
        QCOMPARE(main.readString(QStringLiteral("LookAndFeel"), QStringLiteral("SkinName")), QStringLiteral("Black"));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
