#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

// How a series of appointments repeats: every n days, every n weeks on chosen weekdays, or every
// n months on a day of the month; ending after a number of occurrences, on a day, or never.
// A series is stored as one row whose start and finish are those of its first occurrence; the
// occurrences are numbered from 0 in the order they fall.
//
// Rules of the days:
//  - daily: the first day, then every n-th day;
//  - weekly: the weeks are counted in blocks of seven days from the first occurrence's day;
//    every n-th block holds an occurrence on each chosen weekday (so moving a series by some
//    days, with its weekdays, moves every occurrence by the same days);
//  - monthly: every n-th month from the first occurrence's month, on the chosen day, or on the
//    month's last day when it is shorter;
//  - an end on a day includes that day.
//
// Stored text (the RecurrenceInfo column, ASCII, at most kMaxTextLength bytes): keys and values
// separated by ';', each "key=value", in this order, every key once:
//     v=1                                version of the form; always first
//     repeat=daily|weekly|monthly
//     every=<1..99>                      every n days, weeks or months
//     days=<sat,sun,mon,tue,wed,thu,fri> weekly only: one or more, no repeats, any order
//     day=<1..31>                        monthly only
//     end=never | end=count:<1..999> | end=until:<yyyy-MM-dd>
// for example "v=1;repeat=weekly;every=2;days=sun,wed;end=count:10". Any other text (another
// program's bytes, a damaged value, a key too many or missing, a number out of range) is not a
// pattern: fromText gives none, and the row is shown as one appointment at its own time.
class RecurrenceInfo
{
public:
    enum class Frequency { Daily, Weekly, Monthly };
    enum class End { Never, AfterCount, OnDate };

    static constexpr int kMaxInterval = 99;
    static constexpr int kMaxCount = 999;
    static constexpr int kMaxTextLength = 200;

    Frequency frequency = Frequency::Weekly;
    int interval = 1;
    // Weekly: bit (d - 1) set for each Qt::DayOfWeek d chosen.
    unsigned weekdays = 0;
    // Monthly: the day of the month.
    int dayOfMonth = 1;
    End end = End::Never;
    int count = 1;  // AfterCount
    QDate until;    // OnDate: the last day an occurrence may fall on

    static RecurrenceInfo daily(int every = 1);
    static RecurrenceInfo weekly(unsigned weekdayBits, int every = 1);
    static RecurrenceInfo monthly(int day, int every = 1);
    static unsigned dayBit(int dayOfWeek) { return 1u << (dayOfWeek - 1); }
    bool hasWeekday(int dayOfWeek) const { return (weekdays & dayBit(dayOfWeek)) != 0; }

    // An Arabic sentence saying what is wrong, or empty when the pattern can be stored.
    QString problem() const;
    bool isValid() const { return problem().isEmpty(); }

    QByteArray toText() const;
    // None for anything that is not a stored pattern (see above); never throws.
    static std::optional<RecurrenceInfo> fromText(const QByteArray& text);

    // The pattern in words, in Arabic ("أسبوعياً: الأحد، الأربعاء، عدد المرات: 10").
    QString describe() const;

    // The first day on or after `day` on which the pattern can start: the day itself for a daily
    // series, the next chosen weekday, the next month's chosen day.
    QDate firstOnOrAfter(const QDate& day) const;
    // The day of occurrence `index` of a series whose first occurrence falls on `first`; invalid
    // past the end.
    QDate occurrenceDay(const QDate& first, int index) const;
    // The occurrences falling on the days [from, to], in order.
    struct Occurrence
    {
        int index;
        QDate day;
    };
    QVector<Occurrence> occurrencesBetween(const QDate& first, const QDate& from, const QDate& to) const;
    // The day of the last occurrence; invalid when the series never ends (or has none).
    QDate lastDay(const QDate& first) const;
    // The index of the occurrence on `day`, or -1.
    int indexOn(const QDate& first, const QDate& day) const;

    // The same series started `days` later (earlier when negative): chosen weekdays, the day of
    // the month and an end day move with it.
    RecurrenceInfo shiftedBy(int days, const QDate& newFirst) const;

    bool operator==(const RecurrenceInfo& other) const;
    bool operator!=(const RecurrenceInfo& other) const { return !(*this == other); }

    // Arabic weekday names by Qt::DayOfWeek, and the week in the clinic's order (Saturday first).
    static QString weekdayName(int dayOfWeek);
    static QVector<int> weekInClinicOrder();

private:
    // Weekly: the chosen offsets (0..6) from a block's first day, ascending.
    QVector<int> weeklyOffsets(const QDate& first) const;
    bool withinEnd(int index, const QDate& day) const;
};
