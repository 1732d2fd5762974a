#pragma once

#include "accounts/rules/AccountRules.h"
#include "platform/report/ReportDisplay.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
class DbConnection;
class GridLedger;
class GridLedgerView;
class GridNavigator;
class MemTable;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportEngine;
class TfrmGlobals;

// The patient account (FormID 1002, a tab): the current patient's payments (Accounts) and
// treatments (Edit) side by side, both editable row by row, with the filters, the new, old and
// taxed totals, posting, the payment dialog, the chart, and the statement and invoice reports.
// It follows the data module's current patient: every change of it loads the new patient afresh.
//
//     TfrmPatAcc account(nullptr, &globals);   // loads the current patient
//     account.Opt3->setChecked(true);              // DoView on the old rows
//     account.CmdPostClick();                      // asks, posts the shown rows, DoView
//     account.CmdPrintListClick();                 // numbers the shown rows (asks), shows the invoice
class TfrmPatAcc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 1002;

    // `globals` defaults to the data module; its connection and current patient are used.
    TfrmPatAcc(QWidget* parent, TfrmGlobals* globals);
    ~TfrmPatAcc() override;

    // The report templates, under the data folder: "Rep/1002.fr3" and "Rep/10021.fr3".
    static QString statementTemplatePath();
    static QString invoiceTemplatePath();

    // Replaces the preview and designer windows (tests export the report instead).
    void setReportPresenter(ReportPresenter::Hook hook) { m_presenter.setHook(std::move(hook)); }

    GridLedger& ledgerAcc() { return *m_ledgerAcc; }
    GridLedger& ledgerEdit() { return *m_ledgerEdit; }
    qint64 patientId() const { return m_patId; }
    // The filters as the boxes hold them.
    AccountRules::Filter currentFilter() const;

    // Filters
    QComboBox* CmbPlan = nullptr;
    QDateTimeEdit* CmbFDate = nullptr;
    QDateTimeEdit* CmbLDate = nullptr;
    QCheckBox* chkCash = nullptr;
    QCheckBox* ChkInsu = nullptr;
    QRadioButton* Opt0 = nullptr;
    QRadioButton* Opt1 = nullptr;
    QRadioButton* Opt3 = nullptr;
    QRadioButton* Opt2 = nullptr;
    QRadioButton* Opt4 = nullptr;
    QRadioButton* Opt5 = nullptr;
    QRadioButton* OptAll = nullptr;
    QComboBox* CmbListNo = nullptr;
    QComboBox* CmbTax = nullptr;
    QLineEdit* txtExcange = nullptr;

    // Totals
    QLineEdit* txtTotEditNew = nullptr;
    QLineEdit* txtTotDep = nullptr;
    QLineEdit* txtTotDel = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLineEdit* txtTotEditOld = nullptr;
    QLineEdit* txtTotDepOld = nullptr;
    QLineEdit* txtTotDelOld = nullptr;
    QLineEdit* txtOldBalance = nullptr;
    QLineEdit* txtTotEditTax = nullptr;
    QLineEdit* txtBalanceTax = nullptr;

    // Grids and their memory tables
    DataGrid* grdAcc = nullptr;
    DataGrid* grdEdit = nullptr;
    GridNavigator* navAcc = nullptr;
    GridNavigator* navEdit = nullptr;
    MemTable* FDMemTableAcc = nullptr;
    MemTable* FDMemTableEdit = nullptr;

    // Commands
    QPushButton* CmdPost = nullptr;
    QPushButton* CmdAddPayments = nullptr;
    QPushButton* CmdTreatment = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdPrintList = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* CmdClose = nullptr;

public slots:
    // Loads the data module's current patient (also run on every change of it).
    void loadPatient();
    void ViewAll();
    void DoView();
    void DoSum();
    void CmdPostClick();
    void CmdAddPaymentsClick();
    void CmdTreatmentClick();
    void cmdPrintClick();
    void CmdDesignClick();
    void CmdPrintListClick();
    void cxButton1Click();
    void CmdCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    // A window holding rows that did not save asks before it closes (No keeps it open).
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void buildGrids(QWidget* host);
    void wireFilters();
    void setupLedgers();
    void readSettings();
    void writeSettings();
    void loadCatalogue();
    void loadInvoiceList();
    // The whole-history view; without rows only its range and doctor list (the patient load,
    // whose next view replaces the rows at once).
    void viewAll(bool withRows);
    void fillDoctorList(const QStringList& doctors);
    void resetTotals();
    void showTotals(const PartyAccount::Totals& totals, bool withTax);
    void onPatientMoved();
    void onEditCellLeft(int row, const QString& field);
    QList<qint64> storedKeys(const GridLedger& ledger) const;
    QList<std::pair<QString, GridLedger*>> ledgers() const;
    // Numbers the shown rows that have none yet with the next invoice number (tax and exchange
    // from the boxes); none when numbering failed (the failure has been shown).
    std::optional<AccountRules::InvoiceResult> AddVerNo();
    // A report with its datasets, template and logo; texts filled by the caller.
    void prepareReport(ReportEngine& report, const QString& templatePath);
    void fillTotalsTexts(ReportEngine& report);
    void load(GridLedger& ledger, const QString& sql, const QVariantMap& params);

    QPointer<TfrmGlobals> m_globals;
    DbConnection* m_db = nullptr;
    std::unique_ptr<GridLedger> m_ledgerAcc;
    std::unique_ptr<GridLedger> m_ledgerEdit;
    // What the reports list: copies of the grids' rows made when a report is prepared.
    std::unique_ptr<MemTable> m_reportAcc;
    std::unique_ptr<MemTable> m_reportEdit;
    GridLedgerView* m_viewAcc = nullptr;
    GridLedgerView* m_viewEdit = nullptr;
    QButtonGroup* m_statusGroup = nullptr;
    ReportPresenter m_presenter;

    qint64 m_patId = 0;
    qint64 m_patNo = 0;
    QString m_patName; // first name, a blank, last name
    bool m_patientLoaded = false;
    bool m_patientChanging = false; // a reload for another patient drops the rows left unsaved
    int m_quiet = 0;   // > 0 while the screen sets its own boxes: their change handlers stay still

    // The catalogue of the treatment cells: groups (main -> menu code) and items by menu code.
    QStringList m_groups;
    QHash<QString, QString> m_groupCodes;
    QHash<QString, QStringList> m_itemsByCode;
};
