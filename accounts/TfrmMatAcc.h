#pragma once

#include "accounts/rules/PartyAccount.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class DbConnection;
class GridLedger;
class GridLedgerView;
class GridNavigator;
class MemTable;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportEngine;
class TfrmGlobals;

// The clinic's materials (FormID 4001, a tab): for the distributor chosen at the top, its material
// movements (`Mat`) and the payments made to it (`Accounts`, kind 20) over a date range, new, old
// or all, with new and old totals and balances, posting, adding and deleting distributors, lookups
// that fill a new material row from earlier movements, and printing.
//
//     TfrmMatAcc screen(nullptr, frmGlobals());
//     screen.selectDistributor(id);   // DoView on that distributor
//     screen.CmdPostClick();          // asks, posts what is shown in one transaction, reloads
class TfrmMatAcc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 4001;

    explicit TfrmMatAcc(QWidget* parent = nullptr, TfrmGlobals* globals = nullptr);
    ~TfrmMatAcc() override;

    // "Rep/<name>.fr3" under the data folder.
    static QString templatePath(const QString& name);

    enum class ReportUse { Preview, Design };
    using ReportPresenter = std::function<void(ReportEngine& report, ReportUse use)>;
    void setReportPresenter(ReportPresenter presenter) { m_presenter = std::move(presenter); }

    GridLedger& ledgerAcc() { return *m_ledgerAcc; }
    GridLedger& ledgerMat() { return *m_ledgerMat; }
    // The distributor whose rows the grids show.
    qint64 distributorId() const { return m_shownId; }
    // Chooses the distributor in the list (false when it is not listed or its typed rows could
    // not be saved, the shown one then staying).
    bool selectDistributor(qint64 id);
    // Enter or Tab in a materials cell: the lookup of a typed code or name (the grid's hook).
    void lookUpMaterial(int row, const QString& field);

    QComboBox* cmbOrders = nullptr;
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
    DataGrid* cxGrid1 = nullptr; // payments
    DataGrid* cxGrid2 = nullptr; // materials
    GridNavigator* navAcc = nullptr;
    GridNavigator* navMat = nullptr;
    QPushButton* CmdPost = nullptr;
    QPushButton* CmdNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* CmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;
    Dataset* FDQueryOrders = nullptr;
    MemTable* FDQuerytblMat2 = nullptr; // the rows a lookup found

public slots:
    void DoView();
    void DoSum();
    void RadioButton1Click();
    void CmdPostClick();
    void CmdNewClick();
    void cmdDeleteClick();
    void CmdPrintClick();
    void CmdDesignClick();
    // Re-reads the distributor list, keeping the chosen distributor when it is still there.
    void reloadOrders();

protected:
    // A window holding rows that did not save asks before it closes (No keeps it open).
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void setupLedgers();
    QList<std::pair<QString, GridLedger*>> ledgers() const;
    void prepareReport(ReportEngine& report, const QString& templateName);
    void onDistributorChosen();
    // Takes the list's current distributor as the one shown (its id and names).
    void takeChosenDistributor();
    void load(bool allRows);
    PartyAccount::Party party() const;

    QPointer<TfrmGlobals> m_globals;
    DbConnection* m_db = nullptr;
    std::unique_ptr<GridLedger> m_ledgerAcc;
    std::unique_ptr<GridLedger> m_ledgerMat;
    // What the report lists: copies of the grids' rows, their figures rounded.
    std::unique_ptr<MemTable> m_reportMat;
    std::unique_ptr<MemTable> m_reportAcc;
    GridLedgerView* m_viewAcc = nullptr;
    GridLedgerView* m_viewMat = nullptr;
    ReportPresenter m_presenter;
    int m_quiet = 0;
    qint64 m_shownId = 0;
    QString m_shownName;     // OrderName
    QString m_shownFullName; // FullName
};
