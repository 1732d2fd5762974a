#pragma once

#include "accounts/rules/PartyAccount.h"
#include "data/GridLedger.h"

#include <QList>
#include <QString>

#include <functional>

class DbConnection;
class QLineEdit;
class QWidget;
class ReportEngine;
class TfrmGlobals;

// Pieces the party-account screens (laboratory, materials) share.
namespace PartyScreenParts {

// The party a laboratory or distributor account shows, whose payments its ledger holds.
struct ShownParty
{
    qint64 id = 0;
    QString name;
    QString fullName;
};

// The payments ledger of a laboratory or distributor account: the party's rows of `Accounts`,
// new rows filled from the party shown, every row stored through the money writer as that party's
// (an update or delete touches only a row of that party), the user and clinic of the login, and
// posted again only by a posting. What follows a commit or a delete is the screen's to set.
LedgerPolicy paymentsPolicy(DbConnection* db, PartyAccount::Kind kind, std::function<ShownParty()> shown);

// The connection, or DbError when there is none.
DbConnection& connected(DbConnection* db);

// A read-only total box showing "0", named for its rights and tests; its figure reads left to right.
QLineEdit* totalBox(QWidget* parent, const char* name);

// The keys of a ledger's rows that are stored in the database (what a posting may post).
QList<qint64> storedKeys(const GridLedger& ledger);

// A copy of rows for a report: the figures of `moneyFields` rounded as money is shown, and the
// dates of `dayFields` reduced to their day.
void copyForReport(const AbstractDataset& source, MemTable& copy, const QStringList& moneyFields,
                   const QStringList& dayFields = {});
// The same of a ledger's rows, without a row added and never typed in (it holds nothing).
void copyForReport(const GridLedger& ledger, MemTable& copy, const QStringList& moneyFields,
                   const QStringList& dayFields = {});

// The clinic header row as "frxDBDatasetClinic" (before the template is loaded) ...
void registerClinic(ReportEngine& report, TfrmGlobals* globals);
// ... and, once it is loaded, the clinic logo in "Picture2"; a logo that cannot be read is left out.
void putClinicLogo(ReportEngine& report, TfrmGlobals* globals);

} // namespace PartyScreenParts
