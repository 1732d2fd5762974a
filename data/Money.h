#pragma once

#include <QString>

// The one rounding rule of money. Amounts are floating-point columns, so a sum or a difference
// carries binary residue (0.1 + 0.2 - 0.3 is 5.6e-17, three times 33.333... is 100.00000000000001);
// every sum, balance and comparison of money is rounded to the currency's precision, four decimal
// places (what the older edition's currency type holds), before it is shown, compared, stored or
// printed. The statements round their aggregates with sql(), the same precision on both engines.
//
//     txtBalance->setText(Money::text(treatments - (received + discount)));
//     "Select " + Money::sql("Sum(Dep)") + " From Accounts ..."
//     if (Money::same(newTotal, oldTotal)) ...
namespace Money {

inline constexpr int kDecimals = 4;

// Rounded to four decimals, halves away from zero; a negative zero becomes 0. A value that is not
// finite stays as it is.
double round(double value);
// The same rounding inside a statement: "(Round(<expression>, 4) + 0.0)" (null stays null). Sums of stored
// amounts, which are stored rounded, never fall on a half, where the engines' own rules could differ.
QString sql(const QString& expression);
// Equal once both are rounded.
bool same(double a, double b);
// Zero once rounded.
inline bool isZero(double value) { return round(value) == 0.0; }
// As the screens and reports show money: rounded, then up to 15 significant digits, Latin digits,
// no grouping ("100", "-80", "0.3", "12.3457").
QString text(double value);

} // namespace Money
