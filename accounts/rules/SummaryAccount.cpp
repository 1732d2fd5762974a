/*
 * Puts together the SQL of the summary aggregates from a small table of parts, and computes the
 * patients' new and old totals for a range and a doctor. partsOf() holds the sums, source and date
 * column of each aggregate, and aggregateSql() arranges them for the grouping asked.
 * aggregateSql() runs nothing: its caller must run the text with the aggregateParams() of the same
 * aggregate. totals() runs its own queries and keeps an empty sum apart from a zero one.
 */
#include "accounts/rules/SummaryAccount.h"

#include "data/Money.h"
#include "accounts/rules/PartyAccount.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"

namespace SummaryAccount {

namespace {

// One aggregate: its sums, its tables (with the filter) and the date it is grouped by.
struct AggregateParts
{
    // The texts are string literals, which live for the whole run, so storing bare pointers is
    // enough. They are read as Latin-1 and must stay within it.
    QList<std::pair<const char*, const char*>> sums; // expression, column
    const char* from;
    const char* dateColumn;
};

// The column names given here are the keys that sumColumns() pairs with captions. Their spelling
// must stay the same in both places, odd as it is, or a caption loses its column.
AggregateParts partsOf(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Payments:
        return {{{"Accounts.Dep", "Deposit"}, {"Accounts.Wit", "Withdraw"}, {"Accounts.Del", "Descount"}},
                "From Accounts Where Not Flg", "Accounts.Date"};
    case Aggregate::Treatments:
        // New and old treatments are summed together here. The parentheses keep the Or one
        // condition should another be and-ed to it.
        return {{{"Edit.TotalPrice", "Treatments"}}, "From Edit Where (Edit.ClrNDX=0 Or Edit.ClrNDX=3)", "Edit.Date"};
    case Aggregate::LabWorks:
        return {{{"Works.LabPrice", "Labrotary_Works"}}, "From Works", "Works.Date"};
    case Aggregate::LabMoney:
        // The kind is tested in the On clause because a Where would drop the laboratories that
        // have no money rows. The left join keeps these with null amounts, which Sum skips, and a
        // null date, which the grouped forms put under a null year.
        return {{{"Accounts.Dep", "Labrotary_Deposit"}, {"Accounts.Wit", "Labrotary_Withdraw"}},
                // a laboratory's money rows only: a patient with the laboratory's id is another party
                "From Labs Left Join Accounts On Labs.ID = Accounts.PatID And Accounts.MainID=:PK", "Accounts.Date"};
    case Aggregate::Materials:
        return {{{"Mat.TotPrice", "Mat_Sales"}}, "From Mat", "Mat.Date"};
    case Aggregate::DistributorMoney:
        return {{{"Accounts.Dep", "Detributor_Deposit"}, {"Accounts.Wit", "Detributor_Withdraw"}},
                "From Orders Left Join Accounts On Orders.ID = Accounts.PatID And Accounts.MainID=:PK", "Accounts.Date"};
    }
    return {{}, "", ""};
}

// Sum over no rows is null, and that is passed on as an empty value instead of 0, so the caller
// can tell "no rows" from "adds up to nothing".
QVariant rounded(const QVariant& sum)
{
    if (!sum.isValid() || sum.isNull())
        return {};
    return Money::round(sum.toDouble());
}

double numberOf(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toDouble() : 0.0;
}

} // namespace

QList<Aggregate> aggregates()
{
    return {Aggregate::Payments, Aggregate::Treatments, Aggregate::LabWorks,
            Aggregate::LabMoney, Aggregate::Materials, Aggregate::DistributorMoney};
}

// Treatments by year gives SELECT, the rounded sum AS Treatments, Year(Edit.Date) AS Year, then
// the From text, then GROUP BY and ORDER BY Year(Edit.Date).
QString aggregateSql(Aggregate aggregate, Grouping grouping)
{
    const AggregateParts parts = partsOf(aggregate);
    QStringList sumList;
    for (const auto& [expression, column] : parts.sums)
        sumList << QStringLiteral("%1 AS %2")
                       .arg(Money::sql(QStringLiteral("Sum(%1)").arg(QLatin1String(expression))), QLatin1String(column));
    const QString sums = sumList.join(QStringLiteral(", "));
    const QString from = QString::fromLatin1(parts.from);
    const QString date = QString::fromLatin1(parts.dateColumn);
    const QString year = QStringLiteral("Year(%1)").arg(date);
    const QString month = QStringLiteral("Month(%1)").arg(date);
    // The From text already contains its Where, so the grouping can simply follow it. GROUP BY and
    // ORDER BY repeat the date expression instead of naming the alias.
    switch (grouping) {
    case Grouping::WholePeriod:
        return QStringLiteral("SELECT %1 %2").arg(sums, from);
    case Grouping::Yearly:
        return QStringLiteral("SELECT %1, %2 AS Year %3 GROUP BY %2 ORDER BY %2").arg(sums, year, from);
    case Grouping::Monthly:
        // The year is part of the group, as otherwise January of two different years would be
        // added together.
        return QStringLiteral("SELECT %1, %2 AS Year, %3 AS Month %4 GROUP BY %2, %3 ORDER BY %2, %3")
            .arg(sums, year, month, from);
    }
    return {};
}

// Only the two joined money aggregates name :PK in their text. The others have no placeholder and
// so get no parameters.
QVariantMap aggregateParams(Aggregate aggregate)
{
    if (aggregate == Aggregate::LabMoney)
        return PartyAccount::kindParams(PartyAccount::Kind::Laboratory);
    if (aggregate == Aggregate::DistributorMoney)
        return PartyAccount::kindParams(PartyAccount::Kind::Distributor);
    return {};
}

QList<std::pair<QString, QString>> sumColumns(Aggregate aggregate)
{
    switch (aggregate) {
    case Aggregate::Payments:
        return {{QStringLiteral("Deposit"), QStringLiteral("المقبوض")},
                {QStringLiteral("Withdraw"), QStringLiteral("المدفوع")},
                {QStringLiteral("Descount"), QStringLiteral("الخصم")}};
    case Aggregate::Treatments:
        return {{QStringLiteral("Treatments"), QStringLiteral("المعالجات")}};
    case Aggregate::LabWorks:
        return {{QStringLiteral("Labrotary_Works"), QStringLiteral("اعمال المخبر")}};
    case Aggregate::LabMoney:
        return {{QStringLiteral("Labrotary_Deposit"), QStringLiteral("مقبوض من المخبر")},
                {QStringLiteral("Labrotary_Withdraw"), QStringLiteral("مدفوع للمخبر")}};
    case Aggregate::Materials:
        return {{QStringLiteral("Mat_Sales"), QStringLiteral("المشتريات")}};
    case Aggregate::DistributorMoney:
        return {{QStringLiteral("Detributor_Deposit"), QStringLiteral("مقبوض الموزعين")},
                {QStringLiteral("Detributor_Withdraw"), QStringLiteral("مدفوع الموزعين")}};
    }
    return {};
}

// An empty box counts as 0: treatments of 500, no payments and a discount of 50 leave 450.
double Totals::balance() const
{
    return Money::round(numberOf(editNew) - (numberOf(depNew) + numberOf(delNew)));
}

double Totals::oldBalance() const
{
    return Money::round(numberOf(editOld) - (numberOf(depOld) + numberOf(delOld)));
}

// Two statement texts are each run twice, once for the new and once for the old figures. The
// doctor is matched against DrNo in `Accounts` but against Plan in `Edit`, and a row where that
// column is null never matches.
Totals totals(DbConnection& connection, const QDate& from, const QDate& to, const QString& doctor)
{
    // New treatments are those of status 0 and old ones those of status 3, as posting marks them;
    // Edit.Posted is left as it was by posting and tells nothing.
    const QString pattern = QStringLiteral("%") + doctor + QStringLiteral("%");
    // Date(Date) drops the time of day, so `<=:P4` takes in the whole last day and P4 is bound as
    // `to` itself, not as the day after. The doctor's text is bound as P5 and never pasted into
    // the statement.
    const QString paymentsSql =
        QStringLiteral("Select %2 As SumDep, %3 As SumWit, %4 As SumDel From Accounts "
                       "Where %1 And Posted=:P2 And Date(Date)>=:P3 And Date(Date)<=:P4 And DrNo Like :P5")
            .arg(PartyAccount::kindCondition(PartyAccount::Kind::Patient), Money::sql(QStringLiteral("Sum(Dep)")),
                 Money::sql(QStringLiteral("Sum(Wit)")), Money::sql(QStringLiteral("Sum(Del)")));
    const QString treatmentsSql =
        QStringLiteral("Select %1 As SumTotalPrice, %2 As SumDel From Edit "
                       "Where Date(Date)>=:P3 And Date(Date)<=:P4 And Plan Like :P5 And ClrNDX=:P6")
            .arg(Money::sql(QStringLiteral("Sum(TotalPrice)")), Money::sql(QStringLiteral("Sum(Del)")));
    auto params = [&](bool posted) {
        return QVariantMap{{QStringLiteral("P2"), posted ? 1 : 0},
                           {QStringLiteral("P3"), SqlDates::dayParam(from)},
                           {QStringLiteral("P4"), SqlDates::dayParam(to)},
                           {QStringLiteral("P5"), pattern}};
    };

    Totals result;
    const QueryRows paidNew = fetchAllRows(connection, paymentsSql, params(false));
    result.depNew = rounded(firstValue(paidNew, QStringLiteral("SumDep")));
    result.delNew = rounded(firstValue(paidNew, QStringLiteral("SumDel")));
    const QueryRows paidOld = fetchAllRows(connection, paymentsSql, params(true));
    result.depOld = rounded(firstValue(paidOld, QStringLiteral("SumDep")));
    result.delOld = rounded(firstValue(paidOld, QStringLiteral("SumDel")));

    // Payments are split by Posted, but treatments by status, so the treatments statement gets P6
    // as well: 0 here for the new ones and 3 below for the old ones.
    QVariantMap editNew = params(false);
    editNew.insert(QStringLiteral("P6"), 0);
    result.editNew = rounded(firstValue(fetchAllRows(connection, treatmentsSql, editNew), QStringLiteral("SumTotalPrice")));
    QVariantMap editOld = params(true);
    editOld.insert(QStringLiteral("P6"), 3);
    result.editOld = rounded(firstValue(fetchAllRows(connection, treatmentsSql, editOld), QStringLiteral("SumTotalPrice")));
    return result;
}

} // namespace SummaryAccount
