#pragma once

#include "accounts/rules/PartyAccount.h"
#include "data/TreatmentTotal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class AbstractDataset;
class DbConnection;

// The patient account's sums, views, price arithmetic, posting and invoice numbering, without a
// window. Every statement names the patient it is for and runs on SQLite and on MariaDB; the sums
// fill the party account's totals (PartyAccount::Totals).
namespace AccountRules {

// What the account's filters say.
struct Filter
{
    qint64 patId = 0;
    QDate from;
    QDate to;
    QString doctor;         // matched as a part of the doctor text; empty matches every set doctor
    bool cash = true;       // treatments with Checked set
    bool insurance = true;  // treatments with Checked clear
    int status = 0;         // 0..5, the status option
    bool showPosted = false; // payments: posted ones (the "old" option) instead of new ones
    std::optional<qint64> invoice; // narrows both lists to one invoice number
};

// The totals of the rows an invoice lists: treatments (TotalPrice, taxed TotalUnits) against
// payments and discounts (Dep, Del), whether the rows are new or posted. The old totals stay 0.
PartyAccount::Totals listedTotals(const AbstractDataset& payments, const AbstractDataset& treatments);
// The totals of the filtered period (the status option does not enter them).
PartyAccount::Totals periodTotals(DbConnection& db, const Filter& filter);
// The totals over the patient's whole history: new and old split by status (0 and 3) for
// treatments and by the posted flag for payments; the taxed totals stay 0.
PartyAccount::Totals historyTotals(DbConnection& db, qint64 patId);

// A statement and its parameters.
struct Query
{
    QString sql;
    QVariantMap params;
};
// The payments the filters show, and the treatments (none when neither cash nor insurance is ticked).
Query paymentsView(const Filter& filter);
std::optional<Query> treatmentsView(const Filter& filter);
// The patient's invoice numbers, ascending, each once.
QList<qint64> invoiceNumbers(DbConnection& db, qint64 patId);

// The price arithmetic of a treatment row when one of its cells is left: the one rule for a
// treatment's total (data/TreatmentTotal.h), with the tax box's percentage as the row's
// `invoiceTax`.
using PriceRow = TreatmentTotal::Row;
using PriceCell = TreatmentTotal::Field;
void leaveCell(PriceRow& row, PriceCell cell);
// The next invoice number of the clinic, taken from the counter inside the caller's write-locked
// transaction; never a number given before, even when its rows were deleted.
qint64 takeInvoiceNumber(DbConnection& db);

// Posts the shown rows of the patient: unposted payments become posted and status-0 treatments
// become old (status 3), all in one transaction; rows of other statuses and other patients are
// left alone. Gives the number of rows posted.
int post(DbConnection& db, qint64 patId, const QList<qint64>& paymentIds, const QList<qint64>& treatmentIds);

// Invoice numbering of the shown rows that have no number yet.
struct InvoiceSettings
{
    QString tax;      // the tax box text: a percentage, empty = 0
    QString exchange; // the exchange box text: empty or zero (in any spelling) = 1
};
struct InvoiceResult
{
    qint64 number = 0;       // the invoice number given (0 when nothing was numbered)
    int paymentsNumbered = 0;
    int treatmentsNumbered = 0;
};
// Takes the next number of the clinic and gives it to the rows, with their taxed and converted
// totals, in one transaction, so that two workstations never give out one number; when no row
// gets it, the number is not consumed. Throws DbError when the database refuses.
InvoiceResult numberInvoice(DbConnection& db, qint64 patId, const QList<qint64>& paymentIds,
                            const QList<qint64>& treatmentIds, const InvoiceSettings& settings);
// The exchange factor a box text gives (1 for empty, zero or unreadable... see numberInvoice).
std::optional<double> exchangeFactor(const QString& text);
// The tax percentage a box text gives (0 for empty); none when it is not a number.
std::optional<double> taxRate(const QString& text);

// Every row of the patient's invoice `number`, whatever a view shows (posted or not, any status,
// any date): what a printed invoice lists.
Query invoicePayments(qint64 patId, qint64 number);
Query invoiceTreatments(qint64 patId, qint64 number);
// The tax percentage the invoice's treatments were numbered with, read back from their stored
// totals: the taxed and converted totals (TotalUnits) over the totals (TotalPrice) times their
// exchange factors (Units), rounded to two decimals. None when no row tells (no treatment, or
// totals of 0).
std::optional<double> invoicedTaxRate(const AbstractDataset& treatments);

} // namespace AccountRules
