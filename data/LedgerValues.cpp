/*
 * Reads a cell's QVariant as a number, integer, flag or day, with an empty or invalid result when
 * it cannot be read. toNumber() is the base: toInteger() narrows its result and toFlag() falls
 * back on it, so a change to the forms it accepts reaches both. toDay() stands apart and tries the
 * stored form of a date before the typed ones.
 */
#include "data/LedgerValues.h"

#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <QDateTime>

#include <cmath>

namespace LedgerValues {

bool isEmptyCell(const QVariant& value, bool textColumn)
{
    if (value.isNull() || !value.isValid())
        return true;
    // Blanks are a real value in a text column, so only null counts as empty there.
    if (textColumn)
        return false;
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().isEmpty();
    return false;
}

std::optional<double> toNumber(const QVariant& value)
{
    if (SqlValues::isNumeric(value)) {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        return v;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return DisplayFormats::parseNumber(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<qint64> toInteger(const QVariant& value)
{
    const std::optional<double> v = toNumber(value);
    // 9.0e15 lies just below 2^53, up to which a double holds whole numbers exactly, so the cast
    // below neither overflows nor shifts the value. 2.5 fails the floor test.
    if (!v || std::floor(*v) != *v || std::fabs(*v) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(*v);
}

std::optional<bool> toFlag(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        const QString t = value.toString().trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Reached by anything but a bool or the two words: 0 gives false, 2 gives true.
    const std::optional<double> v = toNumber(value);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
}

QDate toDay(const QVariant& value)
{
    const QDate stored = SqlDates::dayOf(value);
    if (stored.isValid())
        return stored;
    // The forms a grid shows and users type.
    const QString t = DisplayFormats::latinDigits(value.toString()).trimmed();
    static const char* const formats[] = {"yyyy/MM/dd HH:mm", "yyyy/MM/dd", "yyyy/M/d", "d/M/yyyy",
                                          "yyyy-M-d"};
    // The first format that fits wins. Under d/M/yyyy the day comes first: 3/4/2024 is 3 April.
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt.date();
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace LedgerValues
