#pragma once

#include "accounts/rules/PartyAccount.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class AbstractDataset;
class DbConnection;

// The clinic cash book without a window: every money row of a day range, whatever party it
// belongs to; the clinic's named accounts (`Acc`); the balance of each account name; and the
// saving of a cash-book row through the money writer. A row added in the cash book is the clinic's
// own (`PatID` 0, kind 0); a row of another party edited here stays that party's.
//
//     const auto day = CashBook::dayRows(from, to);                 // the cash-book grid
//     const qint64 id = CashBook::save(db, 0, values, {}, {});      // a new row of the clinic
//     CashBook::balanceText(rows);                                 // " الرصيد :  " + (in - out)
namespace CashBook {

using Statement = PartyAccount::Statement;

// The rows of the days from..to (both included), ordered by date.
Statement dayRows(const QDate& from, const QDate& to);
// Every money row of every date (the detail tab).
QString detailSql();
// One row per account name: Account_Name, Deposit, Withdraw, Del and Balance (received - paid -
// discount), every figure rounded (the balances tab).
QString balancesSql();
// The clinic's account names (the accounts tab).
QString accountsSql();

// Received minus paid over the rows (discounts do not enter it), rounded.
double balance(const AbstractDataset& rows);
// " الرصيد :  " followed by that balance.
QString balanceText(const AbstractDataset& rows);

// The account names of `Acc` containing `text` (letter case aside), ordered by name.
Statement accountLookup(const QString& text);
// The notes of every money row containing `text`, repeats included.
Statement noteLookup(const QString& text);
// Adds a clinic account named `name`, created on `when`. Throws DbError.
void addAccount(DbConnection& db, const QString& name, const QDateTime& when);

// Stores a cash-book row: a new one (id below 1) as the clinic's, an existing one for the party its
// stored `MainID` and `PatID` name. Returns the row's key. Throws DbError when the database
// refuses, when the row is gone or is no longer that party's, or when its kind is none the
// program writes.
qint64 save(DbConnection& db, qint64 id, const QVariantMap& values, const QVariant& mainId, const QVariant& patId);
// Deletes the row by its key, whichever party it is (every party's rows are listed here).
void remove(DbConnection& db, qint64 id);

} // namespace CashBook
