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

// The laboratory account (FormID 4002, a tab): one laboratory's works and the money paid to it
// in a date range, new or old, with totals and balances, posting, adding and deleting
// laboratories and printing. Both grids save each committed row at once.
//
//     TfrmLabAcc account(nullptr, frmGlobals());
//     account.selectLab(labId);     // DoSum on that laboratory
//     account.CmdPostClick();       // asks, posts the shown rows, DoSum
class TfrmLabAcc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 4002;

    explicit TfrmLabAcc(QWidget* parent = nullptr, TfrmGlobals* globals = nullptr);
    ~TfrmLabAcc() override;

    // "Rep/4002.fr3" and the template loaded on opening, "Rep/Labs.fr3".
    static QString templatePath(const QString& name);

    // What print and design do with the prepared report (tests export it instead).
    enum class ReportUse { Preview, Design };
    using ReportPresenter = std::function<void(ReportEngine& report, ReportUse use)>;
    void setReportPresenter(ReportPresenter presenter) { m_presenter = std::move(presenter); }

    GridLedger& ledgerAcc() { return *m_ledgerAcc; }
    GridLedger& ledgerWork() { return *m_ledgerWork; }
    qint64 labId() const;
    // Chooses the laboratory with this key in the box (false when it is not listed).
    bool selectLab(qint64 id);

    QComboBox* cmbLab = nullptr;
    QRadioButton* Opt0 = nullptr;
    QRadioButton* Opt1 = nullptr;
    QRadioButton* Opt2 = nullptr;
    QRadioButton* Opt3 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QDateTimeEdit* CmbFDate = nullptr;
    QDateTimeEdit* CmbLDate = nullptr;
    QLineEdit* txtTotEditNew = nullptr;
    QLineEdit* txtTotEditOld = nullptr;
    QLineEdit* txtTotDep = nullptr;
    QLineEdit* txtTotDepOld = nullptr;
    QLineEdit* txtTotDel = nullptr;
    QLineEdit* txtTotDelOld = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLineEdit* txtOldBalance = nullptr;
    DataGrid* grdWorks = nullptr;
    DataGrid* grdAcc = nullptr;
    GridNavigator* navWorks = nullptr;
    GridNavigator* navAcc = nullptr;
    QPushButton* CmdPost = nullptr;
    QPushButton* CmdNew = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* CmdLabSetup = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;
    Dataset* FDQueryLabs = nullptr;

public slots:
    void DoSum();
    void RadioButton1Click();
    void CmdPostClick();
    void CmdNewClick();
    void cmdDeleteClick();
    void CmdLabSetupClick();
    void cmdPrintClick();
    void CmdDesignClick();
    // Re-reads the laboratory list, keeping the chosen laboratory when it is still there.
    void reloadLabs();

protected:
    // A window holding rows that did not save asks before it closes (No keeps it open).
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void setupLedgers();
    // The eight boxes from the database, for the laboratory shown (the lists stay).
    void showTotals();
    QList<std::pair<QString, GridLedger*>> ledgers() const;
    void prepareReport(ReportEngine& report);
    bool statusFlag() const;
    void onLabChosen();
    // The laboratory whose rows the grids show (the box may already name another).
    PartyAccount::Party party() const;

    QPointer<TfrmGlobals> m_globals;
    DbConnection* m_db = nullptr;
    std::unique_ptr<GridLedger> m_ledgerAcc;
    std::unique_ptr<GridLedger> m_ledgerWork;
    // What the report lists: copies of the grids' rows, their figures rounded.
    std::unique_ptr<MemTable> m_reportWorks;
    std::unique_ptr<MemTable> m_reportAcc;
    GridLedgerView* m_viewAcc = nullptr;
    GridLedgerView* m_viewWork = nullptr;
    ReportPresenter m_presenter;
    int m_quiet = 0;
    qint64 m_shownLab = 0;
    QString m_shownLabName;
    QString m_shownLabFull;
};
