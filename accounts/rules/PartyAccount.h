#pragma once

#include "data/MoneyParty.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class AbstractDataset;
class DbConnection;

// The account of one party, without a window: the money rows of `Accounts` that belong to it, the
// rows of its second ledger (what it owes or is owed for: a patient's treatments in `Edit`, a
// laboratory's works in `Works`, a distributor's materials in `Mat`), their new and old totals,
// and posting. The patient account, the laboratory account and the materials screen are this one
// shape with different tables. Whose a money row is (the kinds, the party's condition) is told in
// data/MoneyParty.h.
//
//     const PartyAccount::Party lab{PartyAccount::Kind::Laboratory, labId};
//     const auto rows = PartyAccount::moneyRows(lab, period, /*posted*/ false);   // into a ledger
//     const auto t = PartyAccount::totals(db, lab, period);                        // the eight boxes
//     PartyAccount::post(db, lab, shownPaymentIds, shownWorkIds);                  // all or nothing
namespace PartyAccount {

// A statement with its named parameters.
struct Statement
{
    QString sql;
    QVariantMap params;
};

// The party's second ledger.
struct ItemLedger
{
    QString table;         // Edit, Works, Mat
    QString keyColumn;     // ID, ID, id
    QString ownerColumn;   // PatID, LabID, OrdID
    QString amountColumn;  // what the party's items are worth: TotalPrice, LabPrice, TotPrice
    QString newCondition;  // an item that is new: status 0 (treatments), not posted (works, materials)
    QString oldCondition;  // an item that is old: status 3, posted
    QString postAssignment; // what posting sets: status 3, Posted 1
};
const ItemLedger& itemLedger(Kind kind);

// The `Accounts` column a party's payment is in: money received from a patient (`Dep`), money paid
// to a laboratory or a distributor (`Wit`).
QString paymentColumn(Kind kind);

// A range of days, both ends included, compared by the day of `Date`.
struct Period
{
    QDate from;
    QDate to;
};

// The party's money rows, ordered by date: in the period when one is given, new (false) or old
// (true) when `posted` is given. `extra` is and-ed to the condition with its own parameters.
Statement moneyRows(const Party& party, const std::optional<Period>& period, std::optional<bool> posted,
                    const QString& extra = {}, const QVariantMap& extraParams = {});
// The party's items the same way (`old` picks the ledger's new or old condition).
Statement itemRows(const Party& party, const std::optional<Period>& period, std::optional<bool> old);

// The total boxes of a party account (and of the patient account's invoice).
struct Totals
{
    double itemsNew = 0; // new items (treatments, works, materials)
    double paidNew = 0;  // new payments (paymentColumn)
    double delNew = 0;   // new discounts
    double itemsOld = 0;
    double paidOld = 0;
    double delOld = 0;
    double itemsTax = 0; // new treatments with tax and exchange (TotalUnits); the patient account's only
    double balance() const;    // rounded, as every figure of money
    double oldBalance() const;
    double balanceTax() const; // the taxed items less the new payments and discounts
};
// The totals of the party in the period: new and old money rows by their posted flag, new and old
// items by the ledger's conditions.
Totals totals(DbConnection& db, const Party& party, const Period& period);
// The same figures of the rows a screen lists (what its report prints): each money row new or old
// by its posted flag, each item by the ledger's conditions (a treatment that is neither status 0
// nor 3 owes nothing), each sum rounded.
Totals listedTotals(Kind kind, const AbstractDataset& money, const AbstractDataset& items);

// The earliest and latest `Date` of the party's money rows and items (invalid days when it has
// none): the span a "show all" widens its range to.
struct Span
{
    QDate first;
    QDate last;
};
Span span(DbConnection& db, const Party& party);

// Posts the given rows of the party, all in one write transaction: its new money rows become
// posted and its new items old. Ids that are not the party's, or not new, are left alone. Throws
// DbError when the database refuses, and then nothing is posted.
struct PostResult
{
    int money = 0;
    int items = 0;
};
PostResult post(DbConnection& db, const Party& party, const QList<qint64>& moneyIds, const QList<qint64>& itemIds);

} // namespace PartyAccount
