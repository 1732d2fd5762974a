/*
 * Turns values read from the older data into the form the import writes: tooth pairs into dashed
 * lists, variants into whole numbers, date-times into text and photo names into patient numbers.
 * The functions keep no state between calls and report unusable input through an empty result, a
 * flag or an error text. rebuildTeeth() relies on GetDentRange() for its list, and isPhotoOf() on
 * photoOwner() for the number.
 */
#include "import/ImportRules.h"

#include "platform/db/SqlDates.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace ImportRules {

namespace {

// The teeth of each jaw in the order they stand on the chart, with 0 at both ends.
constexpr std::array<int, 18> kUpperJaw = {0, 18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28, 0};
constexpr std::array<int, 18> kLowerJaw = {0, 48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38, 0};

bool toWhole(const QString& text, int& value, QString* conversionError)
{
    bool ok = false;
    value = text.toInt(&ok);
    if (!ok && conversionError)
        *conversionError = QStringLiteral("'%1' ليس رقماً صحيحاً").arg(text);
    return ok;
}

// Searches from the end, which matters only for 0, the one value found twice in a row: it gives
// 17, not 0. A tooth outside the row gives -1.
int lastPosition(const std::array<int, 18>& row, int tooth)
{
    for (int i = int(row.size()) - 1; i >= 0; --i)
        if (row[size_t(i)] == tooth)
            return i;
    return -1;
}

QString withoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

} // namespace

QString GetDentRange(const QString& firstDent, const QString& lastDent, QString* conversionError)
{
    if (firstDent.isEmpty() || lastDent.isEmpty())
        return {};
    int first = 0;
    int last = 0;
    // Stops at the first unreadable tooth, so the error text names that one.
    if (!toWhole(firstDent, first, conversionError) || !toWhole(lastDent, last, conversionError))
        return {};
    const bool upper = first < 28;
    // The first tooth alone picks the jaw. A last tooth of the other jaw is not found in the row,
    // so 13 with 43 gives an empty result.
    const auto& row = upper ? kUpperJaw : kLowerJaw;
    const int a = lastPosition(row, first);
    const int b = lastPosition(row, last);
    if (a < 0 || b < 0)
        return {};
    QString result;
    // The lower position comes first whichever way the teeth were given: 23 and 13 list the same
    // as 13 and 23.
    for (int pos = qMin(a, b); pos <= qMax(a, b); ++pos) {
        const int c = row[size_t(pos)]; // 0 to 48
        if (upper ? (c >= 8 && c <= 28) : c <= 48) {
            if (result.isNull())
                result.reserve(3 * (qMax(a, b) - pos + 1));
            if (c >= 10)
                result += QChar(u'0' + c / 10);
            result += QChar(u'0' + c % 10);
            result += QLatin1Char('-');
        }
    }
    return result;
}

TeethColumns rebuildTeeth(const QString& dentName, const QString& firstDentName, const QString& lastDentName)
{
    TeethColumns out{dentName + QLatin1Char('-'), firstDentName, lastDentName, {}};
    QString& name = out.dentName;
    // The given teeth only decide whether there is a range; its ends are then read from the name.
    // "16-14-11" with differing teeth gives first 16, last 14 and "16-15-14-".
    if (firstDentName != lastDentName) {
        name = withoutBlanks(name);
        // The first two pieces between the dashes that are not empty.
        QStringView pieces[2];
        int found = 0;
        // The pieces are views into `name`, so they must be copied out before `name` is replaced.
        for (const QStringView piece : QStringView(name).tokenize(u'-', Qt::SkipEmptyParts)) {
            pieces[found++] = piece;
            if (found == 2)
                break;
        }
        if (found < 2) {
            name += QLatin1Char('-');
        } else {
            out.firstDentName = pieces[0].toString();
            out.lastDentName = pieces[1].toString();
            // A full jaw of 16 teeth takes 48 characters and fits the limit. An empty range leaves
            // the name as it was.
            const QString range =
                withoutBlanks(GetDentRange(out.firstDentName, out.lastDentName, &out.conversionError)).left(50);
            if (!range.isEmpty())
                name = range;
        }
    }
    name = name.left(50);
    return out;
}

qint64 wholeNumber(const QVariant& value, bool* ok)
{
    *ok = false;
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        *ok = true;
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The bound stays below 2^63, about 9.22e18, so the cast cannot overflow. 12.0 passes as
        // 12, while 12.5, infinity and NaN are refused.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18) {
            *ok = true;
            return qint64(d);
        }
        return 0;
    }
    case QMetaType::QString:
        // Blanks around the digits are allowed, but "12.0" or an empty text sets `ok` to false.
        return value.toString().trimmed().toLongLong(ok);
    default:
        return value.toLongLong(ok);
    }
}

QString photoOwner(const QString& fileName)
{
    if (fileName.size() < 3 || (fileName.at(0) != QLatin1Char('P') && fileName.at(0) != QLatin1Char('p')))
        return {};
    const qsizetype underscore = fileName.indexOf(QLatin1Char('_'), 1);
    // Covers both no underscore (-1) and nothing before it (1, as in "P_1.jpg").
    if (underscore < 2)
        return {};
    // In "P12_1.jpg" the underscore is at 3, so two characters are taken from 1. They are not
    // checked for digits.
    return fileName.mid(1, underscore - 1);
}

QVariant storedDateTime(const QDateTime& value)
{
    if (!value.isValid() || value.timeSpec() != Qt::UTC)
        return SqlDates::toDb(value);
    int year = 0;
    int month = 0;
    int day = 0;
    value.date().getDate(&year, &month, &day);
    const QTime time = value.time();
    if (year < 1 || year > 9999)
        return SqlDates::toDb(value);
    // "yyyy-MM-dd HH:mm:ss"
    QString text(19, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    // Fills from the last digit back, padding with zeros: 7 in two digits becomes "07". The calls
    // below must write exactly the 19 characters, which start uninitialized.
    const auto put = [&out](int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            out[i] = char16_t(u'0' + number % 10);
        out += digits;
    };
    const auto mark = [&out](char16_t c) { *out++ = c; };
    put(year, 4);
    mark(u'-');
    put(month, 2);
    mark(u'-');
    put(day, 2);
    mark(u' ');
    put(time.hour(), 2);
    mark(u':');
    put(time.minute(), 2);
    mark(u':');
    put(time.second(), 2);
    return text;
}

bool isPhotoOf(const QString& fileName, qint64 patNo)
{
    // Compared as text, so "P012_1.jpg" does not belong to 12.
    return photoOwner(fileName) == QString::number(patNo);
}

} // namespace ImportRules
