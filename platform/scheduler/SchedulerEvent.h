#pragma once

#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/WallClock.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

// One appointment of the scheduler as its storage reads and writes it: a stored row (an ordinary
// appointment, a series, or an occurrence of a series changed or deleted alone), or an
// occurrence of a series as the view shows it.
struct SchedulerEvent
{
    // The stored row's kind (the Type column).
    enum Type {
        Ordinary = 0,
        Series = 1,            // one row for a whole recurring series; times of its first occurrence
        ChangedOccurrence = 2, // an occurrence changed alone: its own times and texts
        DeletedOccurrence = 3, // an occurrence deleted alone: drawn nowhere
    };

    QVariant id;            // the stored key; null while not stored, and for an occurrence of a series
    QDateTime start;
    QDateTime finish;
    QVariant resourceId;    // null: the event stands in no resource column
    QString caption;
    QString location;
    QString message;
    int type = Ordinary;
    // The range the stored row covers: for a series from its first occurrence's start to its last
    // occurrence's finish (the storage's far date when it never ends), else start..finish.
    QDateTime actualStart;
    QDateTime actualFinish;
    // A changed or deleted occurrence: the series row and the occurrence's number in it.
    QVariant parentId;
    int recurrenceIndex = -1;
    // The RecurrenceInfo column as stored (empty when none), and the pattern read from it (none
    // when absent or unreadable: such a row is shown once, at its own time, and its bytes kept).
    QByteArray recurrenceText;
    std::optional<RecurrenceInfo> recurrence;
    QVariantMap customFields;   // the storage's custom fields by name (kept on every write)

    // An occurrence of a series as shown: the series row's id, the occurrence's number, and where
    // the pattern puts it (a changed occurrence may stand elsewhere).
    QVariant seriesId;
    int occurrenceIndex = -1;
    QDateTime patternStart;

    // The checked columns' values as they were read (the write checks that the row still holds
    // them): column name -> value as the driver gave it.
    QVariantMap asRead;

    bool isStored() const { return !id.isNull(); }
    bool hasRecurrence() const { return !recurrenceText.isEmpty(); }
    bool recurrenceUnreadable() const { return hasRecurrence() && !recurrence; }
    bool isSeries() const { return recurrence.has_value() && (type == Ordinary || type == Series); }
    bool isOccurrence() const { return !seriesId.isNull(); }
    // The same appointment in the view across re-reads: its row, or its series and number.
    QString key() const
    {
        if (!id.isNull())
            return id.toString();
        if (!seriesId.isNull())
            return seriesId.toString() + QLatin1Char('#') + QString::number(occurrenceIndex);
        return {};
    }
    void setRecurrence(const RecurrenceInfo& info)
    {
        recurrence = info;
        recurrenceText = info.toText();
        type = Series;
    }
    void clearRecurrence()
    {
        recurrence.reset();
        recurrenceText.clear();
        type = Ordinary;
    }
    // From the first moment of a day to the first moment of a later day.
    bool isAllDay() const
    {
        return start.isValid() && finish.isValid() && finish.date() > start.date() && WallClock::isStartOfDay(start)
               && WallClock::isStartOfDay(finish);
    }
};

// A column of the day view (a clinic, a room, a person).
struct SchedulerResource
{
    QVariant id;
    QString name;
};

using SchedulerEvents = QVector<SchedulerEvent>;
using SchedulerResources = QVector<SchedulerResource>;
