#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Appointments are kept as the local day and time a wall clock shows ("yyyy-MM-dd HH:mm:ss"),
// but they last in real minutes. On the days the clocks move these two differ: a forward change
// skips some times (Asia/Beirut 2024-03-31 00:00-01:00) and a backward change shows some twice
// (Asia/Beirut 2024-10-26 23:00-24:00). These helpers turn wall times into moments so that
//  - no appointment stands at a time that does not exist;
//  - of a time shown twice the second showing is taken, so that every later moment reads as a
//    later wall time, and a stored finish is never before its start;
//  - lengths are real seconds.
// Results are local date-times; on days with one offset all day they carry that offset (which
// is quick to make); on the days of a change they are made in local time.
namespace WallClock {

// The moment the wall clock shows `time` on `day`. A time the clocks skip becomes the first
// moment after the gap; a time shown twice, its second showing. Invalid for an invalid day.
QDateTime at(const QDate& day, const QTime& time);

// `from` plus real seconds, as a local date-time (the wall time is right across a change).
QDateTime after(const QDateTime& from, qint64 seconds);

// The finish of an appointment that starts at `start`, read from the stored day and time of its
// finish: the first showing of that wall time after the start (a skipped time moves past the
// gap); the start itself when no showing is after it (a row stored with its end first).
QDateTime finishAfter(const QDateTime& start, const QDate& day, const QTime& time);

// The finish to store for an appointment from `start` lasting `seconds` (at least 0): its exact
// end whenever finishAfter reads that end back from its wall time; otherwise (an end inside the
// second showing of a repeated hour, with the first showing also after the start) the first
// whole minute after it that reads back, so that the finish is never read before its true end.
QDateTime storableFinish(const QDateTime& start, qint64 seconds);

// True when the moment is the first moment of its day (midnight, or the end of a gap that
// swallowed midnight).
bool isStartOfDay(const QDateTime& moment);

// Real seconds from a to b (negative when b is earlier).
inline qint64 secondsBetween(const QDateTime& a, const QDateTime& b)
{
    return (b.toMSecsSinceEpoch() - a.toMSecsSinceEpoch()) / 1000;
}

} // namespace WallClock
