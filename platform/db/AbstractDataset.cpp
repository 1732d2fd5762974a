/*
 * Serves the rows of a RowStore both through a cursor on one current row and as a Qt table model.
 * The cursor and the views count visible rows, while the row store and the content methods count
 * storage rows; m_visible translates, holding the storage numbers of the shown rows. Changing the
 * filter or the content rebuilds or patches that list between the model's begin and end calls, and
 * only then is currentRowChanged emitted, so listeners read the finished state. With no visible
 * row, m_current is -1.
 */
#include "platform/db/AbstractDataset.h"

#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <cmath>

namespace {

// "yyyy-MM-dd" with optional " HH:mm[:ss]": the stored date form, shown as a date.
bool looksLikeStoredDate(const QString& text)
{
    // The three lengths are a day alone, a day with minutes and a day with seconds. Only the shape
    // is tested: "2024-13-45" passes here and is left to the parser to judge.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19)
        return false;
    static const QString shape = QStringLiteral("dddd-dd-dd dd:dd:dd");
    for (int i = 0; i < text.size(); ++i) {
        const QChar want = shape.at(i);
        const QChar have = text.at(i);
        if (want == QLatin1Char('d') ? (have < QLatin1Char('0') || have > QLatin1Char('9')) : have != want)
            return false;
    }
    return true;
}

// Made from the day and the time, never through a local date-time (see SqlDates).
QString dateText(const QDate& day, const QTime& time)
{
    if (!day.isValid())
        return {};
    // Midnight counts as a day without a time. 09:30:15 is shown as 09:30, since seconds are
    // dropped.
    if (!time.isValid() || time == QTime(0, 0))
        return day.toString(DisplayFormats::day);
    return day.toString(DisplayFormats::day) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm"));
}

} // namespace

AbstractDataset::AbstractDataset(const QString& name, QObject* parent)
    : QAbstractTableModel(parent)
{
    setObjectName(name);
}

AbstractDataset::~AbstractDataset() = default;

int AbstractDataset::fieldIndex(const QString& field) const
{
    // Names match without regard to case or outer blanks; -1 means there is no such field.
    return m_fieldIndex.value(field.trimmed().toLower(), -1);
}

int AbstractDataset::requireField(const QString& field) const
{
    const int index = fieldIndex(field);
    if (index < 0)
        throw DbError(QStringLiteral("Field '%1' not found").arg(field));
    return index;
}

void AbstractDataset::setCaption(const QString& field, const QString& caption)
{
    // The caption is kept even when the field does not exist yet, and it outlives resetContent, so
    // captions may be set before the data is loaded.
    m_captions.insert(field.trimmed().toLower(), caption);
    const int index = fieldIndex(field);
    if (index >= 0)
        emit headerDataChanged(Qt::Horizontal, index, index);
}

// Moves ------------------------------------------------------------------------------------

void AbstractDataset::moveTo(int row)
{
    // Out-of-range rows are pulled to the nearest end: with 3 visible rows, 7 becomes 2 and -4
    // becomes 0.
    const int target = m_visible.isEmpty() ? -1 : std::clamp(row, 0, int(m_visible.size()) - 1);
    if (target == m_current)
        return;
    // Must run before m_current changes, while the row being left is still the current one.
    beforeMove();
    m_current = target;
    emit currentRowChanged(m_current);
}

void AbstractDataset::setCurrentRow(int row)
{
    m_eof = false;
    moveTo(row);
}

void AbstractDataset::first()
{
    setCurrentRow(0);
}

void AbstractDataset::last()
{
    setCurrentRow(int(m_visible.size()) - 1);
}

bool AbstractDataset::next()
{
    // At the last row the cursor stays there and only m_eof is set, so the last row's values
    // remain readable. An empty dataset (-1 + 1 >= 0) ends at once; a current row of -1 with rows
    // present moves to row 0.
    if (m_current + 1 >= m_visible.size()) {
        m_eof = true;
        return false;
    }
    m_eof = false;
    moveTo(m_current + 1);
    return true;
}

bool AbstractDataset::prior()
{
    // Stepping back ends the end-of-data state even when there is no earlier row to go to.
    m_eof = false;
    if (m_current <= 0)
        return false;
    moveTo(m_current - 1);
    return true;
}

// Values -----------------------------------------------------------------------------------

QVariant AbstractDataset::cooked(const QVariant& raw, int fieldIdx) const
{
    if (fieldIdx < m_dateFields.size() && m_dateFields.at(fieldIdx) && !raw.isNull()
        && raw.metaType().id() == QMetaType::QString) {
        // Only a text that is an existing local moment becomes a date-time; a day whose midnight
        // the clocks skip keeps its text (shown, read by asDate and written back unchanged).
        QDate day;
        QTime time;
        if (SqlDates::parseText(raw.toString(), day, time)) {
            const QDateTime value = SqlDates::localDateTime(day, time);
            if (value.isValid())
                return value;
        }
    }
    return raw;
}

QVariant AbstractDataset::storedDateText(int storageRow, int fieldIdx, const QVariant& text) const
{
    // Reading a date text is costly (local time): convert each cell once, on first use.
    QVariant value = cooked(text, fieldIdx);
    // Only a successful conversion is written back; other values stay as they were. No change
    // signal is sent, because the cell holds the same moment in another form.
    if (value.metaType().id() == QMetaType::QDateTime)
        m_rows.setValue(storageRow, fieldIdx, value);
    return value;
}

int AbstractDataset::storageRowOf(int visibleRow) const
{
    return visibleRow >= 0 && visibleRow < m_visible.size() ? m_visible.at(visibleRow) : -1;
}

int AbstractDataset::visibleRowOf(int storageRow) const
{
    // With nothing filtered out, a row normally stands at its own number, so one look replaces a
    // search of the whole list. The search remains as the fallback.
    if (m_visible.size() == m_rows.rowCount())
        return storageRow >= 0 && storageRow < m_rows.rowCount() && m_visible.at(storageRow) == storageRow
            ? storageRow
            : int(m_visible.indexOf(storageRow));
    return int(m_visible.indexOf(storageRow));
}

QVariant AbstractDataset::value(const QString& field) const
{
    return value(m_current, field);
}

QVariant AbstractDataset::value(int row, const QString& field) const
{
    // The field is looked up before the row, so an unknown name throws even when there is no
    // current row.
    const int index = requireField(field);
    return storageValue(storageRowOf(row), index);
}

bool AbstractDataset::isNull(const QString& field) const
{
    return value(field).isNull();
}

QString AbstractDataset::asString(const QString& field) const
{
    return SqlValues::textOf(value(field));
}

qint64 AbstractDataset::asInt(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    bool ok = false;
    // Whole numbers are tried first to keep large ones exact: 9007199254740993 read through a
    // double would lose its last unit.
    const qint64 whole = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok)
                                                                  : v.toLongLong(&ok);
    if (ok && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float)
        return whole;
    const double number = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                                   : v.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    // Fractions round half away from zero: "12.5" gives 13 and -2.5 gives -3.
    return qint64(std::llround(number));
}

double AbstractDataset::asDouble(const QString& field) const
{
    const QVariant v = value(field);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double number = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                                   : v.toDouble(&ok);
    // Unreadable text gives 0, just as null does; isNull tells a missing value apart.
    return ok ? number : 0;
}

bool AbstractDataset::asBool(const QString& field) const
{
    return SqlValues::truthOf(value(field));
}

QDateTime AbstractDataset::asDateTime(const QString& field) const
{
    return SqlDates::fromDb(value(field));
}

QDate AbstractDataset::asDate(const QString& field) const
{
    return SqlDates::dayOf(value(field));
}

// Filter -----------------------------------------------------------------------------------

void AbstractDataset::setFilter(QList<FieldEquals> equalities)
{
    // Names are checked before the filter is replaced, so a throw leaves the old filter in force.
    // Without fields there is nothing to check against, and a filter may be set ahead of the data.
    if (!m_fields.isEmpty()) {
        for (const FieldEquals& equality : std::as_const(equalities))
            requireField(equality.field);
    }
    m_fieldFilter = std::move(equalities);
    if (m_filtered)
        applyFilterChange();
}

void AbstractDataset::setFilterFunction(std::function<bool(const AbstractDataset&, int storageRow)> predicate)
{
    // The predicate runs while m_visible is being rebuilt, so it must read by the storage row it
    // is given and not by visible or current row.
    m_filterFunction = std::move(predicate);
    if (m_filtered)
        applyFilterChange();
}

void AbstractDataset::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    applyFilterChange();
}

bool AbstractDataset::rowPasses(int storageRow) const
{
    if (!m_filtered)
        return true;
    // All equalities and then the predicate must hold. A field missing from the present content
    // fails the row, so such a filter hides everything.
    for (const FieldEquals& equality : m_fieldFilter) {
        const int index = fieldIndex(equality.field);
        if (index < 0 || SqlValues::compareValues(storageValue(storageRow, index), equality.value) != 0)
            return false;
    }
    if (m_filterFunction && !m_filterFunction(*this, storageRow))
        return false;
    return true;
}

void AbstractDataset::computeVisible()
{
    m_visible.clear();
    m_visible.reserve(m_rows.rowCount());
    for (int i = 0; i < m_rows.rowCount(); ++i) {
        if (rowPasses(i))
            m_visible.append(i);
    }
}

void AbstractDataset::applyFilterChange()
{
    // A changed filter puts the dataset on its first row, as it always did.
    beforeMove();
    beginResetModel();
    // If only storage rows 1 and 3 of five pass, m_visible becomes {1, 3} and current row 0 then
    // means storage row 1.
    computeVisible();
    m_current = m_visible.isEmpty() ? -1 : 0;
    m_eof = false;
    endResetModel();
    // Emitted even when the number is still 0, because another record may now stand there.
    emit currentRowChanged(m_current);
}

bool AbstractDataset::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const int index = requireField(field);
    const bool textMatch = options.testFlag(CaseInsensitive) || options.testFlag(PartialKey);
    const Qt::CaseSensitivity cs = options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString wanted = SqlValues::textOf(value);
    // Only visible rows are searched, from the top whatever the current row is. A miss leaves both
    // the cursor and m_eof untouched.
    for (int row = 0; row < m_visible.size(); ++row) {
        const QVariant have = storageValue(m_visible.at(row), index);
        bool match = false;
        if (value.isNull() || have.isNull()) {
            // Null matches only null, never a blank text or a zero.
            match = value.isNull() && have.isNull();
        } else if (textMatch) {
            const QString text = SqlValues::textOf(have);
            // With PartialKey "Smi" finds "Smith"; CaseInsensitive alone still needs the whole
            // text to match.
            match = options.testFlag(PartialKey) ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
        } else {
            match = SqlValues::compareValues(have, value) == 0;
        }
        if (match) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

// Item model -------------------------------------------------------------------------------

int AbstractDataset::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt expects 0 under any valid parent.
    return parent.isValid() ? 0 : int(m_visible.size());
}

int AbstractDataset::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QString AbstractDataset::displayText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DisplayFormats::number(v.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime value = v.toDateTime();
        return dateText(value.date(), value.time());
    }
    case QMetaType::QDate:
        return v.toDate().toString(DisplayFormats::day);
    case QMetaType::QString: {
        const QString text = v.toString();
        // This goes by the text alone, so a date kept as text looks like a converted one, in any
        // field. If parsing fails, the text is shown as stored.
        if (looksLikeStoredDate(text)) {
            QDate day;
            QTime time;
            if (SqlDates::parseText(text, day, time))
                return dateText(day, time);
        }
        return text;
    }
    default:
        return SqlValues::textOf(v);
    }
}

QVariant AbstractDataset::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size() || index.column() >= m_fields.size())
        return {};
    const QVariant v = storageValue(m_visible.at(index.row()), index.column());
    // Editors get the value itself, and only the display role gets formatted text.
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::DisplayRole)
        return displayText(v);
    return {};
}

QVariant AbstractDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_fields.size())
        return {};
    const QString& name = m_fields.at(section);
    // UserRole gives the real field name, whatever caption is shown.
    if (role == Qt::UserRole)
        return name;
    if (role == Qt::DisplayRole)
        return m_captions.value(name.toLower(), name);
    return {};
}

// Content changes for subclasses -----------------------------------------------------------

void AbstractDataset::resetContent(QStringList fields, QVector<QVector<QVariant>> rows)
{
    resetContent(std::move(fields), std::move(rows), {});
}

void AbstractDataset::resetContent(QStringList fields, QVector<QVector<QVariant>> rows, QVector<bool> dateFields)
{
    RowStore store(int(fields.size()));
    store.reserveRows(rows.size());
    for (const QVector<QVariant>& row : std::as_const(rows))
        store.appendRow(row);
    resetContent(std::move(fields), std::move(store), std::move(dateFields));
}

void AbstractDataset::resetContent(QStringList fields, RowStore rows, QVector<bool> dateFields)
{
    beginResetModel();
    m_fields = std::move(fields);
    m_fieldIndex.clear();
    m_fieldIndex.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = m_fields.at(i).toLower();
        // When two columns share a name, lookups by name find the first; the later one is
        // reachable only by its number.
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
    }
    m_rows = std::move(rows);
    m_dateFields = std::move(dateFields);
    // Fields without a flag get false, so cooked() leaves their texts alone; this is how the
    // overload without flags works.
    m_dateFields.resize(m_fields.size());
    // Has to follow the new fields, index, rows and date flags, since the filter reads through
    // them.
    computeVisible();
    m_current = m_visible.isEmpty() ? -1 : 0;
    m_eof = false;
    endResetModel();
    emit currentRowChanged(m_current);
}

void AbstractDataset::clearContent()
{
    beginResetModel();
    // Only the rows go: fields, captions and the filter stay for the next content.
    m_rows.clear();
    m_visible.clear();
    m_current = -1;
    m_eof = false;
    endResetModel();
    emit currentRowChanged(-1);
}

void AbstractDataset::setStorageValue(int storageRow, int fieldIdx, const QVariant& value)
{
    if (storageRow < 0 || storageRow >= m_rows.rowCount() || fieldIdx < 0 || fieldIdx >= m_fields.size())
        return;
    m_rows.setValue(storageRow, fieldIdx, value);
    // A hidden row is changed without signals. The filter is not run again, so an edited row stays
    // shown or hidden until the list is next rebuilt.
    const int visible = visibleRowOf(storageRow);
    if (visible >= 0) {
        const QModelIndex cell = index(visible, fieldIdx);
        emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
        emit valueChanged(visible, m_fields.at(fieldIdx));
    }
}

int AbstractDataset::appendStorageRow(QVector<QVariant> row)
{
    const int visible = int(m_visible.size());
    beginInsertRows({}, visible, visible);
    // The new row is shown last without being tested by the filter, and the current row does not
    // move.
    m_visible.append(m_rows.appendRow(row));
    endInsertRows();
    return visible;
}

void AbstractDataset::removeStorageRow(int storageRow)
{
    if (storageRow < 0 || storageRow >= m_rows.rowCount())
        return;
    const int visible = int(m_visible.indexOf(storageRow));
    const int before = m_current;
    // Views are told only about rows they can see, and before the data changes, as Qt requires.
    if (visible >= 0)
        beginRemoveRows({}, visible, visible);
    m_rows.removeRow(storageRow);
    if (visible >= 0)
        m_visible.removeAt(visible);
    // Storage rows above the removed one move down by one, even if it was hidden: removing storage
    // row 2 turns {0, 2, 5} into {0, 4}.
    for (int& r : m_visible) {
        if (r > storageRow)
            --r;
    }
    if (visible >= 0) {
        // A cursor below the removed row moves up to stay on its record. If its own row went, it
        // keeps its number and so lands on the following row, or on the new last one.
        if (m_current > visible || m_current >= m_visible.size())
            --m_current;
        if (m_visible.isEmpty())
            m_current = -1;
        endRemoveRows();
    }
    // Also emitted when the number is unchanged but the current record was the one removed.
    if (visible >= 0 && (visible == before || m_current != before))
        emit currentRowChanged(m_current);
}

// Does nothing by itself. moveTo and applyFilterChange call it before leaving a row; resetContent,
// clearContent and removeStorageRow do not.
void AbstractDataset::beforeMove()
{
}
