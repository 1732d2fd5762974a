#include "platform/grid/LatinRunDelegate.h"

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
        || c == QLatin1Char('*');
}
} // namespace

QString isolated(const QString& text)
{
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
