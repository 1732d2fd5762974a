/*
 * Brings two variants to a common kind before ordering them: null is tested first, then flag,
 * date, number and text. That sequence decides how mixed pairs compare, so moving a branch changes
 * results. truthOf and toNumber read numeric text the same way, and textOf serves the pairs left
 * over.
 */
#include "platform/db/SqlValues.h"

#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"

#include <QDate>
#include <QDateTime>

namespace SqlValues {

namespace {

bool isDateType(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QDateTime || v.metaType().id() == QMetaType::QDate;
}

bool toNumber(const QVariant& v, double& out)
{
    if (isNumeric(v) || v.metaType().id() == QMetaType::Bool) {
        out = v.toDouble();
        return true;
    }
    if (v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray) {
        bool ok = false;
        // Blanks around the number are ignored. A failed conversion overwrites out too, so callers
        // use it only after true.
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

bool isFloatingPoint(const QVariant& v)
{
    return v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float;
}

} // namespace

int compareValues(const QVariant& left, const QVariant& right)
{
    if (left.isNull() || right.isNull())
        return -2;
    const auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    // Ahead of the number branch, so a flag makes the other side a flag: true against 5 is 1
    // against 1, equal.
    if (left.metaType().id() == QMetaType::Bool || right.metaType().id() == QMetaType::Bool)
        return sign(int(truthOf(left)), int(truthOf(right)));
    if (isDateType(left) || isDateType(right)) {
        // By day and time, as stored: no local date-time (which a skipped hour lacks).
        QDate dayA, dayB;
        QTime timeA, timeB;
        if (SqlDates::partsOf(left, dayA, timeA) && SqlDates::partsOf(right, dayB, timeB))
            return dayA != dayB ? sign(dayA, dayB) : sign(timeA, timeB);
        if (isDateType(left) && isDateType(right))
            return -2;
        return sign(textOf(left), textOf(right));
    }
    if (isNumeric(left) || isNumeric(right)) {
        // Integers stay out of double, where 9007199254740993 and 9007199254740992 would come out
        // equal.
        if (isNumeric(left) && isNumeric(right) && !isFloatingPoint(left) && !isFloatingPoint(right))
            return sign(left.toLongLong(), right.toLongLong());
        double a = 0;
        double b = 0;
        if (toNumber(left, a) && toNumber(right, b))
            return sign(a, b);
        return -2; // a number and a text that is no number
    }
    // compare() may return any negative number, and -2 has its own meaning here, so sign reduces
    // it to -1, 0 or 1.
    return sign(textOf(left).compare(textOf(right)), 0);
}

bool truthOf(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    double number = 0;
    // "0.0" is false here; a text such as "yes" is no number and goes on to the comparison with
    // "true".
    if (toNumber(value, number))
        return number != 0;
    return value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString textOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return DisplayFormats::number(value.toDouble());
    case QMetaType::QDateTime:
        return SqlDates::toDb(value.toDateTime()).toString();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace SqlValues
