#include "platform/scheduler/WallClock.h"

#include <QHash>

#include <cstdlib>
#include <limits>
#include <string>

namespace WallClock {

namespace {

constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kMsecsPerHour = 3600000;
constexpr int kVaries = std::numeric_limits<int>::min();

// A wall day and time counted as if it were UTC.
qint64 wallMsecs(const QDate& day, const QTime& time)
{
    return (day.toJulianDay() - kEpochJulianDay) * kMsecsPerDay + time.msecsSinceStartOfDay();
}

int offsetAt(qint64 utcMsecs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::LocalTime).offsetFromUtc();
}

// The one offset from UTC of every moment whose wall time falls on the day, or kVaries when the
// clocks change anywhere near it. The window (14 hours either side) covers every offset a zone
// may have, so a change that only touches the day's first or last hour is also seen. Cached per
// day and per TZ setting (the tests change the zone).
int steadyOffset(const QDate& day)
{
    struct Cache
    {
        std::string zone;
        QHash<qint64, int> offsets;
    };
    thread_local Cache cache;
    const char* zone = std::getenv("TZ");
    if (cache.zone != (zone ? zone : "")) {
        cache.zone = zone ? zone : "";
        cache.offsets.clear();
    }
    const qint64 key = day.toJulianDay();
    const auto found = cache.offsets.constFind(key);
    if (found != cache.offsets.constEnd())
        return *found;
    const qint64 first = wallMsecs(day, QTime(0, 0)) - 14 * kMsecsPerHour;
    const qint64 last = wallMsecs(day.addDays(1), QTime(0, 0)) + 14 * kMsecsPerHour;
    const int before = offsetAt(first);
    const int offset = before == offsetAt(last) && before == offsetAt((first + last) / 2) ? before : kVaries;
    cache.offsets.insert(key, offset);
    return offset;
}

QDateTime withOffset(qint64 utcMsecs, int offset)
{
    return QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::OffsetFromUTC, offset);
}

// The moment as a local date-time: with its day's offset when the day is steady, else in local
// time.
QDateTime localMoment(qint64 utcMsecs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::LocalTime);
    const int offset = steadyOffset(local.date());
    return offset == kVaries ? local : withOffset(utcMsecs, offset);
}

// The moments (UTC milliseconds) at which the wall clock shows the wall time, earliest first:
// none in a gap, two in a repeated hour. `gapEnd` gets the first moment after a gap.
int showingsOf(qint64 wall, qint64 showings[2], qint64& gapEnd)
{
    const int earlier = offsetAt(wall - kMsecsPerDay);
    const int later = offsetAt(wall + kMsecsPerDay);
    int count = 0;
    for (const int offset : {earlier, later}) {
        const qint64 candidate = wall - qint64(offset) * 1000;
        if (offsetAt(candidate) == offset && (count == 0 || showings[0] != candidate))
            showings[count++] = candidate;
    }
    if (count == 2 && showings[1] < showings[0])
        std::swap(showings[0], showings[1]);
    if (count == 0) {
        // The change lies between the two candidates: find its first moment.
        qint64 lo = wall - qint64(qMax(earlier, later)) * 1000; // still the old offset
        qint64 hi = wall - qint64(qMin(earlier, later)) * 1000; // already the new one
        if (lo > hi)
            std::swap(lo, hi);
        const int oldOffset = offsetAt(lo);
        while (hi - lo > 1) {
            const qint64 mid = lo + (hi - lo) / 2;
            if (offsetAt(mid) == oldOffset)
                lo = mid;
            else
                hi = mid;
        }
        gapEnd = hi;
    }
    return count;
}

} // namespace

QDateTime at(const QDate& day, const QTime& time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    const qint64 wall = wallMsecs(day, time);
    const int offset = steadyOffset(day);
    if (offset != kVaries)
        return withOffset(wall - qint64(offset) * 1000, offset);
    qint64 showings[2];
    qint64 gapEnd = 0;
    const int count = showingsOf(wall, showings, gapEnd);
    return localMoment(count == 0 ? gapEnd : showings[count - 1]);
}

QDateTime after(const QDateTime& from, qint64 seconds)
{
    if (!from.isValid())
        return {};
    const qint64 target = from.toMSecsSinceEpoch() + seconds * 1000;
    // Quick: the same offset as `from` when the target's day keeps it all day.
    const int guess = from.offsetFromUtc();
    const qint64 wall = target + qint64(guess) * 1000;
    const qint64 julian = (wall >= 0 ? wall / kMsecsPerDay : (wall - kMsecsPerDay + 1) / kMsecsPerDay) + kEpochJulianDay;
    if (steadyOffset(QDate::fromJulianDay(julian)) == guess)
        return withOffset(target, guess);
    return localMoment(target);
}

QDateTime finishAfter(const QDateTime& start, const QDate& day, const QTime& time)
{
    if (!start.isValid())
        return {};
    if (!day.isValid() || !time.isValid())
        return start;
    const qint64 begin = start.toMSecsSinceEpoch();
    const qint64 wall = wallMsecs(day, time);
    const int offset = steadyOffset(day);
    if (offset != kVaries) {
        const qint64 moment = wall - qint64(offset) * 1000;
        return moment > begin ? withOffset(moment, offset) : start;
    }
    qint64 showings[2];
    qint64 gapEnd = 0;
    const int count = showingsOf(wall, showings, gapEnd);
    if (count == 0)
        return gapEnd > begin ? localMoment(gapEnd) : start;
    for (int i = 0; i < count; ++i) {
        if (showings[i] > begin)
            return localMoment(showings[i]);
    }
    return start;
}

QDateTime storableFinish(const QDateTime& start, qint64 seconds)
{
    if (!start.isValid())
        return {};
    const QDateTime exact = after(start, qMax<qint64>(0, seconds));
    if (finishAfter(start, exact.date(), exact.time()) == exact)
        return exact;
    // A repeated hour lasts at most a few hours in any zone.
    for (int minutes = 1; minutes <= 4 * 60; ++minutes) {
        const QDateTime later = after(exact, qint64(minutes) * 60);
        if (finishAfter(start, later.date(), later.time()) == later)
            return later;
    }
    return exact;
}

bool isStartOfDay(const QDateTime& moment)
{
    if (!moment.isValid())
        return false;
    if (moment.time() == QTime(0, 0))
        return true;
    if (moment.time().hour() >= 4)
        return false;
    return at(moment.date(), QTime(0, 0)) == moment;
}

} // namespace WallClock
