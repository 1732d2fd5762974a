#pragma once

#include "accounts/PartyScreenParts.h"
#include "accounts/rules/PartyAccount.h"
#include "platform/report/ReportDisplay.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class DataGrid;
class Dataset;
class DbConnection;
class GridLedger;
class GridLedgerView;
class GridNavigator;
class MemTable;
class QComboBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportEngine;
class TfrmGlobals;
struct PartyScreenKind;

// The account of one laboratory or distributor at a time (a tab): the party's items (a
// laboratory's works, a distributor's material movements) and the money paid to it (`Accounts`,
// its kind and id) over a date range, new or old, with new and old totals and balances, posting,
// adding and deleting parties, and printing. Both grids save each committed row at once. What the
// kind changes is in PartyScreenKinds; TfrmLabAcc and TfrmMatAcc are this screen for their kind.
//
//     TfrmLabAcc account(nullptr, &globals);
//     account.selectParty(labId);   // lists and totals of that laboratory
//     account.CmdPostClick();       // asks, posts the shown rows in one transaction, reloads
class PartyAccountScreen : public QWidget
{
    Q_OBJECT
public:
    ~PartyAccountScreen() override;

    // "Rep/<name>.fr3" under the data folder.
    static QString templatePath(const QString& name);

    // What print and design do with the prepared report (tests export it instead).
    void setReportPresenter(ReportPresenter::Hook hook) { m_presenter.setHook(std::move(hook)); }

    GridLedger& ledgerAcc() { return *m_ledgerAcc; }
    GridLedger& ledgerItems() { return *m_ledgerItems; }
    // The party whose rows the grids show (0: none).
    qint64 partyId() const { return m_shown.id; }
    // Chooses the party in the list (false when it is not listed or its typed rows could not be
    // saved, the shown one then staying).
    bool selectParty(qint64 id);

    QComboBox* cmbParty = nullptr;
    QDateTimeEdit* CmbFDate = nullptr;
    QDateTimeEdit* CmbLDate = nullptr;
    QRadioButton* Opt0 = nullptr;
    QRadioButton* Opt1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QLineEdit* txtTotEditNew = nullptr;
    QLineEdit* txtTotEditOld = nullptr;
    QLineEdit* txtTotDep = nullptr;
    QLineEdit* txtTotDepOld = nullptr;
    QLineEdit* txtTotDel = nullptr;
    QLineEdit* txtTotDelOld = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLineEdit* txtOldBalance = nullptr;
    DataGrid* grdItems = nullptr;
    DataGrid* grdAcc = nullptr;
    GridNavigator* navItems = nullptr;
    GridNavigator* navAcc = nullptr;
    QPushButton* CmdPost = nullptr;
    QPushButton* CmdNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;
    Dataset* FDQueryParties = nullptr;

public slots:
    // Both lists of the party chosen, for the range and the status chosen, then the totals.
    void reload();
    // The eight boxes from the database, for the party shown (the lists stay).
    void showTotals();
    // "عرض الكل".
    void RadioButton1Click();
    void CmdPostClick();
    void CmdNewClick();
    void cmdDeleteClick();
    void printClick();
    void CmdDesignClick();
    // Re-reads the party list, keeping the chosen party when it is still there.
    void reloadParties();

protected:
    PartyAccountScreen(PartyAccount::Kind kind, QWidget* parent, TfrmGlobals* globals);

    // A window holding rows that did not save asks before it closes (No keeps it open).
    void closeEvent(QCloseEvent* event) override;
    // Enter or Tab in an items cell, before the walk goes on (a lookup's place).
    virtual void itemCellEntered(int row, const QString& field);

    // A command of the kind's own, put before the print button.
    void addCommand(QPushButton* button);
    // The status option `index` of the kind (Opt0, Opt1, ...).
    QRadioButton* statusOption(int index) const { return m_options.value(index); }
    DbConnection* connection() const { return m_db; }
    const PartyScreenParts::ShownParty& shownParty() const { return m_shown; }
    void showError(const QString& text);

private:
    void buildUi();
    void setupLedgers();
    void setOpeningRange();
    // Loads both lists: new (false) or old (true) rows, or all of them.
    void load(std::optional<bool> posted);
    // The status the chosen options show: old rows (true) or new ones.
    bool viewOld() const;
    void onPartyChosen();
    // Takes the list's current party as the one shown (its id and names).
    void takeChosenParty();
    QList<std::pair<QString, GridLedger*>> ledgers() const;
    void prepareReport(ReportEngine& report);
    // An error of loading, totals or design: shown, unless the kind keeps them quiet.
    void reportQuietly(const std::exception& error);

    const PartyScreenKind& m_kind;
    QPointer<TfrmGlobals> m_globals;
    DbConnection* m_db = nullptr;
    std::unique_ptr<GridLedger> m_ledgerAcc;
    std::unique_ptr<GridLedger> m_ledgerItems;
    // What the report lists: copies of the grids' rows, their figures rounded.
    std::unique_ptr<MemTable> m_reportItems;
    std::unique_ptr<MemTable> m_reportAcc;
    GridLedgerView* m_viewAcc = nullptr;
    GridLedgerView* m_viewItems = nullptr;
    QList<QRadioButton*> m_options;
    QHBoxLayout* m_commands = nullptr;
    ReportPresenter m_presenter;
    int m_quiet = 0;
    PartyScreenParts::ShownParty m_shown;
    std::optional<bool> m_listed; // the status of the rows the lists hold; none: all
};
