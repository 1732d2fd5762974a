/*
 * Writes numbers in one fixed form whatever the locale, and reads typed ones by bringing digits
 * and decimal separator to that form first.
 */
#include "platform/db/DisplayFormats.h"

#include <QLocale>

#include <cmath>

namespace DisplayFormats {

QString number(double value)
{
    // The C locale: Latin digits and '.', whatever the user's locale says.
    return QLocale::c().toString(value == 0 ? 0.0 : value, 'g', 15);
}

std::optional<double> parseNumber(const QString& text)
{
    QString t = latinDigits(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // With a decimal comma, "12,5" becomes "12.5"; with a decimal point the comma stays and the
    // text is refused.
    const QString decimal = QLocale().decimalPoint();
    if (decimal != QStringLiteral("."))
        t.replace(decimal, QStringLiteral("."));
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString latinDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
        else if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u == 0x066B) // Arabic decimal separator
            c = QChar(u'.');
    }
    return out;
}

} // namespace DisplayFormats
