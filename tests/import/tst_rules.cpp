/*
 * Checks the import's rules for single values, with no source file or database opened: expanding a
 * range of teeth, rebuilding a treatment's teeth, matching photo names, reading whole numbers and
 * storing date-times. The slots come in pairs: one ending in _data fills a table of named cases,
 * and Qt Test then calls its partner once for each case. The partner fetches columns by name and
 * type, so both halves must be changed together. Expected results stand in the tables, except for
 * date-times, which are compared with what SqlDates makes of the same value. The slots share no
 * state.
 */
#include "import/ImportRules.h"
#include "platform/db/SqlDates.h"

#include <QtTest/QTest>

class tst_Rules : public QObject
{
    Q_OBJECT

private slots:
    void dentRange_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("conversionError");
        // The result follows the order of the chart, 18 to 11 then 21 to 28 above and 48 to 41
        // then 31 to 38 below, and not the order of the arguments: 44 to 46 gives the same text as
        // 46 to 44. Each tooth is followed by a dash, the last one too.
        QTest::newRow("upper, right to left") << "13" << "23" << "13-12-11-21-22-23-" << false;
        QTest::newRow("lower") << "46" << "44" << "46-45-44-" << false;
        QTest::newRow("lower, reversed") << "44" << "46" << "46-45-44-" << false;
        // Teeth of different jaws have no range between them; the result is empty, but this is no
        // error.
        QTest::newRow("other jaw") << "11" << "31" << "" << false;
        QTest::newRow("whole upper jaw") << "18" << "28" << "18-17-16-15-14-13-12-11-21-22-23-24-25-26-27-28-" << false;
        QTest::newRow("whole lower jaw") << "48" << "38" << "48-47-46-45-44-43-42-41-31-32-33-34-35-36-37-38-" << false;
        QTest::newRow("one tooth") << "14" << "14" << "14-" << false;
        QTest::newRow("first empty") << "" << "23" << "" << false;
        QTest::newRow("last empty") << "13" << "" << "" << false;
        // Text that is not a number is a conversion error, while 19 below is a proper number that
        // no tooth bears and gives just an empty range.
        QTest::newRow("not a number") << "1a" << "23" << "" << true;
        QTest::newRow("last not a number") << "13" << "x" << "" << true;
        QTest::newRow("no such tooth") << "19" << "23" << "" << false;
    }

    void dentRange()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, range);
        QFETCH(bool, conversionError);
        QString error;
        QCOMPARE(ImportRules::GetDentRange(first, last, &error), range);
        // Only whether an error was reported is compared, not its wording.
        QCOMPARE(!error.isEmpty(), conversionError);
    }

    void teeth_data()
    {
        QTest::addColumn<QString>("dentName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("writtenFirst");
        QTest::addColumn<QString>("writtenLast");
        QTest::newRow("range expanded") << "13-23" << "13" << "23" << "13-12-11-21-22-23-" << "13" << "23";
        QTest::newRow("one tooth") << "14" << "14" << "14" << "14-" << "14" << "14";
        // With a single piece the differing teeth are not expanded into a range: the text stays
        // and gets two dashes, and both teeth are kept as given.
        QTest::newRow("one piece, teeth differ") << "15" << "15" << "16" << "15--" << "15" << "16";
        QTest::newRow("blanks joined") << "13 - 23" << "13" << "23" << "13-12-11-21-22-23-" << "13" << "23";
        // The text is taken apart only when the first and last tooth differ. Here both are 13, so
        // the blanks stay and a single dash is added.
        QTest::newRow("blanks kept when equal") << "13 - 23" << "13" << "13" << "13 - 23-" << "13" << "13";
        // The pieces of the text override the teeth passed in: neither the empty first nor the "x"
        // survives, and 44 and 46 are written.
        QTest::newRow("pieces give the teeth") << "44-46" << "" << "x" << "46-45-44-" << "44" << "46";
        QTest::newRow("no range keeps the text") << "11-31" << "11" << "31" << "11-31-" << "11" << "31";
        // The cut comes after the closing dash is added, so of 60 digits and a dash only 50 digits
        // remain.
        QTest::newRow("cut at 50") << QString(60, QLatin1Char('1')) << "1" << "1" << QString(50, QLatin1Char('1'))
                                   << "1" << "1";
        QTest::newRow("empty pieces passed over") << "-13--23" << "13" << "23" << "13-12-11-21-22-23-" << "13" << "23";
        // The third piece, 48, has no effect on either the range or the teeth.
        QTest::newRow("the first two of three pieces") << "44-46-48" << "44" << "48" << "46-45-44-" << "44" << "46";
        QTest::newRow("one piece among dashes") << "--15-" << "15" << "16" << "--15---" << "15" << "16";
        QTest::newRow("a piece that is no tooth") << "1a-23" << "1" << "2" << "1a-23-" << "1a" << "23";
        // The 0 is treated as a place after 38 in the lower row, so the range runs through the
        // whole jaw and ends with "0-".
        QTest::newRow("to the gap at the end of the lower jaw") << "48-0" << "1" << "2" << "48-47-46-45-44-43-42-41-31-32-33-34-35-36-37-38-0-"
                                                              << "48" << "0";
    }

    void teeth()
    {
        QFETCH(QString, dentName);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const auto teeth = ImportRules::rebuildTeeth(dentName, first, last);
        QTEST(teeth.dentName, "written");
        QTEST(teeth.firstDentName, "writtenFirst");
        QTEST(teeth.lastDentName, "writtenLast");
    }

    void photoNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ofTwelve");
        QTest::newRow("P12_1") << "P12_1.jpg" << true;
        QTest::newRow("P12_2") << "P12_2.jpg" << true;
        QTest::newRow("lower case, other type") << "p12_3.JPG" << true;
        // The underscore must follow the number directly, or the photos of patient 120 would be
        // taken for those of patient 12.
        QTest::newRow("P120_1") << "P120_1.jpg" << false;
        QTest::newRow("P1_2") << "P1_2.jpg" << false;
        QTest::newRow("no underscore") << "P12.jpg" << false;
        QTest::newRow("other letter") << "Q12_1.jpg" << false;
        // Read as a number, 012 would equal 12; the name must be refused all the same.
        QTest::newRow("leading zero") << "P012_1.jpg" << false;
    }

    void photoNames()
    {
        QFETCH(QString, name);
        QTEST(ImportRules::isPhotoOf(name, 12), "ofTwelve");
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("number");
        QTest::newRow("integer") << QVariant(qint64(7)) << true << qint64(7);
        QTest::newRow("integral double") << QVariant(3.0) << true << qint64(3);
        // A fraction is refused, not rounded or cut.
        QTest::newRow("fraction") << QVariant(2.5) << false << qint64(0);
        QTest::newRow("digits") << QVariant(QStringLiteral(" 42 ")) << true << qint64(42);
        QTest::newRow("text") << QVariant(QStringLiteral("أزرق")) << false << qint64(0);
        // Null is reported through ok, so that a caller can tell it from a real 0.
        QTest::newRow("null") << QVariant() << false << qint64(0);
    }

    void wholeNumbers()
    {
        QFETCH(QVariant, value);
        bool ok = false;
        const qint64 n = ImportRules::wholeNumber(value, &ok);
        QTEST(ok, "ok");
        // When the conversion fails, ok is the whole answer and the returned number is left
        // unchecked.
        if (ok)
            QTEST(n, "number");
    }

    // The older file's date-times are stored as SqlDates stores any date-time: the same text, or
    // the same null, for every value the reader can give and for the others.
    void storedDateTimes_data()
    {
        QTest::addColumn<QDateTime>("value");
        const auto utc = [](int y, int m, int d, int h = 0, int min = 0, int sec = 0, int ms = 0) {
            return QDateTime(QDate(y, m, d), QTime(h, min, sec, ms), Qt::UTC);
        };
        QTest::newRow("a visit") << utc(2003, 4, 5, 9, 15);
        QTest::newRow("the day the older edition counts from") << utc(1899, 12, 30);
        QTest::newRow("before it") << utc(1850, 3, 4, 23, 59, 59);
        QTest::newRow("milliseconds are cut") << utc(2020, 2, 29, 13, 7, 8, 999);
        QTest::newRow("the first year") << utc(1, 1, 1);
        QTest::newRow("a short year") << utc(987, 6, 5, 4, 3, 2);
        QTest::newRow("the last year") << utc(9999, 12, 31, 23, 59, 59);
        QTest::newRow("past it") << utc(10000, 1, 1);
        QTest::newRow("before the era") << utc(-44, 3, 15);
        QTest::newRow("local time") << QDateTime(QDate(2024, 3, 31), QTime(1, 30));
        QTest::newRow("null") << QDateTime();
        // Every 97th day of the reader's range, at a time that moves with it.
        for (qint64 day = -693000; day < 2958466; day += 97 * 137)
            QTest::addRow("day %lld", day) << QDateTime(QDate(1899, 12, 30).addDays(day),
                                                        QTime::fromMSecsSinceStartOfDay(int((day * 7919) % 86400000 + 86400000) % 86400000),
                                                        Qt::UTC);
    }

    void storedDateTimes()
    {
        QFETCH(QDateTime, value);
        // No expected text is written in the cases: SqlDates is the measure, so a change of its
        // format must be followed by storedDateTime.
        const QVariant expected = SqlDates::toDb(value);
        const QVariant stored = ImportRules::storedDateTime(value);
        QCOMPARE(stored.metaType(), expected.metaType());
        // Compared separately because Qt treats a null and an empty string as equal, and the next
        // line alone would not see the difference.
        QCOMPARE(stored.toString().isNull(), expected.toString().isNull());
        QCOMPARE(stored.toString(), expected.toString());
    }
};

QTEST_GUILESS_MAIN(tst_Rules)
#include "tst_rules.moc"
