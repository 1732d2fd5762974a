// How a series repeats (its days, its stored text, its words) and wall-clock times on the days
// the clocks move, apart from any database.
#include "platform/db/SqlDates.h"
#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/WallClock.h"
#include "tests/support/ZoneScope.h"

#include <QtTest>

// Lets a RecurrenceInfo travel through QtTest's data table; the macro has to stand outside any
// namespace and ahead of the first addColumn or QFETCH with the type.
Q_DECLARE_METATYPE(RecurrenceInfo)

namespace {
using F = RecurrenceInfo::Frequency;
using E = RecurrenceInfo::End;

// Joins Qt's day numbers into the mask that weekly patterns take. The order of the list leaves no
// trace, so {Wednesday, Sunday} and {Sunday, Wednesday} give the same pattern.
unsigned days(std::initializer_list<int> list)
{
    unsigned bits = 0;
    for (const int d : list)
        bits |= RecurrenceInfo::dayBit(d);
    return bits;
}

// Works on its own copy, so a freshly built pattern can be passed straight in. Rows that end on a
// date must still give a count, as it comes first; they pass 1.
RecurrenceInfo ending(RecurrenceInfo info, E end, int count = 1, const QDate& until = {})
{
    info.end = end;
    info.count = count;
    info.until = until;
    return info;
}

QList<QDate> dates(std::initializer_list<const char*> list)
{
    QList<QDate> out;
    for (const char* d : list)
        out << QDate::fromString(QString::fromLatin1(d), Qt::ISODate);
    return out;
}

// Clinics' zones with a day whose first hour the clocks skip and a day whose last hour they
// show twice (23:00-24:00).
void zones()
{
    // Data shared by the three clock tests, each of which fetches just the columns it needs. On a
    // gap day the clocks go from 00:00 straight to 01:00; on a fold day they go from 24:00 back to
    // 23:00.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("gapDay");
    QTest::addColumn<QDate>("foldDay");
    QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2024, 3, 31) << QDate(2024, 10, 26);
    QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26) << QDate(2024, 10, 31);
    QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << QDate(2021, 9, 21);
}

// The moment as database text. It carries the date before the time, largest unit first and padded
// with zeros, so comparing two such strings compares wall-clock times; it does not tell which
// showing of a repeated hour is meant.
QString stored(const QDateTime& moment)
{
    return SqlDates::toDb(moment).toString();
}
} // namespace

// Every test here is a pair, a _data slot with the rows and a slot that runs once for each. The
// pattern tests work on plain dates and need no time zone; the clock tests set one through a
// ZoneScope for as long as the function runs.
class TestRecurrence : public QObject
{
    Q_OBJECT

private slots:
    // The stored text ------------------------------------------------------------------------

    void patternsSurviveTheirText_data()
    {
        QTest::addColumn<RecurrenceInfo>("pattern");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("daily") << RecurrenceInfo::daily(3) << QByteArray("v=1;repeat=daily;every=3;end=never");
        // Wednesday is given first but the text has sun,wed: the days are written in a fixed order
        // from Saturday to Friday, as the last row shows, so one pattern has one text.
        QTest::newRow("weekly")
            << ending(RecurrenceInfo::weekly(days({Qt::Wednesday, Qt::Sunday}), 2), E::AfterCount, 10)
            << QByteArray("v=1;repeat=weekly;every=2;days=sun,wed;end=count:10");
        QTest::newRow("monthly")
            << ending(RecurrenceInfo::monthly(31), E::OnDate, 1, QDate(2026, 12, 31))
            << QByteArray("v=1;repeat=monthly;every=1;day=31;end=until:2026-12-31");
        QTest::newRow("every weekday")
            << RecurrenceInfo::weekly(0x7f, 99) << QByteArray("v=1;repeat=weekly;every=99;days=sat,sun,mon,tue,wed,thu,fri;end=never");
    }

    void patternsSurviveTheirText()
    {
        QFETCH(RecurrenceInfo, pattern);
        QFETCH(QByteArray, text);
        // The exact bytes are compared, since text already stored must stay readable. Reading it
        // back has to give an equal pattern, not merely one that prints the same.
        QCOMPARE(pattern.toText(), text);
        const std::optional<RecurrenceInfo> read = RecurrenceInfo::fromText(text);
        QVERIFY(read.has_value());
        QCOMPARE(read->toText(), text);
        QVERIFY(*read == pattern);
    }

    // The reader accepts only what toText would write: same version, same keys in the same order,
    // lower case, no blanks. Anything looser would let one pattern have several texts, or take
    // foreign bytes for a series.
    void textThatIsNoPatternIsNone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another program's bytes") << QByteArray::fromHex("00ff10204000fe7f");
        QTest::newRow("another version") << QByteArray("v=2;repeat=daily;every=1;end=never");
        QTest::newRow("no version") << QByteArray("repeat=daily;every=1;end=never");
        QTest::newRow("unknown repeat") << QByteArray("v=1;repeat=yearly;every=1;end=never");
        QTest::newRow("no end") << QByteArray("v=1;repeat=daily;every=1");
        // The day key belongs to monthly patterns, so a daily one that carries it is refused
        // instead of having the key ignored.
        QTest::newRow("a key too many") << QByteArray("v=1;repeat=daily;every=1;day=3;end=never");
        QTest::newRow("keys out of order") << QByteArray("v=1;every=1;repeat=daily;end=never");
        QTest::newRow("weekly without days") << QByteArray("v=1;repeat=weekly;every=1;days=;end=never");
        QTest::newRow("a day twice") << QByteArray("v=1;repeat=weekly;every=1;days=sun,sun;end=never");
        QTest::newRow("an unknown day") << QByteArray("v=1;repeat=weekly;every=1;days=sun,xyz;end=never");
        QTest::newRow("every zero") << QByteArray("v=1;repeat=daily;every=0;end=never");
        // The upper limit is 99, which patternsSurviveTheirText uses and must be able to read
        // back; 100 is the first value beyond it.
        QTest::newRow("every too many") << QByteArray("v=1;repeat=daily;every=100;end=never");
        QTest::newRow("every signed") << QByteArray("v=1;repeat=daily;every=+1;end=never");
        // Too large for a 32-bit int, so the conversion itself must fail and not wrap round to
        // some number within range.
        QTest::newRow("every huge") << QByteArray("v=1;repeat=daily;every=99999999999;end=never");
        QTest::newRow("day 32") << QByteArray("v=1;repeat=monthly;every=1;day=32;end=never");
        QTest::newRow("count zero") << QByteArray("v=1;repeat=daily;every=1;end=count:0");
        QTest::newRow("count empty") << QByteArray("v=1;repeat=daily;every=1;end=count:");
        // Correct in form, yet February has no 30th: the date must exist, not just match the
        // pattern of digits.
        QTest::newRow("no such day") << QByteArray("v=1;repeat=daily;every=1;end=until:2026-02-30");
        QTest::newRow("day in another form") << QByteArray("v=1;repeat=daily;every=1;end=until:2026/02/03");
        QTest::newRow("trailing separator") << QByteArray("v=1;repeat=daily;every=1;end=never;");
        QTest::newRow("blanks") << QByteArray("v=1; repeat=daily;every=1;end=never");
        QTest::newRow("upper case") << QByteArray("V=1;REPEAT=DAILY;EVERY=1;END=NEVER");
        QTest::newRow("too long") << QByteArray("v=1;repeat=daily;every=1;end=never") + QByteArray(300, 'x');
        // The length is passed because the constructor would otherwise stop at the nul and yield a
        // valid text: 34 characters plus the nul make 35.
        QTest::newRow("text and a nul") << QByteArray("v=1;repeat=daily;every=1;end=never\0", 35);
    }

    void textThatIsNoPatternIsNone()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!RecurrenceInfo::fromText(text).has_value());
    }

    // The days ------------------------------------------------------------------------------

    void occurrencesFallOnTheirDays_data()
    {
        QTest::addColumn<RecurrenceInfo>("pattern");
        QTest::addColumn<QDate>("from");        // the day the series is started from
        QTest::addColumn<QList<QDate>>("days"); // its occurrences to `until` or its end
        QTest::addColumn<QDate>("last");        // invalid: it never ends
        QTest::newRow("every third day, four times")
            << ending(RecurrenceInfo::daily(3), E::AfterCount, 4) << QDate(2026, 3, 2)
            << dates({"2026-03-02", "2026-03-05", "2026-03-08", "2026-03-11"}) << QDate(2026, 3, 11);
        // Monday 2 and Wednesday 4 March, then the week of the 9th is left out, and so on to the
        // 30th. The next Wednesday, 1 April, is past the limit, so the last day is the 30th and
        // not the until date of the 31st.
        QTest::newRow("every other week, Monday and Wednesday, to a day")
            << ending(RecurrenceInfo::weekly(days({Qt::Monday, Qt::Wednesday}), 2), E::OnDate, 1, QDate(2026, 3, 31))
            << QDate(2026, 3, 2) << dates({"2026-03-02", "2026-03-04", "2026-03-16", "2026-03-18", "2026-03-30"})
            << QDate(2026, 3, 30);
        // The weeks count from the first occurrence (a Wednesday here), not from Saturday.
        QTest::newRow("every other week from a Wednesday")
            << ending(RecurrenceInfo::weekly(days({Qt::Monday, Qt::Wednesday}), 2), E::AfterCount, 4)
            << QDate(2026, 3, 3) << dates({"2026-03-04", "2026-03-09", "2026-03-18", "2026-03-23"})
            << QDate(2026, 3, 23);
        QTest::newRow("weekends, started on a Monday")
            << ending(RecurrenceInfo::weekly(days({Qt::Saturday, Qt::Sunday})), E::AfterCount, 3) << QDate(2026, 3, 2)
            << dates({"2026-03-07", "2026-03-08", "2026-03-14"}) << QDate(2026, 3, 14);
        // February has no 31st and gives its 28th, but March is back on the 31st: each month is
        // worked out from the day asked for, not from the shortened one before it.
        QTest::newRow("the 31st, or the month's last day")
            << ending(RecurrenceInfo::monthly(31), E::AfterCount, 4) << QDate(2026, 1, 15)
            << dates({"2026-01-31", "2026-02-28", "2026-03-31", "2026-04-30"}) << QDate(2026, 4, 30);
        // On 20 January the 15th has gone by, so the series starts on 15 February and the
        // three-month steps count from there. After 15 November the next would fall in 2027, past
        // the limit.
        QTest::newRow("every quarter on the 15th, past this month's")
            << ending(RecurrenceInfo::monthly(15, 3), E::OnDate, 1, QDate(2026, 12, 1)) << QDate(2026, 1, 20)
            << dates({"2026-02-15", "2026-05-15", "2026-08-15", "2026-11-15"}) << QDate(2026, 11, 15);
        QTest::newRow("never ends") << RecurrenceInfo::daily(7) << QDate(2026, 3, 2)
                                    << dates({"2026-03-02", "2026-03-09", "2026-03-16"}) << QDate();
    }

    void occurrencesFallOnTheirDays()
    {
        QFETCH(RecurrenceInfo, pattern);
        QFETCH(QDate, from);
        QFETCH(QList<QDate>, days);
        QFETCH(QDate, last);
        // The day a series is started from need not be one of its days. It is moved to the first
        // match, and the calls below take that day as occurrence 0.
        const QDate first = pattern.firstOnOrAfter(from);
        QCOMPARE(first, days.first());
        for (int i = 0; i < days.size(); ++i) {
            QCOMPARE(pattern.occurrenceDay(first, i), days.at(i));
            QCOMPARE(pattern.indexOn(first, days.at(i)), i);
            // The following day must not carry the same number. It may well be an occurrence
            // itself, as Sunday is after Saturday, so the test asks only that the number differs.
            QCOMPARE(pattern.indexOn(first, days.at(i).addDays(1)) == i, false);
        }
        QCOMPARE(pattern.lastDay(first), last);
        // One past the end has no day: with four occurrences, numbers 0 to 3 are valid and 4 gives
        // an invalid date.
        if (last.isValid())
            QVERIFY(!pattern.occurrenceDay(first, days.size()).isValid());
        // A window in the middle sees the same days with the same numbers.
        const QVector<RecurrenceInfo::Occurrence> middle = pattern.occurrencesBetween(first, days.at(1), days.last());
        // Both ends of the window count. Starting at the second of four days it returns three,
        // numbered 1, 2 and 3, so numbers come from the series and not from the window.
        QCOMPARE(middle.size(), days.size() - 1);
        for (int i = 0; i < middle.size(); ++i) {
            QCOMPARE(middle.at(i).index, i + 1);
            QCOMPARE(middle.at(i).day, days.at(i + 1));
        }
        QVERIFY(pattern.occurrencesBetween(first, first.addDays(-30), first.addDays(-1)).isEmpty());
    }

    void aSeriesMovedByDaysMovesEveryOccurrence_data()
    {
        QTest::addColumn<RecurrenceInfo>("pattern");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<int>("shift");
        QTest::newRow("weekly forward") << RecurrenceInfo::weekly(days({Qt::Monday, Qt::Wednesday}), 2)
                                        << QDate(2026, 3, 2) << 1;
        // Three days back from Monday 2 March is Friday 27 February. Monday turns into Friday and
        // Friday into Tuesday, so the day mask has to rotate past the end of the week, not just
        // slide.
        QTest::newRow("weekly back over the week's turn")
            << ending(RecurrenceInfo::weekly(days({Qt::Monday, Qt::Friday})), E::OnDate, 1, QDate(2026, 4, 30))
            << QDate(2026, 3, 2) << -3;
        QTest::newRow("daily") << ending(RecurrenceInfo::daily(2), E::AfterCount, 9) << QDate(2026, 3, 2) << 5;
    }

    void aSeriesMovedByDaysMovesEveryOccurrence()
    {
        QFETCH(RecurrenceInfo, pattern);
        QFETCH(QDate, first);
        QFETCH(int, shift);
        const QDate moved = first.addDays(shift);
        const RecurrenceInfo shifted = pattern.shiftedBy(shift, moved);
        // The new start must itself be a day of the shifted pattern; otherwise the series would
        // jump to a later first day.
        QCOMPARE(shifted.firstOnOrAfter(moved), moved);
        // Eight occurrences stay within the nine of the counted row, so real dates are compared
        // there throughout.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(shifted.occurrenceDay(moved, i), pattern.occurrenceDay(first, i).addDays(shift));
    }

    // Arabic counts change the noun: 2 takes the dual, 3 to 10 the plural, 12 the singular again,
    // so the rows cover different forms. Days are listed from Saturday on, whatever order they
    // were given in, and the end date has slashes, unlike the stored text.
    void thePatternInWords_data()
    {
        QTest::addColumn<RecurrenceInfo>("pattern");
        QTest::addColumn<QString>("words");
        QTest::newRow("daily") << RecurrenceInfo::daily() << QStringLiteral("يومياً، بلا نهاية");
        QTest::newRow("every 12 days") << RecurrenceInfo::daily(12) << QStringLiteral("كل 12 يوماً، بلا نهاية");
        QTest::newRow("every other week")
            << ending(RecurrenceInfo::weekly(days({Qt::Wednesday, Qt::Monday}), 2), E::AfterCount, 10)
            << QStringLiteral("كل أسبوعين: الاثنين، الأربعاء، عدد المرات: 10");
        QTest::newRow("weekends") << RecurrenceInfo::weekly(days({Qt::Sunday, Qt::Saturday}))
                                  << QStringLiteral("أسبوعياً: السبت، الأحد، بلا نهاية");
        QTest::newRow("quarterly")
            << ending(RecurrenceInfo::monthly(15, 3), E::OnDate, 1, QDate(2026, 12, 31))
            << QStringLiteral("كل 3 أشهر في اليوم 15، حتى 2026/12/31");
    }

    void thePatternInWords()
    {
        QFETCH(RecurrenceInfo, pattern);
        QFETCH(QString, words);
        QCOMPARE(pattern.describe(), words);
    }

    // Wall-clock times on the days the clocks move -------------------------------------------

    void aSkippedTimeBecomesTheFirstMomentAfterTheGap_data() { zones(); }
    void aSkippedTimeBecomesTheFirstMomentAfterTheGap()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, gapDay);
        ZoneScope scope(zone);
        // Checks the premise first: if the system's zone data had no gap on this day, the checks
        // below would say nothing about skipped times.
        QVERIFY2(!QDateTime(gapDay, QTime(0, 30)).isValid(), "no gap here to test");
        // Any minute inside the gap lands on 01:00 exactly. It is not pushed on by an hour, which
        // would turn 00:15 into 01:15.
        for (const QTime time : {QTime(0, 0), QTime(0, 15), QTime(0, 59)}) {
            const QDateTime moment = WallClock::at(gapDay, time);
            QVERIFY(moment.isValid());
            QCOMPARE(moment.date(), gapDay);
            QCOMPARE(moment.time(), QTime(1, 0));
            QCOMPARE(stored(moment), gapDay.toString(Qt::ISODate) + QStringLiteral(" 01:00:00"));
        }
        // This day has no midnight, so code that asks whether a moment starts the day must accept
        // 01:00 here.
        QVERIFY(WallClock::isStartOfDay(WallClock::at(gapDay, QTime(0, 0))));
        QCOMPARE(WallClock::at(gapDay, QTime(1, 30)).time(), QTime(1, 30));
        // An hour from 23:30 the day before ends at 01:30 (00:30 does not exist).
        const QDateTime evening = WallClock::at(gapDay.addDays(-1), QTime(23, 30));
        // Half an hour uses up the evening, the clocks jump from 00:00 to 01:00, and the other
        // half ends at 01:30. The clock face shows two hours gone by, while the seconds counted
        // are 3600.
        const QDateTime end = WallClock::storableFinish(evening, 3600);
        QCOMPARE(end, WallClock::at(gapDay, QTime(1, 30)));
        QCOMPARE(WallClock::secondsBetween(evening, end), 3600);
    }

    void aRepeatedTimeIsItsSecondShowing_data() { zones(); }
    void aRepeatedTimeIsItsSecondShowing()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, foldDay);
        ZoneScope scope(zone);
        const QDateTime before = WallClock::at(foldDay, QTime(22, 59));
        // The second showing is the choice that keeps text in order. From a first-showing 23:45,
        // thirty minutes would lead to 23:15 on the clock, a finish that reads as earlier than its
        // start.
        const QDateTime repeated = WallClock::at(foldDay, QTime(23, 30));
        // 31 wall minutes, 91 real ones: the hour is shown twice.
        QCOMPARE(WallClock::secondsBetween(before, repeated), 91 * 60);
        QCOMPARE(repeated.time(), QTime(23, 30));
        // Thirty minutes from 23:45 end at 00:15 on the next day, after the start in text too.
        const QDateTime late = WallClock::at(foldDay, QTime(23, 45));
        const QDateTime end = WallClock::storableFinish(late, 30 * 60);
        QCOMPARE(end, WallClock::at(foldDay.addDays(1), QTime(0, 15)));
        QVERIFY(stored(end) > stored(late));
        // Reading a finish back takes the start as well, since a date and time alone do not say
        // which showing they mean.
        QCOMPARE(WallClock::finishAfter(late, end.date(), end.time()), end);
    }

    void aStoredFinishNeverReadsBeforeItsStart_data() { zones(); }
    void aStoredFinishNeverReadsBeforeItsStart()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, gapDay);
        QFETCH(QDate, foldDay);
        ZoneScope scope(zone);
        // The evening before the gap is included because its longer appointments run across
        // midnight into the skipped hour.
        for (const QDate& day : {gapDay.addDays(-1), gapDay, foldDay}) {
            // Starts from 21:00 to 23:45 in quarter hours, so some finishes fall before, inside
            // and after the moved hour. Twelve starts, six lengths and three days make 216 cases
            // for each zone.
            for (int startMinute = 21 * 60; startMinute < 24 * 60; startMinute += 15) {
                // Minutes since midnight split into hour and minute: 1305 gives 21:45.
                const QDateTime start = WallClock::at(day, QTime(startMinute / 60, startMinute % 60));
                for (const int minutes : {10, 30, 45, 60, 90, 150}) {
                    const QDateTime end = WallClock::storableFinish(start, minutes * 60);
                    const QString at = QStringLiteral("%1 + %2 min").arg(stored(start)).arg(minutes);
                    // Never before the start, read back as written, in order as text too, and
                    // never shorter than asked (longer only where the text cannot say it).
                    QVERIFY2(stored(end) > stored(start), qPrintable(at));
                    QVERIFY2(WallClock::finishAfter(start, end.date(), end.time()) == end, qPrintable(at));
                    QVERIFY2(WallClock::secondsBetween(start, end) >= minutes * 60, qPrintable(at));
                    // The hour allowed on top is the repeated one. On a fold day 22:45 plus 30
                    // minutes is 23:15 in the first showing; taken as the second showing it lies
                    // 90 minutes after the start, exactly 30 * 60 + 3600 seconds.
                    QVERIFY2(WallClock::secondsBetween(start, end) <= minutes * 60 + 3600, qPrintable(at));
                    QVERIFY2(QDateTime(end.date(), end.time()).isValid(), qPrintable(at)); // a time that exists
                }
            }
        }
    }
};

QTEST_MAIN(TestRecurrence)
#include "tst_recurrence.moc"
