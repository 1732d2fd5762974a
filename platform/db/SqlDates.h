#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The one place where date-times are turned into database values and back.
// Stored form: text "yyyy-MM-dd HH:mm:ss" (SQLite), DATETIME (MariaDB, which accepts that text).
// A day is never turned into a local date-time at midnight on the way: in several of the clinics'
// time zones that moment does not exist on the day the clocks move forward (Asia/Beirut
// 2024-03-31), and Qt's QDateTime for it is invalid.
namespace SqlDates {
// The value to bind for a date-time column; a null QDateTime gives a null value. A QDateTime made
// for a local time that does not exist (invalid, but holding its day and time, as the MariaDB
// driver hands such a stored value over) is written as its day and time.
QVariant toDb(const QDateTime& value);
// A day stored as a date-time column value ("yyyy-MM-dd 00:00:00"); null for an invalid day.
QVariant toDb(const QDate& day);
// The value to bind for a day-range parameter compared with Date(column): "yyyy-MM-dd".
QVariant dayParam(const QDate& day);
// A statement parameter as every reader binds it: a QDateTime in the stored text form (toDb), a
// QDate as a day (dayParam), any other value as it is.
QVariant paramValue(const QVariant& value);
// A stored value (text in any of "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", ISO with 'T', or a
// QDateTime/QDate from the driver) as a date-time; invalid when null or unreadable.
// A stored time that does not exist locally (the hour the clocks skip) is moved forward past the
// gap, so that the day stays right; use dayOf for a value that is only a day.
QDateTime fromDb(const QVariant& stored);
// The local date-time of a day and a time, invalid when that time does not exist locally (the
// hour the clocks skip). Quick: a day with one offset from UTC all day is made with that offset,
// looked up once per day (a local-time QDateTime asks the C library for every value, which on
// glibc reads the zone file's status each time).
QDateTime localDateTime(const QDate& day, const QTime& time);
// The moment of a local day and time on a day that keeps one offset from UTC all day: milliseconds
// since the epoch and that offset. False on a day with a clock change (use localDateTime).
bool steadyMoment(const QDate& day, const QTime& time, qint64& msecsSinceEpoch, int& offsetFromUtc);
// The stored text forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" read from UTF-8 without a QString;
// false for any other text (parseText reads the rest).
bool parseStoredUtf8(const char* text, qsizetype length, QDate& day, QTime& time);

struct DayOffsets;

// parseStoredUtf8 and steadyMoment over the stored date-times of one result, keeping the last
// day's offset: the rows of a result read in order mostly repeat a day. The zone is looked at when
// the reader is made: use one reader per result, on the thread that made it.
class StoredMomentReader
{
public:
    StoredMomentReader();
    // False when the text is not in a stored form or its day has a clock change.
    bool read(const char* text, qsizetype length, qint64& msecsSinceEpoch, int& offsetFromUtc);
    // The same from a day and a time of day given in parts; false when they are no day or time.
    bool read(int year, int month, int day, int hour, int minute, int second, int msec, qint64& msecsSinceEpoch,
              int& offsetFromUtc);

private:
    bool moment(int year, int month, int day, int msecsOfDay, qint64& msecsSinceEpoch, int& offsetFromUtc);

    DayOffsets* m_offsets; // this thread's offsets of days in the current zone
    int m_lastDay = -1; // year * 10000 + month * 100 + day of the last day read
    qint64 m_lastJulianDay = 0;
    int m_lastOffset = 0;
    bool m_lastSteady = false;
};
// The day of a stored value, read without a local date-time; invalid when null or unreadable.
QDate dayOf(const QVariant& stored);
// The day and time of a stored value without a local date-time; false when null or unreadable.
bool partsOf(const QVariant& stored, QDate& day, QTime& time);
// The day and time of a stored text, without building a QDateTime (which is slow in local
// time); false when the text is no date.
bool parseText(const QString& text, QDate& day, QTime& time);
} // namespace SqlDates
