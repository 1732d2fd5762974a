// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "ScratchDatabase.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

#include <optional>

// One table of column types and values, read through every row reader an engine has (its own
// interface and Qt's driver): each hands over the same value of the same type, and a null of
// the column's type.
class TestRowReaders : public QObject
{
    Q_OBJECT

private:
    // Every test runs in a zone whose clocks skip an hour at midnight.
    std::optional<ZoneScope> m_zone;

    // Both readers run inside one data row, so the row's name in a failure does not tell which
    // reader failed; the messages add this name.
    static QString readerName(RowReader reader)
    {
        return reader == RowReader::QtDriver ? QStringLiteral("Qt's driver") : QStringLiteral("the engine's own");
    }

    // The same value: the same type, null alike, and for date-times the same day and time (and
    // moment, where the moment exists).
    static bool same(const QVariant& have, const QVariant& want, QString* why)
    {
        // The type is checked before the value because QVariant's == converts between number
        // types: an int 7 and a qlonglong 7 would pass as equal.
        if (have.metaType() != want.metaType()) {
            *why = QStringLiteral("%1 for %2").arg(QString::fromLatin1(have.metaType().name()),
                                                  QString::fromLatin1(want.metaType().name()));
            return false;
        }
        // A null QVariant of type int still holds a 0, so == alone would let a null pass for the
        // stored 0 of the "flag clear" row.
        if (have.isNull() != want.isNull()) {
            *why = have.isNull() ? QStringLiteral("null") : QStringLiteral("not null");
            return false;
        }
        // Compared part by part so that an invalid date-time must still carry the right day and
        // clock time. Its moment is left out, since a clock time that the zone skips has none.
        if (want.metaType().id() == QMetaType::QDateTime) {
            const QDateTime a = have.toDateTime();
            const QDateTime b = want.toDateTime();
            const bool ok = a.date() == b.date() && a.time() == b.time() && a.isValid() == b.isValid()
                && (!b.isValid() || a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch());
            *why = a.toString(Qt::ISODate) + QStringLiteral(" for ") + b.toString(Qt::ISODate);
            return ok;
        }
        *why = have.toString().left(40) + QStringLiteral(" for ") + want.toString().left(40);
        return have == want;
    }

private slots:
    // QtTest runs this before the _data functions, so the local date-times in the table below are
    // already built in this zone. Set any later, and 00:30 on 2024-03-31 might be an ordinary
    // time.
    void initTestCase() { m_zone.emplace("Asia/Beirut"); }
    void cleanupTestCase() { m_zone.reset(); }

    // A row gives the column type for each engine, the value to store, and for each engine the
    // value and the null to expect. The null does double duty: its type is also the type the
    // readers must report for the column.
    void everyReaderGivesTheSameValues_data()
    {
        QTest::addColumn<QString>("sqliteType");
        QTest::addColumn<QString>("mariaDbType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("onSqlite");  // what the readers hand over, and the column's null
        QTest::addColumn<QVariant>("sqliteNull");
        QTest::addColumn<QVariant>("onMariaDb");
        QTest::addColumn<QVariant>("mariaDbNull");

        // A null made from a QMetaType keeps its type. A plain QVariant() has none and would
        // already fail the type check in same().
        const QVariant nullInt(QMetaType::fromType<int>());
        const QVariant nullLong(QMetaType::fromType<qlonglong>());
        const QVariant nullDouble(QMetaType::fromType<double>());
        const QVariant nullText(QMetaType::fromType<QString>());
        const QVariant nullBytes(QMetaType::fromType<QByteArray>());
        const QVariant nullDay(QMetaType::fromType<QDate>());
        const QVariant nullMoment(QMetaType::fromType<QDateTime>());
        // The values become QVariants as they are passed in, so the C++ type of a literal is part
        // of the expectation: -7 expects an int, qlonglong(-7) a 64-bit integer.
        const auto row = [](const char* name, const char* sqliteType, const char* mariaDbType, const QVariant& stored,
                            const QVariant& onSqlite, const QVariant& sqliteNull, const QVariant& onMariaDb,
                            const QVariant& mariaDbNull) {
            QTest::newRow(name) << QString::fromLatin1(sqliteType) << QString::fromLatin1(mariaDbType) << stored
                                << onSqlite << sqliteNull << onMariaDb << mariaDbNull;
        };
        const QString arabic = QString::fromUtf8("\xd8\xb3\xd8\xa7\xd8\xb1\xd8\xa9 O'Neil \xd9\x8e");
        // Each of these letters takes two bytes in UTF-8, 140000 in all. MariaDB's TEXT ends at
        // 65535 bytes, so the row that uses it asks for LONGTEXT.
        const QString longArabic(70000, QChar(0x0628));
        // The length is given because the data starts with a zero byte; without it QByteArray
        // would stop there and be empty.
        const QByteArray bytes("\0\1\xff", 3);
        const QDate day(2024, 5, 3);
        const QDate skippedMidnight(2024, 3, 31); // Asia/Beirut moves its clocks from 00:00 to 01:00
        const QDateTime moment(day, QTime(10, 30, 15));
        const QDateTime skippedTime(skippedMidnight, QTime(0, 30));

        // SQLite integers come back as qlonglong whatever was bound, while MariaDB's INT comes
        // back as int. Code that runs on both engines cannot rely on one integer type.
        row("integer", "INTEGER", "INT", -7, qlonglong(-7), nullLong, -7, nullInt);
        row("integer, largest", "INTEGER", "INT", 2147483647, qlonglong(2147483647), nullLong, 2147483647, nullInt);
        // This is 2^53 + 1, the first whole number a double cannot hold. A reader that went
        // through double would hand over ...992.
        row("big integer", "BIGINT", "BIGINT", qlonglong(9007199254740993LL), qlonglong(9007199254740993LL), nullLong,
            qlonglong(9007199254740993LL), nullLong);
        row("double", "DOUBLE", "DOUBLE", 0.1, 0.1, nullDouble, 0.1, nullDouble);
        row("double, small", "DOUBLE", "DOUBLE", -2.5e-7, -2.5e-7, nullDouble, -2.5e-7, nullDouble);
        // An int is stored and a double is expected: the column decides the type read, not the
        // value that was bound.
        row("real, whole", "REAL", "DOUBLE", 3, 3.0, nullDouble, 3.0, nullDouble);
        row("decimal", "DECIMAL(18,4)", "DECIMAL(18,4)", 1234567.8901, 1234567.8901, nullDouble, 1234567.8901, nullDouble);
        // SQLite gives a DECIMAL column numeric affinity and keeps 12 as an integer, so the double
        // has to come from the reader's look at the declared type.
        row("decimal, whole", "DECIMAL(18,4)", "DECIMAL(18,4)", 12, 12.0, nullDouble, 12.0, nullDouble);
        row("text with Arabic", "VARCHAR(50)", "VARCHAR(50)", arabic, arabic, nullText, arabic, nullText);
        row("long text", "TEXT", "LONGTEXT", longArabic, longArabic, nullText, longArabic, nullText);
        // QString("") is empty but not null. A reader that took empty text for a null would be
        // caught by the isNull check in same().
        row("empty text is no null", "VARCHAR(50)", "VARCHAR(50)", QString(""), QString(""), nullText, QString(""),
            nullText);
        // SQLite has no date type. There a day is handed over as a date-time at midnight and its
        // null as a null text, while MariaDB gives a QDate for both.
        row("day", "DATE", "DATE", day, QDateTime(day, QTime(0, 0)), nullText, day, nullDay);
        // Midnight of this day does not exist in the test's zone, so no valid date-time can stand
        // for it and the SQLite readers hand over the text instead.
        row("day whose midnight is skipped", "DATE", "DATE", skippedMidnight, QStringLiteral("2024-03-31"), nullText,
            skippedMidnight, nullDay);
        row("date-time", "DATETIME", "DATETIME", moment, moment, nullText, moment, nullMoment);
        row("date-time in the skipped hour", "DATETIME", "DATETIME", skippedTime,
            QStringLiteral("2024-03-31 00:30:00"), nullText, skippedTime, nullMoment);
        row("bytes", "BLOB", "BLOB", bytes, bytes, nullBytes, bytes, nullBytes);
        // Neither engine hands a flag back as bool: true is read as 1, a qlonglong on SQLite and
        // an int on MariaDB.
        row("flag set", "BOOLEAN", "TINYINT(1)", true, qlonglong(1), nullLong, 1, nullInt);
        row("flag clear", "BOOLEAN", "TINYINT(1)", false, qlonglong(0), nullLong, 0, nullInt);
    }

    void everyReaderGivesTheSameValues()
    {
        QFETCH(QString, sqliteType);
        QFETCH(QString, mariaDbType);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, onSqlite);
        QFETCH(QVariant, sqliteNull);
        QFETCH(QVariant, onMariaDb);
        QFETCH(QVariant, mariaDbNull);
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        const bool mariaDb = db.isMySql();
        // The reads below sort by ID, so the key column must have that name and rise with each
        // insert. Then row 0 is the stored value and row 1 the null.
        c.exec(QStringLiteral("CREATE TABLE T (%1, V %2)").arg(db.keyColumn(), mariaDb ? mariaDbType : sqliteType));
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (:V)"), {{QStringLiteral("V"), stored}});
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (NULL)"));
        const QVariant want = mariaDb ? onMariaDb : onSqlite;
        const QVariant wantNull = mariaDb ? mariaDbNull : sqliteNull;
        for (const RowReader reader : {RowReader::EnginesOwn, RowReader::QtDriver}) {
            const StoredRows rows = fetchStoredRows(c, QStringLiteral("SELECT V FROM T ORDER BY ID"), {}, reader);
            QCOMPARE(rows.rows.rowCount(), 2);
            QString why;
            QVERIFY2(same(rows.rows.value(0, 0), want, &why), qPrintable(readerName(reader) + QStringLiteral(": ") + why));
            QVERIFY2(same(rows.rows.value(1, 0), wantNull, &why),
                     qPrintable(readerName(reader) + QStringLiteral(", null: ") + why));
            // The column's type is compared with the null's type, not the value's. For "day" on
            // SQLite the value is a QDateTime while the column is reported as QString.
            QCOMPARE(rows.types.value(0), wantNull.metaType());
        }
    }

    // A parameter of each kind binds alike through every reader: the row that Qt's driver wrote
    // is found by each.
    void parametersBindAlike()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        const bool mariaDb = db.isMySql();
        c.exec(QStringLiteral("CREATE TABLE P (%1, I BIGINT, F %2, D DOUBLE, S VARCHAR(50), B BLOB, M DATETIME)")
                   .arg(db.keyColumn(), mariaDb ? QStringLiteral("TINYINT(1)") : QStringLiteral("BOOLEAN")));
        const QVariantMap params{{QStringLiteral("I"), qulonglong(42)}, {QStringLiteral("F"), true},
                                 {QStringLiteral("D"), 2.5}, {QStringLiteral("S"), QString::fromUtf8("\xd8\xb3\xd8\xa7")},
                                 {QStringLiteral("B"), QByteArray("\0\1", 2)},
                                 {QStringLiteral("M"), QDateTime(QDate(2024, 5, 3), QTime(10, 30))}};
        c.exec(QStringLiteral("INSERT INTO P (I, F, D, S, B, M) VALUES (:I, :F, :D, :S, :B, :M)"), params);
        // A second row that differs in each compared column. A query whose conditions had no
        // effect would find two rows instead of one.
        c.exec(QStringLiteral("INSERT INTO P (I, F, D, S, B, M) VALUES (43, 0, 2.25, 'x', NULL, NULL)"));
        // The conditions are joined by AND, so a single parameter that a reader binds differently
        // brings the count from 1 to 0.
        const QString sql = QStringLiteral("SELECT ID FROM P WHERE I = :I AND F = :F AND D = :D AND S = :S AND B = :B "
                                           "AND M = :M");
        for (const RowReader reader : {RowReader::EnginesOwn, RowReader::QtDriver}) {
            const StoredRows rows = fetchStoredRows(c, sql, params, reader);
            QVERIFY2(rows.rows.rowCount() == 1, qPrintable(readerName(reader)));
            QVERIFY2(rows.rows.value(0, 0).toInt() == 1, qPrintable(readerName(reader)));
        }
    }

    // A row that cannot be read fails the read; it never ends the rows early as if there were no
    // more.
    void aRowThatCannotBeReadFailsTheRead()
    {
        SCRATCH_DATABASE(db);
        DbConnection& c = db.connection();
        c.exec(QStringLiteral("CREATE TABLE T (%1, V BIGINT)").arg(db.keyColumn()));
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (1)"));
        // The smallest 64-bit integer, written as a difference because 9223372036854775808, taken
        // before its minus sign, is one too large for a signed 64-bit integer.
        c.exec(QStringLiteral("INSERT INTO T (V) VALUES (-9223372036854775807 - 1)"));
        // SQLite fails on the second row (its absolute value has no integer), MariaDB at once.
        const QString overflow = QStringLiteral("SELECT Abs(V) AS A FROM T ORDER BY ID");
        // On SQLite the first row reads well, so a reader that took the error for the end of the
        // rows would return one row and throw nothing.
        for (const RowReader reader : {RowReader::EnginesOwn, RowReader::QtDriver})
            QVERIFY_THROWS_EXCEPTION(DbError, fetchStoredRows(c, overflow, {}, reader));
        if (db.isMySql()) {
            // Qt's MySQL driver cannot fetch a bare text parameter longer than one character.
            const QString echo = QStringLiteral("SELECT :S AS S");
            const QVariantMap params{{QStringLiteral("S"), QStringLiteral("xy")}};
            QCOMPARE(fetchStoredRows(c, echo, params).rows.value(0, 0).toString(), QStringLiteral("xy"));
            QVERIFY_THROWS_EXCEPTION(DbError, fetchStoredRows(c, echo, params, RowReader::QtDriver));
            // scalar() fails on this query just as Qt's driver does, while fetchStoredRows with
            // its default reader returns "xy".
            QVERIFY_THROWS_EXCEPTION(DbError, c.scalar(echo, params));
        }
    }
};

// Qt loads its SQL drivers as plugins and needs a QCoreApplication for that; no test here needs a
// window.
QTEST_GUILESS_MAIN(TestRowReaders)
#include "tst_rowreaders.moc"
