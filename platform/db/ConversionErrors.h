#pragma once

#include <QString>

// The texts of the conversion errors that reach a user when a box holds no number.
namespace ConversionErrors {
inline QString notAnInteger(const QString& text)
{
    return QStringLiteral("القيمة '%1' ليست عدداً صحيحاً").arg(text);
}
inline QString notANumber(const QString& text)
{
    return QStringLiteral("القيمة '%1' ليست رقماً").arg(text);
}
} // namespace ConversionErrors
