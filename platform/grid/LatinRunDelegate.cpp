#include "platform/grid/LatinRunDelegate.h"

#include <QRegularExpression>

namespace LatinRuns {
namespace {
constexpr QChar isolateLeftToRight(0x2066);
constexpr QChar popIsolate(0x2069);

bool isLatin(QChar c)
{
    return (c.isLetter() && c.script() == QChar::Script_Latin) || (c.isDigit() && c.unicode() < 0x80);
}

// Spaces and signs that join two Latin pieces of one run ("500 mg", "1/2", "2.5-5 ml").
bool joinsLatin(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char('/')
        || c == QLatin1Char('-') || c == QLatin1Char('%') || c == QLatin1Char('+') || c == QLatin1Char(':')
        || c == QLatin1Char('*') || c == QLatin1Char('_');
}
} // namespace

static bool hasRightToLeft(const QString& text)
{
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
    }
    return false;
}

QString isolated(const QString& text)
{
    // A text without right-to-left letters ("57_3.jpg", "(500 mg)") is one left-to-right run.
    if (!text.isEmpty() && !hasRightToLeft(text) && text.contains(QRegularExpression(QStringLiteral("[0-9A-Za-z]"))))
        return isolateLeftToRight + text + popIsolate;
    QString result;
    result.reserve(text.size() + 4);
    int i = 0;
    while (i < text.size()) {
        if (!isLatin(text.at(i))) {
            result.append(text.at(i++));
            continue;
        }
        // The run ends at its last Latin character before anything that is neither Latin nor a
        // joining sign.
        int end = i + 1; // one past the last Latin character of the run
        int j = end;
        while (j < text.size() && (isLatin(text.at(j)) || joinsLatin(text.at(j)))) {
            if (isLatin(text.at(j)))
                end = j + 1;
            ++j;
        }
        result.append(isolateLeftToRight);
        result.append(text.mid(i, end - i));
        result.append(popIsolate);
        i = end;
    }
    return result;
}
} // namespace LatinRuns

QString LatinRunDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return LatinRuns::isolated(QStyledItemDelegate::displayText(value, locale));
}
