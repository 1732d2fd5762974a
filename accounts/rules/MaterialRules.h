#pragma once

#include <QString>

#include <optional>
#include <QVariant>
#include <QVariantMap>

class AbstractDataset;
class DbConnection;
class MemTable;

// The materials screen without a window: the line total of a material row, the lookups that fill
// a new row from earlier movements, and the distributors (`Orders`) with their materials (`Mat`).
//
//     row["TotPrice"] = MaterialRules::lineTotal(row["totIn"], row["totout"], row["UnitPrice"], row["Del"]);
//     const auto found = MaterialRules::findMaterial(db, matches, MaterialRules::LookupField::Name, text, ordId);
//     if (found == MaterialRules::Found::Fill) ... fillValues(matches, matches.currentRow(), ordId, name);
namespace MaterialRules {

// The line total: the received quantity when it is above 0, else the issued one, times the unit
// price, less the row's discount. An empty quantity counts as not above 0; an empty (or unreadable)
// factor gives an empty total; an empty discount counts 0.
QVariant lineTotal(const QVariant& totIn, const QVariant& totOut, const QVariant& unitPrice, const QVariant& discount);
// Leaving one of these columns recomputes the line total: totIn, totout, UnitPrice, Del.
bool changesLineTotal(const QString& field);

// Material lookups, run when a code or a name has been typed in a new row.
enum class LookupField { Code, Name };
enum class Found {
    Nothing, // no earlier movement matches
    Fill,    // the table's current row fills the row
    Choose   // several rows match: the user picks one of the table's rows
};
// Looks the typed text up, first among the distributor's movements, then among every
// distributor's, and leaves the rows of the step that decided in `matches` (ordered by id):
//  - a code matches exactly (letter case aside); the last matching row fills the row;
//  - a name matches a part of the material name (letter case aside); one match fills the row,
//    two or more are offered to choose from.
// An empty text finds nothing. Throws DbError when the database refuses.
Found findMaterial(DbConnection& db, MemTable& matches, LookupField field, const QString& typed, qint64 distributorId);
// The statements of the two steps (for tests and the benchmark of the lookups).
struct Statement
{
    QString sql;
    QVariantMap params;
};
Statement lookupStatement(LookupField field, const QString& typed, std::optional<qint64> distributorId);

// What a found movement puts into the row being typed (field -> value): its price, unit, code and
// name, a quantity of 1 received, and the chosen distributor as the row's owner.
QVariantMap fillValues(const AbstractDataset& found, int row, qint64 distributorId, const QString& distributorName);

// Distributors ------------------------------------------------------------------------------------

// Adds a distributor; returns its new id (from the insert). Throws DbError.
qint64 addDistributor(DbConnection& db, const QString& name);

// The money rows of the distributor (kind 20) that stay when it is deleted.
struct KeptPayments
{
    int count = 0;
    double paid = 0;     // sum of Wit
    double discount = 0; // sum of Del
};
KeptPayments paymentsOf(DbConnection& db, qint64 distributorId);

// Deletes the distributor and all its material rows in one write transaction; its payments stay.
// Returns the number of material rows deleted. Throws DbError (and deletes nothing) when the
// database refuses or the distributor is no longer there.
int deleteDistributor(DbConnection& db, qint64 distributorId);

} // namespace MaterialRules
