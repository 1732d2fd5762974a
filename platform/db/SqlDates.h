#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// The one place where date-times are turned into database values and back.
// Stored form: text "yyyy-MM-dd HH:mm:ss" (SQLite), DATETIME (MariaDB, which accepts that text).
namespace SqlDates {
// The value to bind for a date-time column; a null/invalid QDateTime gives a null value.
QVariant toDb(const QDateTime& value);
// A day stored as a date-time column value (midnight).
QVariant toDb(const QDate& day);
// The value to bind for a day-range parameter compared with Date(column): "yyyy-MM-dd".
QVariant dayParam(const QDate& day);
// A stored value (text in any of "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", ISO with 'T', or a
// QDateTime/QDate from the driver) as a date-time; invalid when null or unreadable.
QDateTime fromDb(const QVariant& stored);
// The day and time of a stored text, without building a QDateTime (which is slow in local
// time); false when the text is no date.
bool parseText(const QString& text, QDate& day, QTime& time);
} // namespace SqlDates
