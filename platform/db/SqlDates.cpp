/*
 * Converts between database date values and Qt dates, keeping the wall-clock day intact even where
 * a local time does not exist. Reading goes through partsOf and parseText to a plain day and time,
 * and only fromDb then builds a date-time, through localMoment. Fixed-layout UTF-8 text takes a
 * shorter path, storedPartsOf, which parseStoredUtf8 and StoredMomentReader share. Both the reader
 * and steadyMoment compute epoch milliseconds from a per-thread cache of each day's UTC offset,
 * which is emptied when TZ changes. Days without a single offset are marked kVaries and left to
 * Qt's local-time handling.
 */
#include "platform/db/SqlDates.h"

#include <array>

#include <QHash>

#include <cstdlib>
#include <limits>
#include <string>

namespace SqlDates {

namespace {

const QString kStoredFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A null that still carries the QString type, so a missing date is bound with the same type as a
// written one.
QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Reads `count` digits at `pos`; -1 when any of them is not a digit.
int digitsAt(const QString& text, int pos, int count)
{
    // The bounds are checked here, so parseText may ask for digits beyond the end of a short text
    // and simply gets -1.
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = pos; i < pos + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

} // namespace

// The stored text forms: "yyyy-MM-dd", then optionally ' ' or 'T' and "HH:mm", ":ss", ".zzz...".
bool parseText(const QString& raw, QDate& day, QTime& time)
{
    // On failure the outputs may already be changed: day is set before the time part is checked,
    // so callers must ignore both when the result is false.
    const QString text = raw.trimmed();
    const int year = digitsAt(text, 0, 4);
    if (year < 0 || text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return false;
    const int month = digitsAt(text, 5, 2);
    const int dayOfMonth = digitsAt(text, 8, 2);
    // A month or day that was not numeric arrives here as -1 and is rejected along with impossible
    // dates such as 02-30.
    if (!QDate::isValid(year, month, dayOfMonth))
        return false;
    day = QDate(year, month, dayOfMonth);
    if (text.size() == 10) {
        time = QTime(0, 0);
        return true;
    }
    const QChar sep = text.at(10);
    if (sep != QLatin1Char(' ') && sep != QLatin1Char('T'))
        return false;
    const int hour = digitsAt(text, 11, 2);
    // Minutes are required once a separator is present: the shortest text with a time has 16
    // characters, as in "2024-03-31 10:05".
    const int minute = text.size() >= 16 && text.at(13) == QLatin1Char(':') ? digitsAt(text, 14, 2) : -1;
    if (hour < 0 || minute < 0)
        return false;
    int second = 0;
    int msec = 0;
    int pos = 16;
    if (pos < text.size() && text.at(pos) == QLatin1Char(':')) {
        second = digitsAt(text, pos + 1, 2);
        if (second < 0)
            return false;
        pos += 3;
        if (pos < text.size() && text.at(pos) == QLatin1Char('.')) {
            ++pos;
            // The scale runs 100, 10, 1, 0, so ".5" gives 500 ms and ".1234567" gives 123; digits
            // after the third are consumed but add nothing.
            int scale = 100;
            while (pos < text.size() && text.at(pos).isDigit()) {
                msec += (text.at(pos).unicode() - '0') * scale;
                scale /= 10;
                ++pos;
            }
        }
    }
    if (pos != text.size()) {
        // A zone suffix ("Z", "+02:00") from an ISO text: let Qt read the whole thing.
        const QDateTime iso = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!iso.isValid())
            return false;
        // The conversion can move the day: 23:30 with "Z" on 2024-01-01 becomes 01:30 on
        // 2024-01-02 where the offset is +02:00. It therefore replaces the day set above.
        const QDateTime local = iso.toLocalTime();
        day = local.date();
        time = local.time();
        return true;
    }
    if (!QTime::isValid(hour, minute, second, msec))
        return false;
    time = QTime(hour, minute, second, msec);
    return true;
}

// The offsets of days in the process's zone (steadyOffsetOf), per thread.
struct DayOffsets
{
    std::string zone;
    // Julian day to offset in seconds, or kVaries; it keeps the days that were pushed out of their
    // slot in recent.
    QHash<qint64, int> offsets;
    // In front of the hash, the last day seen in each slot (most lookups are of recent days).
    struct Slot
    {
        qint64 day = std::numeric_limits<qint64>::max(); // no day's number
        int offset = 0;
    };
    // Indexed by Julian day modulo 4096, so any 4096 consecutive days (about eleven years) occupy
    // different slots.
    std::array<Slot, 4096> recent{};
};

namespace {

// The offset of a day with a clock change (or whose midnight is skipped).
constexpr int kVaries = std::numeric_limits<int>::min();

// One cache per thread, so lookups need no lock; the reference must not be used by another thread
// or outlive its own.
DayOffsets& offsetCache()
{
    thread_local DayOffsets cache;
    return cache;
}

// Forgets every offset when the TZ setting changed since the last look.
DayOffsets& offsetCacheOfThisZone()
{
    DayOffsets& cache = offsetCache();
    const char* zone = std::getenv("TZ");
    if (cache.zone != (zone ? zone : "")) {
        cache.zone = zone ? zone : "";
        cache.offsets.clear();
        cache.recent.fill({});
    }
    return cache;
}

// Looks in the slot, then in the hash, and asks Qt only for a day seen in neither. It does not
// check TZ itself: the cache passed in must come from offsetCacheOfThisZone.
int cachedOffsetOf(DayOffsets& cache, const QDate& day)
{
    const qint64 key = day.toJulianDay();
    DayOffsets::Slot& slot = cache.recent[size_t(key) % cache.recent.size()];
    if (slot.day == key)
        return slot.offset;
    int offset = 0;
    const auto found = cache.offsets.constFind(key);
    if (found != cache.offsets.constEnd()) {
        offset = *found;
    } else {
        const QDateTime start(day, QTime(0, 0));
        const QDateTime end(day, QTime(23, 59, 59, 999));
        // Only the first and last moments of the day are compared. A skipped midnight makes start
        // invalid, which gives kVaries as well, and that result is cached like any offset.
        offset = start.isValid() && end.isValid() && start.offsetFromUtc() == end.offsetFromUtc() ? start.offsetFromUtc()
                                                                                                  : kVaries;
        cache.offsets.insert(key, offset);
    }
    slot = {key, offset};
    return offset;
}

// The offset from UTC of a day that keeps one offset from its midnight to its end; kVaries for a
// day with a clock change. Cached per day and per TZ setting.
int steadyOffsetOf(const QDate& day)
{
    return cachedOffsetOf(offsetCacheOfThisZone(), day);
}

// The local date-time of a stored day and time; a time in the gap of a clock change is moved
// forward by the gap (at most a few hours in any zone), keeping the day.
QDateTime localMoment(const QDate& day, const QTime& time)
{
    const QDateTime exact = localDateTime(day, time);
    if (exact.isValid())
        return exact;
    // The first quarter-hour step that exists is taken: with 00:00 to 01:00 skipped, 00:00 fails
    // at 00:15, 00:30 and 00:45 and becomes 01:00.
    for (int minutes = 15; minutes <= 180; minutes += 15) {
        const QTime later = time.addSecs(minutes * 60);
        // QTime::addSecs wraps at midnight, so a smaller result means the step left the day.
        if (later < time)
            break; // past the end of the day
        const QDateTime moved(day, later);
        if (moved.isValid())
            return moved;
    }
    return day.startOfDay();
}

// Formats day and time separately, so no QDateTime has to be valid. The layout must stay equal to
// kStoredFormat, because toDb uses either one for the same column.
QString storedText(const QDate& day, const QTime& time)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QVariant toDb(const QDateTime& value)
{
    // The value's own clock reading is written without conversion to local time, and milliseconds
    // are dropped.
    if (value.isValid())
        return value.toString(kStoredFormat);
    if (!value.date().isValid() || !value.time().isValid())
        return nullText();
    return storedText(value.date(), value.time());
}

QVariant toDb(const QDate& day)
{
    if (!day.isValid())
        return nullText();
    return storedText(day, QTime(0, 0));
}

QVariant dayParam(const QDate& day)
{
    if (!day.isValid())
        return nullText();
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Decides by the exact type held, so a text that looks like a date passes through unchanged.
QVariant paramValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return toDb(value.toDateTime());
    case QMetaType::QDate:
        return dayParam(value.toDate());
    default:
        return value;
    }
}

bool steadyMoment(const QDate& day, const QTime& time, qint64& msecsSinceEpoch, int& offsetFromUtc)
{
    if (!day.isValid() || !time.isValid())
        return false;
    const int offset = steadyOffsetOf(day);
    if (offset == kVaries)
        return false;
    constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    constexpr qint64 kMsecsPerDay = 86400000;
    // Local milliseconds since 1970-01-01 minus the offset: 1970-01-02 00:00 at +7200 s gives
    // 86400000 - 7200000 = 79200000.
    msecsSinceEpoch = (day.toJulianDay() - kEpochJulianDay) * kMsecsPerDay + time.msecsSinceStartOfDay()
        - qint64(offset) * 1000;
    offsetFromUtc = offset;
    return true;
}

namespace {

struct StoredParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The digits of "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss", checked as a day and a time of day.
bool storedPartsOf(const char* text, qsizetype length, StoredParts& parts)
{
    // Checked before any character is read, since the fixed positions below rely on it and the
    // text need not end in a 0. Nothing is trimmed, and 'T', fractions and zone suffixes are
    // refused.
    if (length != 10 && length != 19)
        return false;
    auto digits = [text](int pos, int count) {
        int value = 0;
        for (int i = pos; i < pos + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text[4] != '-' || text[7] != '-')
        return false;
    parts.year = digits(0, 4);
    parts.month = digits(5, 2);
    parts.day = digits(8, 2);
    if (parts.year < 0 || !QDate::isValid(parts.year, parts.month, parts.day))
        return false;
    // A text of 10 characters is a bare day and reads as midnight.
    parts.hour = parts.minute = parts.second = 0;
    if (length == 19) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':')
            return false;
        parts.hour = digits(11, 2);
        parts.minute = digits(14, 2);
        parts.second = digits(17, 2);
        // Non-digits came back as -1 and fail here, together with values such as hour 24.
        if (!QTime::isValid(parts.hour, parts.minute, parts.second))
            return false;
    }
    return true;
}

} // namespace

bool parseStoredUtf8(const char* text, qsizetype length, QDate& day, QTime& time)
{
    StoredParts parts;
    if (!storedPartsOf(text, length, parts))
        return false;
    day = QDate(parts.year, parts.month, parts.day);
    time = QTime(parts.hour, parts.minute, parts.second);
    return true;
}

// TZ is compared once here, and read() then uses the cache directly, sparing an environment lookup
// per row. The pointer refers to thread-local storage, so the reader must not outlive its thread.
StoredMomentReader::StoredMomentReader() : m_offsets(&offsetCacheOfThisZone())
{
}

bool StoredMomentReader::read(const char* text, qsizetype length, qint64& msecsSinceEpoch, int& offsetFromUtc)
{
    StoredParts parts;
    // moment() runs only on checked parts, and the outputs are written only when the result is
    // true.
    return storedPartsOf(text, length, parts)
        && moment(parts.year, parts.month, parts.day, (parts.hour * 3600 + parts.minute * 60 + parts.second) * 1000,
                  msecsSinceEpoch, offsetFromUtc);
}

bool StoredMomentReader::read(int year, int month, int day, int hour, int minute, int second, int msec,
                              qint64& msecsSinceEpoch, int& offsetFromUtc)
{
    return QDate::isValid(year, month, day) && QTime::isValid(hour, minute, second, msec)
        && moment(year, month, day, ((hour * 60 + minute) * 60 + second) * 1000 + msec, msecsSinceEpoch, offsetFromUtc);
}

bool StoredMomentReader::moment(int year, int month, int day, int msecsOfDay, qint64& msecsSinceEpoch, int& offsetFromUtc)
{
    // 2024-03-31 becomes 20240331. No valid date gives -1, the starting value of m_lastDay, so the
    // first read always does a lookup.
    const int dayKey = year * 10000 + month * 100 + day;
    if (dayKey != m_lastDay) {
        const QDate date(year, month, day);
        const int offset = cachedOffsetOf(*m_offsets, date);
        m_lastDay = dayKey;
        m_lastJulianDay = date.toJulianDay();
        // A day with a clock change is remembered too, so further rows of that day return false
        // without another lookup.
        m_lastSteady = offset != kVaries;
        m_lastOffset = m_lastSteady ? offset : 0;
    }
    if (!m_lastSteady)
        return false;
    constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
    constexpr qint64 kMsecsPerDay = 86400000;
    msecsSinceEpoch = (m_lastJulianDay - kEpochJulianDay) * kMsecsPerDay + msecsOfDay - qint64(m_lastOffset) * 1000;
    offsetFromUtc = m_lastOffset;
    return true;
}

QDateTime localDateTime(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    const int offset = steadyOffsetOf(day);
    if (offset == kVaries)
        return QDateTime(day, time);
    // The result has a fixed offset rather than local time, so arithmetic on it that crosses a
    // clock change keeps this day's offset.
    return QDateTime(day, time, Qt::OffsetFromUTC, offset);
}

bool partsOf(const QVariant& stored, QDate& day, QTime& time)
{
    // As in parseText, day and time may have been overwritten when the result is false.
    if (stored.isNull())
        return false;
    switch (stored.metaType().id()) {
    case QMetaType::QDateTime: {
        // An invalid QDateTime from the driver still holds the day and time it was made of.
        const QDateTime value = stored.toDateTime();
        day = value.date();
        time = value.time();
        return day.isValid() && time.isValid();
    }
    case QMetaType::QDate:
        day = stored.toDate();
        time = QTime(0, 0);
        return day.isValid();
    case QMetaType::QString:
        return parseText(stored.toString(), day, time);
    case QMetaType::QByteArray:
        return parseText(QString::fromUtf8(stored.toByteArray()), day, time);
    default:
        return false;
    }
}

QDateTime fromDb(const QVariant& stored)
{
    // A valid date-time is returned with its own time spec; an invalid one goes on to partsOf,
    // which recovers the day and time it holds.
    if (stored.metaType().id() == QMetaType::QDateTime && stored.toDateTime().isValid())
        return stored.toDateTime();
    QDate day;
    QTime time;
    if (!partsOf(stored, day, time))
        return {};
    return localMoment(day, time);
}

// Uses the same parts as fromDb but stops before localMoment, so a skipped midnight cannot affect
// it; a text with a zone suffix still gives its local day.
QDate dayOf(const QVariant& stored)
{
    QDate day;
    QTime time;
    if (!partsOf(stored, day, time))
        return {};
    return day;
}

} // namespace SqlDates
