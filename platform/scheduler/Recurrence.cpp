/*
 * Turns a repeat pattern into stored text and back, into Arabic wording, and into actual calendar
 * days. The methods share one validity check, problem(): parsing ends with it, and the day
 * calculations return nothing for a pattern that fails it. No list of days is kept; a day is
 * computed from the series' first day and an occurrence index, so callers must pass the same first
 * day each time for the indexes to agree. Range queries jump close to the requested days and walk
 * forward from there, and the last-day and index lookups are built on them.
 */
#include "platform/scheduler/Recurrence.h"

#include <QList>
#include <QStringList>

#include <limits>

namespace {

// The seven low bits, one per weekday; problem() refuses a mask with a bit outside them.
constexpr unsigned kAllWeekdays = 0x7f;

// These spellings are part of the stored form, written by toText and matched by fromText, so
// changing one makes rows already stored unreadable.
const char* const kDayKeys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"}; // by Qt::DayOfWeek - 1

// A number of at most three digits with no sign; -1 for anything else.
int smallNumber(const QByteArray& text)
{
    // Three digits reach 999, the largest count allowed, and keep the sum far from overflow.
    // Leading zeros pass, so "007" reads as 7.
    if (text.isEmpty() || text.size() > 3)
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The value of "key=value", or nothing when the part is another key.
std::optional<QByteArray> valueOf(const QByteArray& part, const char* key)
{
    // The '=' belongs to the prefix, so asking for "day" does not match "days=sun".
    const QByteArray prefix = QByteArray(key) + '=';
    if (!part.startsWith(prefix))
        return std::nullopt;
    return part.mid(prefix.size());
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

// The chosen day in the month `months` after the first day's month (the last day when shorter).
QDate monthDay(const QDate& first, int months, int dayOfMonth)
{
    // Months are counted from year 0 so that a carry into later years needs no special case.
    // November 2024 plus 3 gives 2024 * 12 + 10 + 3 = 24301, which splits into year 2025 and
    // remainder 1, February.
    const int total = first.year() * 12 + (first.month() - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    // The shortening starts from the chosen day for each month, so it does not carry over: day 31
    // gives 28 February 2025 and then 31 March again.
    return QDate(year, month, qMin(dayOfMonth, daysInMonth(year, month)));
}

// Days of the month are ignored: 31 January to 1 February counts as 1.
int monthsBetween(const QDate& a, const QDate& b)
{
    return (b.year() - a.year()) * 12 + (b.month() - a.month());
}

QString everyText(RecurrenceInfo::Frequency frequency, int n)
{
    using F = RecurrenceInfo::Frequency;
    // Selects the column (day, week, month) in the four tables, which must keep that order.
    const int kind = frequency == F::Daily ? 0 : frequency == F::Weekly ? 1 : 2;
    static const char16_t* const one[] = {u"يومياً", u"أسبوعياً", u"شهرياً"};
    static const char16_t* const two[] = {u"كل يومين", u"كل أسبوعين", u"كل شهرين"};
    static const char16_t* const few[] = {u"كل %1 أيام", u"كل %1 أسابيع", u"كل %1 أشهر"};
    static const char16_t* const many[] = {u"كل %1 يوماً", u"كل %1 أسبوعاً", u"كل %1 شهراً"};
    if (n == 1)
        return QString::fromUtf16(one[kind]);
    if (n == 2)
        return QString::fromUtf16(two[kind]);
    // Arabic uses the plural noun from 3 to 10 and the singular from 11 on; 1 and 2 have wordings
    // without a number.
    if (n <= 10)
        return QString::fromUtf16(few[kind]).arg(n);
    return QString::fromUtf16(many[kind]).arg(n);
}

} // namespace

// The three builders store what they are given without checking it, and leave the end at its
// default, never. Call problem() or isValid() before relying on the result.
RecurrenceInfo RecurrenceInfo::daily(int every)
{
    RecurrenceInfo info;
    info.frequency = Frequency::Daily;
    info.interval = every;
    return info;
}

RecurrenceInfo RecurrenceInfo::weekly(unsigned weekdayBits, int every)
{
    RecurrenceInfo info;
    info.frequency = Frequency::Weekly;
    info.weekdays = weekdayBits;
    info.interval = every;
    return info;
}

RecurrenceInfo RecurrenceInfo::monthly(int day, int every)
{
    RecurrenceInfo info;
    info.frequency = Frequency::Monthly;
    info.dayOfMonth = day;
    info.interval = every;
    return info;
}

QString RecurrenceInfo::weekdayName(int dayOfWeek)
{
    static const char16_t* const names[] = {u"الاثنين", u"الثلاثاء", u"الأربعاء", u"الخميس",
                                            u"الجمعة",  u"السبت",    u"الأحد"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf16(names[dayOfWeek - 1]);
}

QVector<int> RecurrenceInfo::weekInClinicOrder()
{
    return {Qt::Saturday, Qt::Sunday, Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday};
}

// Reports the first problem found. Fields that the frequency or the end does not use are not
// looked at, so a weekly pattern passes whatever its dayOfMonth holds.
QString RecurrenceInfo::problem() const
{
    if (interval < 1 || interval > kMaxInterval)
        return QStringLiteral("يجب أن يكون التكرار كل 1 إلى %1.").arg(kMaxInterval);
    // Passing this test guarantees at least one weekly offset, which occurrenceDay needs because
    // it divides by their number.
    if (frequency == Frequency::Weekly && ((weekdays & kAllWeekdays) == 0 || (weekdays & ~kAllWeekdays) != 0))
        return QStringLiteral("اختر يوماً واحداً على الأقل من أيام الأسبوع.");
    if (frequency == Frequency::Monthly && (dayOfMonth < 1 || dayOfMonth > 31))
        return QStringLiteral("يجب أن يكون يوم الشهر من 1 إلى 31.");
    if (end == End::AfterCount && (count < 1 || count > kMaxCount))
        return QStringLiteral("يجب أن يكون عدد المرات من 1 إلى %1.").arg(kMaxCount);
    if (end == End::OnDate && !until.isValid())
        return QStringLiteral("اختر تاريخ نهاية التكرار.");
    return {};
}

// Writes just the fields that the frequency and end use, and does not validate them. Weekdays come
// out in one fixed order, so equal patterns give equal text, which operator== relies on.
QByteArray RecurrenceInfo::toText() const
{
    QByteArray text = "v=1;repeat=";
    text += frequency == Frequency::Daily ? "daily" : frequency == Frequency::Weekly ? "weekly" : "monthly";
    text += ";every=" + QByteArray::number(interval);
    if (frequency == Frequency::Weekly) {
        QList<QByteArray> days;
        for (const int day : weekInClinicOrder()) {
            if (hasWeekday(day))
                days << kDayKeys[day - 1];
        }
        text += ";days=" + days.join(',');
    } else if (frequency == Frequency::Monthly) {
        text += ";day=" + QByteArray::number(dayOfMonth);
    }
    switch (end) {
    case End::Never:
        text += ";end=never";
        break;
    case End::AfterCount:
        text += ";end=count:" + QByteArray::number(count);
        break;
    case End::OnDate:
        text += ";end=until:" + until.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    }
    return text;
}

// Fields are read by position, and numbers that fail to parse become -1 and are left for the
// validity check at the end to refuse.
std::optional<RecurrenceInfo> RecurrenceInfo::fromText(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > kMaxTextLength)
        return std::nullopt;
    for (const char c : text) {
        // Refuses spaces, control characters and bytes above 0x7e, whether char is signed (they
        // are negative) or unsigned.
        if (c < 0x21 || c > 0x7e)
            return std::nullopt;
    }
    const QList<QByteArray> parts = text.split(';');
    // Four parts is the shortest form, a daily one; the check also keeps the fixed positions read
    // below inside the list.
    if (parts.size() < 4 || parts.at(0) != "v=1")
        return std::nullopt;
    RecurrenceInfo info;
    const std::optional<QByteArray> repeat = valueOf(parts.at(1), "repeat");
    if (!repeat)
        return std::nullopt;
    // Version, repeat, every and end make four; weekly and monthly add one for their days or day.
    // The exact count together with fixed positions rules out extra and repeated keys.
    int expected = 4;
    if (*repeat == "daily") {
        info.frequency = Frequency::Daily;
    } else if (*repeat == "weekly") {
        info.frequency = Frequency::Weekly;
        expected = 5;
    } else if (*repeat == "monthly") {
        info.frequency = Frequency::Monthly;
        expected = 5;
    } else {
        return std::nullopt;
    }
    if (parts.size() != expected)
        return std::nullopt;
    const std::optional<QByteArray> every = valueOf(parts.at(2), "every");
    if (!every)
        return std::nullopt;
    info.interval = smallNumber(*every);
    if (info.frequency == Frequency::Weekly) {
        const std::optional<QByteArray> days = valueOf(parts.at(3), "days");
        if (!days)
            return std::nullopt;
        for (const QByteArray& key : days->split(',')) {
            int day = 0;
            for (int d = 1; d <= 7; ++d) {
                if (key == kDayKeys[d - 1])
                    day = d;
            }
            // An unknown key leaves day at 0. An empty list is refused here too, since splitting
            // it yields one empty key.
            if (day == 0 || info.hasWeekday(day))
                return std::nullopt;
            info.weekdays |= dayBit(day);
        }
    } else if (info.frequency == Frequency::Monthly) {
        const std::optional<QByteArray> day = valueOf(parts.at(3), "day");
        if (!day)
            return std::nullopt;
        info.dayOfMonth = smallNumber(*day);
    }
    const std::optional<QByteArray> end = valueOf(parts.last(), "end");
    if (!end)
        return std::nullopt;
    if (*end == "never") {
        info.end = End::Never;
    } else if (end->startsWith("count:")) {
        info.end = End::AfterCount;
        // Skips the six characters of "count:".
        info.count = smallNumber(end->mid(6));
    } else if (end->startsWith("until:") && end->size() == 16) {
        info.end = End::OnDate;
        // The 16 characters are "until:" plus a ten-character date. A date that does not exist,
        // such as 2025-02-30, parses to an invalid QDate and is refused below.
        info.until = QDate::fromString(QString::fromLatin1(end->mid(6)), QStringLiteral("yyyy-MM-dd"));
    } else {
        return std::nullopt;
    }
    if (!info.isValid())
        return std::nullopt;
    return info;
}

QString RecurrenceInfo::describe() const
{
    QString text = everyText(frequency, interval);
    if (frequency == Frequency::Weekly) {
        QStringList names;
        for (const int day : weekInClinicOrder()) {
            if (hasWeekday(day))
                names << weekdayName(day);
        }
        text += QStringLiteral(": ") + names.join(QStringLiteral("، "));
    } else if (frequency == Frequency::Monthly) {
        text += QStringLiteral(" في اليوم %1").arg(dayOfMonth);
    }
    switch (end) {
    case End::Never:
        text += QStringLiteral("، بلا نهاية");
        break;
    case End::AfterCount:
        text += QStringLiteral("، عدد المرات: %1").arg(count);
        break;
    case End::OnDate:
        text += QStringLiteral("، حتى %1").arg(until.toString(QStringLiteral("yyyy/MM/dd")));
        break;
    }
    return text;
}

// Looks at the weekdays or the day of the month, not at the interval or the end.
QDate RecurrenceInfo::firstOnOrAfter(const QDate& day) const
{
    if (!day.isValid())
        return {};
    switch (frequency) {
    case Frequency::Daily:
        return day;
    case Frequency::Weekly:
        // Seven consecutive days cover each weekday once, so finding none means that no weekday is
        // chosen.
        for (int i = 0; i < 7; ++i) {
            const QDate d = day.addDays(i);
            if (hasWeekday(d.dayOfWeek()))
                return d;
        }
        return {};
    case Frequency::Monthly: {
        const QDate inMonth = monthDay(day, 0, dayOfMonth);
        // With day 30 chosen, 31 January 2025 is already past it, so the answer is the following
        // month's day, shortened to 28 February.
        return inMonth >= day ? inMonth : monthDay(day, 1, dayOfMonth);
    }
    }
    return {};
}

// Offsets count from the weekday of first, not from a calendar week. With Sunday and Wednesday
// chosen and first on a Wednesday, they are 0 and 4.
QVector<int> RecurrenceInfo::weeklyOffsets(const QDate& first) const
{
    QVector<int> offsets;
    for (int o = 0; o < 7; ++o) {
        if (hasWeekday(first.addDays(o).dayOfWeek()))
            offsets << o;
    }
    return offsets;
}

bool RecurrenceInfo::withinEnd(int index, const QDate& day) const
{
    switch (end) {
    case End::Never:
        return true;
    case End::AfterCount:
        // Indexes start at 0, so a count of 10 admits 0 to 9.
        return index < count;
    case End::OnDate:
        return day <= until;
    }
    return false;
}

// Computes the day directly from the index. Index 0 lands on first when first is itself a day of
// the pattern, as firstOnOrAfter returns.
QDate RecurrenceInfo::occurrenceDay(const QDate& first, int index) const
{
    if (!first.isValid() || index < 0 || !isValid())
        return {};
    QDate day;
    switch (frequency) {
    case Frequency::Daily:
        day = first.addDays(qint64(index) * interval);
        break;
    case Frequency::Weekly: {
        const QVector<int> offsets = weeklyOffsets(first);
        const int perBlock = offsets.size();
        // The quotient picks the block and the remainder the weekday in it. For every 2 weeks with
        // offsets 0 and 4, index 3 is block 1, offset 4: 14 + 4 = 18 days after first.
        day = first.addDays(qint64(index / perBlock) * interval * 7 + offsets.at(index % perBlock));
        break;
    }
    case Frequency::Monthly:
        day = monthDay(first, index * interval, dayOfMonth);
        break;
    }
    return withinEnd(index, day) ? day : QDate();
}

// The indexes returned are positions in the whole series, not in the requested range.
QVector<RecurrenceInfo::Occurrence> RecurrenceInfo::occurrencesBetween(const QDate& first, const QDate& from,
                                                                       const QDate& to) const
{
    QVector<Occurrence> found;
    if (!first.isValid() || !from.isValid() || !to.isValid() || to < from || !isValid())
        return found;
    const QDate start = qMax(from, first);
    if (start > to)
        return found;
    // Keeps a day inside the range and tells the loops whether to go on. Days before start are
    // passed over without stopping; this works because the loops offer days in ascending order.
    const auto take = [&](int index, const QDate& day) {
        if (!withinEnd(index, day))
            return false; // later occurrences are past the end too
        if (day >= start && day <= to)
            found.append({index, day});
        return day <= to;
    };
    switch (frequency) {
    case Frequency::Daily: {
        const qint64 since = first.daysTo(start);
        // Rounds up to the first step on or after start: 10 days since first at every 3 gives k =
        // 4, day 12.
        for (qint64 k = (since + interval - 1) / interval;; ++k) {
            // The limit is tested before k is narrowed to int, and also ends the loop for a series
            // with no end.
            if (k > std::numeric_limits<int>::max() || !take(int(k), first.addDays(k * interval)))
                break;
        }
        break;
    }
    case Frequency::Weekly: {
        const QVector<int> offsets = weeklyOffsets(first);
        const qint64 perBlock = offsets.size();
        qint64 block = first.daysTo(start) / 7;
        // Steps back to a block that holds occurrences: at every 2 weeks, a start 24 days after
        // first is in block 3, so the walk begins at block 2. take drops whatever falls before
        // start.
        block -= block % interval;
        for (;; block += interval) {
            const QDate blockStart = first.addDays(block * 7);
            if (blockStart > to)
                break;
            // Counts the occurrences in earlier blocks: block 4 at every 2 weeks with 3 weekdays
            // starts at index 6.
            const qint64 base = block / interval * perBlock;
            bool more = true;
            for (int r = 0; r < perBlock && more; ++r) {
                if (base + r > std::numeric_limits<int>::max())
                    more = false;
                else
                    more = take(int(base + r), blockStart.addDays(offsets.at(r)));
            }
            if (!more)
                break;
        }
        break;
    }
    case Frequency::Monthly: {
        // Begins one step early, at 0 at the least, and lets take discard days before start. 14
        // months at every 3 gives 14 / 3 - 1 = 3.
        int k = qMax(0, monthsBetween(first, start) / interval - 1);
        for (;; ++k) {
            if (!take(k, monthDay(first, k * interval, dayOfMonth)))
                break;
        }
        break;
    }
    }
    return found;
}

QDate RecurrenceInfo::lastDay(const QDate& first) const
{
    if (!first.isValid() || !isValid())
        return {};
    switch (end) {
    case End::Never:
        return {};
    case End::AfterCount:
        return occurrenceDay(first, count - 1);
    case End::OnDate: {
        // The window must be at least as long as the widest gap between occurrences, or the last
        // one could be missed. At every 2 weeks it is 21 days, against a gap of at most 14.
        const int window = frequency == Frequency::Daily    ? interval
                           : frequency == Frequency::Weekly ? 7 * interval + 7
                                                            : 31 * interval + 31;
        const QVector<Occurrence> last = occurrencesBetween(first, until.addDays(-window), until);
        // Nothing is found when the end day comes before the series has an occurrence.
        return last.isEmpty() ? QDate() : last.last().day;
    }
    }
    return {};
}

int RecurrenceInfo::indexOn(const QDate& first, const QDate& day) const
{
    const QVector<Occurrence> on = occurrencesBetween(first, day, day);
    return on.isEmpty() ? -1 : on.first().index;
}

// An occurrence count is kept as it is. newFirst matters for monthly patterns alone, where its day
// replaces the chosen one; if it is invalid the chosen day stays.
RecurrenceInfo RecurrenceInfo::shiftedBy(int days, const QDate& newFirst) const
{
    RecurrenceInfo shifted = *this;
    if (days == 0)
        return shifted;
    if (frequency == Frequency::Weekly) {
        shifted.weekdays = 0;
        // The C++ remainder of a negative number is negative or zero, so 7 is added to bring the
        // step into 0 to 6: -1 becomes 6, and Sunday (7) moves to (6 + 6) % 7 + 1 = 6, Saturday.
        const int step = ((days % 7) + 7) % 7;
        for (int d = 1; d <= 7; ++d) {
            if (hasWeekday(d))
                shifted.weekdays |= dayBit((d - 1 + step) % 7 + 1);
        }
    } else if (frequency == Frequency::Monthly && newFirst.isValid()) {
        shifted.dayOfMonth = newFirst.day();
    }
    if (end == End::OnDate)
        shifted.until = until.addDays(days);
    return shifted;
}

bool RecurrenceInfo::operator==(const RecurrenceInfo& other) const
{
    // Comparing stored text ignores fields that are not in use, such as a leftover count in a
    // series that never ends.
    return toText() == other.toText();
}
