/*
 * Builds and runs the SQL for one patient's payments (table Accounts) and treatments (table Edit):
 * lists, totals, posting and invoice numbers. A Filter passes through rangeParams(), so the lists
 * and the period totals bind patient, dates and doctor under the same parameter names. Totals come
 * back by column position, and a statement the database refuses counts as zeros. numberInvoice()
 * opens the write transaction in which takeInvoiceNumber() has to run, and invoicedTaxRate() later
 * reverses the arithmetic that numberInvoice() stored.
 */
#include "accounts/rules/AccountRules.h"

#include "accounts/rules/AccountRulesLog.h"
#include "data/Money.h"
#include "accounts/rules/PartyAccount.h"
#include "data/LedgerValues.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"


#include <cmath>

namespace AccountRules {

namespace {

QString doctorPattern(const QString& doctor)
{
    // "Ali" becomes "%Ali%". An empty text becomes "%%", which Like matches with any text but not
    // with NULL, so rows with no doctor set drop out.
    return QLatin1Char('%') + doctor + QLatin1Char('%');
}

QVariantMap rangeParams(const Filter& f)
{
    // P2, P6 and P7 are left for the callers to add, and their meaning differs by statement: P6 is
    // the invoice in paymentsView() but the status in treatmentsView().
    return {{"P1", f.patId},
            {"P3", SqlDates::dayParam(f.from)},
            {"P4", SqlDates::dayParam(f.to)},
            {"P5", doctorPattern(f.doctor)}};
}

const PartyAccount::Kind kPatient = PartyAccount::Kind::Patient;

// The patient's own money rows: a laboratory or distributor row with the same id is not his.
QString patientMoney()
{
    // The condition names the patient as :P1, so every statement that embeds it must bind P1.
    return PartyAccount::moneyCondition(kPatient);
}

// One row of sums; each sum 0 when there are no rows.
QList<double> sums(DbConnection& db, const QString& sql, const QVariantMap& params, int count)
{
    Dataset q(&db, QStringLiteral("sums"));
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QList<double> values;
    // Values are taken by position, so the order of the Select list is part of each caller's
    // contract. The result has exactly `count` entries even for an empty result, which lets
    // callers index it without checking.
    for (int i = 0; i < count; ++i)
        values << (q.isEmpty() || i >= q.fieldCount() ? 0.0 : Money::round(q.asDouble(q.fieldNames().at(i))));
    return values;
}

// Runs one total; a failing statement leaves its boxes at 0, as each total stands alone.
QList<double> sumsOrZero(DbConnection& db, const QString& sql, const QVariantMap& params, int count)
{
    try {
        // Only DbError is turned into zeros; other exceptions pass on to the caller.
        return sums(db, sql, params, count);
    } catch (const DbError& error) {
        qCInfo(lcAccountRules) << "total not read:" << error.what();
        return QList<double>(count, 0.0);
    }
}

QString treatmentKindCondition(const Filter& f)
{
    // The trailing And lets the text stand in front of another condition. Both boxes ticked and
    // neither ticked give the same blank result, so callers must deal with "neither" themselves.
    if (f.cash && !f.insurance)
        return QStringLiteral(" Checked=1 And ");
    if (!f.cash && f.insurance)
        return QStringLiteral(" Checked=0 And ");
    return QStringLiteral(" ");
}

} // namespace

PartyAccount::Totals periodTotals(DbConnection& db, const Filter& f)
{
    // New and old are summed by one statement per table, so the patient's rows are read once.
    PartyAccount::Totals t;
    // A Case without Else yields NULL for rows that do not match, and Sum skips those. A new row
    // with Dep 100 and a posted one with Dep 40 give SumDep 100 and SumDepOld 40. An unposted row
    // whose ClrIndx is not 0 enters neither sum, while posted rows count whatever their ClrIndx.
    const QString payments = QStringLiteral(
        " Select %2 as SumDep, %3 as SumDel, %4 as SumDepOld, %5 as SumDelOld"
        " From Accounts Where %1 And Date(Date)>=:P3 And Date(Date)<=:P4 And DrNo Like :P5 ")
        .arg(patientMoney(), Money::sql(QStringLiteral("Sum(Case When Posted=0 And ClrIndx=0 Then Dep End)")),
             Money::sql(QStringLiteral("Sum(Case When Posted=0 And ClrIndx=0 Then Del End)")),
             Money::sql(QStringLiteral("Sum(Case When Posted=1 Then Dep End)")),
             Money::sql(QStringLiteral("Sum(Case When Posted=1 Then Del End)")));
    const QList<double> pay = sumsOrZero(db, payments, rangeParams(f), 4);
    t.paidNew = pay[0];
    t.delNew = pay[1];
    t.paidOld = pay[2];
    t.delOld = pay[3];

    // The new treatments follow the cash and insurance boxes (none when neither is ticked); the
    // old ones are counted whatever the boxes say.
    QString kind = treatmentKindCondition(f).trimmed();
    // Inside a Case the condition stands last, so its trailing And has to go: "Checked=1 And"
    // becomes "Checked=1".
    if (kind.endsWith(QLatin1String("And")))
        kind.chop(3);
    if (kind.trimmed().isEmpty())
        kind = QStringLiteral("1=1");
    // This must follow the blank test above, which has just set 1=1 for the neither-ticked case
    // too; here that case is turned into a condition no row meets.
    if (!f.cash && !f.insurance)
        kind = QStringLiteral("1=0");
    // The kind condition sits inside the Case expressions rather than in the Where, so that it
    // cannot touch the old sum. With only cash ticked, new cash 200, new insurance 300 and old
    // insurance 50 give itemsNew 200 and itemsOld 50.
    const QString treatments = QStringLiteral(
        " Select %1 as SumTotalPrice, %2 as SumTotalUnits, %3 as SumTotalPriceOld From Edit Where PatID=:P1"
        " And Date(Date)>=:P3 And Date(Date)<=:P4 And Plan Like :P5 And clrndx In (0, 3) ")
        .arg(Money::sql(QStringLiteral("Sum(Case When clrndx=0 And %1 Then TotalPrice End)").arg(kind)),
             Money::sql(QStringLiteral("Sum(Case When clrndx=0 And %1 Then TotalUnits End)").arg(kind)),
             Money::sql(QStringLiteral("Sum(Case When clrndx=3 Then TotalPrice End)")));
    const QList<double> edit = sumsOrZero(db, treatments, rangeParams(f), 3);
    t.itemsNew = edit[0];
    t.itemsTax = edit[1];
    t.itemsOld = edit[2];
    return t;
}

PartyAccount::Totals listedTotals(const AbstractDataset& payments, const AbstractDataset& treatments)
{
    // A missing column, an empty cell and a value that is not a number all count as 0. Rounding is
    // applied once to the finished sum, not to each row.
    const auto sum = [](const AbstractDataset& rows, const QString& field) {
        double total = 0;
        if (!rows.hasField(field))
            return total;
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QVariant v = rows.value(r, field);
            if (!LedgerValues::isEmptyCell(v, false))
                total += LedgerValues::toNumber(v).value_or(0.0);
        }
        return total;
    };
    PartyAccount::Totals t;
    t.itemsNew = Money::round(sum(treatments, QStringLiteral("TotalPrice")));
    t.itemsTax = Money::round(sum(treatments, QStringLiteral("TotalUnits")));
    t.paidNew = Money::round(sum(payments, QStringLiteral("Dep")));
    t.delNew = Money::round(sum(payments, QStringLiteral("Del")));
    return t;
}

PartyAccount::Totals historyTotals(DbConnection& db, qint64 patId)
{
    PartyAccount::Totals t;
    // Posted alone separates new from old here; ClrIndx, which periodTotals() tests for new
    // payments, plays no part.
    const QString payments = QStringLiteral(" Select %2 as SumDep, %3 as SumDel From Accounts Where %1 And Posted=:P2 ")
                                 .arg(patientMoney(), Money::sql(QStringLiteral("Sum(Dep)")),
                                      Money::sql(QStringLiteral("Sum(Del)")));
    const QList<double> newPay = sumsOrZero(db, payments, {{"P1", patId}, {"P2", 0}}, 2);
    const QList<double> oldPay = sumsOrZero(db, payments, {{"P1", patId}, {"P2", 1}}, 2);
    t.paidNew = newPay[0];
    t.delNew = newPay[1];
    t.paidOld = oldPay[0];
    t.delOld = oldPay[1];
    // New and old treatments are told apart by their status, as posting marks them.
    const QString treatments = QStringLiteral(" Select %1 as SumTotalPrice From Edit Where PatID=:P1 And clrndx=:P6 ")
                                   .arg(Money::sql(QStringLiteral("Sum(TotalPrice)")));
    t.itemsNew = sumsOrZero(db, treatments, {{"P1", patId}, {"P6", 0}}, 1)[0];
    t.itemsOld = sumsOrZero(db, treatments, {{"P1", patId}, {"P6", 3}}, 1)[0];
    return t;
}

Query paymentsView(const Filter& f)
{
    Query q;
    q.params = rangeParams(f);
    q.params.insert("P2", f.showPosted ? 1 : 0);
    q.sql = QStringLiteral(" Select * From Accounts Where %1 And Posted=:P2 And Date(Date)>=:P3 And Date(Date)<=:P4"
                           " And DrNo Like :P5 ").arg(patientMoney());
    // The test is whether an invoice was given, not whether it is nonzero, so a filter for number
    // 0 also narrows the list.
    if (f.invoice) {
        q.sql += QStringLiteral(" And verNo =:P6 ");
        q.params.insert("P6", *f.invoice);
    }
    q.sql += QStringLiteral(" Order By Date");
    return q;
}

std::optional<Query> treatmentsView(const Filter& f)
{
    // Without this exit the blank kind condition would list treatments of both kinds when neither
    // box is ticked.
    if (!f.cash && !f.insurance)
        return std::nullopt;
    Query q;
    q.params = rangeParams(f);
    q.params.insert("P6", f.status);
    q.sql = QStringLiteral(" Select * From Edit Where ") + treatmentKindCondition(f)
            + QStringLiteral(" PatID=:P1  And Date(Date)>=:P3 And Date(Date)<=:P4 And plan Like :P5  And clrndx=:P6 ");
    if (f.invoice) {
        q.sql += QStringLiteral(" And verNo =:P7 ");
        q.params.insert("P7", *f.invoice);
    }
    q.sql += QStringLiteral(" Order By Date");
    return q;
}

QList<qint64> invoiceNumbers(DbConnection& db, qint64 patId)
{
    // An invoice may number payments only, so both tables are asked.
    Dataset q(&db, QStringLiteral("invoices"));
    // Union, unlike Union All, drops duplicates across both tables, and the Order By applies to
    // the combined result: 3 and 5 from Edit with 5 and 7 from Accounts give 3, 5, 7.
    q.setSql(QStringLiteral(" Select verNo From Edit Where PatID=:P1 And verNo Is Not Null"
                            " Union Select verNo From Accounts Where %1 And verNo Is Not Null Order By verNo")
                 .arg(patientMoney()));
    q.setParam(QStringLiteral("P1"), patId);
    q.open();
    QList<qint64> numbers;
    for (int r = 0; r < q.recordCount(); ++r)
        numbers << q.value(r, QStringLiteral("verNo")).toLongLong();
    return numbers;
}

void leaveCell(PriceRow& row, PriceCell cell)
{
    TreatmentTotal::follow(row, cell);
}

int post(DbConnection& db, qint64 patId, const QList<qint64>& paymentIds, const QList<qint64>& treatmentIds)
{
    const auto result = PartyAccount::post(db, {kPatient, patId}, paymentIds, treatmentIds);
    // Two payments and three treatments posted give 5.
    return result.money + result.items;
}

qint64 takeInvoiceNumber(DbConnection& db)
{
    // The counter remembers the last number issued; the rows are asked too, for numbers given
    // before the counter existed (an imported database).
    const QVariant counter = db.scalar(QStringLiteral("Select Value From Counters Where Name=:Name"),
                                       {{"Name", QStringLiteral("verNo")}});
    // The largest of the counter and both tables wins. Counter 12 with maxima 15 and 9 gives 16;
    // counter 20 with the same rows gives 21, so numbers of deleted rows do not come back. Reading
    // and storing are separate statements, which is why the caller must already hold the write
    // lock.
    qint64 last = counter.isNull() ? 0 : counter.toLongLong();
    for (const char* table : {"Edit", "Accounts"}) {
        const QVariant max = db.scalar(QStringLiteral("Select Max(verNo) From ") + QLatin1String(table));
        // Max over a table without any numbered row is NULL and leaves `last` as it is.
        if (!max.isNull())
            last = qMax(last, max.toLongLong());
    }
    const qint64 number = last + 1;
    // The first use creates the counter row. Afterwards the new value is always greater than the
    // stored one, so an update that finds its row does change it; zero affected rows therefore
    // means the number was not stored, and it must not be handed out.
    if (counter.isNull())
        db.exec(QStringLiteral("Insert Into Counters (Name, Value) Values (:Name, :Value)"),
                {{"Name", QStringLiteral("verNo")}, {"Value", number}});
    else if (db.exec(QStringLiteral("Update Counters Set Value=:Value Where Name=:Name"),
                     {{"Name", QStringLiteral("verNo")}, {"Value", number}})
                 .rowsAffected
             == 0)
        throw DbError(QStringLiteral("تعذر حجز رقم الفاتورة التالي"));
    return number;
}

std::optional<double> exchangeFactor(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 1.0;
    auto b = DisplayFormats::parseNumber(text);
    if (!b) {
        // "0,0" typed where the decimal separator is a point still means zero
        const auto withPoint = DisplayFormats::parseNumber(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
        // Only a zero is accepted from this second reading. Any other text the first reading
        // refused stays unreadable instead of being guessed at, since the factor scales stored
        // money.
        if (withPoint && *withPoint == 0)
            b = withPoint;
    }
    if (!b)
        return std::nullopt;
    // The factor multiplies totals, so a zero would wipe them out; it is read as "no conversion".
    // A factor of 3.5 passes unchanged.
    return *b == 0 ? 1.0 : *b;
}

std::optional<double> taxRate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0.0;
    // Unreadable text gives no value, which callers must keep apart from a rate of 0.
    return DisplayFormats::parseNumber(text);
}

Query invoicePayments(qint64 patId, qint64 number)
{
    return {QStringLiteral(" Select * From Accounts Where %1 And verNo=:P6 Order By Date").arg(patientMoney()),
            {{"P1", patId}, {"P6", number}}};
}

Query invoiceTreatments(qint64 patId, qint64 number)
{
    return {QStringLiteral(" Select * From Edit Where PatID=:P1 And verNo=:P7 Order By Date"),
            {{"P1", patId}, {"P7", number}}};
}

std::optional<double> invoicedTaxRate(const AbstractDataset& treatments)
{
    // A missing column, an empty cell and a non-numeric value all read as "no value", so the loop
    // can choose a different fallback for each field.
    const auto number = [&](int row, const char* field) -> std::optional<double> {
        const QString name = QString::fromLatin1(field);
        if (!treatments.hasField(name))
            return std::nullopt;
        const QVariant v = treatments.value(row, name);
        return LedgerValues::isEmptyCell(v, false) ? std::nullopt : LedgerValues::toNumber(v);
    };
    double untaxed = 0;
    double taxed = 0;
    for (int r = 0; r < treatments.recordCount(); ++r) {
        const double total = number(r, "TotalPrice").value_or(0.0);
        const std::optional<double> units = number(r, "TotalUnits");
        // A row without TotalUnits must not add to the untaxed sum either, or it would pull the
        // rate down.
        if (total == 0 || !units)
            continue;
        double factor = number(r, "Units").value_or(1.0);
        if (factor == 0)
            factor = 1;
        untaxed += total;
        // Dividing by the factor undoes the conversion. TotalPrice 100 with TotalUnits 220 and
        // Units 2 adds 100 and 110, which gives 10 percent below. Summing before dividing weights
        // each row by its price.
        taxed += *units / factor;
    }
    // Guards the division; totals of opposite sign can also cancel to 0 here.
    if (untaxed == 0)
        return std::nullopt;
    const double rate = std::round((taxed / untaxed - 1) * 100 * 100) / 100;
    // Rounding a tiny negative difference gives -0.0, which equals 0; returning a plain 0.0 drops
    // the sign.
    return rate == 0 ? 0.0 : rate;
}

InvoiceResult numberInvoice(DbConnection& db, qint64 patId, const QList<qint64>& paymentIds,
                            const QList<qint64>& treatmentIds, const InvoiceSettings& settings)
{
    InvoiceResult result;
    const auto b = exchangeFactor(settings.exchange);
    if (!b)
        return result; // an unreadable exchange factor numbers nothing
    // An unreadable tax text does not stop the run: the payments still get the number, and the
    // treatments are skipped.
    const auto tax = settings.tax.trimmed().isEmpty() ? std::optional<double>(0.0) : DisplayFormats::parseNumber(settings.tax);

    // The transaction starts before the counter is read, so reading the last number, storing the
    // next one and marking the rows form one unit.
    WriteTransaction transaction(db);
    const qint64 number = takeInvoiceNumber(db);

    // The verNo condition makes a repeated or already numbered id affect no row, so each payment
    // is counted once and an earlier invoice keeps its rows.
    for (qint64 id : paymentIds)
        result.paymentsNumbered += db.exec(QStringLiteral("Update Accounts Set verNo=:verNo Where ID=:ID And %1"
                                                          " And (verNo Is Null Or verNo=0)").arg(patientMoney()),
                                           {{"verNo", number}, {"ID", id}, {"P1", patId}})
                                       .rowsAffected;
    if (tax) {
        for (qint64 id : treatmentIds) {
            const QVariant total = db.scalar(QStringLiteral("Select TotalPrice From Edit Where ID=:ID And PatID=:P1"
                                                            " And (verNo Is Null Or verNo=0)"),
                                             {{"ID", id}, {"P1", patId}});
            if (total.isNull())
                continue; // already numbered, another patient's, or without a total
            const double tp = total.toDouble();
            // Tax is added first, then the result is converted: 100 with 10 percent and factor 2
            // gives 220. The factor itself goes into Units, where invoicedTaxRate() needs it to
            // recover the percentage.
            const double units = Money::round((tp + tp * *tax / 100) * *b);
            result.treatmentsNumbered += db.exec(QStringLiteral("Update Edit Set verNo=:verNo, TotalUnits=:TotalUnits,"
                                                                " Units=:Units Where ID=:ID And PatID=:P1"
                                                                " And (verNo Is Null Or verNo=0)"),
                                                 {{"verNo", number}, {"TotalUnits", units}, {"Units", *b},
                                                  {"ID", id}, {"P1", patId}})
                                             .rowsAffected;
        }
    }
    if (result.paymentsNumbered + result.treatmentsNumbered == 0) {
        // Rolling back also undoes the counter change made by takeInvoiceNumber(), and the result
        // keeps its number 0.
        transaction.rollback(); // the number is not consumed
        return result;
    }
    transaction.commit();
    // The number is filled in only after the commit, so a commit that throws never reports an
    // invoice that was not stored.
    result.number = number;
    return result;
}

} // namespace AccountRules
