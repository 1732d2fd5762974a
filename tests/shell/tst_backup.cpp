/*
 * Checks the copying of a live SQLite database: file names, content, refusals, damage and
 * failures, then the manual copy, the background runner and the main window's commands. Before
 * each test init() makes a folder with a small database of three patients and four Edit rows and
 * opens m_connection on it; backup() ties a DatabaseBackup to that connection, the folder and the
 * test's clock. RawDb goes to sqlite3 directly, to read the copies and to play another writer.
 * Tests that spoil the live file close the connection first and open it again afterwards.
 */
#include "shell/DatabaseBackup.h"
#include "shell/DatabaseBackupCommands.h"

#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestProgramFolder.h"

#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"
#include "platform/dialogs/Prompter.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

// A raw connection of its own on a database file, as another program or workstation would have.
class RawDb
{
public:
    // By default a file that does not exist is created. Tests open a copy read-only, so that a
    // copy that was not made shows up as an error instead of a new empty database.
    explicit RawDb(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        // A database locked by another connection is waited for, up to 10 s, instead of failing at
        // once.
        sqlite3_busy_timeout(m_db, 10000);
    }
    ~RawDb() { sqlite3_close(m_db); }
    // Two objects with the same handle would close it twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs the statements one after another and stops at the first that fails. A transaction begun
    // in the same text can then still be open, and the caller has to roll it back.
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // The first column of the first row; empty when the statement fails or gives no row.
    QString text(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // The text belongs to the statement, so it is copied before this. A statement left open
        // would also keep sqlite3_close from closing the database. Finalizing a null statement
        // does nothing.
        sqlite3_finalize(st);
        return out;
    }
    // A failed query gives 0 as well, so a count of 0 does not prove an empty table.
    int count(const char* table)
    {
        return text(QByteArray("SELECT COUNT(*) FROM ").append(table).constData()).toInt();
    }

private:
    sqlite3* m_db = nullptr;
};


// The seconds are always 30.
QDateTime at(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 30));
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<DbConnection> m_connection;
    QString m_dbPath;
    // The time the backups see; tests set it to reach a certain hour or day.
    QDateTime m_now = at(2026, 3, 5, 14, 5);

    QString folder() const { return m_folder->path(); }
    // The clock reads m_now each time it is asked, so moving m_now also moves a DatabaseBackup
    // made earlier.
    DatabaseBackup backup() { return DatabaseBackup(*m_connection, folder(), [this] { return m_now; }); }

private slots:
    // QtTest calls this before each test and again for each data row, so no test sees the rows or
    // files of another.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_dbPath = QDir(folder()).filePath(QStringLiteral("Data.db"));
        {
            // The block closes this connection before the live one is opened.
            RawDb setup(m_dbPath);
            QVERIFY(setup.exec("CREATE TABLE Patients (PatID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT);"
                               "CREATE TABLE Edit (ID INTEGER PRIMARY KEY AUTOINCREMENT, PatID INTEGER, Note TEXT);"
                               "INSERT INTO Patients (Name) VALUES ('أحمد'), ('Sara'), ('Omar');"
                               "INSERT INTO Edit (PatID, Note) VALUES (1, 'a'), (1, 'b'), (2, 'c'), (3, 'd');"));
        }
        // The object's address makes the connection's name.
        m_connection = std::make_unique<DbConnection>(QStringLiteral("tst_backup_%1").arg(quintptr(this)));
        ConnectionSettings settings;
        settings.driverId = QStringLiteral("SQLite");
        settings.database = m_dbPath;
        m_connection->setSettings(settings);
        m_connection->open();
        // A connection without a SQLite handle would have nothing to copy, and the tests would
        // fail for the wrong reason.
        QVERIFY(m_connection->sqliteHandle() != nullptr);
        m_now = at(2026, 3, 5, 14, 5);
    }

    // Runs after a failed test too. The locale is put back for the next test, and the connection
    // is closed before its file is deleted.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
        m_connection.reset();
        m_folder.reset();
    }

    // Three locales by four times give twelve rows. Arabic locales can write numbers with other
    // digits, but the file names must keep 0 to 9. The hourly name follows the hour and the daily
    // one the day of the month: 9 February at 02:05 gives Data02.db and Data09.db.
    void rotatingNames_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("hourly");
        QTest::addColumn<QString>("daily");
        const QStringList locales{QStringLiteral("C"), QStringLiteral("ar_EG"), QStringLiteral("ar_SA")};
        for (const QString& locale : locales) {
            const QByteArray tag = locale.toLatin1();
            QTest::newRow((tag + " 00:00").constData()) << locale << at(2026, 1, 1, 0, 0) << "Data00.db" << "Data01.db";
            QTest::newRow((tag + " 02:05").constData()) << locale << at(2026, 2, 9, 2, 5) << "Data02.db" << "Data09.db";
            QTest::newRow((tag + " 14:05").constData()) << locale << at(2026, 3, 10, 14, 5) << "Data14.db" << "Data10.db";
            QTest::newRow((tag + " 23:59").constData()) << locale << at(2026, 12, 31, 23, 59) << "Data23.db" << "Data31.db";
        }
    }

    void rotatingNames()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, now);
        QFETCH(QString, hourly);
        QFETCH(QString, daily);
        // Set before the names are made, as a name built with the default locale would change with
        // it.
        QLocale::setDefault(QLocale(locale));
        m_now = now;
        QCOMPARE(DatabaseBackup::hourlyFileName(now.time()), hourly);
        QCOMPARE(DatabaseBackup::dailyFileName(now.date()), daily);
        const DatabaseBackup b = backup();
        QCOMPARE(b.hourlyPath(), QDir(folder()).filePath(QStringLiteral("Backup/Hour/") + hourly));
        QCOMPARE(b.dailyPath(), QDir(folder()).filePath(QStringLiteral("Backup/Month/") + daily));

        // The file really lands under that name, folders created on the way.
        const BackupResult r = b.backupHour();
        QVERIFY2(r.copied(), qPrintable(r.error));
        QVERIFY(QFile::exists(QDir(folder()).filePath(QStringLiteral("Backup/Hour/") + hourly)));
    }

    void hourlyCopyIsCompleteAndSound()
    {
        // The folder is not there yet, so the copy has to make it.
        QVERIFY(!QDir(folder()).exists(QStringLiteral("Backup")));
        const BackupResult r = backup().backupHour();
        QVERIFY2(r.copied(), qPrintable(r.error));
        // The clock stands at 14:05, hence Data14.db.
        QCOMPARE(r.destination, QDir(folder()).filePath(QStringLiteral("Backup/Hour/Data14.db")));
        RawDb copy(r.destination, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.text("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(copy.count("Patients"), 3);
        QCOMPARE(copy.count("Edit"), 4);
        QCOMPARE(copy.text("SELECT Name FROM Patients WHERE PatID = 1"), QStringLiteral("أحمد"));
    }

    void dailyCopyTwiceKeepsTheSecondState()
    {
        const DatabaseBackup b = backup();
        QVERIFY(b.backupDaily().copied());
        m_connection->exec(QStringLiteral("INSERT INTO Patients (Name) VALUES (:Name)"),
                           {{QStringLiteral("Name"), QStringLiteral("Later")}});
        // From 14:05 to 17:05 is still the fifth of the month, so the second copy has the same
        // name, Data05.db, and takes the place of the first.
        m_now = m_now.addSecs(3 * 3600);
        const BackupResult r = b.backupDaily();
        QVERIFY2(r.copied(), qPrintable(r.error));
        QCOMPARE(QDir(QDir(folder()).filePath(QStringLiteral("Backup/Month"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("Data05.db")});
        RawDb copy(r.destination, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.count("Patients"), 4);
    }

    void copyWhileAnotherConnectionHoldsUncommittedRows()
    {
        RawDb writer(m_dbPath);
        // BEGIN IMMEDIATE takes the write lock but still lets others read what was committed
        // before. The copy must therefore succeed and hold neither of the pending rows.
        QVERIFY(writer.exec("BEGIN IMMEDIATE; INSERT INTO Patients (Name) VALUES ('pending');"
                            "INSERT INTO Edit (PatID, Note) VALUES (4, 'pending');"));
        const BackupResult r = backup().backupTo(QDir(folder()).filePath(QStringLiteral("copy.db")));
        // Committed only after the copy was made. This also shows that the backup has let go of
        // its read lock, which would hold up the commit.
        QVERIFY(writer.exec("COMMIT;"));
        QVERIFY2(r.copied(), qPrintable(r.error));
        RawDb copy(r.destination, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.text("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(copy.count("Patients"), 3);
        QCOMPARE(copy.count("Edit"), 4);
    }

    void copyWhileAnotherConnectionWrites()
    {
        // The writer adds one patient and one treatment per transaction: any consistent snapshot
        // has as many rows of each added.
        std::atomic<bool> stop{false};
        std::atomic<int> committed{0};
        const QString path = m_dbPath;
        std::thread writerThread([&] {
            RawDb writer(path);
            writer.exec("PRAGMA synchronous = OFF;"); // the disk's speed is not under test
            while (!stop.load()) {
                // The four statements are one call. If one fails the transaction may still be
                // open, so it is rolled back before the next try.
                if (writer.exec("BEGIN IMMEDIATE;"
                                "INSERT INTO Patients (Name) VALUES ('w');"
                                "INSERT INTO Edit (PatID, Note) VALUES (last_insert_rowid(), 'w');"
                                "COMMIT;"))
                    ++committed;
                else
                    writer.exec("ROLLBACK;");
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const DatabaseBackup b = backup();
        QStringList failures;
        for (int i = 0; i < 10; ++i) {
            // Each copy waits for five more commits than the one before: 5 for the first, 50 for
            // the tenth. That way the copies are spread over the writing instead of all being made
            // at its start.
            while (committed.load() < (i + 1) * 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const BackupResult r = b.backupTo(QDir(folder()).filePath(QStringLiteral("live%1.db").arg(i)));
            // Failures are gathered and checked after the join: a QVERIFY here would leave the
            // function while the thread runs, and destroying a running std::thread ends the
            // program.
            if (!r.copied())
                failures << r.error;
        }
        stop = true;
        writerThread.join();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));

        for (int i = 0; i < 10; ++i) {
            RawDb copy(QDir(folder()).filePath(QStringLiteral("live%1.db").arg(i)), SQLITE_OPEN_READONLY);
            QCOMPARE(copy.text("PRAGMA integrity_check"), QStringLiteral("ok"));
            // The tables began with 3 and 4 rows and grow together. With 12 patients there must be
            // 13 Edit rows; another number would mean that the copy holds half a transaction.
            QCOMPARE(copy.count("Patients") - 3, copy.count("Edit") - 4);
            // The commits waited for were finished before the copy began, so it must contain at
            // least those.
            QVERIFY(copy.count("Patients") >= 3 + (i + 1) * 5);
        }

        // Once the writer has stopped, a copy has exactly the source's rows.
        const BackupResult last = b.backupTo(QDir(folder()).filePath(QStringLiteral("final.db")));
        QVERIFY2(last.copied(), qPrintable(last.error));
        RawDb copy(last.destination, SQLITE_OPEN_READONLY);
        RawDb source(m_dbPath, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.text("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(copy.count("Patients"), source.count("Patients"));
        QCOMPARE(copy.count("Edit"), source.count("Edit"));
        // Each counted commit added one patient, so the copy lost none and holds no extra one.
        QCOMPARE(copy.count("Patients"), 3 + committed.load());
    }

    void copyOntoTheLiveFileIsRefused_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("same path") << QStringLiteral("Data.db");
        QTest::newRow("through dots") << QStringLiteral("Backup/../Data.db");
        QTest::newRow("through a link") << QStringLiteral("link.db");
    }

    void copyOntoTheLiveFileIsRefused()
    {
        QFETCH(QString, relative);
        // A symbolic link: another name for the live file, which a comparison of the path texts
        // would not notice.
        QVERIFY(QFile::link(m_dbPath, QDir(folder()).filePath(QStringLiteral("link.db"))));
        // The path through "Backup/.." can be followed only if that folder exists.
        QDir(folder()).mkpath(QStringLiteral("Backup"));
        const QByteArray before = [this] {
            QFile f(m_dbPath);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        const BackupResult r = backup().backupTo(QDir(folder()).filePath(relative));
        QCOMPARE(r.outcome, BackupResult::Outcome::Refused);
        QVERIFY(r.isError());
        QVERIFY(!r.error.isEmpty());
        QFile f(m_dbPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared byte by byte: a refusal must come before anything is written to the live file.
        QCOMPARE(f.readAll(), before);
        // The open connection still works after the refusal.
        QCOMPARE(m_connection->scalar(QStringLiteral("SELECT COUNT(*) FROM Patients")).toInt(), 3);
    }

    // Rows enough for the tables to span many pages.
    void growDatabase()
    {
        // 3000 bodies of 200 letters are 600,000 bytes, at least 146 pages of 4096 bytes.
        m_connection->exec(QStringLiteral("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Body TEXT)"));
        // One transaction for all the rows, so that they do not each wait for the disk.
        WriteTransaction transaction(*m_connection);
        for (int i = 0; i < 3000; ++i)
            m_connection->exec(QStringLiteral("INSERT INTO Big (Body) VALUES (:B)"),
                               {{QStringLiteral("B"), QString(200, QLatin1Char('a' + i % 26))}});
        transaction.commit();
    }

    // Rows of `megabytes` MB in one table, written through a connection of the test's own.
    void growDatabaseTo(int megabytes)
    {
        RawDb writer(m_dbPath);
        // A thousand rows of 1000 bytes for each megabyte. Four rows fit a page of 4096 bytes, so
        // 66 gives 66,000 rows on 16,500 pages, about 67.6 million bytes.
        QVERIFY(writer.exec(QByteArray("CREATE TABLE Bulk (ID INTEGER PRIMARY KEY, Body BLOB);"
                                       "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ")
                                .append(QByteArray::number(megabytes * 1000))
                                .append(") INSERT INTO Bulk (Body) SELECT randomblob(1000) FROM c;")
                                .constData()));
    }

    // A large database whose one index page went bad: the pages are all readable and the b-trees
    // well formed (a quick check finds nothing), but the index no longer matches its table.
    void aCopyWithADamagedIndexNeverReplacesASoundOne()
    {
        {
            // Ten rows, 1000 to 1009, made before the large table; their index fits on a single
            // page, its root.
            RawDb writer(m_dbPath);
            QVERIFY(writer.exec("CREATE TABLE Small (A INTEGER); CREATE INDEX SmallA ON Small (A);"
                                "WITH RECURSIVE c(x) AS (SELECT 1000 UNION ALL SELECT x + 1 FROM c WHERE x < 1009) "
                                "INSERT INTO Small SELECT x FROM c;"));
        }
        growDatabaseTo(66); // above 64 MB
        const DatabaseBackup b = backup();
        const QString manual = QDir(folder()).filePath(QStringLiteral("Manual.bk"));
        const BackupResult good = b.backupTo(manual);
        QVERIFY2(good.copied(), qPrintable(good.error));
        const QByteArray goodBytes = readFile(manual);

        // SQLite counts pages from 1, and page 1 holds the schema, so an index has its root
        // further on. A 0 here would mean that the index was not found.
        const int root = RawDb(m_dbPath).text("SELECT rootpage FROM sqlite_master WHERE name = 'SmallA'").toInt();
        QVERIFY(root > 1);
        // Closed while the file is changed behind its back, so that no page kept in memory hides
        // the change.
        m_connection->close();
        {
            QFile live(m_dbPath);
            QVERIFY(live.open(QIODevice::ReadWrite));
            // Page n begins at (n - 1) * 4096; page 3, for example, at 8192. This relies on
            // SQLite's default page size.
            const qint64 start = qint64(root - 1) * 4096;
            live.seek(start);
            const QByteArray page = live.read(4096);
            const qsizetype key = page.indexOf(QByteArray("\x03\xED", 2)); // the entry of 1005
            QVERIFY(key > 0);
            // The second byte of the number is changed: 0x03ED, 1005, becomes 0x03EE, 1006. The
            // next entry is 1006 as well and has a higher row number, so the entries are still in
            // order, but the table has no second 1006.
            live.seek(start + key + 1);
            live.write(QByteArray(1, '\xEE'));
        }
        // Makes sure that the damage is of the kind only the full check finds; otherwise the test
        // would prove less than it says.
        QCOMPARE(RawDb(m_dbPath, SQLITE_OPEN_READONLY).text("PRAGMA quick_check"), QStringLiteral("ok"));
        m_connection->open();

        const BackupResult r = b.backupTo(manual);
        QCOMPARE(r.outcome, BackupResult::Outcome::Damaged);
        // The message names the bad index, as the full check reports it.
        QVERIFY2(r.error.contains(QStringLiteral("SmallA")), qPrintable(r.error));
        QCOMPARE(readFile(manual), goodBytes);
    }

    void copiesAreTheOwnersOnly()
    {
        // With this mask a file made in the ordinary way is usually readable by all, 0644, and a
        // folder 0755. The stricter modes below must therefore come from the backup itself. The
        // mask belongs to the whole process and is put back before the first check can leave the
        // test.
        const mode_t oldMask = ::umask(022);
        const BackupResult hourly = backup().backupHour();
        const QString chosen = QDir(folder()).filePath(QStringLiteral("mine/Data.bk"));
        const BackupResult manual = backup().backupTo(chosen);
        ::umask(oldMask);
        QVERIFY2(hourly.copied(), qPrintable(hourly.error));
        QVERIFY2(manual.copied(), qPrintable(manual.error));
        QCOMPARE(modeOf(hourly.destination), 0600u);
        QCOMPARE(modeOf(chosen), 0600u);
        QCOMPARE(modeOf(QDir(folder()).filePath(QStringLiteral("mine"))), 0700u);
        QCOMPARE(modeOf(QDir(folder()).filePath(QStringLiteral("Backup/Hour"))), 0700u);
    }

    // A database file cut short (a copy that stopped, a failing disk) is a damaged database, not a
    // failed copy: the hourly step tells it every time.
    void aTruncatedDatabaseIsDamaged()
    {
        growDatabase();
        const DatabaseBackup b = backup();
        const BackupResult good = b.backupHour();
        QVERIFY2(good.copied(), qPrintable(good.error));
        m_connection->close();
        // The file loses its second half while its header still tells of the full number of pages.
        QVERIFY(QFile::resize(m_dbPath, QFileInfo(m_dbPath).size() / 2));
        m_connection->open();
        const BackupResult r = b.backupHour();
        QCOMPARE(r.outcome, BackupResult::Outcome::Damaged);
        QVERIFY2(r.error.contains(QStringLiteral("تالفة")), qPrintable(r.error));
        // Already true, so an ordinary failure would stay silent; damage must be shown all the
        // same.
        bool shown = true; // a failure was shown the hour before
        QVERIFY(BackupCommands::hourlyFailureToShow(r, shown));
    }

    void damagedDatabaseKeepsThePreviousCopy()
    {
        growDatabase();
        const DatabaseBackup b = backup();
        const BackupResult good = b.backupHour();
        QVERIFY2(good.copied(), qPrintable(good.error));
        const QByteArray goodBytes = readFile(good.destination);

        // One page of the live file goes bad (its b-tree page type), as a failing disk does.
        m_connection->close();
        {
            QFile live(m_dbPath);
            QVERIFY(live.open(QIODevice::ReadWrite));
            // Page 31, changed below, must lie inside the file.
            QVERIFY(live.size() > 40 * 4096);
            // The start of page 31, at byte 122,880. Its first byte tells the kind of b-tree page,
            // and 7 is not one of the kinds SQLite knows.
            live.seek(30 * 4096);
            live.write(QByteArray(1, '\x07'));
        }
        m_connection->open();

        // The second round has the same hour and so the same destination. It shows that the damage
        // is told again, and that neither round touches the good copy or leaves a partial file.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const BackupResult r = b.backupHour();
            QCOMPARE(r.outcome, BackupResult::Outcome::Damaged);
            QVERIFY(r.isError());
            QVERIFY2(r.error.contains(QDir::toNativeSeparators(m_dbPath)), qPrintable(r.error));
            QVERIFY(r.error.contains(QDir::toNativeSeparators(good.destination)));
            QCOMPARE(readFile(good.destination), goodBytes);
            QVERIFY(!QFile::exists(good.destination + QStringLiteral(".part")));
        }
    }

    void hourlyFailuresShownOnceButDamageEveryTime()
    {
        BackupResult failed;
        failed.outcome = BackupResult::Outcome::Failed;
        BackupResult damaged;
        damaged.outcome = BackupResult::Outcome::Damaged;
        BackupResult copied;
        copied.outcome = BackupResult::Outcome::Copied;
        // The flag goes from call to call. The first failure sets it, so the second stays silent;
        // damage is shown both times; the successful copy clears it, and the next failure is shown
        // again.
        bool shown = false;
        QVERIFY(BackupCommands::hourlyFailureToShow(failed, shown));
        QVERIFY(!BackupCommands::hourlyFailureToShow(failed, shown));
        QVERIFY(BackupCommands::hourlyFailureToShow(damaged, shown));
        QVERIFY(BackupCommands::hourlyFailureToShow(damaged, shown));
        QVERIFY(!BackupCommands::hourlyFailureToShow(copied, shown));
        QVERIFY(BackupCommands::hourlyFailureToShow(failed, shown));
    }

    void interruptedCopyLeavesThePreviousOne()
    {
        const DatabaseBackup b = backup();
        const BackupResult first = b.backupHour();
        QVERIFY(first.copied());
        // A copy killed half-way leaves only its partial file; the next copy replaces both.
        QFile stale(first.destination + QStringLiteral(".part"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("SQLite format 3\0half a copy");
        stale.close();
        RawDb(first.destination, SQLITE_OPEN_READONLY).text("SELECT 1"); // the copy is whole on its own
        m_connection->exec(QStringLiteral("INSERT INTO Patients (Name) VALUES ('Later')"));
        // The clock has not moved, so this copy has the name of the first and replaces it, with
        // the patient added in between.
        const BackupResult second = b.backupHour();
        QVERIFY2(second.copied(), qPrintable(second.error));
        QVERIFY(!QFile::exists(first.destination + QStringLiteral(".part")));
        // A journal left beside the copy could be taken for part of it when it is opened.
        QVERIFY(!QFile::exists(first.destination + QStringLiteral("-journal")));
        RawDb copy(second.destination, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.text("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(copy.count("Patients"), 4);
    }

    void fullDiskRemovesThePartialCopy()
    {
        growDatabase();
        const DatabaseBackup b = backup();
        const QString target = QDir(folder()).filePath(QStringLiteral("Data.bk"));
        QFile previous(target);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        // Not a database, which does not matter here: only whether the bytes survive is tested.
        previous.write("the previous copy");
        previous.close();
        BackupResult r;
        {
            // The database has some 600,000 bytes and the limit is 65,536, so the copy breaks off
            // in the middle of writing. The block lifts the limit before the checks and before the
            // live database is written again.
            const FileSizeLimit limit(64 * 1024); // the live file is far larger than what fits
            r = b.backupTo(target);
        }
        QCOMPARE(r.outcome, BackupResult::Outcome::Failed);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
        QCOMPARE(readFile(target), QByteArray("the previous copy"));
        // Made before the failure is shown, so that it takes the message in place of a window that
        // would wait for a click.
        ScriptedPrompter prompter;
        showBackupFailure(nullptr, r);
        QCOMPARE(prompter.shown().size(), 1);
        // The live database can still be saved.
        m_connection->exec(QStringLiteral("INSERT INTO Patients (Name) VALUES ('after')"));
        QCOMPARE(m_connection->scalar(QStringLiteral("SELECT COUNT(*) FROM Patients")).toInt(), 4);
    }

    void foreignDestinationIsReplaced()
    {
        const QString path = QDir(folder()).filePath(QStringLiteral("Data.bk"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The old content is of no account: whatever file stands under the chosen name gives way
        // to the copy.
        f.write("<html>not a database</html>");
        f.close();
        const BackupResult r = backup().backupTo(path);
        QVERIFY2(r.copied(), qPrintable(r.error));
        RawDb copy(path, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.count("Patients"), 3);
    }

    void impossibleDestinationIsReported()
    {
        // A folder that cannot be made: its parent is a file.
        const QString blocker = QDir(folder()).filePath(QStringLiteral("Backup"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const BackupResult r = backup().backupHour();
        // The hourly copy needs Backup/Hour, and no folder can be made inside a file.
        QCOMPARE(r.outcome, BackupResult::Outcome::Failed);
        QVERIFY(!r.error.isEmpty());

        // A destination that is a folder.
        QDir(folder()).mkpath(QStringLiteral("adir"));
        const BackupResult r2 = backup().backupTo(QDir(folder()).filePath(QStringLiteral("adir")));
        QCOMPARE(r2.outcome, BackupResult::Outcome::Failed);

        ScriptedPrompter prompter;
        showBackupFailure(nullptr, r);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        // The user sees the result's own text, unchanged.
        QCOMPARE(prompter.lastText(), r.error);
    }

    void closedOrServerConnectionCopiesNothing()
    {
        m_connection->close();
        const BackupResult r = backup().backupHour();
        QCOMPARE(r.outcome, BackupResult::Outcome::NotSqlite);
        // A database that is no open SQLite file is no error, so the timed copies can pass over it
        // in silence.
        QVERIFY(!r.isError());
        // This is decided before a folder is made.
        QVERIFY(!QDir(folder()).exists(QStringLiteral("Backup")));
    }

    void mariaDbConnectionCopiesNothing()
    {
        const QByteArray host = qgetenv("CUSPWELL_TEST_MYSQL_HOST");
        if (host.isEmpty())
            QSKIP("no MariaDB server given (CUSPWELL_TEST_MYSQL_HOST)");
        DbConnection server(QStringLiteral("tst_backup_mysql"));
        ConnectionSettings settings;
        settings.driverId = QStringLiteral("MySQL");
        // Each MariaDB server has this database, so the test need not create one.
        settings.database = QStringLiteral("information_schema");
        settings.server = QString::fromLocal8Bit(host) + QLatin1Char(':')
                          + QString::fromLocal8Bit(qgetenv("CUSPWELL_TEST_MYSQL_PORT"));
        settings.userName = QString::fromLocal8Bit(qgetenv("CUSPWELL_TEST_MYSQL_USER"));
        settings.password = QString::fromLocal8Bit(qgetenv("CUSPWELL_TEST_MYSQL_PASSWORD"));
        server.setSettings(settings);
        try {
            server.open();
        } catch (const DbError& e) {
            // Turned into a test failure with the server's message, as an exception leaving a test
            // would end the whole run.
            QFAIL(qPrintable(e.message()));
        }
        const DatabaseBackup b(server, folder());
        QVERIFY(!b.canCopy());
        QCOMPARE(b.backupDaily().outcome, BackupResult::Outcome::NotSqlite);
        QVERIFY(!QDir(folder()).exists(QStringLiteral("Backup")));

        ScriptedPrompter prompter;
        bool asked = false;
        const ManualBackup manual(b, [&](QWidget*, const QString&) {
            asked = true;
            return QString();
        });
        QCOMPARE(manual.run(nullptr, folder()).outcome, BackupResult::Outcome::NotSqlite);
        // The user is not asked for a place for a copy that cannot be made.
        QVERIFY(!asked);
        // Unlike the timed copies, a copy the user asked for has to say why nothing happened.
        QCOMPARE(prompter.shown().size(), 1);
    }

    void manualCopyConfirmsWithThePath()
    {
        ScriptedPrompter prompter;
        QString proposed;
        const QString chosen = QDir(folder()).filePath(QStringLiteral("mine/Data.bk"));
        const DatabaseBackup b = backup();
        const ManualBackup manual(b, [&](QWidget*, const QString& suggested) {
            proposed = suggested;
            return chosen;
        });
        const BackupResult r = manual.run(nullptr, folder());
        QVERIFY2(r.copied(), qPrintable(r.error));
        // Only the file's name is fixed here, not the folder it is proposed in.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("Data.bk"));
        // The message carries the path the user chose, not the one proposed, and it is the only
        // message.
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("تم حفظ نسخة احتياطية عن البيانات في المسار ")
                             + QDir::toNativeSeparators(chosen)});
        RawDb copy(chosen, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.count("Edit"), 4);
    }

    void manualCopyCancelledDoesNothing()
    {
        ScriptedPrompter prompter;
        const DatabaseBackup b = backup();
        // An empty path stands for a cancelled file dialog.
        const ManualBackup manual(b, [](QWidget*, const QString&) { return QString(); });
        const BackupResult r = manual.run(nullptr, folder());
        QVERIFY(!r.copied());
        QVERIFY(!r.isError() || r.error.isEmpty());
        QVERIFY(prompter.shown().isEmpty());
        // Neither a copy nor a partial file was left beside the database.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("Data.db")});
    }

    void manualCopyOntoTheLiveFileIsReported()
    {
        ScriptedPrompter prompter;
        const DatabaseBackup b = backup();
        const ManualBackup manual(b, [this](QWidget*, const QString&) { return m_dbPath; });
        QCOMPARE(manual.run(nullptr, folder()).outcome, BackupResult::Outcome::Refused);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
    }

    void hourlyStepEvery3601Seconds()
    {
        // countSecond counts up in the caller's variable. The first 3600 calls answer no; the
        // 3601st answers yes and sets it back to 0. The second round shows that the count then
        // starts over in the same way.
        int counter = 0;
        for (int second = 1; second <= 3600; ++second)
            QVERIFY(!DatabaseBackup::countSecond(counter));
        QVERIFY(DatabaseBackup::countSecond(counter));
        QCOMPARE(counter, 0);
        for (int second = 1; second <= 3600; ++second)
            QVERIFY(!DatabaseBackup::countSecond(counter));
        QVERIFY(DatabaseBackup::countSecond(counter));
    }

    // The copy and its full check run on a thread of their own: the screen thread goes on handling
    // its events, and saves made meanwhile are kept (or refused with the busy message, never lost).
    void copiesRunOffTheScreenThread()
    {
        growDatabaseTo(40);
        const DatabaseBackup b = backup();
        BackupJob job;
        // prepare() gives back a result only when there is nothing to run; an empty answer means
        // that the job is filled in and can be started.
        QVERIFY(!b.prepare(b.hourlyPath(), &job));
        BackupRunner runner;
        QList<BackupProgress> steps;
        // This object is the receiver, and it lives in the screen thread, so the steps are
        // delivered there and the list needs no lock.
        connect(&runner, &BackupRunner::progress, this,
                [&](const QString&, const BackupProgress& step) { steps << step; });
        std::optional<BackupResult> ended;
        runner.start(job, [&](const BackupResult& r) { ended = r; });
        QVERIFY(runner.isBusy());

        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, this, [&] { ++ticks; });
        // A tick every 10 ms, but only while the event loop turns. Five or more ticks during the
        // copy show that the screen thread was not held up.
        clock.start(10);
        int saved = 0;
        QStringList refused;
        while (!ended) {
            // Saves go on through the live connection while the copy runs. Only a finished commit
            // is counted; a refusal keeps its message for the check below.
            try {
                WriteTransaction transaction(*m_connection);
                m_connection->exec(QStringLiteral("INSERT INTO Patients (Name) VALUES ('during')"));
                transaction.commit();
                ++saved;
            } catch (const DbError& error) {
                refused << error.message();
            }
            // Lets the events through, the clock's ticks among them, before the next save.
            QTest::qWait(5);
        }
        QVERIFY2(ended->copied(), qPrintable(ended->error));
        QVERIFY(!runner.isBusy());
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QVERIFY(saved > 0);
        for (const QString& message : refused)
            QCOMPARE(message, DbConnection::busyMessage());
        // With 40 saves accepted there must be 43 patients: none of those lost and none of the
        // refused ones kept.
        QCOMPARE(m_connection->scalar(QStringLiteral("SELECT COUNT(*) FROM Patients")).toInt(), 3 + saved);
        QVERIFY(!steps.isEmpty());
        QVERIFY(steps.last().checking); // the full check comes last
        RawDb copy(job.destination, SQLITE_OPEN_READONLY);
        QCOMPARE(copy.text("PRAGMA integrity_check"), QStringLiteral("ok"));
        // Which of the saves are in the copy depends on the timing, so only the three first
        // patients are certain.
        QVERIFY(copy.count("Patients") >= 3);
    }

    void copiesQueueAndStopWithTheProgram()
    {
        // Large enough for the copy cancelled below to be still under way.
        growDatabaseTo(20);
        const DatabaseBackup b = backup();
        BackupJob first;
        BackupJob second;
        QVERIFY(!b.prepare(QDir(folder()).filePath(QStringLiteral("one.db")), &first));
        QVERIFY(!b.prepare(QDir(folder()).filePath(QStringLiteral("two.db")), &second));
        QStringList order;
        QByteArray before;
        {
            BackupRunner runner;
            runner.start(first, [&](const BackupResult& r) { order << QFileInfo(r.destination).fileName(); });
            // Started while the first job is running: it has to wait its turn, and the order of
            // the results shows that it did.
            runner.start(second, [&](const BackupResult& r) { order << QFileInfo(r.destination).fileName(); });
            QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, 30000);
            QCOMPARE(order, (QStringList{QStringLiteral("one.db"), QStringLiteral("two.db")}));

            // The program ends during a copy: it stops, and the previous copy stays as it was.
            before = readFile(first.destination);
            runner.start(first);
            // The runner is also destroyed at the end of this block, so the files are looked at
            // when it is gone.
            runner.cancelAll();
        }
        QCOMPARE(readFile(first.destination), before);
        QVERIFY(!QFile::exists(first.destination + QStringLiteral(".part")));
    }

    // The main window's commands, on the data module after a login.
    void commandsFollowTheMaterialsViewRight()
    {
        TestProgramFolder program(TestProgramFolder::Engine::SQLite);
        QVERIFY2(program.isReady(), qPrintable(program.errorText()));
        const int admin = program.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(admin > 0);
        // The user is added before the program is pointed at this folder, and the data module is
        // made after it.
        QVERIFY(useAsProgramFolder(program, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.checkLogin(QStringLiteral("admin"), QStringLiteral("pw")), admin);
        // The commands look up the rights of the logged-in user, so the number has to be set as a
        // login would.
        G().GUserID = admin;

        ScriptedPrompter prompter;
        const QString chosen = program.filePath(QStringLiteral("copies/Data.bk"));
        int asked = 0;
        // Stands in for the file dialog and counts how often it is asked.
        const auto chooser = [&](QWidget*, const QString&) {
            ++asked;
            return chosen;
        };
        int ended = 0;
        const auto countEnd = [&](const BackupResult&) { ++ended; };
        // The commands give no pointer to their progress window, so it is looked for by its object
        // name among the open windows.
        const auto progressShown = [] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->objectName() == QLatin1String("dlgBackupProgress") && window->isVisible())
                    return true;
            return false;
        };
        // Returns while the copy is still running; its end comes later through countEnd, which is
        // why the checks below wait for it.
        BackupCommands::Backup(nullptr, chooser, countEnd);
        QCOMPARE(asked, 1);
        QVERIFY(progressShown()); // while the copy runs
        QTRY_COMPARE(ended, 1);
        QTRY_VERIFY(!progressShown());
        QVERIFY(QFile::exists(chosen));
        QCOMPARE(prompter.texts(), QStringList{ManualBackup::successMessage(chosen)});

        // Without CanView of the materials screen: refused, even with every other right.
        QFile::remove(chosen);
        globals.FDMyCN->exec(QStringLiteral("UPDATE TblUser SET CanView = 0 WHERE UserID = :U AND FormID = 4001"),
                             {{QStringLiteral("U"), admin}});
        // The right is read from rows already loaded, so the change in the table counts only after
        // a refresh.
        globals.FDQueryUser->refresh();
        prompter.clear();
        BackupCommands::Backup(nullptr, chooser, countEnd);
        // Both counters are still at 1: the refusal came before the file dialog, and no copy was
        // begun.
        QCOMPARE(asked, 1);
        QVERIFY(!QFile::exists(chosen));
        QCOMPARE(ended, 1);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("No Permission To view This Form ")});

        // The daily copy at the toolbar's close and the hourly copy of the timer.
        prompter.clear();
        std::optional<BackupResult> daily;
        // This command takes no file dialog: the place follows from the day of the month.
        BackupCommands::BackupDaily(nullptr, [&](const BackupResult& r) { daily = r; });
        QVERIFY(progressShown());
        QTRY_VERIFY(daily.has_value());
        QVERIFY2(daily->copied(), qPrintable(daily->error));
        QVERIFY(QFile::exists(program.filePath(QStringLiteral("Backup/Month/")
                                               + DatabaseBackup::dailyFileName(QDate::currentDate()))));
        // From 0, 3600 ticks make no copy and the next one does, as in the counting test above,
        // but here through the command that the timer calls.
        G().GHourCounter = 0;
        for (int second = 0; second < 3600; ++second)
            BackupCommands::HourlyTick(nullptr);
        QVERIFY(QDir(program.filePath(QStringLiteral("Backup/Hour"))).entryList(QDir::Files).isEmpty());
        BackupCommands::HourlyTick(nullptr);
        QCOMPARE(G().GHourCounter, 0);
        // The hourly copy runs on the commands' shared runner and has no callback here, so the
        // test waits until that is idle before it counts the files.
        QTRY_VERIFY(!BackupCommands::runner().isBusy());
        QCOMPARE(QDir(program.filePath(QStringLiteral("Backup/Hour"))).entryList(QDir::Files).size(), 1);
        // Copies the user did not ask for report no success.
        QVERIFY(prompter.shown().isEmpty());
        // The program folder and the login values belong to the whole process and would otherwise
        // reach later tests.
        setProgramFolder(QString());
        resetLoginValues();
    }
};

// The progress window is a widget, so this test needs a full QApplication.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
