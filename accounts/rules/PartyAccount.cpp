/*
 * Builds and runs the SQL of one party's account over two tables: `Accounts` for its money and the
 * ledger that itemLedger() picks for its items. moneyRows() and itemRows() only return a statement
 * with its parameters, while totals(), span() and post() run theirs on the connection they are
 * given. listedTotals() needs no database, since it adds up rows already loaded. The pieces of a
 * statement share their parameter names, P1 for the owner of an item, P2 for the posted flag, P3
 * and P4 for the period, so a new condition needs a name of its own.
 */
#include "accounts/rules/PartyAccount.h"

#include "data/Money.h"
#include "data/LedgerValues.h"
#include "platform/db/AbstractDataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <QSqlQuery>

namespace PartyAccount {

namespace {

// The days from P3 up to the day before P4 (the day after the range), both ends of the range
// included. Compared as they are stored, without Date(): the rows of a party can then be summed
// without turning every stored date into a day first.
const QString kPeriod = QStringLiteral(" And Date>=:P3 And Date<:P4 ");

// The end is bound as the next day because kPeriod tests `Date<:P4`. For 1 to 31 March P4 is 1
// April, so a row stored on 31 March at 18:00 still counts.
void insertPeriodParams(QVariantMap& params, const Period& period)
{
    params.insert(QStringLiteral("P3"), SqlDates::dayParam(period.from));
    params.insert(QStringLiteral("P4"), SqlDates::dayParam(period.to.addDays(1)));
}

// Text and values are added together, so a statement without a period names neither :P3 nor :P4
// and carries no value for them.
void addPeriod(QString& sql, QVariantMap& params, const std::optional<Period>& period)
{
    if (!period)
        return;
    sql += kPeriod;
    insertPeriodParams(params, *period);
}

} // namespace

// These texts are pasted into statements as they stand, so they must remain fixed names and never
// hold user input. The ledgers are static, which keeps the returned reference valid for the whole
// run.
const ItemLedger& itemLedger(Kind kind)
{
    static const ItemLedger treatments{QStringLiteral("Edit"),       QStringLiteral("ID"),
                                       QStringLiteral("PatID"),      QStringLiteral("TotalPrice"),
                                       QStringLiteral("clrndx=0"),   QStringLiteral("clrndx=3"),
                                       QStringLiteral("clrndx=3")};
    // The parentheses around the Or are needed because the condition is and-ed to the owner test.
    // Without them `LabID=:P1 And Posted=0 Or Posted Is Null` would take in the null rows of every
    // laboratory.
    static const ItemLedger works{QStringLiteral("Works"),     QStringLiteral("ID"),       QStringLiteral("LabID"),
                                  QStringLiteral("LabPrice"),  QStringLiteral("(Posted=0 Or Posted Is Null)"), QStringLiteral("Posted=1"),
                                  QStringLiteral("Posted=1")};
    static const ItemLedger materials{QStringLiteral("Mat"),      QStringLiteral("id"),       QStringLiteral("OrdID"),
                                      QStringLiteral("TotPrice"), QStringLiteral("(Posted=0 Or Posted Is Null)"), QStringLiteral("Posted=1"),
                                      QStringLiteral("Posted=1")};
    switch (kind) {
    case Kind::Laboratory:
        return works;
    case Kind::Distributor:
        return materials;
    case Kind::Patient:
    case Kind::Clinic: // the clinic owes nothing; it has no second ledger of its own
        break;
    }
    // Standing after the switch, this gives every kind without a ledger of its own a valid
    // reference, so callers need no test for a missing ledger.
    return treatments;
}

QString paymentColumn(Kind kind)
{
    return kind == Kind::Patient ? QStringLiteral("Dep") : QStringLiteral("Wit");
}

// `extra` is appended without parentheses, so a text with an Or must bring its own. Its parameters
// are inserted last and replace any of the same name, and they are ignored when `extra` is empty.
Statement moneyRows(const Party& party, const std::optional<Period>& period, std::optional<bool> posted,
                    const QString& extra, const QVariantMap& extraParams)
{
    Statement s;
    s.params = moneyParams(party);
    s.sql = QStringLiteral(" Select * From Accounts Where ") + moneyCondition(party.kind);
    if (posted) {
        s.sql += QStringLiteral(" And Posted=:P2 ");
        s.params.insert(QStringLiteral("P2"), *posted ? 1 : 0);
    }
    addPeriod(s.sql, s.params, period);
    if (!extra.isEmpty()) {
        s.sql += QStringLiteral(" And ") + extra;
        for (auto it = extraParams.cbegin(); it != extraParams.cend(); ++it)
            s.params.insert(it.key(), it.value());
    }
    s.sql += QStringLiteral(" Order By Date");
    return s;
}

// `old` selects a ready condition of the ledger instead of binding P2, because a treatment's state
// is in clrndx and not in Posted. A treatment whose status is neither 0 nor 3 is listed only when
// `old` is left empty.
Statement itemRows(const Party& party, const std::optional<Period>& period, std::optional<bool> old)
{
    const ItemLedger& items = itemLedger(party.kind);
    Statement s;
    s.params.insert(QStringLiteral("P1"), party.id);
    s.sql = QStringLiteral(" Select * From %1 Where %2=:P1 ").arg(items.table, items.ownerColumn);
    if (old)
        s.sql += QStringLiteral(" And ") + (*old ? items.oldCondition : items.newCondition);
    addPeriod(s.sql, s.params, period);
    s.sql += QStringLiteral(" Order By Date");
    return s;
}

Totals totals(DbConnection& db, const Party& party, const Period& period)
{
    // One pass over each table: the new and old sums side by side.
    Totals t;
    const ItemLedger& items = itemLedger(party.kind);
    QVariantMap params = moneyParams(party);
    insertPeriodParams(params, period);
    const QString paid = paymentColumn(party.kind);
    // The template keeps %1 for the condition and %2 for the amount, and each arg() call below
    // fills both. A patient's new payments become Sum(Case When Posted=0 Then Dep Else 0 End)
    // inside the rounding of Money::sql.
    const QString sum = Money::sql(QStringLiteral("Sum(Case When %1 Then %2 Else 0 End)"));
    QSqlQuery money = db.run(QStringLiteral(" Select ") + sum.arg(QStringLiteral("Posted=0"), paid) + QLatin1Char(',')
                                 + sum.arg(QStringLiteral("Posted=0"), QStringLiteral("Del")) + QLatin1Char(',')
                                 + sum.arg(QStringLiteral("Posted=1"), paid) + QLatin1Char(',')
                                 + sum.arg(QStringLiteral("Posted=1"), QStringLiteral("Del"))
                                 + QStringLiteral(" From Accounts Where ") + moneyCondition(party.kind) + kPeriod,
                             params);
    if (money.next()) {
        t.paidNew = money.value(0).toDouble();
        t.delNew = money.value(1).toDouble();
        t.paidOld = money.value(2).toDouble();
        t.delOld = money.value(3).toDouble();
    } else {
        db.checkFetched(money);
    }
    QVariantMap itemParams{{QStringLiteral("P1"), party.id}};
    insertPeriodParams(itemParams, period);
    QSqlQuery owed = db.run(QStringLiteral(" Select ") + sum.arg(items.newCondition, items.amountColumn) + QLatin1Char(',')
                                + sum.arg(items.oldCondition, items.amountColumn)
                                + QStringLiteral(" From %1 Where %2=:P1 ").arg(items.table, items.ownerColumn) + kPeriod,
                            itemParams);
    if (owed.next()) {
        t.itemsNew = owed.value(0).toDouble();
        t.itemsOld = owed.value(1).toDouble();
    } else {
        db.checkFetched(owed);
    }
    // itemsTax is not filled here, so balanceTax() has a meaning only after the caller has set it.
    return t;
}

// Items of 300 with 120 paid and 30 discount leave 150. A negative result means that payments and
// discounts exceed the items.
double Totals::balance() const
{
    return Money::round(itemsNew - (paidNew + delNew));
}

double Totals::oldBalance() const
{
    return Money::round(itemsOld - (paidOld + delOld));
}

double Totals::balanceTax() const
{
    return Money::round(itemsTax - (paidNew + delNew));
}

// Repeats in C++ what totals() asks of the database, over rows already read. A field the dataset
// lacks counts as 0, and a missing or unreadable flag counts as not posted.
Totals listedTotals(Kind kind, const AbstractDataset& money, const AbstractDataset& items)
{
    const auto number = [](const AbstractDataset& rows, int row, const QString& field) {
        if (!rows.hasField(field))
            return 0.0;
        const QVariant v = rows.value(row, field);
        return LedgerValues::isEmptyCell(v, false) ? 0.0 : LedgerValues::toNumber(v).value_or(0.0);
    };
    const auto flag = [](const AbstractDataset& rows, int row, const QString& field) {
        return rows.hasField(field) && LedgerValues::toFlag(rows.value(row, field)).value_or(false);
    };
    Totals t;
    const QString paid = paymentColumn(kind);
    for (int r = 0; r < money.recordCount(); ++r) {
        const bool old = flag(money, r, QStringLiteral("Posted"));
        (old ? t.paidOld : t.paidNew) += number(money, r, paid);
        (old ? t.delOld : t.delNew) += number(money, r, QStringLiteral("Del"));
    }
    const ItemLedger& ledger = itemLedger(kind);
    for (int r = 0; r < items.recordCount(); ++r) {
        const double amount = number(items, r, ledger.amountColumn);
        // The ledger's conditions are SQL text and cannot be tested on a loaded row, so they are
        // restated here. A change to a condition in itemLedger() must be made here as well.
        if (kind == Kind::Patient) {
            // Treatments owe by status: 0 new, 3 old; planned work and another's owe nothing.
            const int status = static_cast<int>(number(items, r, QStringLiteral("clrndx")));
            if (status == 0)
                t.itemsNew += amount;
            else if (status == 3)
                t.itemsOld += amount;
        } else {
            (flag(items, r, QStringLiteral("Posted")) ? t.itemsOld : t.itemsNew) += amount;
        }
    }
    // Rounding once after the loop removes the small errors that adding doubles leaves in the
    // sums.
    for (double* v : {&t.itemsNew, &t.paidNew, &t.delNew, &t.itemsOld, &t.paidOld, &t.delOld})
        *v = Money::round(*v);
    return t;
}

// Both queries widen the same span. Money from 3 January to 10 March and works from 20 February to
// 5 May give 3 January to 5 May.
Span span(DbConnection& db, const Party& party)
{
    Span s;
    const ItemLedger& items = itemLedger(party.kind);
    auto widen = [&s](DbConnection& connection, const QString& sql, const QVariantMap& params) {
        QSqlQuery q = connection.run(sql, params);
        if (!q.next()) {
            connection.checkFetched(q);
            return;
        }
        const QDate first = SqlDates::dayOf(plainValue(q.value(0)));
        const QDate last = SqlDates::dayOf(plainValue(q.value(1)));
        // An invalid day, as from a table with no rows of the party, leaves the span as it was.
        // The first valid day is taken whatever it is, since there is nothing yet to compare it
        // with.
        if (first.isValid() && (!s.first.isValid() || first < s.first))
            s.first = first;
        if (last.isValid() && (!s.last.isValid() || last > s.last))
            s.last = last;
    };
    widen(db, QStringLiteral("Select Min(Date), Max(Date) From Accounts Where ") + moneyCondition(party.kind),
          moneyParams(party));
    widen(db, QStringLiteral("Select Min(Date), Max(Date) From %1 Where %2=:P1 ").arg(items.table, items.ownerColumn),
          {{QStringLiteral("P1"), party.id}});
    return s;
}

PostResult post(DbConnection& db, const Party& party, const QList<qint64>& moneyIds, const QList<qint64>& itemIds)
{
    const ItemLedger& items = itemLedger(party.kind);
    PostResult result;
    // Opened before the first update and committed after the last, so an exception from any exec()
    // leaves the function before the commit.
    WriteTransaction transaction(db);
    QVariantMap params = moneyParams(party);
    // The id alone is not enough: the row must also be the party's and still be new. An id given
    // twice is counted once, because the first update makes the second match nothing.
    const QString money = QStringLiteral("Update Accounts Set Posted=1 Where ID=:ID And ") + moneyCondition(party.kind)
                          + QStringLiteral(" And (Posted=0 Or Posted Is Null)");
    for (const qint64 id : moneyIds) {
        params.insert(QStringLiteral("ID"), id);
        result.money += db.exec(money, params).rowsAffected;
    }
    // For a laboratory this reads Update Works Set Posted=1 Where ID=:ID And LabID=:P1 And
    // (Posted=0 Or Posted Is Null).
    const QString item = QStringLiteral("Update %1 Set %2 Where %3=:ID And %4=:P1 And %5")
                             .arg(items.table, items.postAssignment, items.keyColumn, items.ownerColumn,
                                  items.newCondition);
    for (const qint64 id : itemIds)
        result.items += db.exec(item, {{QStringLiteral("ID"), id}, {QStringLiteral("P1"), party.id}}).rowsAffected;
    transaction.commit();
    return result;
}

} // namespace PartyAccount
