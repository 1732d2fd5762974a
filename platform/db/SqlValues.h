#pragma once

#include "platform/db/ColumnTypes.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Small facts about values the data layer passes around.
namespace SqlValues {

// Whether values of the type are numbers (integers of any width, floating point; not bool).
inline bool isNumericType(const QMetaType& type)
{
    const ColumnTypes::Kind kind = ColumnTypes::kindOf(type);
    return type.id() != QMetaType::Bool && (kind == ColumnTypes::Kind::Integer || kind == ColumnTypes::Kind::Number);
}

inline bool isNumeric(const QVariant& value)
{
    return isNumericType(value.metaType());
}

// The value of the named parameter: names compared case-insensitively, with or without the
// leading ':'; a null value when the map does not have it.
inline QVariant namedParam(const QVariantMap& params, const QString& name)
{
    const QString wanted = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
        const QString& key = it.key();
        const QStringView bare = key.startsWith(QLatin1Char(':')) ? QStringView(key).mid(1) : QStringView(key);
        if (bare.compare(wanted, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return QVariant();
}

// How two values order, as the datasets' filters and locate compare them: -1, 0 or 1, or -2 when
// they cannot be compared (a null, or a number and a text that is no number). Numbers compare
// by value (also against numeric text), dates by day and time, flags by truth, texts exactly.
int compareValues(const QVariant& left, const QVariant& right);
// A value as a condition: a non-zero number, true or "true"; null is false.
bool truthOf(const QVariant& value);
// A value as text: numbers in the general format, date-times in the stored form, "" for null.
QString textOf(const QVariant& value);

} // namespace SqlValues
