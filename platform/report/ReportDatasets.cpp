/*
 * Looks up cell values in item models by dataset name, row number and field name, with names
 * matched in lower case. A lookup goes from the name to its entry, from the field to a column
 * through a cache held in that entry, and then to the model. Unknown names and rows out of range
 * give an empty result.
 */
#include "platform/report/ReportDatasets.h"

#include <QAbstractItemModel>

void ReportDatasets::registerDataset(const QString& name, QAbstractItemModel* model, int currentRow)
{
    Entry entry;
    entry.name = name;
    entry.model = model;
    entry.currentRow = currentRow;
    // An earlier dataset with the same name is replaced whole, including its current row and
    // cached columns.
    m_entries.insert(name.toLower(), entry);
}

void ReportDatasets::setCurrentRow(const QString& name, int row)
{
    auto it = m_entries.find(name.toLower());
    if (it != m_entries.end())
        it->currentRow = row;
}

void ReportDatasets::refreshFields() const
{
    // The cache marks are mutable, so a const method can reset them; -1 matches no column count,
    // so the next lookup rebuilds.
    for (const Entry& entry : m_entries)
        entry.columnsBuiltFor = -1;
}

bool ReportDatasets::contains(const QString& name) const
{
    return find(name) != nullptr;
}

QStringList ReportDatasets::names() const
{
    QStringList result;
    for (const Entry& entry : m_entries)
        result.append(entry.name);
    result.sort(Qt::CaseInsensitive);
    return result;
}

int ReportDatasets::rowCount(const QString& name) const
{
    const Entry* entry = find(name);
    // The model is held by a QPointer, so one destroyed after registration counts as having no
    // rows.
    return entry && entry->model ? entry->model->rowCount() : 0;
}

int ReportDatasets::currentRow(const QString& name) const
{
    const Entry* entry = find(name);
    return entry ? entry->currentRow : -1;
}

QStringList ReportDatasets::fieldNames(const QString& name) const
{
    QStringList result;
    const Entry* entry = find(name);
    if (!entry || !entry->model)
        return result;
    const QAbstractItemModel* model = entry->model;
    for (int c = 0; c < model->columnCount(); ++c) {
        QString field = model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
        if (field.isEmpty())
            field = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        result.append(field);
    }
    return result;
}

QVariant ReportDatasets::value(const QString& name, int row, const QString& field) const
{
    const Entry* entry = find(name);
    if (!entry || !entry->model || row < 0 || row >= entry->model->rowCount())
        return {};
    const int c = column(*entry, field);
    if (c < 0)
        return {};
    return entry->model->data(entry->model->index(row, c), Qt::EditRole);
}

const ReportDatasets::Entry* ReportDatasets::find(const QString& name) const
{
    auto it = m_entries.constFind(name.toLower());
    return it == m_entries.constEnd() ? nullptr : &*it;
}

int ReportDatasets::column(const Entry& entry, const QString& field) const
{
    const int columnCount = entry.model->columnCount();
    // Only a changed column count is noticed here; renamed headers need refreshFields().
    if (entry.columnsBuiltFor != columnCount) {
        entry.columns.clear();
        const QStringList fields = fieldNames(entry.name);
        for (int c = 0; c < fields.size(); ++c) {
            // The first of several equal names wins: with headers "Total" and "total", the key
            // "total" stays at column 0.
            if (!entry.columns.contains(fields[c].toLower()))
                entry.columns.insert(fields[c].toLower(), c);
        }
        entry.columnsBuiltFor = columnCount;
    }
    return entry.columns.value(field.toLower(), -1);
}
