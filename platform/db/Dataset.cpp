/*
 * Fetches a statement's rows into memory and, when an update table is set, writes edits back by
 * key. Unposted edits live in three containers keyed by storage row: setValue() fills them,
 * postStorageRow() turns them into an INSERT or UPDATE, and cancelStorageRow() undoes them.
 * Because the keys are row numbers, the containers must be cleared whenever the rows are replaced
 * and renumbered when a row is removed. Moving to another row posts through beforeMove(), and a
 * master's row changes re-open the dataset through followMaster().
 */
#include "platform/db/Dataset.h"

#include "platform/db/SqlValues.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Lets callers write a parameter with or without its colon: " :UserID " and "UserID" both become
// "UserID". Case is kept here; the callers compare without it.
QString paramKey(const QString& name)
{
    QString key = name.trimmed();
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return key;
}

// Table and column names go into statements as they are: only plain identifiers qualify.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}


// Dates and date-times go through SqlDates to get their database form; any other value is bound as
// it is.
QVariant bindable(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return SqlDates::toDb(value.toDateTime());
    if (value.metaType().id() == QMetaType::QDate)
        return SqlDates::toDb(value.toDate());
    return value;
}


} // namespace

Dataset::Dataset(DbConnection* connection, const QString& name, QObject* parent)
    : AbstractDataset(name, parent)
    , m_connection(connection)
{
}

void Dataset::setSql(const QString& sql)
{
    // Closing first keeps rows of the former statement from standing beside the new text.
    // Parameters stay set.
    if (m_open)
        close();
    m_sql = sql;
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    const QString key = paramKey(name);
    // The map itself is case-sensitive, so the search is done by hand. After setParam("id", 1),
    // setParam(":ID", 2) finds the entry "id" and overwrites it, leaving one parameter with the
    // value 2.
    for (auto it = m_params.begin(); it != m_params.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    }
    m_params.insert(key, value);
}

QVariant Dataset::param(const QString& name) const
{
    const QString key = paramKey(name);
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

DbConnection& Dataset::requireConnection() const
{
    // The pointer is a QPointer, so it also turns null when the connection object is destroyed
    // before the dataset.
    if (!m_connection)
        throw DbError(QStringLiteral("The dataset \"%1\" has no database connection.").arg(name()));
    return *m_connection;
}

void Dataset::open()
{
    // The fetch comes first: if it throws, the present rows and their unposted edits are still
    // intact. Once it succeeds, the edit records are emptied before the rows are replaced, as
    // their row numbers mean nothing for the new rows. Unposted edits are not posted here;
    // refresh() does that.
    StoredRows data = fetchStoredRows(requireConnection(), m_sql, m_params);
    m_changed.clear();
    m_originals.clear();
    m_appended.clear();
    m_types = std::move(data.types);
    m_open = true;
    resetContent(std::move(data.fields), std::move(data.rows), std::move(data.dateFields));
    emit opened();
}

void Dataset::close()
{
    const bool wasOpen = m_open;
    m_open = false;
    m_changed.clear();
    m_originals.clear();
    m_appended.clear();
    clearContent();
    if (wasOpen)
        emit closed();
}

void Dataset::refresh()
{
    if (!m_open) {
        open();
        return;
    }
    // Posting has to precede reading the row and key below: an appended row gets its key from the
    // insert, and a blank one is dropped, which changes the current row.
    if (isModified())
        post();
    const QString key = keyField();
    const int keyIdx = key.isEmpty() ? -1 : fieldIndex(key);
    const int row = currentRow();
    const QVariant keyValue = keyIdx >= 0 && row >= 0 ? storageValue(storageRowOf(row), keyIdx) : QVariant();

    StoredRows data = fetchStoredRows(requireConnection(), m_sql, m_params);
    m_changed.clear();
    m_originals.clear();
    m_appended.clear();
    m_types = std::move(data.types);
    resetContent(std::move(data.fields), std::move(data.rows), std::move(data.dateFields));
    // Looked up again because the statement's text or its columns may differ from those of the
    // previous run.
    const int newKeyIdx = key.isEmpty() ? -1 : fieldIndex(key);
    int target = -1;
    if (newKeyIdx >= 0 && !keyValue.isNull()) {
        for (int r = 0; r < recordCount() && target < 0; ++r) {
            if (SqlValues::compareValues(storageValue(storageRowOf(r), newKeyIdx), keyValue) == 0)
                target = r;
        }
    }
    // With row 4 current and four rows left, min(4, 3) selects row 3. With no rows left the result
    // is -1 and nothing is moved.
    if (target < 0)
        target = std::min(row, recordCount() - 1);
    if (target >= 0)
        setCurrentRow(target);
    emit opened();
}

// An explicitly set key wins over the update key, which wins over "ID". An empty result makes
// refresh() fall back to the row number.
QString Dataset::keyField() const
{
    if (!m_keyField.isEmpty())
        return m_keyField;
    if (!m_updateKey.isEmpty())
        return m_updateKey;
    return hasField(QStringLiteral("ID")) ? QStringLiteral("ID") : QString();
}

// Live editing ----------------------------------------------------------------------------

void Dataset::setUpdateTable(const QString& table, const QString& keyField)
{
    // Both names are pasted into SQL text, where parameters cannot stand, hence the check. An
    // empty table name skips it and makes the dataset read-only again.
    if (!table.isEmpty() && (!isPlainIdentifier(table) || !isPlainIdentifier(keyField)))
        throw DbError(QStringLiteral("Invalid table or key name \"%1\" / \"%2\".").arg(table, keyField));
    m_updateTable = table;
    m_updateKey = table.isEmpty() ? QString() : keyField;
}

void Dataset::requireLive() const
{
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("The dataset \"%1\" cannot be changed.").arg(name()));
}

int Dataset::append()
{
    requireLive();
    if (!m_open)
        throw DbError(QStringLiteral("The dataset \"%1\" is not open.").arg(name()));
    if (isModified())
        post();
    const int row = appendStorageRow(QVector<QVariant>(fieldCount()));
    // Marking the row as appended makes isModified() true before a field is set. It becomes
    // current before the signal, so handlers can fill defaults with the setValue() that takes no
    // row.
    m_appended.insert(storageRowOf(row));
    setCurrentRow(row);
    emit rowAppended(row);
    return row;
}

QVariant Dataset::normalized(int fieldIdx, const QVariant& value) const
{
    if (value.isNull() || value.metaType().id() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const QMetaType type = fieldIdx < m_types.size() ? m_types.at(fieldIdx) : QMetaType();
    // Blank text becomes a null that still carries the column's type. Other text, such as "12", is
    // kept as text.
    if (SqlValues::isNumericType(type)) {
        // Empty text in a number column is stored as NULL, which every database accepts.
        if (text.trimmed().isEmpty())
            return QVariant(type);
        return value;
    }
    if (isDateField(fieldIdx) || type.id() == QMetaType::QDateTime || type.id() == QMetaType::QDate) {
        if (text.trimmed().isEmpty())
            return QVariant(QMetaType::fromType<QDateTime>());
        QDate day;
        QTime time;
        if (SqlDates::parseText(text, day, time)) {
            const QDateTime date(day, time);
            // A local time skipped by a daylight saving change can make the date-time invalid. If
            // the time is midnight the bare day is kept, so the date is not lost. Text that does
            // not parse falls through and is stored unchanged.
            if (date.isValid())
                return date;
            return time == QTime(0, 0) ? QVariant(day) : QVariant(SqlDates::fromDb(text));
        }
    }
    return value;
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    setValue(currentRow(), field, value);
}

void Dataset::setValue(int row, const QString& field, const QVariant& value)
{
    requireLive();
    const int fieldIdx = requireField(field);
    const int storageRow = storageRowOf(row);
    if (storageRow < 0)
        throw DbError(QStringLiteral("The dataset \"%1\" has no current row.").arg(name()));
    // The original is taken before the new value is stored, and just on the field's first change:
    // editing 5 to 6 and then to 7 still leaves 5 for cancel(). The raw value is saved so that a
    // date held as text goes back as that text.
    QHash<int, QVariant>& originals = m_originals[storageRow];
    if (!originals.contains(fieldIdx))
        originals.insert(fieldIdx, rawStorageValue(storageRow, fieldIdx));
    m_changed[storageRow].insert(fieldIdx);
    setStorageValue(storageRow, fieldIdx, normalized(fieldIdx, value));
}

bool Dataset::isModified() const
{
    const int storageRow = storageRowOf(currentRow());
    return storageRow >= 0 && (m_appended.contains(storageRow) || !m_changed.value(storageRow).isEmpty());
}

void Dataset::post()
{
    requireLive();
    const int storageRow = storageRowOf(currentRow());
    if (storageRow >= 0)
        postStorageRow(storageRow);
}

// The database still knows the row by its old key. If the key was edited from 7 to 9, this returns
// 7, so the UPDATE finds the row and sets 9.
QVariant Dataset::keyValueOf(int storageRow) const
{
    const int keyIdx = fieldIndex(m_updateKey);
    if (keyIdx < 0)
        throw DbError(QStringLiteral("The dataset \"%1\" has no key field \"%2\".").arg(name(), m_updateKey));
    const auto originals = m_originals.constFind(storageRow);
    if (originals != m_originals.constEnd() && originals->contains(keyIdx))
        return originals->value(keyIdx);
    return rawStorageValue(storageRow, keyIdx);
}

bool Dataset::isBlankAppendedRow(int storageRow) const
{
    // Without content fields no row counts as blank. Names the statement lacks are skipped below,
    // and a number 0 reads as "0", so a zero default in a content field already makes the row a
    // record.
    if (m_contentFields.isEmpty() || !m_appended.contains(storageRow))
        return false;
    for (const QString& field : m_contentFields) {
        const int fieldIdx = fieldIndex(field);
        if (fieldIdx < 0)
            continue;
        const QVariant value = rawStorageValue(storageRow, fieldIdx);
        if (!value.isNull() && !value.toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

void Dataset::postStorageRow(int storageRow, BlankRow blank)
{
    if (isBlankAppendedRow(storageRow)) {
        // Nothing was typed into it: no record to store.
        if (blank == BlankRow::Drop)
            forgetStorageRow(storageRow);
        return;
    }
    const bool appended = m_appended.contains(storageRow);
    QList<int> changed = m_changed.value(storageRow).values();
    if (!appended && changed.isEmpty())
        return;
    // A QSet has no fixed order; sorting makes the columns follow the field order, so the same
    // edits give the same statement.
    std::sort(changed.begin(), changed.end());
    DbConnection& connection = requireConnection();
    // A column may be an alias or an expression. Every name is checked before anything is sent,
    // and a throw leaves the edits unposted.
    for (int fieldIdx : std::as_const(changed)) {
        if (!isPlainIdentifier(fieldNames().at(fieldIdx)))
            throw DbError(QStringLiteral("The field \"%1\" cannot be written.").arg(fieldNames().at(fieldIdx)));
    }
    QStringList columns;
    QStringList holders;
    QVariantMap params;
    // Holders are numbered by position, not by field: changed fields 2 and 5 become :P1 and :P2.
    // The name K stays free for the key.
    for (int i = 0; i < changed.size(); ++i) {
        const QString holder = QStringLiteral("P%1").arg(i + 1);
        columns << fieldNames().at(changed.at(i));
        holders << QLatin1Char(':') + holder;
        params.insert(holder, bindable(rawStorageValue(storageRow, changed.at(i))));
    }

    if (appended) {
        QString sql;
        // A row with no field set still needs an insert, and SQLite does not accept the empty
        // column list that MariaDB takes.
        if (columns.isEmpty())
            sql = connection.isSQLite() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_updateTable)
                                        : QStringLiteral("INSERT INTO %1 () VALUES ()").arg(m_updateTable);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_updateTable, columns.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
        const ExecResult result = connection.exec(sql, params);
        const int keyIdx = fieldIndex(m_updateKey);
        // The generated id serves as key unless the user or a handler gave the key field a value
        // of its own.
        QVariant key = result.lastInsertId;
        if (keyIdx >= 0 && m_changed.value(storageRow).contains(keyIdx) && !rawStorageValue(storageRow, keyIdx).isNull())
            key = rawStorageValue(storageRow, keyIdx);
        // The row is in the table from here on. Dropping its records before the read-back means
        // that, should the fetch throw, a later post() does not insert it twice.
        m_appended.remove(storageRow);
        m_changed.remove(storageRow);
        m_originals.remove(storageRow);
        if (keyIdx >= 0 && key.isValid()) {
            setStorageValue(storageRow, keyIdx, key);
            // Read the row back so that the columns the database filled (defaults) show.
            QueryRows stored = fetchAllRows(connection,
                QStringLiteral("SELECT * FROM %1 WHERE %2 = :K").arg(m_updateTable, m_updateKey),
                {{QStringLiteral("K"), key}});
            if (!stored.rows.isEmpty()) {
                // Columns are matched by name, so fields the table does not have, such as joined
                // ones, keep their values.
                for (int c = 0; c < stored.fields.size(); ++c) {
                    const int target = fieldIndex(stored.fields.at(c));
                    if (target >= 0)
                        setStorageValue(storageRow, target, stored.rows.first().at(c));
                }
            }
        }
    } else {
        const QVariant key = keyValueOf(storageRow);
        // In SQL a comparison with NULL matches no row, so such an UPDATE would change nothing.
        if (key.isNull())
            throw DbError(QStringLiteral("The row cannot be saved: its key \"%1\" is empty.").arg(m_updateKey));
        QStringList assignments;
        for (int i = 0; i < columns.size(); ++i)
            assignments << columns.at(i) + QLatin1Char('=') + holders.at(i);
        params.insert(QStringLiteral("K"), key);
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :K")
                                .arg(m_updateTable, assignments.join(QLatin1Char(',')), m_updateKey);
        // The edit records are removed after the update succeeds; if it throws, the changes can
        // still be posted again or cancelled.
        KeyedUpdate::run(connection, sql, params);
        m_changed.remove(storageRow);
        m_originals.remove(storageRow);
    }
    emit rowPosted(visibleRowOf(storageRow));
}

void Dataset::cancelStorageRow(int storageRow)
{
    if (storageRow < 0)
        return;
    if (m_appended.contains(storageRow)) {
        forgetStorageRow(storageRow);
        return;
    }
    // The values go back through setStorageValue() rather than setValue(), which would record the
    // restoring as a new change.
    const QHash<int, QVariant> originals = m_originals.take(storageRow);
    m_changed.remove(storageRow);
    for (auto it = originals.constBegin(); it != originals.constEnd(); ++it)
        setStorageValue(storageRow, it.key(), it.value());
}

void Dataset::cancel()
{
    cancelStorageRow(storageRowOf(currentRow()));
}

void Dataset::forgetStorageRow(int storageRow)
{
    // Rows behind the removed one move up by one, and their records must follow. Removing row 3
    // drops its entry, turns 5 into 4 and leaves 2 alone. The generic lambda serves both hashes,
    // whose value types differ.
    const auto shift = [storageRow](auto& byRow) {
        std::remove_reference_t<decltype(byRow)> moved;
        for (auto it = byRow.constBegin(); it != byRow.constEnd(); ++it) {
            if (it.key() != storageRow)
                moved.insert(it.key() > storageRow ? it.key() - 1 : it.key(), it.value());
        }
        byRow = std::move(moved);
    };
    shift(m_changed);
    shift(m_originals);
    QSet<int> appended;
    for (int r : std::as_const(m_appended)) {
        if (r != storageRow)
            appended.insert(r > storageRow ? r - 1 : r);
    }
    m_appended = std::move(appended);
    removeStorageRow(storageRow);
}

void Dataset::deleteCurrent()
{
    requireLive();
    const int storageRow = storageRowOf(currentRow());
    if (storageRow < 0)
        return;
    // An appended row was never inserted, so it needs no DELETE. For a stored row the statement
    // runs first: if it throws, the row and its edits stay in memory.
    if (!m_appended.contains(storageRow)) {
        const QVariant key = keyValueOf(storageRow);
        if (key.isNull())
            throw DbError(QStringLiteral("The row cannot be deleted: its key \"%1\" is empty.").arg(m_updateKey));
        requireConnection().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :K").arg(m_updateTable, m_updateKey),
                                 {{QStringLiteral("K"), key}});
    }
    forgetStorageRow(storageRow);
    emit rowDeleted();
}

void Dataset::beforeMove()
{
    // Read-only datasets are skipped because post() throws for them. A failing post throws on to
    // the code that asked for the move.
    if (!m_updateTable.isEmpty() && isModified())
        post();
}

// Master-detail ---------------------------------------------------------------------------

void Dataset::setMaster(AbstractDataset* master, const QList<std::pair<QString, QString>>& paramFromField)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    // A dataset following itself would re-open on its own row changes, so it counts as having no
    // master. Clearing the master leaves the present rows and parameters as they are.
    m_master = master == this ? nullptr : master;
    m_masterParams = paramFromField;
    if (!m_master)
        return;
    connect(m_master, &AbstractDataset::currentRowChanged, this, [this] { followMaster(); });
    if (m_master->currentRow() >= 0)
        followMaster();
}

void Dataset::followMaster()
{
    if (!m_master)
        return;
    // Runs from the master's signal: errors must not escape into the code that moved the master.
    if (!m_updateTable.isEmpty() && isModified()) {
        try {
            post();
        } catch (const std::exception& error) {
            emit errorOccurred(errorMessage(error));
        }
    }
    try {
        if (m_master->currentRow() < 0) {
            close();
            return;
        }
        // All parameters are set before the statement runs, so it sees values from one master row.
        for (const auto& [paramName, field] : std::as_const(m_masterParams))
            setParam(paramName, m_master->value(field));
        open();
    } catch (const std::exception& error) {
        // Closing keeps the rows of the previous master row from showing under the new one.
        close();
        emit errorOccurred(errorMessage(error));
    }
}

// Item model ------------------------------------------------------------------------------

Qt::ItemFlags Dataset::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = AbstractDataset::flags(index);
    if (index.isValid() && !m_updateTable.isEmpty()
        && fieldNames().value(index.column()).compare(m_updateKey, Qt::CaseInsensitive) != 0)
        result |= Qt::ItemIsEditable;
    return result;
}

bool Dataset::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_updateTable.isEmpty() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int storageRow = storageRowOf(index.row());
    if (storageRow < 0)
        return false;
    try {
        // Making the row current first posts the changes of the row being left; if that fails, the
        // new value is not stored.
        setCurrentRow(index.row());
        setValue(index.row(), fieldNames().at(index.column()), value);
        if (m_autoPost)
            postStorageRow(storageRow, BlankRow::Keep);
        return true;
    } catch (const std::exception& error) {
        // The grid keeps the stored value; the screen shows why.
        const int failedRow = storageRowOf(index.row());
        // Cancelling an appended row would remove it with everything typed so far, so it stays
        // unposted for another try.
        if (failedRow >= 0 && !m_appended.contains(failedRow))
            cancelStorageRow(failedRow);
        emit errorOccurred(errorMessage(error));
        return false;
    }
}
