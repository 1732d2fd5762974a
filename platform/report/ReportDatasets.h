#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

// The datasets a report sees, by name (case-insensitive). A dataset is any item model: its rows
// in order, the field name of column c is the horizontal header's Qt::UserRole (Qt::DisplayRole
// when that is empty), a cell's value its Qt::EditRole data.
// Outside the band that lists a dataset, its fields read from its current row (default 0).
class ReportDatasets
{
public:
    void registerDataset(const QString& name, QAbstractItemModel* model, int currentRow = 0);
    void setCurrentRow(const QString& name, int row);
    // Forgets cached field positions (the models' columns may have changed).
    void refreshFields() const;

    bool contains(const QString& name) const;
    QStringList names() const;
    int rowCount(const QString& name) const;
    int currentRow(const QString& name) const;
    // The field names of a dataset, in column order.
    QStringList fieldNames(const QString& name) const;
    // The value of `field` in `row`; invalid for an unknown dataset, field or row.
    QVariant value(const QString& name, int row, const QString& field) const;

private:
    struct Entry
    {
        QString name;
        QPointer<QAbstractItemModel> model;
        int currentRow = 0;
        // Lower-cased field name -> column, built on first use after a header change.
        mutable QHash<QString, int> columns;
        mutable int columnsBuiltFor = -1;
    };

    const Entry* find(const QString& name) const;
    int column(const Entry& entry, const QString& field) const;

    QHash<QString, Entry> m_entries;  // by lower-cased name
};
