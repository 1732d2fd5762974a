/*
 * Fills a new material row from what is already known about a typed code or name. Entering a cell
 * reaches lookUpMaterial through itemCellEntered; it searches for the chosen distributor, lets the
 * user pick when the search leaves a choice, copies the values into the row and computes the line
 * total. FDQuerytblMat2 carries the found rows between these steps, and its current row decides
 * which one is copied.
 */
#include "accounts/TfrmMatAcc.h"

#include "accounts/rules/MaterialRules.h"
#include "data/GridLedger.h"
#include "data/LedgerValues.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MemTable.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/Prompter.h"

#include <exception>

namespace {

// The two columns that start a lookup; case is ignored because field names may be spelled either
// way.
bool isLookupField(const QString& field)
{
    return field.compare(QLatin1String("MatNo"), Qt::CaseInsensitive) == 0
           || field.compare(QLatin1String("MatName"), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmMatAcc::TfrmMatAcc(QWidget* parent, TfrmGlobals* globals)
    : PartyAccountScreen(PartyAccount::Kind::Distributor, parent, globals)
    , FDQuerytblMat2(new MemTable(QStringLiteral("FDQuerytblMat2"), this))
{
}

void TfrmMatAcc::lookUpMaterial(int row, const QString& field)
{
    MemTable& t = ledgerMat().table();
    DbConnection* db = connection();
    if (!isLookupField(field) || row < 0 || row >= t.recordCount() || !db)
        return;
    // Only a new row takes what is found: one added here that has no price yet (the walk may have
    // stored it already). A saved row keeps its quantities, prices and totals, however its code
    // or name is retyped.
    const QVariant price = t.value(row, QStringLiteral("UnitPrice"));
    // An empty or unreadable price counts as 0, so the row is still open to a lookup; a price of
    // 12.5 closes it.
    const bool priced = LedgerValues::toNumber(price).value_or(0.0) != 0.0;
    if (!ledgerMat().isAddedHere(row) || priced)
        return;
    const QString typed = t.value(row, field).toString();
    if (typed.trimmed().isEmpty())
        return;
    const PartyScreenParts::ShownParty& distributor = shownParty();
    if (distributor.id < 1) {
        showError(QStringLiteral("يجب اختيار موزع  "));
        return;
    }
    try {
        const auto which = field.compare(QLatin1String("MatNo"), Qt::CaseInsensitive) == 0
                               ? MaterialRules::LookupField::Code
                               : MaterialRules::LookupField::Name;
        const MaterialRules::Found found =
            MaterialRules::findMaterial(*db, *FDQuerytblMat2, which, typed, distributor.id);
        if (found == MaterialRules::Found::Nothing)
            return;
        if (found == MaterialRules::Found::Choose) {
            LookupRequest request;
            request.caption = QStringLiteral("المواد");
            request.searchField = QStringLiteral("MatName");
            request.shownFields = {QStringLiteral("MatName"), QStringLiteral("MatNo"), QStringLiteral("unit"),
                                   QStringLiteral("UnitPrice"), QStringLiteral("OrderName")};
            // Cancel keeps what was typed.
            if (!Lookup::instance().choose(this, *FDQuerytblMat2, request))
                return;
        }
        // Must follow the choice above, since currentRow() names the row to copy.
        const QVariantMap values =
            MaterialRules::fillValues(*FDQuerytblMat2, FDQuerytblMat2->currentRow(), distributor.id, distributor.name);
        // Values for which the row has no field are skipped.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (t.hasField(it.key()))
                t.setValue(row, it.key(), it.value());
        // Computed last, because the copied values may have replaced the unit price that the total
        // depends on.
        t.setValue(row, QStringLiteral("TotPrice"),
                   MaterialRules::lineTotal(t.value(row, QStringLiteral("totIn")), t.value(row, QStringLiteral("totout")),
                                            t.value(row, QStringLiteral("UnitPrice")), t.value(row, QStringLiteral("Del"))));
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
}
