/*
 * Keeps the appointments of one table in memory and writes changes back. load() reads the rows of
 * a time range into m_events, and rebuildShown() derives from them what the view draws, turning
 * each series into its single occurrences. A write settles the times and the stored range, then
 * goes through only if the row still holds the checked values that were read; otherwise refuse()
 * re-reads and throws. After a successful write the rows are read again, so memory follows the
 * database. Occurrences changed or deleted alone are rows of their own, tied to their series by
 * its key and their number in it.
 */
#include "platform/scheduler/SchedulerStorage.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"
#include "platform/scheduler/SchedulerLog.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
// Table and column names cannot be bound as parameters and are put into the SQL text, so the
// constructor lets through plain names alone. An empty name, a space, a quote or a dot is refused,
// which means that a name with a schema prefix does not pass either.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Keys and resource ids come back as int, qlonglong or text depending on the driver.
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Nulls are settled first because a null and an empty text both turn into an empty string
    // below and would count as equal.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    // Compared as text, the number 7 and the text "7" are the same key.
    return a.toString() == b.toString();
}

// An emptied text is stored as NULL. It reads back as an empty string, so the event looks the same
// after a round trip.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Upper and lower case do not matter, since a database may return names in another case than the
// map has them. Gives -1 for a column the result lacks, which eventFromRow() reads as null; with a
// repeated name the first one counts.
int fieldAt(const QStringList& fields, const QString& name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Where each mapped column stands in a result, found once per result.
struct RowColumns
{
    int id, parentId, type, recurrenceIndex, recurrenceInfo, resourceId, location, message, actualStart,
        actualFinish, caption, start, finish;
    // Runs parallel to map.customFields, with -1 kept for a missing column, so that position i
    // means the same field in both lists.
    QVector<int> custom;

    RowColumns(const QStringList& fields, const SchedulerFieldMap& map)
        : id(fieldAt(fields, map.id))
        , parentId(fieldAt(fields, map.parentId))
        , type(fieldAt(fields, map.type))
        , recurrenceIndex(fieldAt(fields, map.recurrenceIndex))
        , recurrenceInfo(fieldAt(fields, map.recurrenceInfo))
        , resourceId(fieldAt(fields, map.resourceId))
        , location(fieldAt(fields, map.location))
        , message(fieldAt(fields, map.message))
        , actualStart(fieldAt(fields, map.actualStart))
        , actualFinish(fieldAt(fields, map.actualFinish))
        , caption(fieldAt(fields, map.caption))
        , start(fieldAt(fields, map.start))
        , finish(fieldAt(fields, map.finish))
    {
        for (const QString& name : map.customFields)
            custom << fieldAt(fields, name);
    }
};

// An invalid QDateTime stands for a stored value that holds no date and time.
QDateTime wallMoment(const QVariant& stored)
{
    QDate day;
    QTime time;
    if (!SqlDates::partsOf(stored, day, time))
        return {};
    return WallClock::at(day, time);
}

// The start and finish of an event as they will be read back: the start at a time that exists
// (the second showing of a repeated time), the finish after it by the event's real length.
void settleTimes(SchedulerEvent& event)
{
    // A reference into the event, so the length must be worked out before event.start is replaced
    // further down.
    const QDateTime& start = event.start;
    // The date and the time are tested separately, not through isValid(): a time skipped by a
    // clock change can make the whole QDateTime invalid although both parts are good, and
    // WallClock::at() then finds a time that exists.
    if (!start.date().isValid() || !start.time().isValid())
        throw DbError(QStringLiteral("The appointment has no start."));
    const QDateTime settled = WallClock::at(start.date(), start.time());
    // Seconds really elapsed, so 09:00 to 09:30 gives 1800. If one end is invalid as a moment but
    // the finish has usable parts, both ends are settled before measuring. An event with no usable
    // finish, or one before its start, ends up with length 0.
    qint64 length = 0;
    if (start.isValid() && event.finish.isValid())
        length = WallClock::secondsBetween(start, event.finish);
    else if (event.finish.date().isValid() && event.finish.time().isValid())
        length = WallClock::secondsBetween(settled, WallClock::at(event.finish.date(), event.finish.time()));
    event.start = settled;
    event.finish = WallClock::storableFinish(settled, qMax<qint64>(0, length));
}

} // namespace

// A null connection is accepted here and reported by requireConnection() at the first call that
// needs it. A name that fails the check throws, so no storage exists with a map it cannot put into
// SQL.
SchedulerDbStorage::SchedulerDbStorage(DbConnection* connection, const QString& table,
                                       const SchedulerFieldMap& map, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_table(table)
    , m_map(map)
{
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

// Written as the end of a series that never ends, so the range condition in load() finds that
// series in any later view.
QDateTime SchedulerDbStorage::farDate()
{
    // As a UTC value it is written as it stands in every zone.
    return QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC);
}

QString SchedulerDbStorage::deletedMessage()
{
    return QStringLiteral("لم يعد هذا الموعد موجوداً: ربما حذفه مستخدم آخر.");
}

QString SchedulerDbStorage::changedMessage()
{
    return QStringLiteral("غيّر مستخدم آخر هذا الموعد بعد أن قرأه هذا الجهاز، فلم يُحفظ تعديلك. يظهر الموعد الآن كما هو "
                          "محفوظ؛ أعد التعديل إن لزم.");
}

// Shared with the recurrence dialog, which gives the same refusal before the event ever reaches
// the storage.
QString SchedulerDbStorage::noOccurrenceMessage()
{
    return QStringLiteral("لا يقع أي موعد من هذه السلسلة قبل تاريخ نهايتها.");
}

// Selects by star and finds the columns by name afterwards, so the order of the table's columns
// does not matter and further columns do no harm.
QString SchedulerDbStorage::selectAll() const
{
    return QStringLiteral("SELECT * FROM %1").arg(m_table);
}

void SchedulerDbStorage::requireConnection() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("The scheduler has no database connection."));
}

namespace {
// The result may have an invalid start when the row holds none; load() and refreshEvent() both
// leave such an event out.
SchedulerEvent eventFromRow(const SchedulerFieldMap& map, const RowColumns& at, const QVector<QVariant>& row)
{
    // A column missing from the result and a NULL in it give the same null value.
    const auto value = [&](int i) { return i < 0 ? QVariant() : plainValue(row.at(i)); };
    SchedulerEvent event;
    event.id = value(at.id);
    QDate day;
    QTime time;
    if (SqlDates::partsOf(value(at.start), day, time))
        event.start = WallClock::at(day, time);
    // A row written without an end (by hand, by an older program), or with its end first, shows
    // as a moment.
    if (event.start.isValid()) {
        event.finish = SqlDates::partsOf(value(at.finish), day, time) ? WallClock::finishAfter(event.start, day, time)
                                                                       : event.start;
    }
    event.actualStart = wallMoment(value(at.actualStart));
    event.actualFinish = wallMoment(value(at.actualFinish));
    event.resourceId = value(at.resourceId);
    event.caption = value(at.caption).toString();
    event.location = value(at.location).toString();
    event.message = value(at.message).toString();
    event.type = value(at.type).toInt();
    event.parentId = value(at.parentId);
    const QVariant index = value(at.recurrenceIndex);
    // A null would turn into 0 through toInt(), and 0 is the number of a series' first occurrence.
    event.recurrenceIndex = index.isNull() ? -1 : index.toInt();
    const QVariant recurrence = value(at.recurrenceInfo);
    if (!recurrence.isNull())
        event.recurrenceText = recurrence.toByteArray();
    // When the text cannot be read the optional stays empty but the bytes remain in
    // recurrenceText, which is what recurrenceUnreadable() looks for.
    if (!event.recurrenceText.isEmpty())
        event.recurrence = RecurrenceInfo::fromText(event.recurrenceText);
    for (int i = 0; i < map.customFields.size(); ++i)
        event.customFields.insert(map.customFields.at(i), value(at.custom.at(i)));
    // These columns decide whether a later write is refused: time, resource, kind and pattern.
    // Caption, location, message and custom fields are not among them, so another user's new
    // caption does not block a move. A column missing from the result is left out, as the check
    // clause would otherwise name it.
    for (const auto& [column, i] : {std::pair{map.start, at.start}, std::pair{map.finish, at.finish},
                                    std::pair{map.resourceId, at.resourceId}, std::pair{map.type, at.type},
                                    std::pair{map.recurrenceInfo, at.recurrenceInfo}}) {
        if (i >= 0)
            event.asRead.insert(column, value(i));
    }
    return event;
}
} // namespace

void SchedulerDbStorage::load(const QDateTime& from, const QDateTime& to)
{
    requireConnection();
    // The stored range of the row decides (a series is read while any of it is in view); rows
    // without a range fall back to their own start and end. The changed and deleted occurrences
    // of every series read come with it, wherever they stand.
    const QString meets = QStringLiteral("COALESCE(%1, %2) < :%5 AND COALESCE(%3, %4) >= :%6");
    // The range condition stands twice, once for the rows themselves and once for the series whose
    // exceptions are fetched, and each copy has its own parameter names. The lower bound uses >=,
    // so an appointment without length at the very start of the range is read as well.
    const QString sql =
        selectAll()
        + QStringLiteral(" WHERE (%1) OR %2 IN (SELECT %3 FROM %4 WHERE %5) ORDER BY %6, %3")
              .arg(meets.arg(m_map.actualStart, m_map.start, m_map.actualFinish, m_map.finish,
                             QStringLiteral("RangeEnd"), QStringLiteral("RangeStart")),
                   m_map.parentId, m_map.id, m_table,
                   meets.arg(m_map.actualStart, m_map.start, m_map.actualFinish, m_map.finish,
                             QStringLiteral("SeriesRangeEnd"), QStringLiteral("SeriesRangeStart")),
                   m_map.start);
    const QVariant rangeStart = SqlDates::toDb(from);
    const QVariant rangeEnd = SqlDates::toDb(to);
    const QueryRows rows = fetchAllRows(*m_connection, sql,
                                        {{QStringLiteral("RangeStart"), rangeStart},
                                         {QStringLiteral("RangeEnd"), rangeEnd},
                                         {QStringLiteral("SeriesRangeStart"), rangeStart},
                                         {QStringLiteral("SeriesRangeEnd"), rangeEnd}});
    SchedulerEvents events;
    events.reserve(rows.rows.size());
    const RowColumns columns(rows.fields, m_map);
    for (const auto& row : rows.rows) {
        // An event without a valid start has no place in the view and is passed over.
        SchedulerEvent event = eventFromRow(m_map, columns, row);
        if (event.start.isValid())
            events.append(std::move(event));
    }
    // The members change only after the query and the conversion have succeeded; if either throws,
    // the previous rows and range stay as they were.
    m_events = std::move(events);
    m_from = from;
    m_to = to;
    m_loaded = true;
    rebuildShown();
    emit eventsChanged();
}

// Does nothing before the first load(). A failed read throws to the caller here, unlike in
// rereadAfterWrite().
void SchedulerDbStorage::refresh()
{
    if (m_loaded)
        load(m_from, m_to);
}

// Called when the outcome of a write is already settled, so a failed read is logged and not
// thrown: the caller would take an exception for a failed write. Before the first load() there is
// no range to repeat, and just the one row is read.
void SchedulerDbStorage::rereadAfterWrite(const QVariant& id)
{
    try {
        if (m_loaded)
            load(m_from, m_to);
        else if (!id.isNull())
            refreshEvent(id);
    } catch (const std::exception& error) {
        // The write stands; what is shown stays until the next read.
        qCInfo(lcScheduler) << "re-read after a write failed:" << error.what();
        // The caller may have dropped a row from m_events beforehand, so the shown list is rebuilt
        // from memory even without fresh data.
        rebuildShown();
        emit eventsChanged();
    }
}

// A copy of the series row set at one of its days. With a null id and a series id, key() gives for
// example "42#3" for number 3 of series 42. The copy keeps the pattern and the Series type, so
// isSeries() is true for it too; isOccurrence() is what tells them apart.
SchedulerEvent SchedulerDbStorage::occurrenceOf(const SchedulerEvent& series, int index, const QDate& day)
{
    SchedulerEvent occurrence = series;
    occurrence.id = QVariant();
    occurrence.asRead.clear();
    occurrence.seriesId = series.id;
    occurrence.occurrenceIndex = index;
    // Measured in real seconds from the series row, so the occurrences share one length even when
    // a clock change falls inside one of them.
    const qint64 length = qMax<qint64>(0, WallClock::secondsBetween(series.start, series.finish));
    occurrence.start = WallClock::at(day, series.start.time());
    occurrence.finish = WallClock::storableFinish(occurrence.start, length);
    // Start and pattern start are equal at first. When the user drags the occurrence, patternStart
    // still says where it came from, and removeOccurrence() and moveSeries() rely on that.
    occurrence.patternStart = occurrence.start;
    occurrence.actualStart = occurrence.start;
    occurrence.actualFinish = occurrence.finish;
    return occurrence;
}

// Goes over the rows twice, because an exception may stand before or after its series in the list:
// the first pass notes which numbers have rows of their own, the second builds what is shown.
// m_shownByKey holds positions in m_shown, so the two are cleared and filled together.
void SchedulerDbStorage::rebuildShown()
{
    m_shown.clear();
    m_shownByKey.clear();
    if (!m_loaded)
        return;
    QHash<QString, QSet<int>> taken; // series id -> numbers of occurrences with a row of their own
    QHash<QString, int> seriesRows;
    for (int i = 0; i < m_events.size(); ++i) {
        const SchedulerEvent& e = m_events.at(i);
        // A row without a parent or a number cannot be matched to an occurrence and takes none
        // away.
        if ((e.type == SchedulerEvent::ChangedOccurrence || e.type == SchedulerEvent::DeletedOccurrence)
            && !e.parentId.isNull() && e.recurrenceIndex >= 0)
            taken[e.parentId.toString()].insert(e.recurrenceIndex);
        if (e.isSeries())
            seriesRows.insert(e.id.toString(), i);
    }
    // The range excludes its end. With a view from midnight, an event from 23:00 to that midnight
    // is out, while one without length at midnight is let in by the second half of the test.
    const auto overlaps = [this](const SchedulerEvent& e) {
        return e.start < m_to && (e.finish > m_from || e.start >= m_from);
    };
    // The order matters: the size before the append is the new element's position, and the key has
    // to be read before the event is moved from.
    const auto show = [this](SchedulerEvent&& e) {
        m_shownByKey.insert(e.key(), m_shown.size());
        m_shown.append(std::move(e));
    };
    // When the range ends at midnight, that day is no longer part of it: an end on the 15th at
    // 00:00 gives the 14th as last day, an end on the 15th at 12:00 gives the 15th.
    const QDate lastDay = m_to.time() == QTime(0, 0) ? m_to.date().addDays(-1) : m_to.date();
    for (const SchedulerEvent& row : std::as_const(m_events)) {
        // Its work was done in the first pass, where it took its number away from the series.
        if (row.type == SchedulerEvent::DeletedOccurrence)
            continue;
        if (row.type == SchedulerEvent::ChangedOccurrence) {
            if (!overlaps(row))
                continue;
            SchedulerEvent shown = row;
            if (!row.parentId.isNull()) {
                shown.seriesId = row.parentId;
                shown.occurrenceIndex = row.recurrenceIndex;
                // The series may not be among the rows held; the changed occurrence is then shown
                // all the same, without a pattern start. Since seriesRows lists rows with a
                // readable pattern alone, the pattern can be used below without a test.
                const int s = seriesRows.value(row.parentId.toString(), -1);
                if (s >= 0) {
                    const SchedulerEvent& series = m_events.at(s);
                    const QDate day = series.recurrence->occurrenceDay(series.start.date(), row.recurrenceIndex);
                    if (day.isValid())
                        shown.patternStart = WallClock::at(day, series.start.time());
                }
            }
            show(std::move(shown));
            continue;
        }
        if (row.isSeries()) {
            const qint64 length = qMax<qint64>(0, WallClock::secondsBetween(row.start, row.finish));
            // An occurrence that starts before the view may reach into it, so the search begins
            // earlier by the length in whole days plus one. For 90 minutes that is 5400 / 86400 =
            // 0, plus 1, so 1 day; for three days it is 4. What this brings in too many,
            // overlaps() takes out again.
            const int spanDays = int(length / 86400) + 1;
            const QSet<int> own = taken.value(row.id.toString());
            const QVector<RecurrenceInfo::Occurrence> occurrences =
                row.recurrence->occurrencesBetween(row.start.date(), m_from.date().addDays(-spanDays), lastDay);
            for (const RecurrenceInfo::Occurrence& o : occurrences) {
                if (own.contains(o.index))
                    continue;
                SchedulerEvent occurrence = occurrenceOf(row, o.index, o.day);
                if (overlaps(occurrence))
                    show(std::move(occurrence));
            }
            continue;
        }
        // Ordinary rows and rows with an unreadable pattern are shown once, at their own time.
        show(SchedulerEvent(row));
    }
}

// A null id finds nothing. Without this test it would match the first event with a null id, as
// sameValue() holds two nulls to be equal.
int SchedulerDbStorage::indexOf(const QVariant& id) const
{
    if (id.isNull())
        return -1;
    for (int i = 0; i < m_events.size(); ++i) {
        if (sameValue(m_events.at(i).id, id))
            return i;
    }
    return -1;
}

// The pointer leads into m_events and is good until that list next changes. A write or a re-read
// changes it, so the writing methods copy the event before they go on.
const SchedulerEvent* SchedulerDbStorage::find(const QVariant& id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &m_events.at(i);
}

// The position holds until the next rebuildShown().
int SchedulerDbStorage::shownIndexOf(const QString& key) const
{
    return key.isEmpty() ? -1 : m_shownByKey.value(key, -1);
}

// Null when the event is no occurrence, when its series is not held, or when the row no longer
// carries a readable pattern. The pointer is as short-lived as the one from find().
const SchedulerEvent* SchedulerDbStorage::seriesOf(const SchedulerEvent& occurrence) const
{
    if (occurrence.seriesId.isNull())
        return nullptr;
    const SchedulerEvent* series = find(occurrence.seriesId);
    return series && series->isSeries() ? series : nullptr;
}

// Looks at the rows in memory alone. That is enough for a series read by load(), which brings its
// changed and deleted occurrences along wherever they stand.
bool SchedulerDbStorage::hasExceptions(const QVariant& seriesId) const
{
    if (seriesId.isNull())
        return false;
    return std::any_of(m_events.cbegin(), m_events.cend(),
                       [&](const SchedulerEvent& e) { return sameValue(e.parentId, seriesId); });
}

// Changes the stored rows without touching the shown list; the caller runs rebuildShown()
// afterwards. The same goes for dropEvent().
void SchedulerDbStorage::putEvent(const SchedulerEvent& event)
{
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

// Gives the event the range its row is stored with, and for a series first moves the start to the
// first day that fits the pattern. An appointment on a Tuesday made weekly on Thursdays goes to
// that Thursday at the same time and with the same length. Returns false, with the event
// unchanged, when the pattern has no occurrence from there on.
bool SchedulerDbStorage::settleRange(SchedulerEvent& event)
{
    if (event.isSeries()) {
        const RecurrenceInfo& pattern = *event.recurrence;
        const qint64 length = qMax<qint64>(0, WallClock::secondsBetween(event.start, event.finish));
        const QDate first = pattern.firstOnOrAfter(event.start.date());
        if (!first.isValid() || !pattern.occurrenceDay(first, 0).isValid())
            return false;
        const QTime time = event.start.time();
        event.type = SchedulerEvent::Series;
        event.start = WallClock::at(first, time);
        event.finish = WallClock::storableFinish(event.start, length);
        event.actualStart = event.start;
        const QDate last = pattern.lastDay(first);
        // The range reaches to the finish of the last occurrence: for 09:00 to 09:30 on three
        // Thursdays from the 4th, that is the 18th at 09:30. No last day means that the series
        // does not end.
        event.actualFinish = last.isValid() ? WallClock::storableFinish(WallClock::at(last, time), length) : farDate();
        return true;
    }
    // The range of an unreadable pattern cannot be worked out, so it is left to the callers.
    if (!event.recurrenceUnreadable()) {
        event.actualStart = event.start;
        event.actualFinish = event.finish;
    }
    return true;
}

// Turns the values as read into conditions for the end of a WHERE clause, and adds their
// parameters to the map the caller will bind. Each piece starts with AND, so a condition has to
// stand before it.
QString SchedulerDbStorage::checkClause(const QVariantMap& asRead, QVariantMap& params) const
{
    QString clause;
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) {
        // In SQL a comparison with NULL by = is not true even for a NULL column, so the row would
        // look changed.
        if (it.value().isNull()) {
            clause += QStringLiteral(" AND %1 IS NULL").arg(it.key());
        } else {
            // The name comes from the size of the map, which grows with each insert and so gives a
            // new number each time: with P0, P1 and Key present the next ones are W3 and W4.
            const QString holder = QStringLiteral("W%1").arg(params.size());
            params.insert(holder, it.value());
            clause += QStringLiteral(" AND %1=:%2").arg(it.key(), holder);
        }
    }
    return clause;
}

// Called when a write found no row that matches, and ends by throwing in every case. The count
// tells a row that is gone from one that holds other values, which decides the message. The
// callers call it after their transaction block has closed, since it queries and re-reads.
void SchedulerDbStorage::refuse(const QVariant& id)
{
    bool exists = false;
    try {
        exists = m_connection->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=:Key").arg(m_table, m_map.id),
                                      {{QStringLiteral("Key"), id}})
                     .toInt()
                 > 0;
    } catch (const std::exception& error) {
        qCInfo(lcScheduler) << "existence check failed:" << error.what();
    }
    // Dropped before the re-read, so that the row disappears from the view even if that read
    // fails.
    if (!exists)
        dropEvent(id);
    rereadAfterWrite(id);
    throw DbError(exists ? changedMessage() : deletedMessage());
}

// Opens no transaction itself; the occurrence methods call it within theirs, so that their check
// and the insert belong together.
QVariant SchedulerDbStorage::insertRow(const SchedulerEvent& event)
{
    QStringList columns;
    QVariantMap params;
    // Null values are left out of the statement, and the table's defaults apply to them. The
    // parameter's number is the column's position in the list, taken before the column is
    // appended; a skipped column uses up no number, so the holders built below run from P0 without
    // gaps.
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
    add(m_map.parentId, event.parentId);
    if (event.recurrenceIndex >= 0)
        add(m_map.recurrenceIndex, event.recurrenceIndex);
    if (!event.recurrenceText.isEmpty())
        add(m_map.recurrenceInfo, event.recurrenceText);
    for (const QString& custom : std::as_const(m_map.customFields))
        add(custom, event.customFields.value(custom));
    QStringList holders;
    for (int i = 0; i < columns.size(); ++i)
        holders << QStringLiteral(":P%1").arg(i);
    const ExecResult result = m_connection->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                     .arg(m_table, columns.join(QLatin1Char(',')),
                                                          holders.join(QLatin1Char(','))),
                                                 params);
    // Without its key the row could not be found again for a re-read or a later change.
    if (!result.lastInsertId.isValid() || result.lastInsertId.isNull())
        throw DbError(QStringLiteral("The appointment was stored without a key."));
    return result.lastInsertId;
}

// Works on a copy, so the caller's event is unchanged when the insert throws. On success it
// becomes the stored row, with its key.
void SchedulerDbStorage::insertEvent(SchedulerEvent& event)
{
    requireConnection();
    SchedulerEvent row = event;
    settleTimes(row);
    // An unreadable pattern that brings a complete range keeps it, as nothing better can be
    // computed. If its range is incomplete, settleRange() leaves it so, and the event's own start
    // and finish are used below.
    if (!row.recurrenceUnreadable() || !row.actualStart.isValid() || !row.actualFinish.isValid()) {
        if (!settleRange(row))
            throw DbError(noOccurrenceMessage());
        if (!row.actualStart.isValid() || !row.actualFinish.isValid()) {
            row.actualStart = row.start;
            row.actualFinish = row.finish;
        }
    }
    row.id = insertRow(row);
    event = row;
    // The row has a key of its own now and must no longer pass for an occurrence of the series it
    // may have been copied from.
    event.seriesId = QVariant();
    event.occurrenceIndex = -1;
    rereadAfterWrite(row.id);
    // The version just read carries the checked values in asRead. If the row lies outside the
    // loaded range it is not found, and the settled values stay.
    if (const SchedulerEvent* stored = find(row.id))
        event = *stored;
}

// The common path for changes to an existing row. It compares the event with the one in memory,
// writes just the columns that differ, and can delete the series' exceptions in the same
// transaction.
void SchedulerDbStorage::writeUpdate(const SchedulerEvent& changed, bool dropExceptions)
{
    requireConnection();
    const SchedulerEvent* storedPtr = find(changed.id);
    if (!storedPtr)
        throw DbError(deletedMessage());
    // A copy, because the re-read at the end replaces m_events and the pointer would then lead
    // nowhere.
    const SchedulerEvent stored = *storedPtr;
    SchedulerEvent event = changed;
    settleTimes(event);
    if (event.isSeries()) {
        if (!settleRange(event))
            throw DbError(noOccurrenceMessage());
    } else if (event.recurrenceUnreadable()) {
        // A pattern this program cannot read: the stored range moves with the row and grows
        // with its length, the best that can be said of it.
        const qint64 shift = WallClock::secondsBetween(stored.start, event.start);
        // Moving 10:00-11:00 to 10:00-11:30 on the next day gives a shift of 86400 and a growth of
        // 1800 seconds, so the stored range starts 86400 and ends 88200 seconds later.
        const qint64 growth = WallClock::secondsBetween(event.start, event.finish)
                              - WallClock::secondsBetween(stored.start, stored.finish);
        event.actualStart = stored.actualStart.isValid() ? WallClock::after(stored.actualStart, shift) : event.start;
        event.actualFinish =
            stored.actualFinish.isValid() ? WallClock::after(stored.actualFinish, shift + growth) : event.finish;
    } else {
        // A series whose pattern was taken away becomes an ordinary row; changed and deleted
        // occurrences keep their type.
        if (event.type == SchedulerEvent::Series)
            event.type = SchedulerEvent::Ordinary;
        event.actualStart = event.start;
        event.actualFinish = event.finish;
    }

    QStringList assignments;
    QVariantMap params;
    // Unlike insertRow(), this passes nulls on, since a column may have to be emptied.
    const auto set = [&](const QString& column, const QVariant& value) {
        const QString holder = QStringLiteral("P%1").arg(assignments.size());
        params.insert(holder, value);
        assignments << column + QStringLiteral("=:") + holder;
    };
    // The database form is compared as well, because two equal moments can be held in different
    // time zones and would then be written differently.
    const auto setTime = [&](const QString& column, const QDateTime& now, const QDateTime& before) {
        if (now != before || now.isValid() != before.isValid() || SqlDates::toDb(now) != SqlDates::toDb(before))
            set(column, SqlDates::toDb(now));
    };
    // Writing just the differing columns leaves another user's change to an unrelated text in
    // place.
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
    // The null is typed as bytes, so the driver is told what kind of column it is emptying.
    if (event.recurrenceText != stored.recurrenceText)
        set(m_map.recurrenceInfo, event.recurrenceText.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                                                 : QVariant(event.recurrenceText));
    for (const QString& custom : std::as_const(m_map.customFields)) {
        const QVariant now = event.customFields.value(custom);
        if (!sameValue(now, stored.customFields.value(custom)))
            set(custom, now);
    }
    // Nothing differs, so there is no statement, no re-read and no signal.
    if (assignments.isEmpty())
        return;
    params.insert(QStringLiteral("Key"), stored.id);
    // The values the caller's copy was read with come first. If the list was re-read while the
    // user was still editing, m_events already holds the newer values, and a check against those
    // would miss the other user's change.
    const QString check = checkClause(changed.asRead.isEmpty() ? stored.asRead : changed.asRead, params);
    bool matched = false;
    {
        // The row and its exceptions change together or not at all, and the commit is reached only
        // when the row matched.
        WriteTransaction scope(*m_connection);
        const ExecResult result = m_connection->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3=:Key%4")
                                                         .arg(m_table, assignments.join(QLatin1Char(',')), m_map.id, check),
                                                     params);
        matched = result.rowsAffected > 0;
        if (matched) {
            if (dropExceptions)
                m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2=:Key").arg(m_table, m_map.parentId),
                                   {{QStringLiteral("Key"), stored.id}});
            scope.commit();
        }
    }
    if (!matched)
        refuse(stored.id);
    rereadAfterWrite(stored.id);
}

// Decides whether the changed and deleted occurrences of a series survive the change, then leaves
// the write to writeUpdate(). A new time of day, caption or resource keeps them.
void SchedulerDbStorage::updateEvent(const SchedulerEvent& changed)
{
    const SchedulerEvent* stored = find(changed.id);
    bool dropExceptions = false;
    if (stored && stored->isSeries()) {
        // The numbers of the changed and deleted occurrences mean other days under another
        // pattern or another first day.
        SchedulerEvent settled = changed;
        // Settled on a copy first, since settleRange() may move the start to another day and that
        // final day is the one to compare. writeUpdate() starts again from the unsettled event and
        // settles it itself.
        const bool stillSeries = settled.isSeries() && settleRange(settled);
        dropExceptions = !stillSeries || settled.recurrenceText != stored->recurrenceText
                         || settled.start.date() != stored->start.date();
    }
    writeUpdate(changed, dropExceptions);
}

void SchedulerDbStorage::removeEvent(const QVariant& id)
{
    requireConnection();
    const SchedulerEvent* stored = find(id);
    QVariantMap params{{QStringLiteral("Key"), id}};
    // For a row not held in memory there are no values to compare, and the key alone selects it.
    const QString check = stored ? checkClause(stored->asRead, params) : QString();
    bool matched = false;
    {
        WriteTransaction scope(*m_connection);
        const ExecResult result = m_connection->exec(
            QStringLiteral("DELETE FROM %1 WHERE %2=:Key%3").arg(m_table, m_map.id, check), params);
        matched = result.rowsAffected > 0;
        if (matched) {
            // A series takes its changed and deleted occurrences with it.
            m_connection->exec(QStringLiteral("DELETE FROM %1 WHERE %2=:Key").arg(m_table, m_map.parentId),
                               {{QStringLiteral("Key"), id}});
            scope.commit();
        }
    }
    if (!matched)
        refuse(id);
    // Taken out of memory first, so that the view loses it even if the re-read fails.
    dropEvent(id);
    rereadAfterWrite(id);
}

// Answers two questions: does the series row still hold the values that were read, and has nobody
// given this occurrence a row yet? It has to run inside the transaction that inserts the new row,
// or another workstation could step in between the answer and the insert.
bool SchedulerDbStorage::seriesStillAsRead(const SchedulerEvent& series, int occurrenceIndex)
{
    QVariantMap params{{QStringLiteral("Key"), series.id}};
    const QString check = checkClause(series.asRead, params);
    const int same = m_connection->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=:Key%3").arg(m_table, m_map.id, check),
                                          params)
                         .toInt();
    if (same == 0)
        return false;
    // Counts changed and deleted occurrences alike, as either kind already takes this number.
    const int own = m_connection->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=:Key AND %3=:Index")
                                             .arg(m_table, m_map.parentId, m_map.recurrenceIndex),
                                         {{QStringLiteral("Key"), series.id}, {QStringLiteral("Index"), occurrenceIndex}})
                        .toInt();
    return own == 0;
}

// An occurrence that already has a row is simply updated. Any other gets a new row with its own
// times and texts, tied to the series by parent id and number, and rebuildShown() then leaves that
// number out of the series. Returns the key of the row.
QVariant SchedulerDbStorage::changeOccurrence(const SchedulerEvent& occurrence)
{
    requireConnection();
    if (occurrence.isStored()) {
        writeUpdate(occurrence, false);
        return occurrence.id;
    }
    const SchedulerEvent* series = seriesOf(occurrence);
    if (!series)
        throw DbError(deletedMessage());
    const SchedulerEvent seriesRow = *series;
    SchedulerEvent row = occurrence;
    row.seriesId = QVariant();
    row.occurrenceIndex = -1;
    row.type = SchedulerEvent::ChangedOccurrence;
    row.parentId = seriesRow.id;
    row.recurrenceIndex = occurrence.occurrenceIndex;
    // The occurrence came with a copy of the series' pattern; kept in the row, it would be stored
    // there as well.
    row.recurrence.reset();
    row.recurrenceText.clear();
    settleTimes(row);
    row.actualStart = row.start;
    row.actualFinish = row.finish;
    QVariant id;
    bool refused = false;
    {
        // Under the write lock, so that two workstations cannot both change the one occurrence.
        WriteTransaction scope(*m_connection);
        refused = !seriesStillAsRead(seriesRow, occurrence.occurrenceIndex);
        if (!refused) {
            id = insertRow(row);
            scope.commit();
        }
    }
    // The series row is the one to look up, as the occurrence itself has none.
    if (refused)
        refuse(seriesRow.id);
    rereadAfterWrite(id);
    return id;
}

// The pattern itself stays as it is: a deleted occurrence is a row that takes its number and is
// not drawn.
void SchedulerDbStorage::removeOccurrence(const SchedulerEvent& occurrence)
{
    requireConnection();
    if (occurrence.isStored()) {
        // A changed occurrence's row becomes a deleted one.
        SchedulerEvent row = occurrence;
        row.type = SchedulerEvent::DeletedOccurrence;
        writeUpdate(row, false);
        return;
    }
    const SchedulerEvent* series = seriesOf(occurrence);
    if (!series)
        throw DbError(deletedMessage());
    const SchedulerEvent seriesRow = *series;
    SchedulerEvent row;
    row.type = SchedulerEvent::DeletedOccurrence;
    row.parentId = seriesRow.id;
    row.recurrenceIndex = occurrence.occurrenceIndex;
    row.resourceId = seriesRow.resourceId;
    row.caption = seriesRow.caption;
    // Stored at the place the pattern gives it, even if the passed event has been moved since.
    row.start = occurrence.patternStart.isValid() ? occurrence.patternStart : occurrence.start;
    row.finish = WallClock::storableFinish(row.start, WallClock::secondsBetween(seriesRow.start, seriesRow.finish));
    row.actualStart = row.start;
    row.actualFinish = row.finish;
    bool refused = false;
    {
        WriteTransaction scope(*m_connection);
        refused = !seriesStillAsRead(seriesRow, occurrence.occurrenceIndex);
        if (!refused) {
            insertRow(row);
            scope.commit();
        }
    }
    if (refused)
        refuse(seriesRow.id);
    rereadAfterWrite(seriesRow.id);
}

// Moves the whole series by what was done to one of its occurrences: `before` is that occurrence
// as it was shown, `after` the same one as the user left it.
void SchedulerDbStorage::moveSeries(const SchedulerEvent& before, const SchedulerEvent& after)
{
    requireConnection();
    const SchedulerEvent* series = seriesOf(before);
    if (!series)
        throw DbError(deletedMessage());
    SchedulerEvent moved = *series;
    // Counted in days from the pattern's place for this occurrence. If the third one is dragged
    // from Monday the 15th to Wednesday the 17th, days is 2, and both the first day and the
    // pattern move by 2.
    const QDateTime from = before.patternStart.isValid() ? before.patternStart : before.start;
    const int days = int(from.date().daysTo(after.start.date()));
    const QDate first = moved.start.date().addDays(days);
    moved.setRecurrence(moved.recurrence->shiftedBy(days, first));
    // Time of day, length and resource come from the moved occurrence, so stretching one stretches
    // the series.
    const qint64 length = qMax<qint64>(0, WallClock::secondsBetween(after.start, after.finish));
    moved.start = WallClock::at(first, after.start.time());
    moved.finish = WallClock::storableFinish(moved.start, length);
    moved.resourceId = after.resourceId;
    // Changed and deleted occurrences keep their rows here, unlike in updateEvent(), which drops
    // them when the first day moves.
    writeUpdate(moved, false);
}

// Brings a single row up to date without reading the range again. Returns false when the row is
// gone or has no valid start, and in both cases it leaves memory too. The signal is sent either
// way.
bool SchedulerDbStorage::refreshEvent(const QVariant& id)
{
    requireConnection();
    const QueryRows rows = fetchAllRows(*m_connection, selectAll() + QStringLiteral(" WHERE %1=:Key").arg(m_map.id),
                                        {{QStringLiteral("Key"), id}});
    bool found = false;
    if (rows.rows.isEmpty()) {
        dropEvent(id);
    } else {
        const SchedulerEvent event = eventFromRow(m_map, RowColumns(rows.fields, m_map), rows.rows.first());
        found = event.start.isValid();
        if (found)
            putEvent(event);
        else
            dropEvent(id);
    }
    rebuildShown();
    emit eventsChanged();
    return found;
}

// Runs the caller's statement as given. The two field names are looked up in the result and not
// put into SQL, so they need not be plain identifiers. They are checked before the rows, so a
// wrong name throws even when the result is empty.
SchedulerResources SchedulerDbStorage::readResources(DbConnection& connection, const QString& sql,
                                                     const QString& idField, const QString& nameField)
{
    const QueryRows rows = fetchAllRows(connection, sql, {});
    const int idIdx = fieldAt(rows.fields, idField);
    const int nameIdx = fieldAt(rows.fields, nameField);
    if (idIdx < 0 || nameIdx < 0)
        throw DbError(QStringLiteral("The resources have no field \"%1\" or \"%2\".").arg(idField, nameField));
    SchedulerResources resources;
    for (const auto& row : rows.rows)
        resources.append({plainValue(row.at(idIdx)), row.at(nameIdx).toString()});
    return resources;
}
