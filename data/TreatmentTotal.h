#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The one rule for a treatment's total (a row of `Edit`), wherever one of its numbers is edited:
// the chart's grid and edit boxes, a placement, the patient account's grid.
//
//     TreatmentTotal::Row row{price, count, discount, total, taxedTotal, invoice, exchange};
//     TreatmentTotal::follow(row, TreatmentTotal::Field::Price);   // row.totalPrice = price x count - discount
namespace TreatmentTotal {

// The numbers of a row that make its total, as stored or as typed (text in the user's or the C
// format, Arabic-Indic digits; empty or null cells allowed).
struct Row
{
    QVariant price;
    QVariant dentCount;
    QVariant del;        // discount
    QVariant totalPrice;
    QVariant totalUnits; // the total with the invoice's tax and exchange once invoiced
    QVariant verNo = {}; // invoice number; 0 or empty: not invoiced
    QVariant units = {}; // the exchange factor the row was invoiced with
    // The tax percentage of an invoiced row whose earlier total was 0, so that its taxed total
    // cannot tell it (the account's tax box).
    double invoiceTax = 0;
};

enum class Field { Price, DentCount, Del, TotalPrice };
// The field a column of `Edit` is (case ignored), or none.
std::optional<Field> fieldOf(const QString& column);

// Empty price and discount count 0 and an empty tooth count 1, and
// - the price, count or discount edited: TotalPrice = Price x DentCount - Del;
// - the total edited: Price = (TotalPrice + Del) / DentCount, a count of 0 counting (and
//   becoming) 1, so that no infinite price is ever stored. The unit price is a rate and is kept
//   whole: 100 over 3 teeth stays 33.333..., so that walking through the price gives 100 back.
// TotalUnits follows: the total itself while the row is not invoiced; on an invoiced row, only
// when the total really changed, the total with the invoice's own tax and exchange (the ratio of
// the old taxed total to the old total; with an old total of 0, the exchange factor and
// `invoiceTax`). Totals are money, rounded to four decimals; every number comes out a double.
void follow(Row& row, Field edited);

} // namespace TreatmentTotal
