// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "ScratchDatabase.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <QtTest>

// Tests that need a database start with SCRATCH_DATABASE(db) and create their own tables. Names
// such as T, Edit and Accounts come back in several tests, so each one counts on starting without
// tables. The key column's definition comes from db.keyColumn(), as the engines write an automatic
// key differently. A test that inspects an error's text uses try and catch; where the type is
// enough, QVERIFY_THROWS_EXCEPTION does.
class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void missingSqliteFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.db"));
        DbConnection connection(QStringLiteral("missing"));
        connection.setSettings({QStringLiteral("SQLite"), path, {}, {}, {}});
        try {
            // QFAIL leaves the test function, so the checks after the try block run only when
            // open() has thrown.
            connection.open();
            QFAIL("opening a missing file succeeded");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("does not exist")));
        }
        // SQLite by default creates a file that is missing. A mistyped path would then give an
        // empty database instead of an error, so the test also looks at the disk.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!connection.isOpen());
    }

    void unreachableServerGivesClearError()
    {
        DbConnection connection(QStringLiteral("unreachable"));
        // The settings are, in order, driver, database, server, user and password. Port 1 on the
        // local machine normally has no listener, so the attempt is refused quickly and the test
        // needs no server.
        connection.setSettings({QStringLiteral("MySQL"), QStringLiteral("Dental"), QStringLiteral("127.0.0.1:1"),
                                QStringLiteral("root"), QStringLiteral("secret-word")});
        try {
            connection.open();
            QFAIL("opening an unreachable server succeeded");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("127.0.0.1:1")), qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("Dental")));
            // The message may end up on a screen or in a log, so it has to name server and
            // database but never the password. The failure text here does not print the message
            // either.
            QVERIFY2(!error.message().contains(QStringLiteral("secret-word")), "the password is shown");
        }
        QVERIFY(!connection.isOpen());
    }

    void driverChoice_data()
    {
        QTest::addColumn<QString>("driverId");
        QTest::addColumn<bool>("sqlite");
        QTest::addColumn<bool>("mysql");
        QTest::newRow("SQLite") << "SQLite" << true << false;
        QTest::newRow("MySQL") << "MySQL" << false << true;
        // The driver name is compared with its case: only the exact "SQLite" selects SQLite.
        // "sqlite" and the empty name both fall to MySQL, while "MSSQL" is neither of the two.
        QTest::newRow("lower case sqlite means MySQL") << "sqlite" << false << true;
        QTest::newRow("empty means MySQL") << "" << false << true;
        QTest::newRow("MSSQL") << "MSSQL" << false << false;
    }

    void driverChoice()
    {
        QFETCH(QString, driverId);
        QFETCH(bool, sqlite);
        QFETCH(bool, mysql);
        DbConnection connection(QStringLiteral("choice"));
        // The connection is never opened; both answers have to follow from the settings alone.
        connection.setSettings({driverId, {}, {}, {}, {}});
        QCOMPARE(connection.isSQLite(), sqlite);
        QCOMPARE(connection.isMySql(), mysql);
    }

    void mssqlIsNotAvailable()
    {
        DbConnection connection(QStringLiteral("mssql"));
        connection.setSettings({QStringLiteral("MSSQL"), QStringLiteral("Dental"), QStringLiteral("server"),
                                QStringLiteral("sa"), {}});
        // The first call proves that opening throws the right type, the second one is there to
        // read the message.
        QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
        try {
            connection.open();
        } catch (const DbError& error) {
            QVERIFY(error.message().contains(QStringLiteral("MSSQL")));
        }
    }

    void connectSignalsAndSettingsChange()
    {
        SCRATCH_DATABASE(db);
        DbConnection connection(QStringLiteral("signals"));
        ConnectionSettings wrong = db.settings();
        // Each engine needs its own kind of wrong target: an unknown database name on the server,
        // a missing file for SQLite. If the handler's new settings were ignored, open() would
        // throw.
        wrong.database = db.isMySql() ? QStringLiteral("no_such_database_h1") : db.folder() + QStringLiteral("/nope.db");
        connection.setSettings(wrong);
        QSignalSpy after(&connection, &DbConnection::afterConnect);
        // The before-connect handler may still put the right settings in place.
        connect(&connection, &DbConnection::beforeConnect, this,
                [&connection, &db] { connection.setSettings(db.settings()); });
        // open() has to emit beforeConnect before it uses the settings. The handler runs directly
        // inside the call, as both objects live in the same thread.
        connection.open();
        QVERIFY(connection.isOpen());
        // One open gives exactly one afterConnect, although the settings were changed on the way.
        QCOMPARE(after.count(), 1);
        connection.close();
        QVERIFY(!connection.isOpen());
    }

    void statementsAndParameters()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Things (%1, Name VARCHAR(50), Qty INT, Note VARCHAR(50))").arg(db.keyColumn()));
        // The value holds a colon and quotes, which would break the statement or look like a
        // placeholder if it were pasted into the text. The parameter names are given here without
        // a colon.
        const ExecResult first = c.exec(QStringLiteral("INSERT INTO Things (Name, Qty) VALUES (:P1, :P2)"),
                                        {{QStringLiteral("P1"), QStringLiteral("a:b 'x'")}, {QStringLiteral("P2"), 3}});
        QCOMPARE(first.rowsAffected, 1);
        // The table is new, so its first key is 1; the checks below build on that.
        QCOMPARE(first.lastInsertId.toLongLong(), 1);
        // Names with ':' and in any case; parameters the statement does not name are left out.
        const ExecResult second = c.exec(QStringLiteral("INSERT INTO Things (Name, Qty) VALUES (:name, :QTY)"),
                                         {{QStringLiteral(":NAME"), QStringLiteral("b")}, {QStringLiteral("qty"), 4},
                                          {QStringLiteral("unused"), 9}});
        QCOMPARE(second.lastInsertId.toLongLong(), 2);
        // Read back by key, the text must be unchanged, colon and quotes included.
        QCOMPARE(c.scalar(QStringLiteral("SELECT Name FROM Things WHERE ID = :ID"), {{QStringLiteral("ID"), 1}}).toString(),
                 QStringLiteral("a:b 'x'"));
        // A placeholder used twice, and text with a colon that is no placeholder.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Qty = :Q OR Qty = :Q + 1 OR Name = 'x:y'"),
                          {{QStringLiteral("Q"), 3}}).toInt(), 2);
        // An unset parameter is NULL.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Note = :Missing OR :Missing IS NULL")).toInt(), 2);
        // No matching row gives a null value and not an error, so a caller of scalar() cannot tell
        // a missing row from a stored NULL.
        QVERIFY(c.scalar(QStringLiteral("SELECT Name FROM Things WHERE ID = 99")).isNull());
        // Text that would change the statement stays a value.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Things WHERE Name = :N"),
                          {{QStringLiteral("N"), QStringLiteral("x' OR '1'='1")}}).toInt(), 0);

        // Row 1 already has Qty 3, so this update changes nothing. MySQL by default counts changed
        // rows and would report 0; the connection has to report the matched row on both engines.
        const ExecResult update = c.exec(QStringLiteral("UPDATE Things SET Qty = :Q WHERE ID = :ID"),
                                         {{QStringLiteral("Q"), 3}, {QStringLiteral("ID"), 1}});
        QCOMPARE(update.rowsAffected, 1); // matched rows, also when the value stays the same
        // After an update there is no new key. An old one from an earlier insert must not show
        // through, or a caller could take it for the key of this statement.
        QVERIFY(!update.lastInsertId.isValid());
        // Emptying the table prepares the next check. A plain SQLite integer key continues from
        // the highest row present and would start at 1 again; the expected 3 needs a key that
        // remembers what was handed out.
        QCOMPARE(c.exec(QStringLiteral("DELETE FROM Things")).rowsAffected, 2);
        // Keys are not reused after the highest row was deleted.
        QCOMPARE(c.exec(QStringLiteral("INSERT INTO Things (Name) VALUES ('c')")).lastInsertId.toLongLong(), 3);
    }

    void badStatementThrows()
    {
        SCRATCH_DATABASE(db);
        // exec() and scalar() are checked separately, one with an unknown table and the other with
        // a syntax error.
        QVERIFY_THROWS_EXCEPTION(DbError, db.connection().exec(QStringLiteral("SELECT * FROM NoSuchTable")));
        QVERIFY_THROWS_EXCEPTION(DbError, db.connection().scalar(QStringLiteral("SELEKT 1")));
        try {
            db.connection().exec(QStringLiteral("SELECT * FROM NoSuchTable WHERE ID = :ID"), {{QStringLiteral("ID"), 1}});
            QFAIL("no error");
        } catch (const DbError& error) {
            // Compared without case because a server may report the table's name in lower case.
            QVERIFY2(error.message().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive), qPrintable(error.message()));
        }
    }

    void closedConnectionOpensOnFirstUse()
    {
        SCRATCH_DATABASE(db);
        db.connection().close();
        // No open() in between: the statement itself has to bring the connection back with the
        // settings it already has.
        QCOMPARE(db.connection().scalar(QStringLiteral("SELECT 1 + 1")).toInt(), 2);
        QVERIFY(db.connection().isOpen());
    }

    void transactionRollsBackUnlessCommitted()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT)").arg(db.keyColumn()));
        {
            // The block ends without commit(), so the destructor rolls back, and the count of 0
            // below proves it.
            WriteTransaction transaction(c);
            QVERIFY(c.inTransaction());
            c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
        try {
            // The first insert succeeds and the second throws, so commit() is not reached. The
            // transaction is destroyed while the exception leaves the block, before the handler
            // runs, and the good insert is undone too.
            WriteTransaction transaction(c);
            c.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)"));
            c.exec(QStringLiteral("INSERT INTO NoSuchTable (V) VALUES (3)"));
            transaction.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
        {
            WriteTransaction transaction(c);
            c.exec(QStringLiteral("INSERT INTO T (V) VALUES (4)"));
            transaction.commit();
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }

    void aStatementHookFailsStatementsAndCommits()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT)").arg(db.keyColumn()));
        QStringList seen;
        // The hook holds this by reference, so a new text takes effect at the next statement. An
        // empty text is contained in every string and would refuse everything, so it is set before
        // the first statement runs.
        QString failOn;
        // The hook sees a statement before the database does; throwing from it keeps the statement
        // from running and reaches the caller as an ordinary error.
        c.setStatementHook([&](const QString& sql) {
            seen << sql;
            if (sql.contains(failOn))
                throw DbError(QStringLiteral("refused"));
        });
        failOn = QStringLiteral("V) VALUES (2)");
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)")));
        failOn = QStringLiteral("COMMIT");
        {
            WriteTransaction transaction(c);
            c.exec(QStringLiteral("INSERT INTO T (V) VALUES (3)"));
            // A refused commit has to throw and must not leave the transaction open: once the
            // block ends, the connection is outside any transaction and the 3 is gone.
            QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
        }
        QVERIFY(!c.inTransaction());
        // A text that no later statement contains, so from here the hook records without refusing.
        failOn = QStringLiteral("no such text");
        // Only the 1 is left: the 2 was refused by the hook and the 3 was lost with its commit.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
        QCOMPARE(fetchAllRows(c, QStringLiteral("SELECT V FROM T"), {}).rows.size(), 1);
        // The exact list also shows what the hook is not told: COMMIT is there, but neither the
        // start of the transaction nor its rollback. Refused statements are listed, since they are
        // recorded before the throw.
        QCOMPARE(seen, QStringList({QStringLiteral("INSERT INTO T (V) VALUES (1)"), QStringLiteral("INSERT INTO T (V) VALUES (2)"),
                                    QStringLiteral("INSERT INTO T (V) VALUES (3)"), QStringLiteral("COMMIT"),
                                    QStringLiteral("SELECT COUNT(*) FROM T"), QStringLiteral("SELECT V FROM T")}));
        // An empty function removes the hook: the next insert runs, and the list stays at 6
        // entries.
        c.setStatementHook({});
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (4)"));
        QCOMPARE(seen.size(), 6);
    }

    void nestedTransactions()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT)").arg(db.keyColumn()));
        // The result tells who started the transaction: true for the call that began it, false for
        // one that joined it.
        QVERIFY(c.beginTransaction());
        QVERIFY(!c.beginTransaction());
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        // Commits are counted against begins. The first of the two only ends the inner level, so
        // the transaction is still open; the second one saves.
        c.commit();
        QVERIFY(c.inTransaction());
        c.commit();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);

        // An inner failure undoes everything, and the outer commit says so.
        c.beginTransaction();
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)"));
        {
            // Left without commit. There is one real transaction for all levels, so an inner part
            // cannot be undone alone; the whole is lost, the 2 as well as the 3.
            WriteTransaction inner(c);
            c.exec(QStringLiteral("INSERT INTO T (V) VALUES (3)"));
        }
        // The outer code does not know of the inner failure. Its commit has to throw, or it would
        // believe that the 2 was saved.
        QVERIFY_THROWS_EXCEPTION(DbError, c.commit());
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
        // With no transaction open, a commit is an error and not a silent no-op.
        QVERIFY_THROWS_EXCEPTION(DbError, c.commit());
    }

    void innerTransactionJoinsAndTheLockKeepsOthersOut()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Numbers (%1, verNo INT)").arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO Numbers (verNo) VALUES (1)"));
        {
            WriteTransaction transaction(c);
            // The highest number is read after the lock was taken, so no other writer can take the
            // same next number between reading and inserting. Here 1 + 1 gives 2.
            const int next = c.scalar(QStringLiteral("SELECT Max(verNo) FROM Numbers")).toInt() + 1;
            {
                WriteTransaction inner(c); // joins
                c.exec(QStringLiteral("INSERT INTO Numbers (verNo) VALUES (:N)"), {{QStringLiteral("N"), next}});
                inner.commit();
            }
            transaction.commit();
        }
        QCOMPARE(c.scalar(QStringLiteral("SELECT Max(verNo) FROM Numbers")).toInt(), 2);
        // SQLite allows one writer for the whole database. A MySQL server locks more finely, so a
        // plain insert from another connection need not be refused there.
        if (!db.isMySql()) {
            // Another connection cannot write while the lock is held.
            DbConnection other(QStringLiteral("other_writer"));
            other.setSettings(db.settings());
            other.open();
            // With no waiting time the other connection fails at once; otherwise the insert would
            // first wait for the lock.
            other.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
            // No statement is run inside it: beginning the transaction alone must already take the
            // write lock.
            WriteTransaction transaction(c);
            QVERIFY_THROWS_EXCEPTION(DbError, other.exec(QStringLiteral("INSERT INTO Numbers (verNo) VALUES (9)")));
        }
    }

    // Every transaction begins as a writer: another workstation's transaction waits until the
    // one that holds the database ends, and then reads what it saved.
    void aTransactionWaitsForAnotherWorkstationsTransaction()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT)").arg(db.keyColumn()));
        using Clock = std::chrono::steady_clock;
        // The one variable both threads use at the same time, hence atomic. The two times and the
        // failure text are read across threads only after join(), which makes the other thread's
        // writes visible.
        std::atomic<bool> started{false};
        Clock::time_point committing;
        Clock::time_point entered;
        QString failure;
        {
            WriteTransaction held(c);
            c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
            std::thread other([&] {
                // The second workstation is a connection created, used and destroyed inside the
                // thread, as Qt's database connections belong to the thread that made them.
                DbConnection second(QStringLiteral("second_workstation"));
                second.setSettings(db.settings());
                // An exception leaving a thread's function ends the whole program, so the text is
                // kept and checked by the main thread after the join.
                try {
                    second.open();
                    // Set right before the transaction begins, which is where this thread is
                    // expected to wait.
                    started = true;
                    WriteTransaction transaction(second);
                    entered = Clock::now();
                    // It has to see the row committed by the first transaction, so seen is 1 and 2
                    // is inserted. Had it read before the commit, it would find 0 rows and insert
                    // 1.
                    const int seen = second.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt();
                    second.exec(QStringLiteral("INSERT INTO T (V) VALUES (:N)"), {{QStringLiteral("N"), seen + 1}});
                    transaction.commit();
                } catch (const DbError& error) {
                    failure = error.message();
                }
                // Set again for the case that open() threw; otherwise the main thread would wait
                // for it forever.
                started = true;
            });
            while (!started)
                QThread::msleep(10);
            // Gives the other thread time to run into the lock. Without the pause the commit could
            // come first and nothing would have had to wait.
            QThread::msleep(700);
            // Taken before the commit, so a transaction that properly waited cannot have entered
            // earlier than this moment.
            committing = Clock::now();
            held.commit();
            // Joined before the block ends, because destroying a thread object that is still
            // joinable terminates the program.
            other.join();
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(entered >= committing);
        // Ordered by key, so the held transaction's 1 must come before the 2 of the one that
        // waited.
        const QueryRows rows = fetchAllRows(c, QStringLiteral("SELECT V FROM T ORDER BY ID"), {});
        QCOMPARE(rows.rows.size(), 2);
        QCOMPARE(rows.rows.at(0).at(0).toInt(), 1);
        QCOMPARE(rows.rows.at(1).at(0).toInt(), 2);
    }

    void writeTransactionNests()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Edit (%1, verNo INT)").arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO Edit (verNo) VALUES (0)"));
        {
            // Posting and numbering in one unit: the numbering's write lock joins the outer one.
            WriteTransaction outer(c);
            c.exec(QStringLiteral("INSERT INTO Edit (verNo) VALUES (0)"));
            {
                WriteTransaction numbering(c);
                // The numbering sees the outer unit's uncommitted row, as both use the same
                // connection. Both rows hold 0, so next is 1, and the update without a condition
                // writes it to both.
                const qint64 next = c.scalar(QStringLiteral("Select Max(verNo) From Edit")).toLongLong() + 1;
                c.exec(QStringLiteral("Update Edit Set verNo=:N"), {{QStringLiteral("N"), next}});
                numbering.commit();
            }
            // The numbering's commit ended only its own level; nothing is saved yet.
            QVERIFY(c.inTransaction());
            // The outer unit fails: nothing of it stays, the numbering included.
        }
        // Back to the one row from before, still with verNo 0: the numbering was undone although
        // it had committed.
        QCOMPARE(c.scalar(QStringLiteral("Select Count(*) From Edit")).toInt(), 1);
        QCOMPARE(c.scalar(QStringLiteral("Select Max(verNo) From Edit")).toInt(), 0);
        {
            // The same class without an outer unit: here its commit is the real one, and the
            // connection is out of the transaction afterwards.
            WriteTransaction alone(c);
            c.exec(QStringLiteral("Update Edit Set verNo=5"));
            alone.commit();
        }
        QVERIFY(!c.inTransaction());
        QCOMPARE(c.scalar(QStringLiteral("Select Max(verNo) From Edit")).toInt(), 5);
        {
            WriteTransaction dropped(c);
            c.exec(QStringLiteral("Update Edit Set verNo=6"));
        }
        // The 6 was dropped with its transaction, so the committed 5 is still there.
        QCOMPARE(c.scalar(QStringLiteral("Select Max(verNo) From Edit")).toInt(), 5);
    }

    void yearAndMonth_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QVariant>("month");
        QTest::newRow("date-time") << QVariant(QStringLiteral("2024-05-03 10:20:30")) << QVariant(2024) << QVariant(5);
        QTest::newRow("day") << QVariant(QStringLiteral("2023-12-01")) << QVariant(2023) << QVariant(12);
        QTest::newRow("T form") << QVariant(QStringLiteral("2022-01-31T23:59:59.000")) << QVariant(2022) << QVariant(1);
        // An early date is still a date: it has to give 1899 and 12, not null.
        QTest::newRow("zero date") << QVariant(QStringLiteral("1899-12-30 00:00:00")) << QVariant(1899) << QVariant(12);
        // A null that carries the string type, as opposed to the invalid variants in the expected
        // columns, which stand for a null result.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QVariant() << QVariant();
        QTest::newRow("unreadable") << QVariant(QStringLiteral("yesterday")) << QVariant() << QVariant();
        // Well formed, but February has no day 30. Cutting the digits out of the text would give
        // 2024 and 2; the expected nulls demand that the date is really checked.
        QTest::newRow("bad day") << QVariant(QStringLiteral("2024-02-30 00:00:00")) << QVariant() << QVariant();
    }

    void yearAndMonth()
    {
        // SQLite has no Year() or Month() of its own, so there they have to be provided by the
        // connection. This test covers those.
        if (ScratchDatabase::wantsMySql())
            QSKIP("the server has its own Year() and Month()");
        QFETCH(QVariant, stored);
        QFETCH(QVariant, year);
        QFETCH(QVariant, month);
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Accounts (%1, Date DATETIME)").arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO Accounts (Date) VALUES (:D)"), {{QStringLiteral("D"), stored}});
        // Called once with a qualified column and once in lower case, since SQL function names do
        // not depend on case.
        const QVariant y = c.scalar(QStringLiteral("SELECT Year(Accounts.Date) FROM Accounts"));
        const QVariant m = c.scalar(QStringLiteral("SELECT month(Date) FROM Accounts"));
        QCOMPARE(y.isNull(), year.isNull());
        QCOMPARE(m.isNull(), month.isNull());
        // Converting a null to int gives 0 and would say nothing, so the numbers are compared only
        // where a date is expected.
        if (!year.isNull()) {
            QCOMPARE(y.toInt(), year.toInt());
            QCOMPARE(m.toInt(), month.toInt());
        }
        // Grouping by them works, with a null group for a null date.
        c.exec(QStringLiteral("INSERT INTO Accounts (Date) VALUES (NULL)"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Year(Date) AS Y, Month(Date) AS M FROM Accounts "
                                         "GROUP BY Year(Date), Month(Date)) G")).toInt(),
                 year.isNull() ? 1 : 2);
    }

    void zeroDateOnBothEngines()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Edit (%1, Date DATETIME)").arg(db.keyColumn()));
        // A date without a time is stored through SqlDates, and has to come back as midnight of
        // the same day.
        c.exec(QStringLiteral("INSERT INTO Edit (Date) VALUES (:D)"),
               {{QStringLiteral("D"), SqlDates::toDb(QDate(1899, 12, 30))}});
        QCOMPARE(c.scalar(QStringLiteral("SELECT Year(Date) FROM Edit")).toInt(), 1899);
        QCOMPARE(c.scalar(QStringLiteral("SELECT Month(Date) FROM Edit")).toInt(), 12);
        QCOMPARE(SqlDates::fromDb(c.scalar(QStringLiteral("SELECT Date FROM Edit"))),
                 QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }

    void dayRangeIncludesBothEnds()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE Accounts (%1, Date DATETIME, Dep DOUBLE)").arg(db.keyColumn()));
        const QDate from(2024, 5, 3);
        const QDate to(2024, 5, 6);
        // Each time comes with whether it belongs to 3 to 6 May. The rows sit on the edges: the
        // last second before, the first and last moments inside, and the first moment after. Four
        // of the six are inside.
        const QList<std::pair<QDateTime, bool>> rows = {
            {QDateTime(from.addDays(-1), QTime(23, 59, 59)), false},
            {QDateTime(from, QTime(0, 0)), true},
            {QDateTime(from, QTime(23, 59)), true},
            {QDateTime(to, QTime(0, 0)), true},
            {QDateTime(to, QTime(23, 59, 59)), true},
            {QDateTime(to.addDays(1), QTime(0, 0)), false},
        };
        int expected = 0;
        for (const auto& [when, inside] : rows) {
            c.exec(QStringLiteral("INSERT INTO Accounts (Date, Dep) VALUES (:P1, 1)"), {{QStringLiteral("P1"), SqlDates::toDb(when)}});
            expected += inside ? 1 : 0;
        }
        // A comparison with a null date is never true, so this row must not add to the sum
        // although its Dep is 1 too.
        c.exec(QStringLiteral("INSERT INTO Accounts (Date, Dep) VALUES (NULL, 1)"));
        // Each row carries Dep 1, so the sum equals the number of rows found, 4. Date() removes
        // the time before comparing; otherwise 23:59:59 on the last day would lie after the plain
        // day and be lost.
        const QVariant count = c.scalar(
            QStringLiteral("SELECT Sum(Dep) AS SumDep FROM Accounts WHERE Date(Date)>=:P3 And Date(Date)<=:P4"),
            {{QStringLiteral("P3"), SqlDates::dayParam(from)}, {QStringLiteral("P4"), SqlDates::dayParam(to)}});
        // The checks that follow use the same rows: 6 May alone has two of them, at midnight and
        // at 23:59:59, and sorting downwards puts midnight of 7 May first.
        QCOMPARE(count.toInt(), expected);
        // A single day.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Date(Date)>=:P3 And Date(Date)<=:P4"),
                          {{QStringLiteral("P3"), SqlDates::dayParam(to)}, {QStringLiteral("P4"), SqlDates::dayParam(to)}})
                     .toInt(),
                 2);
        // Sorting by the stored value follows time, nulls last under Desc.
        QCOMPARE(SqlDates::fromDb(c.scalar(QStringLiteral("SELECT Date FROM Accounts ORDER BY Date DESC"))),
                 QDateTime(to.addDays(1), QTime(0, 0)));
    }

    void reconnectsAfterLostConnection()
    {
        if (!ScratchDatabase::wantsMySql())
            QSKIP("only a server connection can be lost");
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT, Name VARCHAR(20))").arg(db.keyColumn()));
        // The server's number for this session: it is used to end the session from outside and
        // later to recognise a new one.
        const qint64 id = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        {
            DbConnection other(QStringLiteral("killer"));
            other.setSettings(db.settings());
            // The other connection was never opened explicitly; its first statement does that. The
            // killed connection learns of its loss only at its next statement.
            other.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        }
        // The first statement after the loss has to succeed, with its parameter bound again in the
        // new session. A count of 0 is the right answer for the empty table.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE V = :V"), {{QStringLiteral("V"), 1}}).toInt(), 0);
        // A different number proves that the connection really was lost and replaced.
        QVERIFY(c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong() != id);
        // A new session starts with the server's defaults, so the character set must be applied
        // again; otherwise this text would come back damaged.
        const QString arabic = QString::fromUtf8("\xd8\xb9\xf0\x9f\x98\x80");
        // The character set survives the reconnection.
        c.exec(QStringLiteral("INSERT INTO T (V, Name) VALUES (2, :N)"), {{QStringLiteral("N"), arabic}});
        QCOMPARE(c.scalar(QStringLiteral("SELECT Name FROM T WHERE V = 2")).toString(), arabic);
    }

    // A connection told not to reconnect fails after a loss instead of going on in a new session
    // (where a long transaction would be gone and every later statement saved on its own).
    void connectionWithoutReconnectFailsAfterLoss()
    {
        if (!ScratchDatabase::wantsMySql())
            QSKIP("only a server connection can be lost");
        SCRATCH_DATABASE(db);
        // A connection of its own, so that the scratch database's connection stays intact for
        // counting the rows at the end.
        DbConnection c(QStringLiteral("no-reconnect"));
        c.setSettings(db.settings());
        // Set before opening, so it holds for the session from its start.
        c.setReconnects(false);
        c.open();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT)").arg(db.keyColumn()));
        c.beginTransaction();
        // Not committed when the session is killed, so the server rolls it back.
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        const qint64 id = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        {
            DbConnection other(QStringLiteral("killer"));
            other.setSettings(db.settings());
            other.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
        }
        // Had the connection quietly opened a new session, this insert would run outside the lost
        // transaction and be saved at once, without the 1 that belongs with it.
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)")));
        c.close();
        // Counted over the other connection: neither the 1 nor the 2 may be there.
        QCOMPARE(db.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    }

    // A held connection refuses every write and transaction with the hold's text, and reads on.
    void heldConnectionRefusesWritesAndReads()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V INT)").arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        const QString reason = QStringLiteral("held");
        c.hold(reason);
        // True only if the write throws and the text is exactly the hold's reason. A write that
        // goes through, or an error with another text such as one from the engine, gives false.
        const auto refused = [&](const std::function<void()>& write) {
            try {
                write();
            } catch (const DbError& error) {
                return error.message() == reason;
            }
            return false;
        };
        QVERIFY(refused([&] { c.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)")); }));
        // A leading space and lower case: a write must be recognised however its first word is
        // written.
        QVERIFY(refused([&] { c.exec(QStringLiteral(" update T Set V=3")); }));
        QVERIFY(refused([&] { c.exec(QStringLiteral("DELETE FROM T")); }));
        // The refusal comes from starting the transaction, before any statement is run in it.
        QVERIFY(refused([&] { WriteTransaction transaction(c); }));
        QVERIFY(!c.inTransaction());
        // Shows two things at once: reading still works while held, and none of the refused writes
        // changed the row count.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
        c.release();
        // After release() the same insert that was refused above goes through, which makes two
        // rows.
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (2)"));
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
    }

    void textIsUtf8()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, Name VARCHAR(50))").arg(db.keyColumn()));
        // The text contains two-byte and four-byte UTF-8 sequences. MySQL's older three-byte
        // character set could not store the latter, so the connection and the table both have to
        // use the full one.
        const QString arabic = QString::fromUtf8("\xd8\xb9\xd9\x8a\xd8\xa7\xd8\xaf\xd8\xa9 \xf0\x9f\x98\x80");
        c.exec(QStringLiteral("INSERT INTO T (Name) VALUES (:N)"), {{QStringLiteral("N"), arabic}});
        QCOMPARE(c.scalar(QStringLiteral("SELECT Name FROM T")).toString(), arabic);
    }
};

// Runs the tests with a core application and no GUI, so they also work on a machine without a
// display.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
