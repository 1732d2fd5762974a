/*
 * Builds the statements that list a day range's money rows and treatments for one doctor, and
 * computes the totals that go with them. The statements share one date condition and one parameter
 * set, so the lists and the figures cut the range and the doctor in the same way. Totals come by
 * two paths: totals() lets the database sum, while listedTotals() adds up rows the caller has
 * already read. The two cover the same money rows only when those rows came from dayMoneyRows().
 */
#include "accounts/rules/DailyAccount.h"

#include "data/Money.h"
#include "data/LedgerValues.h"
#include "platform/db/AbstractDataset.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"

namespace DailyAccount {

namespace {

// Uses P3 and P4, which rangeParams() supplies; the two have to change together.
const QString kRange = QStringLiteral(" Date(Date)>=:P3 And Date(Date)<=:P4 ");

QVariantMap rangeParams(const Filter& f)
{
    // P5 is a contains pattern: "Sami" becomes "%Sami%". An empty doctor gives "%%", which matches
    // any text but not NULL.
    return {{QStringLiteral("P3"), SqlDates::dayParam(f.from)},
            {QStringLiteral("P4"), SqlDates::dayParam(f.to)},
            {QStringLiteral("P5"), QStringLiteral("%") + f.doctor + QStringLiteral("%")}};
}

double sumOf(const AbstractDataset& rows, const QString& field, bool* any = nullptr)
{
    double total = 0;
    if (!rows.hasField(field))
        return total;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QVariant v = rows.value(r, field);
        if (any)
            *any = true;
        // Empty and unreadable cells add 0; the rounding is done once, on the finished sum.
        if (!LedgerValues::isEmptyCell(v, false))
            total += LedgerValues::toNumber(v).value_or(0.0);
    }
    return Money::round(total);
}

} // namespace

Statement moneyRows(const Filter& f)
{
    Statement s;
    s.params = rangeParams(f);
    if (f.allStatuses) {
        s.sql = QStringLiteral(" Select * From Accounts Where ") + kRange + QStringLiteral(" And DrNo Like :P5 Order By Date");
        return s;
    }
    s.sql = QStringLiteral(" Select * From Accounts Where Posted=:P2 And ") + kRange
            + QStringLiteral(" And DrNo Like :P5 Order By Date");
    // Status 3 asks for Posted=1 and any other status for Posted=0, so 2 and 5 list the same money
    // rows. P2 is added only here, because the statement for all statuses does not name it.
    s.params.insert(QStringLiteral("P2"), f.status == 3 ? 1 : 0);
    return s;
}

Statement dayMoneyRows(const Filter& f)
{
    // Works on a copy, so the caller's filter keeps its own status setting.
    Filter all = f;
    all.allStatuses = true;
    return moneyRows(all);
}

std::optional<Statement> treatmentRows(const Filter& f)
{
    if (!f.cash && !f.insurance)
        return std::nullopt;
    // Treatments are matched to the doctor through Plan, money rows through DrNo.
    QString where = kRange + QStringLiteral(" And Plan Like :P5");
    // With both boxes ticked no Checked test is needed. The parentheses around the insurance test
    // matter: And binds tighter than Or, so without them the date and doctor conditions would
    // apply to the NULL half alone.
    if (f.cash != f.insurance)
        where = (f.cash ? QStringLiteral("Checked=1 And ") : QStringLiteral("(Checked=0 Or Checked Is Null) And ")) + where;
    Statement s;
    s.params = rangeParams(f);
    if (!f.allStatuses) {
        where += QStringLiteral(" And clrndx=:P6");
        s.params.insert(QStringLiteral("P6"), f.status);
    }
    s.sql = QStringLiteral(" Select * From Edit Where ") + where + QStringLiteral(" Order By Date");
    return s;
}

double Totals::cashBox() const
{
    return Money::round(received - paidOut);
}

Totals totals(DbConnection& db, const Filter& f)
{
    // An aggregate without Group By returns one row even when nothing matches. The sums are then
    // NULL and read as 0, so MoneyRows is what tells an empty day from one whose amounts come to
    // 0.
    const QueryRows rows = fetchAllRows(
        db,
        QStringLiteral(" Select %1 as SumDep, %2 as SumWit, %3 as SumDel, Count(*) as MoneyRows From Accounts Where ")
                .arg(Money::sql(QStringLiteral("Sum(Dep)")), Money::sql(QStringLiteral("Sum(Wit)")),
                     Money::sql(QStringLiteral("Sum(Del)")))
            + kRange + QStringLiteral(" And DrNo Like :P5 "),
        rangeParams(f));
    Totals t;
    const auto value = [&](const char* field) {
        const QVariant v = firstValue(rows, QString::fromLatin1(field));
        return v.isValid() && !v.isNull() ? Money::round(v.toDouble()) : 0.0;
    };
    t.received = value("SumDep");
    t.paidOut = value("SumWit");
    t.discount = value("SumDel");
    const QVariant count = firstValue(rows, QStringLiteral("MoneyRows"));
    t.hasMoney = count.isValid() && count.toLongLong() > 0;
    return t;
}

Totals listedTotals(const AbstractDataset& money)
{
    Totals t;
    t.received = sumOf(money, QStringLiteral("Dep"));
    t.paidOut = sumOf(money, QStringLiteral("Wit"));
    t.discount = sumOf(money, QStringLiteral("Del"));
    t.hasMoney = money.recordCount() > 0;
    return t;
}

double treatmentsTotal(const AbstractDataset& treatments)
{
    return sumOf(treatments, QStringLiteral("TotalPrice"));
}

} // namespace DailyAccount
