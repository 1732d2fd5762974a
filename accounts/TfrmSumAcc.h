#pragma once

#include "accounts/rules/SummaryAccount.h"
#include "platform/report/ReportDisplay.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>

class DataGrid;
class Dataset;
class DbConnection;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ReportEngine;
class TfrmGlobals;

// The summary account (FormID 6002, a tab): the six aggregates in read-only grids and the new and
// old totals with their balances. It writes nothing.
//
//     TfrmSumAcc summary(nullptr, &globals);
//     summary.Opt1->setChecked(true);   // yearly aggregates, recomputed at once
//     summary.txtBalance->text();       // treatments - (payments + discount)
class TfrmSumAcc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int FormID = 6002;

    TfrmSumAcc(QWidget* parent, TfrmGlobals* globals);
    ~TfrmSumAcc() override;

    // "Rep/Archive.fr3" and "Rep/PatAcc.fr3" under the data folder.
    static QString archiveTemplatePath();
    static QString patAccTemplatePath();

    void setReportPresenter(ReportPresenter::Hook hook) { m_presenter.setHook(std::move(hook)); }
    SummaryAccount::Grouping grouping() const;
    Dataset* aggregateDataset(SummaryAccount::Aggregate aggregate) const;
    DataGrid* aggregateGrid(SummaryAccount::Aggregate aggregate) const;
    // The template the screen's report holds now.
    QString heldTemplatePath() const { return m_heldTemplate; }

    QRadioButton* Opt0 = nullptr;
    QRadioButton* Opt1 = nullptr;
    QRadioButton* Opt2 = nullptr;
    QComboBox* CmbPlan = nullptr;
    QDateEdit* CmbFDate = nullptr;
    QDateEdit* CmbLDate = nullptr;

    QLineEdit* txtTotEditNew = nullptr;
    QLineEdit* txtTotEditOld = nullptr;
    QLineEdit* txtTotDep = nullptr;
    QLineEdit* txtTotDepOld = nullptr;
    QLineEdit* txtTotDel = nullptr;
    QLineEdit* txtTotDelOld = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLineEdit* txtOldBalance = nullptr;

    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;

public slots:
    void DoSum();
    void CmbPlanChange() { DoSum(); }
    void cmdPrintClick();
    void CmdDesignClick();
    void CmdCloseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void fillDoctors();
    void prepareReport(ReportEngine& report);

    TfrmGlobals* m_globals = nullptr;
    QList<Dataset*> m_datasets; // in SummaryAccount::aggregates() order
    QList<DataGrid*> m_grids;
    QString m_heldTemplate;
    ReportPresenter m_presenter;
    bool m_shownOnce = false;
    bool m_building = true;
};
