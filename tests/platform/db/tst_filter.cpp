/*
 * Exercises filtering, row numbering and current-row handling of AbstractDataset through MemTable,
 * then the display text of values and the SqlDates conversions to and from the database form. The
 * filter tests start from the same five rows, put in by fill(), and most read the outcome as the
 * list of visible IDs from idsOf(). A filter has effect only once setFiltered(true) is called;
 * after that, a changed filter applies at once. Two row numberings matter: visible rows, which the
 * filter renumbers, and storage rows, which it does not.
 */
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"

#include <QSignalSpy>
#include <QtTest>

// Field filters, row moves and display texts on an in-memory table.
Q_DECLARE_METATYPE(QList<AbstractDataset::FieldEquals>)

class TestFilter : public QObject
{
    Q_OBJECT

private:
    // The rows are chosen so that each filter case has a near miss: null users and flags, a flag
    // stored as -1, two times on one day, a date kept as text, and codes that are numeric text,
    // other text or null.
    static void fill(MemTable& table)
    {
        table.setFields({QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("FormID"), QStringLiteral("Name"),
                         QStringLiteral("Checked"), QStringLiteral("FromAge"), QStringLiteral("ToAge"), QStringLiteral("Date"),
                         QStringLiteral("Code")});
        // A null that still carries the int type, unlike the untyped QVariant() used for the
        // missing date, name and code.
        const QVariant noInt(QMetaType::fromType<int>());
        const auto add = [&table](int id, const QVariant& user, const QVariant& form, const QVariant& name, const QVariant& checked,
                                  const QVariant& fromAge, const QVariant& toAge, const QVariant& date, const QVariant& code) {
            table.appendRow({{QStringLiteral("ID"), id}, {QStringLiteral("UserID"), user}, {QStringLiteral("FormID"), form},
                             {QStringLiteral("Name"), name}, {QStringLiteral("Checked"), checked},
                             {QStringLiteral("FromAge"), fromAge}, {QStringLiteral("ToAge"), toAge},
                             {QStringLiteral("Date"), date}, {QStringLiteral("Code"), code}});
        };
        add(1, 1, 1001, QStringLiteral("Ahmad"), 1, 0, 6, QDateTime(QDate(2024, 5, 3), QTime(0, 0)), QStringLiteral("10"));
        add(2, 1, 1002, QStringLiteral("ali_b"), 0, 7, 12, QDateTime(QDate(2024, 5, 3), QTime(23, 59)), QStringLiteral("9"));
        add(3, 2, 1001, QStringLiteral("O'Brien"), noInt, 13, 99, QVariant(), QStringLiteral("abc"));
        add(4, 2, 1003, QVariant(), -1, noInt, noInt, QDateTime(QDate(2023, 1, 1), QTime(8, 0)), QVariant());
        add(5, noInt, 1001, QStringLiteral("100%"), 0, 5, 8, QStringLiteral("2024-06-01 10:00:00"), QStringLiteral("7.5"));
    }

    // Walks visible rows only, so the result shows both which rows pass the filter and their
    // order; no visible row gives an empty string.
    static QString idsOf(const MemTable& table)
    {
        QStringList ids;
        for (int r = 0; r < table.recordCount(); ++r)
            ids << table.value(r, QStringLiteral("ID")).toString();
        return ids.join(QLatin1Char(','));
    }

private slots:
    void fieldFilters_data()
    {
        using Filter = QList<AbstractDataset::FieldEquals>;
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QString>("ids");
        const auto f = [](const char* field, const QVariant& value) {
            return AbstractDataset::FieldEquals{QString::fromLatin1(field), value};
        };
        // Conditions must all hold: UserID 1 leaves rows 1 and 2, FormID 1001 leaves 1, 3 and 5,
        // and only row 1 is in both.
        QTest::newRow("user and screen") << Filter{f("UserID", 1), f("FormID", 1001)} << "1";
        QTest::newRow("field names any case") << Filter{f("userid", 1), f("FORMID", 1002)} << "2";
        QTest::newRow("one field") << Filter{f("FormID", 1001)} << "1,3,5";
        // Row 5 has a null UserID and still does not match a null, as in SQL.
        QTest::newRow("null equals nothing") << Filter{f("UserID", QVariant())} << "";
        // Any non-zero flag counts as true, so the -1 of row 4 matches beside the 1 of row 1.
        QTest::newRow("flag true") << Filter{f("Checked", true)} << "1,4";
        QTest::newRow("flag false, null no match") << Filter{f("Checked", false)} << "2,5";
        QTest::newRow("negative number") << Filter{f("Checked", -1)} << "4";
        QTest::newRow("quote in text") << Filter{f("Name", QStringLiteral("O'Brien"))} << "3";
        QTest::newRow("text exact case") << Filter{f("Name", QStringLiteral("ahmad"))} << "";
        QTest::newRow("numeric text as a number") << Filter{f("Code", 10)} << "1";
        QTest::newRow("decimal against numeric text") << Filter{f("Code", 7.5)} << "5";
        // A plain conversion would turn "abc" into 0; text that is no number must match no number,
        // and neither must the null code of row 4.
        QTest::newRow("number against other text") << Filter{f("Code", 0)} << "";
        QTest::newRow("text against text") << Filter{f("Code", QStringLiteral("abc"))} << "3";
        QTest::newRow("whole double") << Filter{f("ID", 2.0)} << "2";
        // A QDate stands for midnight of that day, not the whole day: row 2, at 23:59 on the same
        // date, stays out.
        QTest::newRow("day") << Filter{f("Date", QDate(2024, 5, 3))} << "1";
        QTest::newRow("date-time") << Filter{f("Date", QDateTime(QDate(2024, 5, 3), QTime(23, 59)))} << "2";
        QTest::newRow("date stored as text") << Filter{f("Date", QDateTime(QDate(2024, 6, 1), QTime(10, 0)))} << "5";
        QTest::newRow("none") << Filter{} << "1,2,3,4,5";
    }

    void fieldFilters()
    {
        QFETCH(QList<AbstractDataset::FieldEquals>, filter);
        QFETCH(QString, ids);
        MemTable table;
        fill(table);
        table.setFilter(filter);
        table.setFiltered(true);
        QCOMPARE(idsOf(table), ids);
    }

    void unknownFieldLeavesTheFilter()
    {
        MemTable table;
        fill(table);
        table.setFilter({{QStringLiteral("UserID"), 1}});
        table.setFiltered(true);
        // The refused call must leave the earlier filter working, so the rows of user 1 are still
        // the ones shown.
        QVERIFY_THROWS_EXCEPTION(DbError, table.setFilter({{QStringLiteral("NoSuchField"), 1}}));
        QCOMPARE(idsOf(table), QStringLiteral("1,2"));
    }

    void codeFilterCombinesWithTheFieldFilter()
    {
        MemTable table;
        fill(table);
        table.setFilter({{QStringLiteral("FormID"), 1001}});
        // The function is given a storage row, hence storageValue() and not value(). Of rows 1, 3
        // and 5, which pass the field filter, only row 3 has a ToAge above 50.
        table.setFilterFunction([](const AbstractDataset& rows, int row) {
            return rows.storageValue(row, rows.fieldIndex(QStringLiteral("ToAge"))).toInt() > 50;
        });
        table.setFiltered(true);
        QCOMPARE(idsOf(table), QStringLiteral("3"));
        // An empty function takes away the code filter alone; the field filter stays and the rows
        // are filtered again without another setFiltered().
        table.setFilterFunction({});
        QCOMPARE(idsOf(table), QStringLiteral("1,3,5"));
    }

    void filterMovesToFirstRowAndSignals()
    {
        MemTable table;
        fill(table);
        // Leaves the first row before the spy is attached, so that the filter has a real move to
        // report.
        table.last();
        QSignalSpy moved(&table, &AbstractDataset::currentRowChanged);
        table.setFilter({{QStringLiteral("UserID"), 2}});
        QCOMPARE(moved.count(), 0); // not filtered yet
        table.setFiltered(true);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 3);
        // With no row left there is no current row: the index is -1, eof() holds and reading a
        // field gives null instead of failing.
        table.setFilter({{QStringLiteral("UserID"), 99}});
        QCOMPARE(table.currentRow(), -1);
        QVERIFY(table.eof());
        QVERIFY(table.value(QStringLiteral("ID")).isNull());
    }

    void storageRowsAndRemoval()
    {
        MemTable table;
        fill(table);
        table.setFilter({{QStringLiteral("UserID"), 2}});
        table.setFiltered(true);
        QCOMPARE(table.storageRowCount(), 5);
        // Visible rows 0 and 1 are storage rows 2 and 3 (IDs 3 and 4). Storage row 0 belongs to
        // user 1, is hidden and so maps to -1.
        QCOMPARE(table.storageRowOf(1), 3);
        QCOMPARE(table.visibleRowOf(0), -1);
        table.setCurrentRow(1);
        // Takes a visible row number, so ID 3 goes and not ID 1. The current row stays on ID 4,
        // whose index drops from 1 to 0.
        table.removeRow(0);
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.currentRow(), 0);
        QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 4);
        table.setFiltered(false);
        QCOMPARE(idsOf(table), QStringLiteral("1,2,4,5"));
    }

    void displayTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("int") << QVariant(42) << "42";
        QTest::newRow("double") << QVariant(12.5) << "12.5";
        QTest::newRow("double 15 digits") << QVariant(1.0 / 3.0) << "0.333333333333333";
        QTest::newRow("whole double") << QVariant(100.0) << "100";
        // A time of exactly midnight is left out of the text; any other is shown to the minute, so
        // the 9 seconds of the next row are dropped.
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2024, 5, 3), QTime(0, 0))) << "2024/05/03";
        QTest::newRow("with time") << QVariant(QDateTime(QDate(2024, 5, 3), QTime(14, 5, 9))) << "2024/05/03 14:05";
        QTest::newRow("stored text date") << QVariant(QStringLiteral("2024-05-03 00:00:00")) << "2024/05/03";
        // Text that merely begins with a date is not reformatted; the whole string has to be one.
        QTest::newRow("plain text") << QVariant(QStringLiteral("2024-05-03 is a day")) << "2024-05-03 is a day";
    }

    void displayTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(AbstractDataset::displayText(value), text);
    }

    void sqlDates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime noon(QDate(2024, 5, 3), QTime(12, 0, 1));
        QTest::newRow("stored form") << QVariant(QStringLiteral("2024-05-03 12:00:01")) << noon;
        QTest::newRow("T form with ms") << QVariant(QStringLiteral("2024-05-03T12:00:01.000")) << noon;
        QTest::newRow("no seconds") << QVariant(QStringLiteral("2024-05-03 12:00")) << QDateTime(QDate(2024, 5, 3), QTime(12, 0));
        QTest::newRow("day") << QVariant(QStringLiteral("2024-05-03")) << QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        QTest::newRow("QDateTime") << QVariant(noon) << noon;
        QTest::newRow("QDate") << QVariant(QDate(2024, 5, 3)) << QDateTime(QDate(2024, 5, 3), QTime(0, 0));
        // Must come back as an ordinary valid date and not be taken for null.
        QTest::newRow("zero date") << QVariant(QStringLiteral("1899-12-30 00:00:00")) << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QDateTime();
        QTest::newRow("garbage") << QVariant(QStringLiteral("03/05/2024")) << QDateTime();
        QTest::newRow("bad month") << QVariant(QStringLiteral("2024-13-01")) << QDateTime();
        QTest::newRow("bad hour") << QVariant(QStringLiteral("2024-05-03 25:00:00")) << QDateTime();
        // A number is not read as a count of days; it gives an invalid date-time, as unreadable
        // text does.
        QTest::newRow("number") << QVariant(45000.5) << QDateTime();
    }

    void sqlDates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QDateTime, expected);
        QCOMPARE(SqlDates::fromDb(stored), expected);
        // Valid values must also survive writing and reading again. All of them fall on whole
        // seconds, which matters because toDb() keeps no milliseconds.
        if (expected.isValid())
            QCOMPARE(SqlDates::fromDb(SqlDates::toDb(expected)), expected);
    }

    void sqlDatesWrite()
    {
        // The half second is cut off, not rounded up to 10.
        QCOMPARE(SqlDates::toDb(QDateTime(QDate(2024, 5, 3), QTime(7, 8, 9, 500))).toString(), QStringLiteral("2024-05-03 07:08:09"));
        QCOMPARE(SqlDates::toDb(QDate(2024, 5, 3)).toString(), QStringLiteral("2024-05-03 00:00:00"));
        // dayParam() gives the bare day, where toDb() of the same QDate adds midnight.
        QCOMPARE(SqlDates::dayParam(QDate(2024, 5, 3)).toString(), QStringLiteral("2024-05-03"));
        // Invalid dates are written as null, never as an empty or made-up date text.
        QVERIFY(SqlDates::toDb(QDateTime()).isNull());
        QVERIFY(SqlDates::toDb(QDate()).isNull());
        QVERIFY(SqlDates::dayParam(QDate()).isNull());
    }
};

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
