// The backup of a large database (450 MB by default) with its check, while another workstation
// saves: how long the copy takes, and how long each of the other workstation's saves waits.
//     bench_backup [size in MB] [seconds between the other workstation's saves]
// A smoke run (CUSPWELL_BENCH_SMOKE=1, BenchRun.h) takes 4 MB and a save every 50 ms by default.
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"
#include "shell/DatabaseBackup.h"
#include "tests/support/BenchRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool makeDatabase(const QString& path, int megabytes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // Without a journal or syncing the filling is much faster. A failure here ends the benchmark,
    // so there is nothing to roll back to.
    bool ok = sqlite3_exec(db,
                           "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                           "CREATE TABLE Saves (ID INTEGER PRIMARY KEY AUTOINCREMENT, Note TEXT);"
                           "CREATE TABLE Photos (ID INTEGER PRIMARY KEY AUTOINCREMENT, Body BLOB);",
                           nullptr, nullptr, nullptr)
        == SQLITE_OK;
    // Rows of 4,000 bytes, 250 to the megabyte, at most 10,000 (about 40 MB) per statement.
    constexpr int kRowsPerRound = 10000;
    // For 450 MB this is 112,500 rows: eleven rounds of 10,000 and a last one of 2,500. A size of
    // zero or less is taken as 1 MB, 250 rows.
    for (int left = std::max(1, megabytes) * 250; ok && left > 0; left -= kRowsPerRound) {
        // The recursive query counts from 1 to the size of the round and gives one random body for
        // each number. Its first row comes whatever the limit, so a round of zero rows must not be
        // run; the loop's condition sees to that.
        const QByteArray insert = "INSERT INTO Photos (Body) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                  "FROM n WHERE x < "
                                  + QByteArray::number(std::min(left, kRowsPerRound)) + ") SELECT randomblob(4000) FROM n";
        ok = sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

// The caller owns the connection and deletes it.
DbConnection* openConnection(const QString& name, const QString& path)
{
    auto* connection = new DbConnection(name);
    connection->setSettings({QStringLiteral("SQLite"), path, {}, {}, {}});
    connection->open();
    return connection;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a word that is no number, which makeDatabase raises to 1 MB.
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : Bench::size(450, 4);
    const double pause = argc > 2 ? std::atof(argv[2]) : (Bench::smokeRun() ? 0.05 : 1.0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Data.db"));
    QElapsedTimer timer;
    timer.start();
    if (!makeDatabase(path, megabytes)) {
        std::fprintf(stderr, "cannot make the database\n");
        return 1;
    }
    std::printf("database: %.0f MB, made in %.1f s\n", QFileInfo(path).size() / 1048576.0, timer.elapsed() / 1000.0);

    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    // Written by the other thread and cleared by this one while both run, so both take waitsLock
    // for it. The flag and the failure count are atomic and need no lock.
    std::vector<qint64> waits;
    std::mutex waitsLock;
    std::thread otherWorkstation([&] {
        // Opened and deleted inside the thread, so that this connection is used by one thread
        // only.
        DbConnection* db = openConnection(QStringLiteral("other"), path);
        while (!stop.load()) {
            QElapsedTimer save;
            // Started before the transaction is opened, so the time spent waiting for the write
            // lock counts as well as the insert and the commit.
            save.start();
            try {
                WriteTransaction transaction(*db);
                db->exec(QStringLiteral("INSERT INTO Saves (Note) VALUES ('x')"));
                transaction.commit();
                const std::lock_guard<std::mutex> hold(waitsLock);
                waits.push_back(save.elapsed());
            } catch (const DbError& error) {
                // A failed save adds no waiting time but makes the benchmark end with 1.
                ++failures;
                std::fprintf(stderr, "save failed: %s\n", qPrintable(error.message()));
            }
            // The pause follows the save, so two saves start a pause plus one save apart. The stop
            // flag is looked at only after it: with a pause of 1 s, join() can wait about that
            // long.
            std::this_thread::sleep_for(std::chrono::milliseconds(qint64(pause * 1000)));
        }
        delete db;
    });

    DbConnection* live = openConnection(QStringLiteral("live"), path);
    const DatabaseBackup backup(*live, folder.path());
    // Gives the other workstation time to connect and begin saving.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        const std::lock_guard<std::mutex> hold(waitsLock);
        // Saves made before the backup would lower the median. The failures are not reset: they
        // count for the whole run.
        waits.clear();
    }
    timer.restart();
    const BackupResult result = backup.backupTo(folder.filePath(QStringLiteral("Backup/Data.bk")));
    const qint64 took = timer.elapsed();
    // A save held up by the backup can finish in this time and be listed; saves that begin in it
    // are listed too.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop = true;
    // After the join the other thread is gone, so `waits` is read below without the lock.
    otherWorkstation.join();
    delete live;

    if (!result.copied()) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(result.error));
        return 1;
    }
    // Sorted, the last entry is the longest wait and the middle one the median. With four entries
    // that is index 2, the higher of the two in the middle. An empty list is printed as 0.
    std::sort(waits.begin(), waits.end());
    std::printf("backup with its check: %.2f s\n", took / 1000.0);
    std::printf("other workstation: %zu saves during the backup, one every %.1f s; longest wait %lld ms, "
                "median %lld ms; %d failed\n",
                waits.size(), pause, waits.empty() ? 0LL : qint64(waits.back()),
                waits.empty() ? 0LL : qint64(waits[waits.size() / 2]), failures.load());
    return failures.load() == 0 ? 0 : 1;
}
