#pragma once

#include "platform/db/AbstractDataset.h"

#include <QSet>
#include <QVariantMap>

class DbConnection;

// An in-memory table with the dataset interface: the grids that edit copies of a query's rows
// (the money and price-list screens) work on one of these and write rows back themselves.
class MemTable : public AbstractDataset
{
    Q_OBJECT
public:
    explicit MemTable(const QString& name = {}, QObject* parent = nullptr);

    void setFields(const QStringList& fields); // empties the table
    // Replaces the content with the rows of a statement (throws DbError).
    void loadFromQuery(DbConnection& connection, const QString& sql, const QVariantMap& params = {});
    // Replaces the content with a copy of another dataset's visible rows.
    void loadFrom(const AbstractDataset& source);
    void clear();

    int appendRow(const QVariantMap& values = {}); // returns the visible row; becomes current
    void setValue(int row, const QString& field, const QVariant& value);
    void setValue(const QString& field, const QVariant& value); // current row
    void removeRow(int row);

    // Which columns a grid may edit (all by default); names of the current fields.
    void setReadOnlyFields(const QStringList& fields);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QSet<int> m_readOnly;
};
