#pragma once

#include "accounts/rules/PartyAccount.h"

#include <QDate>
#include <QString>

#include <optional>

class AbstractDataset;
class DbConnection;

// The daily account without a window: the money rows (every party's) and the treatments of a day
// range and a doctor, and the day's figures: received, paid out, discount and the cash box. The
// figures count every money row of the range and the doctor, posted or not, whatever status the
// lists show; the printed account lists exactly those rows, so what it prints is what the screen
// shows.
//
//     DailyAccount::Filter f;  f.from = f.to = day;  f.doctor = "Sami";
//     const auto list = DailyAccount::moneyRows(f);      // the grid
//     const auto day = DailyAccount::totals(db, f);      // the boxes
//     const auto printed = DailyAccount::dayMoneyRows(f); // the report, totalled by listedTotals
namespace DailyAccount {

struct Filter
{
    QDate from;
    QDate to;
    QString doctor;           // a part of the doctor's name; empty: every row whose doctor is set
    int status = 0;           // 0..5, the treatment status shown (3 also shows posted money rows)
    bool allStatuses = false; // "عرض الكل": every status, posted or not
    bool cash = true;         // treatments paid in cash (Checked)
    bool insurance = true;    // treatments paid by insurance
};

using Statement = PartyAccount::Statement;

// The money rows the grid lists: new ones, posted ones for status 3, all of them for every status.
Statement moneyRows(const Filter& filter);
// Every money row of the range and the doctor, posted or not: what the figures count.
Statement dayMoneyRows(const Filter& filter);
// The treatments listed; none when neither cash nor insurance is ticked.
std::optional<Statement> treatmentRows(const Filter& filter);

struct Totals
{
    double received = 0;   // Dep
    double paidOut = 0;    // Wit
    double discount = 0;   // Del
    bool hasMoney = false; // some money row counted; without one the cash box stays empty
    double cashBox() const; // received - paid out (discounts do not enter it), rounded
};
// The day's figures from the database (one statement, rounded sums). Throws DbError.
Totals totals(DbConnection& db, const Filter& filter);
// The same figures of rows already read (dayMoneyRows' rows give totals()'s figures).
Totals listedTotals(const AbstractDataset& money);
// The total of the treatments listed (TotalPrice), rounded.
double treatmentsTotal(const AbstractDataset& treatments);

} // namespace DailyAccount
