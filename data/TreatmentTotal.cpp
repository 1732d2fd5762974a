/*
 * Recomputes one treatment row in place after one of its cells was edited. `fieldOf` turns a
 * column name into the `Field` that `follow` branches on; `follow` settles price, count and total
 * first, then carries the change into `totalUnits`. The row must still hold its old `totalUnits`,
 * since an invoiced row's tax ratio is taken from it.
 */
#include "data/TreatmentTotal.h"

#include "data/LedgerValues.h"
#include "data/Money.h"

namespace TreatmentTotal {

namespace {

// A cell's number; `empty` for a null, blank or unreadable cell.
double numberOf(const QVariant& cell, double empty)
{
    if (LedgerValues::isEmptyCell(cell, false))
        return empty;
    return LedgerValues::toNumber(cell).value_or(empty);
}

} // namespace

std::optional<Field> fieldOf(const QString& column)
{
    static const std::pair<const char*, Field> fields[] = {
        {"Price", Field::Price}, {"DentCount", Field::DentCount}, {"Del", Field::Del}, {"TotalPrice", Field::TotalPrice}};
    for (const auto& [name, field] : fields) {
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return field;
    }
    return std::nullopt;
}

void follow(Row& row, Field edited)
{
    const double price = numberOf(row.price, 0);
    const double del = numberOf(row.del, 0);
    const double count = numberOf(row.dentCount, 1);
    double previousTotal = 0;
    double total = 0;
    if (edited == Field::TotalPrice) {
        // `row.totalPrice` already holds the typed total here, so the old one is rebuilt from the
        // cells not edited.
        previousTotal = Money::round(price * count - del); // what the other cells still say
        const double typed = numberOf(row.totalPrice, 0);
        const double divisor = count == 0 ? 1 : count;
        row.dentCount = divisor;
        row.price = (typed + del) / divisor;
        total = Money::round(typed);
    } else {
        // The stored total is still the one from before this edit.
        previousTotal = numberOf(row.totalPrice, 0);
        total = Money::round(price * count - del);
        row.price = price;
        row.dentCount = count;
    }
    row.del = del;
    row.totalPrice = total;

    const bool invoiced = numberOf(row.verNo, 0) != 0;
    if (!invoiced) {
        row.totalUnits = total;
        return;
    }
    const double taxedBefore = numberOf(row.totalUnits, 0);
    if (Money::same(total, previousTotal)) {
        row.totalUnits = taxedBefore; // the focus only passed through: the invoiced total stays
        return;
    }
    double ratio = 0;
    if (previousTotal != 0) {
        // For example, an old total of 200 taxed to 220 gives 1.1, so a new total of 300 becomes
        // 330.
        ratio = taxedBefore / previousTotal;
    } else {
        const double exchange = numberOf(row.units, 1);
        // Tax 15 and exchange 2 give 2.3; an exchange of 0 counts as 1, or the taxed total would
        // vanish.
        ratio = (1 + row.invoiceTax / 100) * (exchange == 0 ? 1 : exchange);
    }
    row.totalUnits = Money::round(total * ratio);
}

} // namespace TreatmentTotal
