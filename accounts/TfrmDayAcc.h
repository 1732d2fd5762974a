#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "accounts/rules/DailyAccount.h"
#include "platform/report/ReportDisplay.h"

#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class GridSearchPanel;
class MemTable;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportEngine;
class TfrmGlobals;

// The daily account (FormID 6001): the treatments and money rows of a day range, optionally of one
// doctor, with the range's received, paid out and discount totals and the cash box. Read-only: the
// grids show the rows and nothing is written to the database.
//
//     TfrmDayAcc day(nullptr, &globals);
//     day.CmbFDate->setDate(d); day.CmbLDate->setDate(d);  // each change runs DoView
//     day.txtBalance->text();                              // received - paid out
class TfrmDayAcc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 6001;

    TfrmDayAcc(QWidget* parent, TfrmGlobals* globals);
    ~TfrmDayAcc() override;

    // "Rep/6001.fr3" under the data folder.
    static QString templatePath();
    void setReportPresenter(ReportPresenter::Hook hook) { m_presenter.setHook(std::move(hook)); }

    // The treatment status the buttons choose (0..5; OptAll reloads with 0 through DoView).
    int status() const;

    QCalendarWidget* MonthCalendar1 = nullptr;
    QDateEdit* CmbFDate = nullptr;
    QDateEdit* CmbLDate = nullptr;
    QComboBox* CmbPlan = nullptr;
    QRadioButton* Opt0 = nullptr;
    QRadioButton* Opt1 = nullptr;
    QRadioButton* Opt2 = nullptr;
    QRadioButton* Opt3 = nullptr;
    QRadioButton* Opt4 = nullptr;
    QRadioButton* Opt5 = nullptr;
    QRadioButton* OptAll = nullptr;
    QCheckBox* chkCash = nullptr;
    QCheckBox* ChkInsu = nullptr;
    QLineEdit* txtTotDep = nullptr;
    QLineEdit* txtTotWit = nullptr;
    QLineEdit* txtTotDel = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLineEdit* txtTotEditNew = nullptr;
    Dataset* FDQueryEdit = nullptr;
    Dataset* FDQueryDep = nullptr;
    DataGrid* cxGrid1 = nullptr; // money rows
    DataGrid* cxGrid2 = nullptr; // treatments
    GridSearchPanel* accSearch = nullptr;  // find panel of the money rows
    GridSearchPanel* editSearch = nullptr; // find panel of the treatments
    QPushButton* CmdView = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;

public slots:
    void DoView();
    void OptAllClick();
    void DoSum();
    void MonthCalendar1Click(const QDate& day);
    void cmdPrintClick();
    void CmdDesignClick();

private:
    void buildUi();
    void load(bool allStatuses);
    void report(ReportUse use);
    // What the boxes say; `allStatuses` for "عرض الكل".
    DailyAccount::Filter filter(bool allStatuses) const;

    TfrmGlobals* m_globals = nullptr;
    ReportPresenter m_presenter;
    // What the report lists: every money row of the days, the treatments listed.
    std::unique_ptr<MemTable> m_reportDep;
    std::unique_ptr<MemTable> m_reportEdit;
    bool m_building = true;
};
