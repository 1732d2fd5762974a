#pragma once

#include "accounts/PartyScreenParts.h"
#include "accounts/rules/PartyAccount.h"
#include "platform/grid/DataGrid.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DbConnection;
class GridLedger;

// What the kind of party makes different on the party account screen (PartyAccountScreen): the
// laboratory account (FormID 4002: a laboratory's works) and the materials screen (FormID 4001: a
// distributor's material movements). Names are those the rights, the reports and the tests know.
struct PartyScreenKind
{
    PartyAccount::Kind kind;
    int formId;
    const char* objectName;
    QString title;

    // The party list.
    const char* partiesQuery;
    QString partiesSql;
    const char* nameColumn; // the name the list shows
    const char* partyBox;
    QString partyCaption;

    // The two ledgers, their grids and what the report calls their rows.
    const char* accLedger;
    const char* itemsLedger;
    const char* accGrid;
    const char* itemsGrid;
    const char* accNavigator;
    const char* itemsNavigator;
    const char* accReport;
    const char* itemsReport;
    QString itemsCaption;      // the items named in a message ("الاعمال")
    QString itemsTotalCaption; // above their total boxes
    QStringList totalRows;     // the captions of the two rows of boxes; empty: none
    QString receiptCaption;    // the payment's `No`

    // The status options before "عرض الكل": the old ones show posted rows, the others new rows.
    struct StatusOption
    {
        const char* name;
        QString caption;
        bool old;
    };
    QList<StatusOption> options;

    // Where the range starts when the screen opens.
    enum class Opening { TodayOrFirstMoney, LastThirtyDays };
    Opening opening;
    // A date changed: both lists follow (true), or only the boxes until the next reload.
    bool rangeReloadsLists;
    // The first row of boxes shows the status the lists show (true), or always the new rows.
    bool firstRowFollowsView;
    // "عرض الكل": the range widened to the party's rows, listing its new ones; or every row of the
    // range, new and old, until the next reload.
    enum class ShowAll { WidenRange, AllRows };
    ShowAll showAll;
    // Loading, totals and design keep their errors to themselves (true) or show them.
    bool quietErrors;
    // Enter and Tab walk the payments grid's columns and append at its end.
    bool paymentsWalk;

    // Commands.
    QString addCaption;
    QString deleteCaption;
    const char* printButton;
    QString deleteTitle;
    QString deleteLabel;
    bool deleteOffersId; // the delete prompt offers the party's id (true) or its name
    // The question asked before the party is deleted, or none.
    std::function<QString(DbConnection& db, qint64 id, const QString& name)> deleteQuestion;
    void (*deleteParty)(DbConnection& db, qint64 id);

    // The report.
    QString fallbackTemplate; // loaded when the screen's own template is missing
    const char* partyMemo;
    QStringList itemMoney; // the item columns printed rounded as money ...
    QStringList itemDays;  // ... and as days

    // The items ledger.
    QList<GridColumn> (*itemColumns)();
    LedgerPolicy (*itemPolicy)(DbConnection* db, std::function<PartyScreenParts::ShownParty()> shown,
                               GridLedger& ledger);
};

const PartyScreenKind& partyScreenKind(PartyAccount::Kind kind);
// The payments grid of either kind: the visible columns from the date leftwards to Posted, the
// hidden ones last.
QList<GridColumn> partyPaymentColumns(const QString& receiptCaption);
