// Runs on both engines: CUSPWELL_BOTH_ENGINES (the server's own reader only on MariaDB)
#include "ScratchDatabase.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"

#include <QSqlRecord>
#include <QtTest>

// The datasets read a MariaDB result through the client library itself; these tests hold it to
// what Qt's driver hands over for the same statement.
class TestServerRows : public QObject
{
    Q_OBJECT

private:
    // Fills Kinds with a row that is NULL in every column but the key, then one with a value in
    // each. The order matters, since a later test addresses the filled row as ID 2.
    static void makeTable(ScratchDatabase& db)
    {
        DbConnection& c = db.connection();
        // The text from keyColumn() replaces %1 and has to name the key ID, because the queries
        // sort and filter by that name.
        c.exec(QStringLiteral(
            "CREATE TABLE Kinds (%1, I INT, U INT UNSIGNED, B BIGINT, Flag TINYINT(1), S SMALLINT, D DOUBLE, "
            "M DECIMAL(10,2), Name VARCHAR(50), Exact VARCHAR(20) COLLATE utf8mb4_nopad_bin, Note TEXT, "
            "Big LONGTEXT, Raw BLOB, Day DATE, Clock TIME, Moment DATETIME, Stamp TIMESTAMP NULL)")
                   .arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO Kinds (I) VALUES (NULL)"));
        // The values sit where a reader could slip. B is 2^53 + 1, which a double would round to
        // 9007199254740992. Note is empty but not NULL. Big is 70000 characters of two UTF-8 bytes
        // each, 140000 bytes, more than a 16-bit length can count. Raw holds a zero byte and 0xff,
        // which is never valid in UTF-8, so it can pass neither as a C string nor as text.
        c.exec(QStringLiteral(
                   "INSERT INTO Kinds (I, U, B, Flag, S, D, M, Name, Exact, Note, Big, Raw, Day, Clock, Moment, Stamp) "
                   "VALUES (-7, 4000000000, 9007199254740993, 1, -3, 0.1, 12.25, :Name, 'Ab', '', :Big, :Raw, "
                   "'2024-03-31', '10:45:12', '2024-05-03 10:30:15', '2023-07-09 08:00:00')"),
               {{QStringLiteral("Name"), QString::fromUtf8("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9 O'Neil")},
                {QStringLiteral("Big"), QString(70000, QChar(0x0628))},
                {QStringLiteral("Raw"), QByteArray("\0\1\xff", 3)}});
    }

    // Every value as Qt's driver reads it, small integers as numbers.
    static QVector<QVector<QVariant>> driverRows(DbConnection& c, const QString& sql, const QVariantMap& params)
    {
        QSqlQuery query = c.run(sql, params);
        QVector<QVector<QVariant>> rows;
        while (query.next()) {
            QVector<QVariant> row;
            for (int i = 0; i < query.record().count(); ++i)
                row << plainValue(query.value(i));
            rows << row;
        }
        return rows;
    }

    // Runs the statement twice, first through fetchStoredRows and then through Qt's driver, and
    // compares cell by cell. The statement must therefore change nothing and return its rows in a
    // fixed order, which is why the queries with several rows sort by ID.
    static void compareWithDriver(DbConnection& c, const QString& sql, const QVariantMap& params = {})
    {
        const StoredRows stored = fetchStoredRows(c, sql, params);
        const QVector<QVector<QVariant>> expected = driverRows(c, sql, params);
        // Checked before the loops, which run over the driver's rows and wouldn't notice extra
        // ones in the store.
        QCOMPARE(stored.rows.rowCount(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            for (int col = 0; col < expected.at(r).size(); ++col) {
                const QVariant have = stored.rows.value(r, col);
                QVariant want = expected.at(r).at(col);
                // Qt's driver hands a text column of a binary collation over as bytes; it is text.
                if (want.metaType().id() == QMetaType::QByteArray && stored.types.at(col).id() == QMetaType::QString)
                    want = want.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(QString::fromUtf8(want.toByteArray()));
                // Names the cell in a failure message, for example "Moment row 1".
                const QByteArray where = stored.fields.at(col).toUtf8() + " row " + QByteArray::number(r);
                // Types are compared on their own because QVariant's == converts between numbers:
                // an int 5 equals a qlonglong 5.
                QVERIFY2(have.metaType() == want.metaType(),
                         where + ": " + have.metaType().name() + " for " + want.metaType().name());
                QVERIFY2(have.isNull() == want.isNull(), where);
                if (want.metaType().id() == QMetaType::QDateTime) {
                    // The same day and time; the reader gives it at its day's UTC offset.
                    QCOMPARE(have.toDateTime().date(), want.toDateTime().date());
                    QCOMPARE(have.toDateTime().time(), want.toDateTime().time());
                    // Equal clock readings at different offsets are different moments, so the
                    // epoch count is checked besides date and time.
                    QCOMPARE(have.toDateTime().toMSecsSinceEpoch(), want.toDateTime().toMSecsSinceEpoch());
                } else {
                    // Cut to 40 characters, as Big would otherwise put 70000 into the message.
                    QVERIFY2(have == want, where + ": " + have.toString().left(40).toUtf8() + " for "
                                               + want.toString().left(40).toUtf8());
                }
            }
        }
    }

private slots:
    void everyColumnKindReadsAsTheDriverReadsIt()
    {
        SCRATCH_DATABASE(db);
        // QSKIP leaves the test here, before makeTable uses column types and a collation that
        // SQLite doesn't know.
        if (!db.isMySql())
            QSKIP("the server's own reader is for MariaDB");
        makeTable(db);
        compareWithDriver(db.connection(), QStringLiteral("Select * From Kinds Order By ID"));
        // Result columns that are computed take their type from the expression, not from the
        // table. Count(*) is 2, while Sum(M) is 12.25 because the aggregate passes over the NULL
        // row.
        compareWithDriver(db.connection(), QStringLiteral("Select Count(*) As N, Sum(M) As Total, Max(Moment) As Latest, "
                                                          "Concat(Name, '!') As Shout From Kinds"));
    }

    void parametersAreBoundInTheirPlaces()
    {
        SCRATCH_DATABASE(db);
        if (!db.isMySql())
            QSKIP("the server's own reader is for MariaDB");
        makeTable(db);
        DbConnection& c = db.connection();
        // A name used twice, a colon inside quoted text, a quote and a wildcard in a value.
        const QString sql = QStringLiteral(
            "Select ID, ':Name' As Literal, :Name As Echo From Kinds "
            "Where (Name Like :Pattern Or Name = :Name) And Moment >= :From And I = :Minus Order By ID");
        const QVariantMap params{{QStringLiteral("Name"), QStringLiteral("O'Neil")},
                                 {QStringLiteral("Pattern"), QStringLiteral("%o'neil")},
                                 {QStringLiteral("From"), QDateTime(QDate(2024, 5, 3), QTime(10, 0))},
                                 {QStringLiteral("Minus"), -7}};
        const StoredRows rows = fetchStoredRows(c, sql, params);
        QCOMPARE(rows.rows.rowCount(), 1);
        // The colon name inside quotes must stay text, while the bare :Name next to it gets the
        // value.
        QCOMPARE(rows.rows.value(0, 1).toString(), QStringLiteral(":Name"));
        QCOMPARE(rows.rows.value(0, 2).toString(), QStringLiteral("O'Neil"));
        // Qt's driver binds a name used twice only once: compared on a statement without one.
        QVariantMap single = params;
        // The next statement doesn't use :Name, so its value is taken out of the set.
        single.remove(QStringLiteral("Name"));
        compareWithDriver(c, QStringLiteral("Select *, ':Pattern' As Literal From Kinds Where Name Like :Pattern "
                                            "And Moment >= :From And I = :Minus Order By ID"), single);
        // A parameter nobody set is NULL.
        QCOMPARE(fetchStoredRows(c, QStringLiteral("Select ID From Kinds Where I = :Unset"), {}).rows.rowCount(), 0);
    }

    void failuresAndStatementsWithoutRows()
    {
        SCRATCH_DATABASE(db);
        if (!db.isMySql())
            QSKIP("the server's own reader is for MariaDB");
        makeTable(db);
        DbConnection& c = db.connection();
        try {
            fetchStoredRows(c, QStringLiteral("Select Nothing From Kinds"), {});
            // Reached only if the bad statement threw no DbError.
            QFAIL("an unknown column was read");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("Nothing")), qPrintable(error.message()));
        }
        // A statement without a result set still runs through the reader: it gives no fields, and
        // S goes from -3 to 5.
        const StoredRows none = fetchStoredRows(c, QStringLiteral("Update Kinds Set S = 5 Where ID = :ID"),
                                                {{QStringLiteral("ID"), 2}});
        QCOMPARE(none.fields.size(), 0);
        QCOMPARE(c.scalar(QStringLiteral("Select S From Kinds Where ID = 2")).toInt(), 5);
        // Inside a transaction the reader sees the transaction's own rows.
        c.beginTransaction();
        // The row isn't committed yet, so a reader on a connection of its own would normally find
        // nothing. The count of 1 shows that it shares this connection, and the 0 after the
        // rollback that the row is really gone.
        c.exec(QStringLiteral("INSERT INTO Kinds (I) VALUES (99)"));
        QCOMPARE(fetchStoredRows(c, QStringLiteral("Select ID From Kinds Where I = 99"), {}).rows.rowCount(), 1);
        c.rollback();
        QCOMPARE(fetchStoredRows(c, QStringLiteral("Select ID From Kinds Where I = 99"), {}).rows.rowCount(), 0);
    }
};

// Makes a QCoreApplication, which Qt SQL needs to load driver plugins, but no GUI.
QTEST_GUILESS_MAIN(TestServerRows)
#include "tst_serverrows.moc"
