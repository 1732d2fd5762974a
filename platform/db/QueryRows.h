#pragma once

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include "platform/db/RowStore.h"

class DbConnection;

// Every row of a statement, read at once (forward only), with what is known of its columns.
struct QueryRows
{
    QStringList fields;
    QVector<QMetaType> types;  // the driver's type of each column
    QVector<bool> dateFields;  // date-time columns that arrive as text (SQLite)
    QVector<QVector<QVariant>> rows;
};

// The same, with the rows held in a RowStore (what the datasets keep).
struct StoredRows
{
    QStringList fields;
    QVector<QMetaType> types;
    QVector<bool> dateFields;
    RowStore rows;
};

// The first row's value of the field; null when there is no row, no such field, or the value is
// null or empty (an aggregate over no rows).
QVariant firstValue(const QueryRows& rows, const QString& field);

// Which reader reads the rows: the engine's own interface (SQLite's; MariaDB's, which leaves a
// statement the server cannot prepare to Qt's driver), or Qt's driver on any engine. They hand
// over the same values; the tests and benchmarks hold them to one another.
enum class RowReader { EnginesOwn, QtDriver };

// Opens the connection when needed; throws DbError.
QueryRows fetchAllRows(DbConnection& connection, const QString& sql, const QVariantMap& params);
StoredRows fetchStoredRows(DbConnection& connection, const QString& sql, const QVariantMap& params,
                           RowReader reader = RowReader::EnginesOwn);
