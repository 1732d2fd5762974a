#include "data/Money.h"

#include "platform/db/DisplayFormats.h"

#include <cmath>

namespace Money {

namespace {
constexpr double kScale = 10000.0; // 10 ^ kDecimals
}

double round(double value)
{
    if (!std::isfinite(value))
        return value;
    // The scaled value is first cut to 15 significant digits, so that a typed 1.00005, stored as
    // 1.0000499999999999, still rounds up as the figure the user sees.
    const double scaled = DisplayFormats::number(value * kScale).toDouble();
    const double rounded = std::round(scaled) / kScale;
    return rounded == 0.0 ? 0.0 : rounded;
}

QString sql(const QString& expression)
{
    // "+ 0.0" turns the -0 that both engines round a tiny negative residue to into 0.
    // Joined, not arg()-ed: the expression may itself hold the caller's "%1" still to be filled.
    return QStringLiteral("(Round(") + expression + QStringLiteral(", ") + QString::number(kDecimals)
           + QStringLiteral(") + 0.0)");
}

bool same(double a, double b)
{
    return round(a) == round(b);
}

QString text(double value)
{
    return DisplayFormats::number(round(value));
}

} // namespace Money
