/*
 * Puts public editing calls on top of the storage that AbstractDataset keeps. Content arrives as a
 * whole, from a query or another dataset, or row by row; edits then change the memory copy only,
 * with no SQL written back. Callers count in visible rows, while the base class stores by storage
 * row, so edits translate through storageRowOf first. The read-only set limits what a grid may
 * edit, not what code may set.
 */
#include "platform/db/MemTable.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"

MemTable::MemTable(const QString& name, QObject* parent)
    : AbstractDataset(name, parent)
{
}

void MemTable::setFields(const QStringList& fields)
{
    // The set holds column indexes, which mean nothing under new fields. The two load methods
    // leave it alone, so there it goes on applying by position.
    m_readOnly.clear();
    resetContent(fields, {});
}

void MemTable::loadFromQuery(DbConnection& connection, const QString& sql, const QVariantMap& params)
{
    // Fetched before anything is replaced: if the statement throws, the old content stays.
    StoredRows data = fetchStoredRows(connection, sql, params);
    resetContent(std::move(data.fields), std::move(data.rows), std::move(data.dateFields));
}

void MemTable::loadFrom(const AbstractDataset& source)
{
    QVector<QVector<QVariant>> copied;
    copied.reserve(source.recordCount());
    for (int r = 0; r < source.recordCount(); ++r) {
        const int storageRow = source.storageRowOf(r);
        QVector<QVariant> row;
        row.reserve(source.fieldCount());
        for (int c = 0; c < source.fieldCount(); ++c)
            row.append(source.storageValue(storageRow, c));
        copied.append(std::move(row));
    }
    resetContent(source.fieldNames(), std::move(copied));
}

void MemTable::clear()
{
    clearContent();
}

int MemTable::appendRow(const QVariantMap& values)
{
    // Starts with a null for each field, so fields absent from values stay null.
    QVector<QVariant> row(fieldCount());
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        row[requireField(it.key())] = it.value();
    const int visible = appendStorageRow(std::move(row));
    setCurrentRow(visible);
    return visible;
}

void MemTable::setValue(int row, const QString& field, const QVariant& value)
{
    const int fieldIdx = requireField(field);
    // A negative result means no such visible row, which is an error here but a plain refusal in
    // setData.
    const int storageRow = storageRowOf(row);
    if (storageRow < 0)
        throw DbError(QStringLiteral("The table \"%1\" has no row %2.").arg(name(), QString::number(row)));
    setStorageValue(storageRow, fieldIdx, value);
}

void MemTable::setValue(const QString& field, const QVariant& value)
{
    setValue(currentRow(), field, value);
}

void MemTable::removeRow(int row)
{
    removeStorageRow(storageRowOf(row));
}

void MemTable::setReadOnlyFields(const QStringList& fields)
{
    m_readOnly.clear();
    for (const QString& field : fields) {
        // Names that match no current field are skipped, so set the fields first.
        const int index = fieldIndex(field);
        if (index >= 0)
            m_readOnly.insert(index);
    }
}

Qt::ItemFlags MemTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = AbstractDataset::flags(index);
    if (index.isValid() && !m_readOnly.contains(index.column()))
        result |= Qt::ItemIsEditable;
    return result;
}

bool MemTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_readOnly.contains(index.column()))
        return false;
    const int storageRow = storageRowOf(index.row());
    if (storageRow < 0 || index.column() >= fieldCount())
        return false;
    setStorageValue(storageRow, index.column(), value);
    return true;
}
