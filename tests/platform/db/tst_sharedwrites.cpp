// Several programs writing one SQLite file at once, as workstations sharing Data.db do.
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

namespace {

// When this variable is set, main() acts as a writer instead of running the tests. That is how one
// executable plays both parts.
const char* kWriterRole = "CUSPWELL_SHARED_WRITER"; // "<database file>;<worker number>;<rows>"

void openSqlite(DbConnection& connection, const QString& path)
{
    connection.setSettings({QStringLiteral("SQLite"), path, {}, {}, {}});
    connection.open();
}

// One workstation: each row is a transaction that reads the worker's last number, then writes
// the next (the pattern of every "take the next number" and of the drug copy). Prints every
// failure and exits with their count.
int runWriter(const QString& role)
{
    const QStringList parts = role.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return 100;
    DbConnection db(QStringLiteral("writer"));
    int failures = 0;
    try {
        openSqlite(db, parts.at(0));
        const int worker = parts.at(1).toInt();
        const int rows = parts.at(2).toInt();
        for (int i = 0; i < rows; ++i) {
            try {
                // The read and the insert share one write transaction. In SQLite, a transaction
                // that starts as a reader can be refused at once, without waiting, when it wants
                // to write after another program has written.
                WriteTransaction transaction(db);
                // Max over no rows is NULL, which toInt() turns into 0, so a worker's first number
                // is 1.
                const int last = db.scalar(QStringLiteral("SELECT Max(N) FROM Lines WHERE Worker=:W"),
                                           {{QStringLiteral("W"), worker}})
                                     .toInt();
                db.exec(QStringLiteral("INSERT INTO Lines (Worker, N) VALUES (:W, :N)"),
                        {{QStringLiteral("W"), worker}, {QStringLiteral("N"), last + 1}});
                transaction.commit();
            } catch (const DbError& error) {
                // A failed row is not tried again, so each failure also leaves the worker one row
                // short of its count.
                ++failures;
                fprintf(stderr, "%s\n", qPrintable(error.message()));
            }
        }
    } catch (const DbError& error) {
        fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 101;
    }
    // Capped so that many failures cannot look like 100 (a malformed role) or 101 (an error
    // outside the row loop). On Unix just the low 8 bits of an exit code arrive, and 256 failures
    // would read as 0.
    return qMin(failures, 99);
}

} // namespace

class TestSharedWrites : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;

private slots:
    // QtTest calls this before each test, so each one starts with an empty Lines table in a new
    // file. It uses SQLite's own interface, so the set-up does not depend on the connection class
    // under test.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("Data.db"));
        QFile::remove(m_path);
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "CREATE TABLE Lines (ID INTEGER PRIMARY KEY AUTOINCREMENT, Worker INT, N INT)",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Closed before a test begins, so that this connection holds no lock on the file the
        // writers share.
        sqlite3_close(raw);
    }

    void twoProgramsWritingLoseNothing()
    {
        constexpr int kRows = 200;
        QList<QProcess*> writers;
        for (int worker = 1; worker <= 2; ++worker) {
            auto* process = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // runWriter splits this at the semicolons and wants exactly three parts, so the path
            // itself must not contain one.
            env.insert(QString::fromLatin1(kWriterRole), QStringLiteral("%1;%2;%3").arg(m_path).arg(worker).arg(kRows));
            process->setProcessEnvironment(env);
            // What a writer prints on its error channel appears in the output of this test, where
            // it explains an exit code other than 0.
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            writers << process;
        }
        // The processes are started together after both are prepared, so that their writes
        // overlap.
        for (QProcess* process : writers)
            process->start(QCoreApplication::applicationFilePath(), {});
        for (QProcess* process : writers) {
            QVERIFY(process->waitForFinished(120000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0); // no write failed
        }
        DbConnection check(QStringLiteral("check"));
        openSqlite(check, m_path);
        for (int worker = 1; worker <= 2; ++worker) {
            const QVariantMap w{{QStringLiteral("W"), worker}};
            // Together the three checks leave one possibility: 200 rows, 200 different numbers and
            // a largest of 200, counted up from 1, mean that no number is missing or taken twice.
            QCOMPARE(check.scalar(QStringLiteral("SELECT Count(*) FROM Lines WHERE Worker=:W"), w).toInt(), kRows);
            QCOMPARE(check.scalar(QStringLiteral("SELECT Count(DISTINCT N) FROM Lines WHERE Worker=:W"), w).toInt(),
                     kRows);
            QCOMPARE(check.scalar(QStringLiteral("SELECT Max(N) FROM Lines WHERE Worker=:W"), w).toInt(), kRows);
        }
    }

    void waitBeyondTheTimeOutIsReported()
    {
        DbConnection holder(QStringLiteral("holder"));
        DbConnection waiter(QStringLiteral("waiter"));
        openSqlite(holder, m_path);
        openSqlite(waiter, m_path);
        WriteTransaction held(holder);
        // From here until held.commit() the first connection has an uncommitted write, and SQLite
        // allows one writer at a time.
        holder.exec(QStringLiteral("INSERT INTO Lines (Worker, N) VALUES (9, 1)"));

        QElapsedTimer timer;
        timer.start();
        try {
            WriteTransaction transaction(waiter);
            waiter.exec(QStringLiteral("INSERT INTO Lines (Worker, N) VALUES (8, 1)"));
            transaction.commit();
            QFAIL("a write went through while another connection held the lock");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), DbConnection::busyMessage());
        }
        // The error must come after the waiting time and not at once; the 200 ms allow for an
        // inexact clock.
        QVERIFY2(timer.elapsed() >= DbConnection::kBusyTimeoutMs - 200, qPrintable(QString::number(timer.elapsed())));

        // A single statement outside a transaction says the same.
        try {
            waiter.exec(QStringLiteral("INSERT INTO Lines (Worker, N) VALUES (8, 2)"));
            QFAIL("a write went through while another connection held the lock");
        } catch (const DbError& error) {
            QCOMPARE(error.message(), DbConnection::busyMessage());
        }
        held.commit();
        // The one row is the holder's. Neither of the refused inserts left anything behind, and
        // the waiter can use its connection again.
        QCOMPARE(waiter.scalar(QStringLiteral("SELECT Count(*) FROM Lines")).toInt(), 1);
    }
};

// Written out instead of using a QTEST macro because the role must be looked at first. A writer
// returns before the test object exists, so it makes no temporary folder and runs no tests.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString role = qEnvironmentVariable(kWriterRole);
    if (!role.isEmpty())
        return runWriter(role);
    TestSharedWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharedwrites.moc"
