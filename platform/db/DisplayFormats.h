#pragma once

#include <QString>

#include <optional>

// The one way the program shows dates and numbers: in grids, boxes, reports and the texts it
// stores, whatever the user's locale.
namespace DisplayFormats {
inline const QString day = QStringLiteral("yyyy/MM/dd");
inline const QString dayTime = QStringLiteral("yyyy/MM/dd HH:mm");

// A number in Latin digits, in the general format with up to 15 significant digits ("12.5",
// "0.333333333333333", "1e+20"; never "-0").
QString number(double value);

// A number a user typed: Latin or Arabic-Indic digits, the user's decimal separator or '.', no
// group separators, blanks around it ignored. Empty when the text is no finite number.
std::optional<double> parseNumber(const QString& text);

// Arabic-Indic and extended Arabic-Indic digits, and the Arabic decimal separator, as Latin ones.
QString latinDigits(const QString& text);
} // namespace DisplayFormats
