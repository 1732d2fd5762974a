// How the import's bulk load stores its rows: through SQLite's own statement, every value as
// QtSql stores it, the money writers' values as the writers bind them, and every amount as
// Money::round has it.

#include "data/Money.h"
#include "data/MoneyWriters.h"
#include "import/BulkInsert.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest/QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Checks that BulkInsert leaves in SQLite what an ordinary QtSql insert leaves, and that the
// values RowInsert hands out one at a time are those it binds into a query. The storage tests each
// open a connection from their own SQLite fixture, create a table and either run both routes side
// by side or read the rows back. The rounding test needs no database: it holds the amounts from
// three writers against Money::round, bit by bit.
quint64 bitsOf(double value)
{
    quint64 bits = 0;
    // Copying the bytes is the defined way to see a double's bits; reading it through a cast
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A column without a type keeps every value as it was bound (integer, real, text, blob, null).
void makeTable(DbConnection& db)
{
    // Way tells the rows apart when they are read back. A typed V could hide a wrong binding: with
    // text affinity, for example, a bound 5 and a bound '5' would both end as text.
    db.exec(QStringLiteral("Create Table BoundValues (Way INTEGER, V, W)"));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data runs before its namesake and
// supplies the rows that QFETCH reads.
class tst_BulkLoad : public QObject
{
    Q_OBJECT

private slots:
    void valuesAreStoredAsQtSqlStoresThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        // In Qt 6 a QVariant holding a null QString is not itself null, while one made from the
        // type alone, as in the next row, is. Both need a row, since a check of QVariant::isNull()
        // tells only the second.
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("null text of the dates") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("null number") << QVariant(QMetaType::fromType<int>());
        // Empty but not null, so it must stay apart from the null texts above.
        QTest::newRow("empty text") << QVariant(QString::fromLatin1("", 0));
        QTest::newRow("Latin") << QVariant(QStringLiteral("Crown 13-23"));
        QTest::newRow("Arabic with its marks") << QVariant(QStringLiteral("مُحَمَّد حداد"));
        QTest::newRow("three-byte letters") << QVariant(QStringLiteral("€ ﷼ ﻻ"));
        QTest::newRow("a pair of surrogates") << QVariant(QStringLiteral("ابتسامة 😀"));
        // Half of a surrogate pair has no valid UTF-8 form, so the two routes agree only if they
        // replace or encode it alike.
        QTest::newRow("a lone surrogate") << QVariant(QString(QChar(0xD83D)) + QStringLiteral("x"));
        // The text goes on after the zero character; a binding that looked for a terminator
        // instead of using the length would keep only "a".
        QTest::newRow("a zero character") << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
        QTest::newRow("int") << QVariant(16711680);
        QTest::newRow("negative int") << QVariant(-7);
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        // This is 2^53 + 1, which no double can hold: a detour through double would store
        // 9007199254740992.
        QTest::newRow("whole number") << QVariant(qint64(9007199254740993LL));
        // Above the largest signed 32-bit number; taken as an int it would turn into -294967296.
        QTest::newRow("unsigned") << QVariant(4000000000U);
        QTest::newRow("double") << QVariant(150.5);
        QTest::newRow("negative zero") << QVariant(-0.0);
        // The length is given because the zero byte would otherwise end the literal after its
        // first byte.
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\x00\x02", 3));
        QTest::newRow("null bytes") << QVariant(QByteArray());
    }

    // Each value through QtSql and through the bulk insert, into the same column: the same type
    // and the same stored bytes.
    void valuesAreStoredAsQtSqlStoresThem()
    {
        QFETCH(QVariant, value);
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite);
        QVERIFY2(fixture.isReady(), qPrintable(fixture.errorText()));
        auto db = fixture.openConnection();
        makeTable(*db);
        QSqlQuery qt(db->database());
        QVERIFY(qt.prepare(QStringLiteral("Insert Into BoundValues (Way, V, W) Values (1, ?, ?)")));
        qt.bindValue(0, value);
        // The fixed text behind the tested value shows that the next parameter still lands in its
        // own column.
        qt.bindValue(1, QStringLiteral("after"));
        QVERIFY2(qt.exec(), qPrintable(qt.lastError().text()));
        BulkInsert bulk(*db, QStringLiteral("Insert Into BoundValues (Way, V, W) Values (2, ?, ?)"));
        QVERIFY2(bulk.exec({value, QStringLiteral("after")}), qPrintable(bulk.lastError()));

        const auto stored = [&](int way) {
            // hex() shows the stored bytes but not their type: the number 1 and the text '1' both
            // give 31, and null and empty text both give nothing. typeof() separates them, so a
            // null reads "null::after" and an empty text "text::after".
            return scalar(*db, "Select typeof(V) || ':' || Coalesce(hex(V), '') || ':' || W From BoundValues Where Way=?",
                          {way})
                .toString();
        };
        QCOMPARE(stored(2), stored(1));
    }

    // The statement is reused: a row's texts do not stay for the next, shorter row.
    void eachRowHasItsOwnValues()
    {
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite);
        QVERIFY2(fixture.isReady(), qPrintable(fixture.errorText()));
        auto db = fixture.openConnection();
        makeTable(*db);
        BulkInsert bulk(*db, QStringLiteral("Insert Into BoundValues (Way, V, W) Values (?, ?, ?)"));
        // The longest texts go first, so that anything left over from them would show in the
        // shorter rows that follow.
        QVERIFY(bulk.exec({1, QStringLiteral("أسنان علوية كثيرة"), QStringLiteral("long text first")}));
        QVERIFY(bulk.exec({2, QStringLiteral("ب"), QVariant()}));
        QVERIFY(bulk.exec({3, 5, QString::fromLatin1("", 0)}));
        QCOMPARE(scalar(*db, "Select V || '|' || Coalesce(W, 'null') From BoundValues Where Way=2").toString(),
                 QStringLiteral("ب|null"));
        // Nothing follows the last bar because W is empty text. Had it been stored as null, the
        // whole concatenation would be null and the comparison would fail.
        QCOMPARE(scalar(*db, "Select typeof(V) || '|' || typeof(W) || '|' || W From BoundValues Where Way=3").toString(),
                 QStringLiteral("integer|text|"));
        QCOMPARE(count(*db, "Select Count(*) From BoundValues"), 3);
    }

    // A refused row says why, as QtSql says it, and the statement goes on with the next row.
    void aRefusedRowIsReportedAsQtSqlReportsIt()
    {
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite);
        QVERIFY2(fixture.isReady(), qPrintable(fixture.errorText()));
        auto db = fixture.openConnection();
        db->exec(QStringLiteral("Create Table Strict (V INTEGER NOT NULL)"));
        QSqlQuery qt(db->database());
        QVERIFY(qt.prepare(QStringLiteral("Insert Into Strict (V) Values (?)")));
        // The same refusal through QtSql supplies the expected message, so the test does not
        // depend on the wording of SQLite or the driver.
        qt.bindValue(0, QVariant());
        QVERIFY(!qt.exec());
        BulkInsert bulk(*db, QStringLiteral("Insert Into Strict (V) Values (?)"));
        QVERIFY(!bulk.exec({QVariant()}));
        QCOMPARE(bulk.lastError(), qt.lastError().text());
        QVERIFY(bulk.exec({4}));
        // A row that goes in clears the error of the refused one before it.
        QVERIFY(bulk.lastError().isEmpty());
        QCOMPARE(count(*db, "Select Count(*) From Strict"), 1);
    }

    // A row the database refuses makes exec() return false, but a value of a type it does not
    // bind, here a QDate, makes it throw DbError.
    void aValueOfAnotherTypeIsRefused()
    {
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite);
        QVERIFY2(fixture.isReady(), qPrintable(fixture.errorText()));
        auto db = fixture.openConnection();
        makeTable(*db);
        BulkInsert bulk(*db, QStringLiteral("Insert Into BoundValues (Way, V) Values (1, ?)"));
        QVERIFY_THROWS_EXCEPTION(DbError, bulk.exec({QDate(2020, 1, 2)}));
        // The exception leaves the statement usable, and the count of one shows that the refused
        // row stored nothing.
        QVERIFY(bulk.exec({QStringLiteral("next")}));
        QCOMPARE(count(*db, "Select Count(*) From BoundValues"), 1);
    }

    // The statement is prepared in the constructor, so a missing table is reported there, before
    // any row is offered.
    void aStatementThatCannotBePreparedThrows()
    {
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite);
        QVERIFY2(fixture.isReady(), qPrintable(fixture.errorText()));
        auto db = fixture.openConnection();
        QVERIFY_THROWS_EXCEPTION(DbError, BulkInsert(*db, QStringLiteral("Insert Into NoSuchTable (V) Values (?)")));
    }

    // What the bulk load binds a value at a time is what the writer binds into a statement.
    void storedValuesAreThoseTheWriterBinds()
    {
        TestProgramFolder fixture(TestProgramFolder::Engine::SQLite);
        QVERIFY2(fixture.isReady(), qPrintable(fixture.errorText()));
        auto db = fixture.openConnection();
        // Values and columns pair up by position: 12.34567 goes to Wit, the invalid QVariant to
        // Del and 250.00004 to Dep. An entry added to one list needs its partner at the same place
        // in the other.
        const QVariantList values = {QDate(2021, 3, 4), QDateTime(QDate(2021, 3, 4), QTime(9, 30)), true, false,
                                     QString(), QString::fromLatin1("", 0), QStringLiteral("تاج"), 12.34567,
                                     qint64(7), QVariant(), 250.00004, QStringLiteral("x")};
        const QStringList columns = {QStringLiteral("Date"),  QStringLiteral("Date1"), QStringLiteral("Posted"),
                                     QStringLiteral("Checked"), QStringLiteral("Note"), QStringLiteral("PatName"),
                                     QStringLiteral("AccName"), QStringLiteral("Wit"),   QStringLiteral("DrID"),
                                     QStringLiteral("Del"),   QStringLiteral("Dep"),   QStringLiteral("No")};
        const RowInsert insert = AccountsWriter::rowInsert(columns);
        const PartyAccount::Party lab{PartyAccount::Kind::Laboratory, 31};
        QSqlQuery query(db->database());
        QVERIFY(query.prepare(insert.sql(1)));
        int position = 0;
        insert.bind(query, position, values, lab);
        QVariantList taken;
        insert.forEachStored(values, lab, [&taken](const QVariant& value) { taken.append(value); });
        const QVariantList bound = query.boundValues();
        // The sizes must agree before the loop, which indexes both lists by the length of one; a
        // failed QCOMPARE leaves the test here.
        QCOMPARE(taken.size(), bound.size());
        for (qsizetype i = 0; i < bound.size(); ++i) {
            // Comparing the values alone is not enough, because QVariant finds an int 1 equal to a
            // double 1.0.
            QCOMPARE(taken.at(i).metaType(), bound.at(i).metaType());
            QCOMPARE(taken.at(i), bound.at(i));
            // QString() == "" is true in Qt, so a null text exchanged for an empty one would pass
            // the comparison above.
            if (bound.at(i).typeId() == QMetaType::QString)
                QCOMPARE(taken.at(i).toString().isNull(), bound.at(i).toString().isNull());
        }
    }

    void amountsAreRoundedAsMoney_data()
    {
        QTest::addColumn<double>("amount");
        // Includes amounts on and just below half of the fourth decimal, both zeros, the smallest
        // positive double, infinity and NaN. Seventeen digits in the row name are enough to tell
        // any two different doubles apart.
        for (const double amount : {301.0, 150.5, 0.1 + 0.2, 1.00005, 1.0000499999999999, 2.675, -0.00004, -0.00005,
                                    -0.0, 0.0, 12345678901.2345, 99999999999.99995, 1e11 + 0.5, 1e15, -1e15, 1e20, 5e-324,
                                    std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
            QTest::addRow("%.17g", amount) << amount;
        // Amounts of four decimals and of more, over many magnitudes.
        for (int i = 1; i < 400; ++i) {
            // The exponent runs from 0 to 36, so the sign alternates and the factor grows to about
            // 200 million. It has to be a whole number, as a negative base with a fractional
            // exponent gives NaN. For i = 74 it is 0, and 74 * 7919 % 100003 = 85991 gives 8.5991;
            // a third of that is the second row.
            const double fourDecimals = std::pow(-1.7, i % 37) * double(i * 7919 % 100003) / 10000.0;
            QTest::addRow("four decimals %d", i) << fourDecimals;
            QTest::addRow("more decimals %d", i) << fourDecimals / 3.0;
        }
    }

    void amountsAreRoundedAsMoney()
    {
        QFETCH(double, amount);
        const double expected = Money::round(amount);
        // One money column from each of the three writers, so that a writer rounding in a way of
        // its own is caught.
        for (const RowInsert& insert : {EditWriter::rowInsert({QStringLiteral("TotalPrice")}),
                                        AccountsWriter::rowInsert({QStringLiteral("Dep")}),
                                        WorksWriter::rowInsert({QStringLiteral("LabPrice")})}) {
            QVariantList stored;
            insert.forEachStored({amount}, {}, [&stored](const QVariant& value) { stored.append(value); });
            QCOMPARE(stored.first().metaType(), QMetaType::fromType<double>());
            const double value = stored.first().toDouble();
            // NaN equals nothing, itself included, and may come in several bit patterns, so it is
            // only checked for being NaN. The rest are compared by bits because QCOMPARE on
            // doubles allows a small difference and takes -0.0 for 0.0.
            if (std::isnan(expected))
                QVERIFY(std::isnan(value));
            else
                QCOMPARE(bitsOf(value), bitsOf(expected));
        }
    }
};

QTEST_GUILESS_MAIN(tst_BulkLoad)
#include "tst_bulkload.moc"
