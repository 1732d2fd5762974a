#pragma once

#include "platform/report/ReportDisplay.h"

#include <QString>
#include <QWidget>

#include <functional>

class DataGrid;
class Dataset;
class GridSearchPanel;
class QLineEdit;
class QPushButton;
class ReportEngine;
class TfrmGlobals;

// The patients' balance summary (FormID 6002, a tab): every patient with his new, old and overall
// treatments, payments and balances from the view PatSumBal, with a search box and a filter row, column sums and the
// patient file opened on a double-click. The rows are read once, when the screen is made.
//
//     TfrmSumPat summary(nullptr, &globals);
//     summary.setSearchText("Lina");     // narrows the rows; the footer sums follow
//     summary.openPatientFile(0);        // the row's patient becomes the current patient
class TfrmSumPat : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 6002;

    TfrmSumPat(QWidget* parent, TfrmGlobals* globals);
    ~TfrmSumPat() override;

    // "Rep/SumPats.fr3" under the data folder.
    static QString templatePath();
    // The nine money columns, which the footer sums.
    static QStringList moneyFields();

    void setReportPresenter(ReportPresenter::Hook hook) { m_presenter.setHook(std::move(hook)); }
    // Narrows the rows to those with the text in any shown column (case-insensitive).
    void setSearchText(const QString& text);

    Dataset* FDQueryBal = nullptr;
    DataGrid* cxGrid1 = nullptr;
    GridSearchPanel* searchPanel = nullptr;
    QLineEdit* txtSearch = nullptr; // the search panel's box
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;

public slots:
    // Makes the row's patient the current patient and opens his file through the rights check.
    void openPatientFile(int row);
    void cmdPrintClick();
    void CmdDesignClick();
    void CmdCloseClick();

private:
    void buildUi();
    void prepareReport(ReportEngine& report, const QString& path);

    TfrmGlobals* m_globals = nullptr;
    ReportPresenter m_presenter;
};
