#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

class DbConnection;

// The summary account without a window: six aggregates over the whole database (money of every
// party, treatments, laboratory works and money, materials, distributor money), each for the whole
// period, by year or by year and month; and the patients' new and old totals of a date range and a
// doctor. Every sum is rounded by the money rule.
//
// The totals are the patients' balance for the range: treatments against the patients' own money
// rows. The clinic's own cash-book rows (an owner's deposit) share the patients' kind but have no
// patient, and count in the payments aggregate (every party's money) only.
//
//     const QString sql = SummaryAccount::aggregateSql(SummaryAccount::Aggregate::LabMoney,
//                                                      SummaryAccount::Grouping::Yearly);
//     const SummaryAccount::Totals t = SummaryAccount::totals(db, from, to, doctor);
namespace SummaryAccount {

enum class Grouping { WholePeriod, Yearly, Monthly };
enum class Aggregate { Payments, Treatments, LabWorks, LabMoney, Materials, DistributorMoney };
QList<Aggregate> aggregates();

// The aggregate's statement for the grouping (grouped forms add Year, and Month, columns).
QString aggregateSql(Aggregate aggregate, Grouping grouping);
// The parameters of an aggregate's statement (the party kind of the money joins).
QVariantMap aggregateParams(Aggregate aggregate);
// Sum columns each aggregate shows, with their captions.
QList<std::pair<QString, QString>> sumColumns(Aggregate aggregate);

struct Totals
{
    // Empty when the statement gave no non-empty sum (the box then keeps "0").
    QVariant editNew, depNew, delNew;
    QVariant editOld, depOld, delOld;
    // treatments - (payments + discount) of the boxes (an empty one counts 0), rounded.
    double balance() const;
    double oldBalance() const;
};
// The totals of the range [from, to] (days, both included) for doctors matching
// "%" + doctor + "%": new treatments (status 0) and unposted payments, old treatments (status 3)
// and posted payments, whatever the grouping. Throws DbError.
Totals totals(DbConnection& connection, const QDate& from, const QDate& to, const QString& doctor);

} // namespace SummaryAccount
