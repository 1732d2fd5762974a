#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

#include <memory>

class DataGrid;
class Dataset;
class DbConnection;
class GridLedger;
class GridLedgerView;
class GridSearchPanel;
class GridNavigator;
class MemTable;
class QCalendarWidget;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class TfrmGlobals;

// The clinic cash book (FormID 3001): every money row of a day range, whatever party it belongs
// to, edited row by row; the rows of all dates, the balance of each account name and the clinic's
// account names in further tabs.
//
//     TfrmClinicAcc book(nullptr, &globals);   // lists today's rows
//     book.MonthCalendar1Click(day);               // lists that day's rows
//     int row = book.ledger().appendRow();          // a new row dated the calendar's day
//     book.completeAccountName(row, "Cash");        // picks, or offers to add, the account
//     book.balanceText();                            // " الرصيد :  " + (received - paid)
class TfrmClinicAcc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 3001;

    TfrmClinicAcc(QWidget* parent, TfrmGlobals* globals);
    ~TfrmClinicAcc() override;

    GridLedger& ledger() { return *m_ledger; }
    MemTable* FDMemTableAcc = nullptr;

    // The footer text under the notes: received minus paid over the rows shown.
    QString balanceText() const;
    // Account names of Acc containing `text`.
    QStringList accountMatches(const QString& text) const;
    // Fills AccName and PatName of the row from the accounts matching `text`; with no match asks
    // whether to add the account (Yes adds an Acc row dated today). Returns false when nothing
    // matched and the account was not added.
    bool completeAccountName(int row, const QString& text);
    // Fills Note from the earlier notes containing `text`; unchanged when none does.
    void completeNote(int row, const QString& text);

    QCalendarWidget* MonthCalendar1 = nullptr;
    QDateEdit* CmbFDate = nullptr;
    QDateEdit* CmbLDate = nullptr;
    QComboBox* CmbPlan = nullptr;
    QTabWidget* tabs = nullptr;
    DataGrid* cxGrid1 = nullptr;
    DataGrid* cxGrid2 = nullptr;
    DataGrid* cxGrid3 = nullptr;
    DataGrid* cxGrid4 = nullptr;
    GridSearchPanel* cashSearch = nullptr;   // find panel of the cash-book tab
    GridSearchPanel* detailSearch = nullptr; // find panel and filter row of the detail tab
    Dataset* FDQuerySumAcc = nullptr;
    Dataset* FDQueryBalance = nullptr;
    Dataset* FDQueryAccounts = nullptr;
    QLabel* lblBalance = nullptr;
    QPushButton* cmdGrdSetup = nullptr;
    QPushButton* CmdSaveGrd = nullptr;
    QPushButton* CmdClose = nullptr;

    // The cash-book grid's layout file in the program folder: "3001", without extension.
    static QString gridLayoutFileName();

public slots:
    void DoSum();
    void MonthCalendar1Click(const QDate& day);
    void CmdSaveGrdClick();

protected:
    // A window holding rows that did not save asks before it closes (No keeps it open).
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void setupLedger();
    void openLists();
    void updateBalance();
    void restoreLayouts();

    TfrmGlobals* m_globals = nullptr;
    DbConnection* m_db = nullptr;
    std::unique_ptr<GridLedger> m_ledger;
    GridLedgerView* m_view = nullptr;
    bool m_building = true;
    bool m_completing = false;
};
