#pragma once

#include "platform/db/DbConnection.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>


// The columns of the events table that hold each part of an event. The storage writes the
// columns it interprets (times, resource, caption, location, message, type, parent, occurrence
// number, recurrence pattern and the custom fields); options, reminder, state and label colour
// are read at most and never written, so whatever another program stored there stays as it was.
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
// values. Errors are DbError.
//
// Rows and what is shown: a series is one row (its pattern in RecurrenceInfo, see
// RecurrenceInfo); an occurrence changed alone is a row of its own (ParentID the series, its
// number in RecurrenceIndex, Type ChangedOccurrence) and one deleted alone a row that is drawn
// nowhere (Type DeletedOccurrence). events() are the rows; shownEvents() what the view draws:
// ordinary rows, every occurrence of each series in the range, changed occurrences in place of
// theirs. A row's ActualStart and ActualFinish cover all of it (a series that never ends: the
// far date); the range read is the rows whose actual range meets it, with all the changed and
// deleted occurrences of the series read.
//
// Two workstations: every write of a row checks that the row still holds what was read (start,
// finish, resource, type and pattern); a row changed meanwhile is refused with changedMessage(),
// one deleted meanwhile with deletedMessage(), and never written back. After every write,
// refused or not, the range is read again, so that what is shown is what is stored.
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

    // The actual finish of a series that never ends: 9999-12-31 00:00:00.
    static QDateTime farDate();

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
    const SchedulerEvents& shownEvents() const { return m_shown; }
    int shownIndexOf(const QString& key) const; // -1 when not shown
    // The series row of a shown occurrence, when loaded.
    const SchedulerEvent* seriesOf(const SchedulerEvent& occurrence) const;
    // The series has changed or deleted occurrences among the rows read.
    bool hasExceptions(const QVariant& seriesId) const;

    // Inserts the event (a series when it carries a pattern: its start moves to its first
    // occurrence); its id (from the insert) and stored values are written back into it.
    void insertEvent(SchedulerEvent& event);
    // Writes what changed against the loaded copy of the same id, if the row is still as read.
    // A series whose pattern or first day changed loses its changed and deleted occurrences
    // (the caller asks first); one that lost its pattern becomes an ordinary appointment.
    void updateEvent(const SchedulerEvent& event);
    // Deletes by key (a series with its changed and deleted occurrences, in one transaction) if
    // the row is still as read; a row already gone is dropped and reported.
    void removeEvent(const QVariant& id);
    // Reads one event again by key (dropped when it is gone); false when it is gone.
    bool refreshEvent(const QVariant& id);

    // An occurrence of a series changed alone (moved, resized, renamed): stored as a changed
    // occurrence of its series. Returns the id of its row.
    QVariant changeOccurrence(const SchedulerEvent& occurrence);
    // An occurrence deleted alone: the series keeps the others.
    void removeOccurrence(const SchedulerEvent& occurrence);
    // The whole series moved or resized as one occurrence of it was (`before` as shown, `after`
    // where it was put): every occurrence gets the new time of day, length and resource, and
    // moves by the same days (weekdays and the day of the month with it). Changed and deleted
    // occurrences keep their numbers.
    void moveSeries(const SchedulerEvent& before, const SchedulerEvent& after);

    // Resources from a statement: id and name columns by name.
    static SchedulerResources readResources(DbConnection& connection, const QString& sql,
                                            const QString& idField, const QString& nameField);

    // A series' start put on its first occurrence (on or after its start day, at its time of day,
    // with its length), and its actual range from the pattern. False (nothing changed) when the
    // pattern gives no occurrence. Ordinary events get start..finish as their range.
    static bool settleRange(SchedulerEvent& event);
    // Occurrence `index` of a series on `day`, as the view shows it.
    static SchedulerEvent occurrenceOf(const SchedulerEvent& series, int index, const QDate& day);

    static QString deletedMessage();
    static QString changedMessage();
    static QString noOccurrenceMessage();

signals:
    void eventsChanged();

private:
    QString selectAll() const;
    void putEvent(const SchedulerEvent& event);
    void dropEvent(const QVariant& id);
    void rebuildShown();
    void requireConnection() const;
    // Re-reads the range after a write (or the one row when nothing is loaded); a failing read
    // keeps what is shown.
    void rereadAfterWrite(const QVariant& id);
    QVariant insertRow(const SchedulerEvent& event);
    // The update of a stored row, checked; `dropExceptions` also deletes the series' changed and
    // deleted occurrences in the same transaction.
    void writeUpdate(const SchedulerEvent& event, bool dropExceptions);
    // " AND <column>=:W0 ..." for the checked columns as read.
    QString checkClause(const QVariantMap& asRead, QVariantMap& params) const;
    // After a checked statement matched no row: changed or deleted, as the row now is.
    [[noreturn]] void refuse(const QVariant& id);
    // The series row still holds what was read, and the occurrence has no row of its own yet.
    bool seriesStillAsRead(const SchedulerEvent& series, int occurrenceIndex);

    QPointer<DbConnection> m_connection;
    QString m_table;
    SchedulerFieldMap m_map;
    SchedulerEvents m_events;
    SchedulerEvents m_shown;
    QHash<QString, int> m_shownByKey;
    QDateTime m_from;
    QDateTime m_to;
    bool m_loaded = false;
};
