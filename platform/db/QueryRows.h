#pragma once

#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class DbConnection;

// Every row of a statement, read at once (forward only), with what is known of its columns.
struct QueryRows
{
    QStringList fields;
    QVector<QMetaType> types;  // the driver's type of each column
    QVector<bool> dateFields;  // date-time columns that arrive as text (SQLite)
    QVector<QVector<QVariant>> rows;
};

// Opens the connection when needed; throws DbError.
QueryRows fetchAllRows(DbConnection& connection, const QString& sql, const QVariantMap& params);
