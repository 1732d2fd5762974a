/*
 * Reads the appointments of one table for a range of time into a list in memory and writes each
 * change to the table by key. A load replaces the whole list; insert, update and remove run their
 * statement first and then adjust the list and emit eventsChanged, so listeners see what the
 * database accepted. The list is also the baseline for updates: an event must be loaded before it
 * can be changed, and the difference from the loaded copy decides which columns are written. Table
 * and column names are checked once in the constructor because they are pasted into the SQL text,
 * while values are bound.
 */
#include "platform/scheduler/SchedulerStorage.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
bool isPlainIdentifier(const QString& name)
{
    // A statement can bind values but not names, so only letters, digits and underscores pass, and
    // not a digit first. A qualified name such as dbo.Events, a name with a space and an empty
    // name are all refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Keys and resource ids come back as int, qlonglong or text depending on the driver.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null matches only null; without this test a null would equal an empty text, as both turn
    // into "". Past it, the number 7 and the text "7" count as the same key.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

int fieldAt(const QStringList& fields, const QString& name)
{
    // Ignores case because a driver may report column names in another case than the map gives.
    // The first match wins.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

SchedulerDbStorage::SchedulerDbStorage(DbConnection* connection, const QString& table,
                                       const SchedulerFieldMap& map, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_table(table)
    , m_map(map)
{
    // Columns that no statement here names, such as the parent or the reminder, are checked too,
    // so each entry of the map must hold a usable name.
    QStringList names{table,          map.id,         map.parentId,     map.type,        map.options,
                      map.recurrenceIndex, map.recurrenceInfo, map.resourceId, map.location, map.message,
                      map.reminderDate, map.reminderMinutes, map.state,   map.labelColor,  map.actualStart,
                      map.actualFinish, map.caption,    map.start,        map.finish};
    names += map.customFields;
    for (const QString& name : std::as_const(names)) {
        if (!isPlainIdentifier(name))
            throw DbError(QStringLiteral("The scheduler cannot use the column \"%1\".").arg(name));
    }
}

QString SchedulerDbStorage::deletedMessage()
{
    return QStringLiteral("لم يعد هذا الموعد موجوداً: ربما حذفه مستخدم آخر.");
}

QString SchedulerDbStorage::selectAll() const
{
    return QStringLiteral("SELECT * FROM %1").arg(m_table);
}

SchedulerEvent SchedulerDbStorage::eventFromRow(const QStringList& fields, const QVector<QVariant>& row) const
{
    // A column that the result does not have reads as null, which gives an empty text, type 0 or
    // an invalid time instead of an error.
    const auto value = [&](const QString& name) {
        const int i = fieldAt(fields, name);
        return i < 0 ? QVariant() : plainValue(row.at(i));
    };
    SchedulerEvent event;
    event.id = value(m_map.id);
    event.start = SqlDates::fromDb(value(m_map.start));
    event.finish = SqlDates::fromDb(value(m_map.finish));
    event.actualStart = SqlDates::fromDb(value(m_map.actualStart));
    event.actualFinish = SqlDates::fromDb(value(m_map.actualFinish));
    event.resourceId = value(m_map.resourceId);
    event.caption = value(m_map.caption).toString();
    event.location = value(m_map.location).toString();
    event.message = value(m_map.message).toString();
    event.type = value(m_map.type).toInt();
    const QVariant recurrence = value(m_map.recurrenceInfo);
    // Only the presence of recurrence data matters here: NULL and zero bytes both mean a single
    // appointment, and the content is not interpreted.
    event.hasRecurrence = !recurrence.isNull() && !recurrence.toByteArray().isEmpty();
    for (const QString& custom : std::as_const(m_map.customFields))
        event.customFields.insert(custom, value(custom));
    // A row written without an end (by hand, by an older program) shows as a moment.
    if (event.start.isValid() && (!event.finish.isValid() || event.finish < event.start))
        event.finish = event.start;
    // A filled-in end exists only in memory. updateEvent compares with this same copy, so the
    // finish column is not written until the finish itself changes.
    return event;
}

// An event counts as in range when it begins before the end and finishes at or after the start.
// For 1 May 00:00 to 2 May 00:00, one ending exactly at 1 May 00:00 is read, and one beginning at
// 2 May 00:00 is not.
void SchedulerDbStorage::load(const QDateTime& from, const QDateTime& to)
{
    if (!m_connection)
        throw DbError(QStringLiteral("The scheduler has no database connection."));
    // The stored range of the row decides (a series is read while any of it is in view); rows
    // without a range fall back to their own start and end.
    const QString sql = selectAll()
                        + QStringLiteral(" WHERE COALESCE(%1, %2) < :RangeEnd AND COALESCE(%3, %4) >= :RangeStart"
                                         " ORDER BY %2, %5")
                              .arg(m_map.actualStart, m_map.start, m_map.actualFinish, m_map.finish, m_map.id);
    const QueryRows rows = fetchAllRows(*m_connection, sql,
                                        {{QStringLiteral("RangeStart"), SqlDates::toDb(from)},
                                         {QStringLiteral("RangeEnd"), SqlDates::toDb(to)}});
    // The new list is built apart and the members are replaced only after the read has succeeded,
    // so a failed query leaves the earlier events and range in place.
    SchedulerEvents events;
    events.reserve(rows.rows.size());
    for (const auto& row : rows.rows) {
        SchedulerEvent event = eventFromRow(rows.fields, row);
        // A row can pass the range test through its stored range and still have no start of its
        // own; such a row has no place in a day and is left out.
        if (event.start.isValid())
            events.append(std::move(event));
    }
    m_events = std::move(events);
    m_from = from;
    m_to = to;
    m_loaded = true;
    emit eventsChanged();
}

void SchedulerDbStorage::refresh()
{
    // Before the first load there is no range to read again, so the call does nothing.
    if (m_loaded)
        load(m_from, m_to);
}

int SchedulerDbStorage::indexOf(const QVariant& id) const
{
    // A null id marks an event not yet stored. sameValue would treat two nulls as equal, so
    // without this an unsaved event could match another one.
    if (id.isNull())
        return -1;
    for (int i = 0; i < m_events.size(); ++i) {
        if (sameValue(m_events.at(i).id, id))
            return i;
    }
    return -1;
}

const SchedulerEvent* SchedulerDbStorage::find(const QVariant& id) const
{
    // The pointer leads into the list itself and holds only until the list next changes; copy the
    // event when it is needed beyond that.
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_events.at(i);
}

void SchedulerDbStorage::putEvent(const SchedulerEvent& event)
{
    // A new event goes to the end of the list, out of the order by start, until the next load
    // sorts it. The caller emits eventsChanged.
    const int i = indexOf(event.id);
    if (i >= 0)
        m_events[i] = event;
    else
        m_events.append(event);
}

void SchedulerDbStorage::dropEvent(const QVariant& id)
{
    const int i = indexOf(id);
    if (i >= 0)
        m_events.remove(i);
}

void SchedulerDbStorage::insertEvent(SchedulerEvent& event)
{
    if (!m_connection)
        throw DbError(QStringLiteral("The scheduler has no database connection."));
    // A single appointment's stored range always equals its own times, because load selects by
    // that range. Only a recurring one with a valid range keeps what it was given.
    if (!event.actualStart.isValid() || !event.hasRecurrence)
        event.actualStart = event.start;
    if (!event.actualFinish.isValid() || !event.hasRecurrence)
        event.actualFinish = event.finish;
    QStringList columns;
    QVariantMap params;
    // Null values are left out, so the database applies its column default. The number is taken
    // before the column is appended, which keeps holders and columns in step: four times take P0
    // to P3, and with no resource the caption becomes P4, not P5.
    const auto add = [&](const QString& column, const QVariant& value) {
        if (value.isNull())
            return;
        params.insert(QStringLiteral("P%1").arg(columns.size()), value);
        columns << column;
    };
    add(m_map.start, SqlDates::toDb(event.start));
    add(m_map.finish, SqlDates::toDb(event.finish));
    add(m_map.actualStart, SqlDates::toDb(event.actualStart));
    add(m_map.actualFinish, SqlDates::toDb(event.actualFinish));
    add(m_map.resourceId, event.resourceId);
    add(m_map.caption, event.caption);
    add(m_map.location, textOrNull(event.location));
    add(m_map.message, textOrNull(event.message));
    add(m_map.type, event.type);
    for (const QString& custom : std::as_const(m_map.customFields))
        add(custom, event.customFields.value(custom));
    QStringList holders;
    for (int i = 0; i < columns.size(); ++i)
        holders << QStringLiteral(":P%1").arg(i);
    const ExecResult result = m_connection->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                     .arg(m_table, columns.join(QLatin1Char(',')),
                                                          holders.join(QLatin1Char(','))),
                                                 params);
    // Later updates and deletes find the row by its key, so an insert that yields none is reported
    // as an error although the statement has run.
    if (!result.lastInsertId.isValid() || result.lastInsertId.isNull())
        throw DbError(QStringLiteral("The appointment was stored without a key."));
    event.id = result.lastInsertId;
    // The row is read back so that the caller and the list hold what the database really stored,
    // including defaults. If it is already gone, the event keeps the caller's values and the new
    // id.
    if (refreshEvent(event.id)) {
        if (const SchedulerEvent* stored = find(event.id))
            event = *stored;
    }
    emit eventsChanged();
}

void SchedulerDbStorage::updateEvent(const SchedulerEvent& changed)
{
    if (!m_connection)
        throw DbError(QStringLiteral("The scheduler has no database connection."));
    const SchedulerEvent* storedPtr = find(changed.id);
    if (!storedPtr)
        throw DbError(deletedMessage());
    // A copy, since find points into the list and the steps below change that list.
    const SchedulerEvent stored = *storedPtr;
    SchedulerEvent event = changed;
    if (event.hasRecurrence) {
        // A series keeps its range; it moves with its first occurrence and grows with its length.
        const qint64 shift = stored.start.secsTo(event.start);
        // Old length minus new length, so it is negative when the event gets longer. Moving
        // 09:00-10:00 to 10:00-11:30 gives shift 3600 and growth -1800; the series then ends 3600
        // + 1800 = 5400 seconds later, just as far as the finish moved.
        const qint64 growth = stored.start.secsTo(stored.finish) - event.start.secsTo(event.finish);
        if (stored.actualStart.isValid())
            event.actualStart = stored.actualStart.addSecs(shift);
        if (stored.actualFinish.isValid())
            event.actualFinish = stored.actualFinish.addSecs(shift - growth);
    } else {
        event.actualStart = event.start;
        event.actualFinish = event.finish;
    }

    QStringList assignments;
    QVariantMap params;
    // Unlike the insert, a null is bound here and not skipped, as that is how a column is cleared.
    const auto set = [&](const QString& column, const QVariant& value) {
        const QString holder = QStringLiteral("P%1").arg(assignments.size());
        params.insert(holder, value);
        assignments << column + QStringLiteral("=:") + holder;
    };
    const auto setTime = [&](const QString& column, const QDateTime& now, const QDateTime& before) {
        if (now != before || now.isValid() != before.isValid())
            set(column, SqlDates::toDb(now));
    };
    setTime(m_map.start, event.start, stored.start);
    setTime(m_map.finish, event.finish, stored.finish);
    setTime(m_map.actualStart, event.actualStart, stored.actualStart);
    setTime(m_map.actualFinish, event.actualFinish, stored.actualFinish);
    if (!sameValue(event.resourceId, stored.resourceId))
        set(m_map.resourceId, event.resourceId);
    if (event.caption != stored.caption)
        set(m_map.caption, event.caption);
    if (event.location != stored.location)
        set(m_map.location, textOrNull(event.location));
    if (event.message != stored.message)
        set(m_map.message, textOrNull(event.message));
    if (event.type != stored.type)
        set(m_map.type, event.type);
    for (const QString& custom : std::as_const(m_map.customFields)) {
        const QVariant now = event.customFields.value(custom);
        if (!sameValue(now, stored.customFields.value(custom)))
            set(custom, now);
    }
    // With no difference there is nothing to write, and an UPDATE with an empty SET list would not
    // be valid SQL. No signal is sent either.
    if (assignments.isEmpty())
        return;
    params.insert(QStringLiteral("Key"), stored.id);
    const ExecResult result = m_connection->exec(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3=:Key").arg(m_table, assignments.join(QLatin1Char(',')), m_map.id),
        params);
    if (result.rowsAffected == 0) {
        // Another workstation deleted it: show it gone rather than write it back.
        dropEvent(stored.id);
        emit eventsChanged();
        throw DbError(deletedMessage());
    }
    // The list takes the local copy without a new read. Columns changed meanwhile by others stay
    // untouched in the table and appear here with the next read.
    putEvent(event);
    emit eventsChanged();
}

void SchedulerDbStorage::removeEvent(const QVariant& id)
{
    if (!m_connection)
        throw DbError(QStringLiteral("The scheduler has no database connection."));
    const ExecResult result = m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2=:Key").arg(m_table, m_map.id),
                                                 {{QStringLiteral("Key"), id}});
    // Whether this statement or someone else deleted the row, it is gone, so the list drops it and
    // listeners hear of it before the error is thrown. If the statement itself throws, the list
    // stays as it was.
    dropEvent(id);
    emit eventsChanged();
    if (result.rowsAffected == 0)
        throw DbError(deletedMessage());
}

bool SchedulerDbStorage::refreshEvent(const QVariant& id)
{
    if (!m_connection)
        throw DbError(QStringLiteral("The scheduler has no database connection."));
    const QueryRows rows = fetchAllRows(*m_connection, selectAll() + QStringLiteral(" WHERE %1=:Key").arg(m_map.id),
                                        {{QStringLiteral("Key"), id}});
    if (rows.rows.isEmpty()) {
        dropEvent(id);
        emit eventsChanged();
        return false;
    }
    SchedulerEvent event = eventFromRow(rows.fields, rows.rows.first());
    // A row that has lost its start is treated like a deleted one: it leaves the list and the
    // result is false.
    if (event.start.isValid())
        putEvent(event);
    else
        dropEvent(id);
    emit eventsChanged();
    return event.start.isValid();
}

SchedulerResources SchedulerDbStorage::readResources(DbConnection& connection, const QString& sql,
                                                     const QString& idField, const QString& nameField)
{
    const QueryRows rows = fetchAllRows(connection, sql, {});
    const int idIdx = fieldAt(rows.fields, idField);
    const int nameIdx = fieldAt(rows.fields, nameField);
    // Checked even when there are no rows, so a wrong field name shows up as an error and not as
    // an empty list.
    if (idIdx < 0 || nameIdx < 0)
        throw DbError(QStringLiteral("The resources have no field \"%1\" or \"%2\".").arg(idField, nameField));
    SchedulerResources resources;
    // The resources keep the order of the rows, so the statement's ORDER BY decides it.
    for (const auto& row : rows.rows)
        resources.append({plainValue(row.at(idIdx)), row.at(nameIdx).toString()});
    return resources;
}
