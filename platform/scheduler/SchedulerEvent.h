#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

// One appointment of the scheduler as its storage reads and writes it.
struct SchedulerEvent
{
    QVariant id;            // the stored key; null while the event is not yet stored
    QDateTime start;
    QDateTime finish;
    QVariant resourceId;    // null: the event stands in no resource column
    QString caption;
    QString location;
    QString message;
    int type = 0;
    // The range the stored row covers (for a recurring event the whole series); the view shows
    // start..finish, which for a recurring event is its first occurrence.
    QDateTime actualStart;
    QDateTime actualFinish;
    bool hasRecurrence = false; // the row carries recurrence info (kept as stored, not edited)
    QVariantMap customFields;   // the storage's custom fields by name (kept on every write)

    bool isStored() const { return !id.isNull(); }
    // Midnight to midnight, at least one day long.
    bool isAllDay() const
    {
        return start.isValid() && finish.isValid() && start.time() == QTime(0, 0)
               && finish.time() == QTime(0, 0) && finish.date() > start.date();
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
