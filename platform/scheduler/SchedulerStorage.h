#pragma once

#include "platform/db/DbConnection.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>


// The columns of the events table that hold each part of an event. Only the columns the storage
// interprets are written (times, resource, caption, location, message, type and the custom
// fields); the others (parent, options, recurrence, reminder, state, label colour) are read at
// most and never written, so whatever another program stored there stays as it was.
struct SchedulerFieldMap
{
    QString id = QStringLiteral("ID");
    QString parentId = QStringLiteral("ParentID");
    QString type = QStringLiteral("Type");
    QString options = QStringLiteral("Options");
    QString recurrenceIndex = QStringLiteral("RecurrenceIndex");
    QString recurrenceInfo = QStringLiteral("RecurrenceInfo");
    QString resourceId = QStringLiteral("ResourceID");
    QString location = QStringLiteral("Location");
    QString message = QStringLiteral("Message");
    QString reminderDate = QStringLiteral("ReminderDate");
    QString reminderMinutes = QStringLiteral("ReminderMinutesBeforeStart");
    QString state = QStringLiteral("State");
    QString labelColor = QStringLiteral("LabelColor");
    QString actualStart = QStringLiteral("ActualStart");
    QString actualFinish = QStringLiteral("ActualFinish");
    QString caption = QStringLiteral("Caption");
    QString start = QStringLiteral("Start");
    QString finish = QStringLiteral("Finish");
    QStringList customFields; // carried in SchedulerEvent::customFields under these names
};

// Events of one table, read for a range of days, every change written at once by key with bound
// values. An update writes only the columns that changed and reports a row that is no longer
// there instead of taking it as saved. Errors are DbError.
class SchedulerDbStorage : public QObject
{
    Q_OBJECT
public:
    // Throws DbError when the table or a mapped column is no plain identifier.
    SchedulerDbStorage(DbConnection* connection, const QString& table, const SchedulerFieldMap& map,
                       QObject* parent = nullptr);

    DbConnection* connection() const { return m_connection; }
    const QString& table() const { return m_table; }
    const SchedulerFieldMap& fieldMap() const { return m_map; }

    // Reads the events whose range touches [from, to). The range is kept for refresh().
    void load(const QDateTime& from, const QDateTime& to);
    // Reads the kept range again (the view keeps its days and scroll position).
    void refresh();
    bool isLoaded() const { return m_loaded; }
    QDateTime rangeStart() const { return m_from; }
    QDateTime rangeEnd() const { return m_to; }

    const SchedulerEvents& events() const { return m_events; }
    int indexOf(const QVariant& id) const; // -1 when not loaded
    const SchedulerEvent* find(const QVariant& id) const;

    // Inserts the event; its id (from the insert) and stored values are written back into it.
    void insertEvent(SchedulerEvent& event);
    // Writes what changed against the loaded copy of the same id. A row deleted meanwhile is
    // dropped from the events and reported (DbError); it is never inserted again.
    void updateEvent(const SchedulerEvent& event);
    // Deletes by key; a row that was already gone is dropped and reported.
    void removeEvent(const QVariant& id);
    // Reads one event again by key (dropped when it is gone); false when it is gone.
    bool refreshEvent(const QVariant& id);

    // Resources from a statement: id and name columns by name.
    static SchedulerResources readResources(DbConnection& connection, const QString& sql,
                                            const QString& idField, const QString& nameField);

    static QString deletedMessage();

signals:
    void eventsChanged();

private:
    SchedulerEvent eventFromRow(const QStringList& fields, const QVector<QVariant>& row) const;
    QString selectAll() const;
    void putEvent(const SchedulerEvent& event);
    void dropEvent(const QVariant& id);

    QPointer<DbConnection> m_connection;
    QString m_table;
    SchedulerFieldMap m_map;
    SchedulerEvents m_events;
    QDateTime m_from;
    QDateTime m_to;
    bool m_loaded = false;
};
