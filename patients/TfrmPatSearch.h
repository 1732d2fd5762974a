#pragma once

#include <QWidget>

class DataGrid;
class Dataset;
class QComboBox;
class QLineEdit;
class TfrmGlobals;

// The separate patient search window: searches a list of its own and hands the chosen patient to
// a new patient-file window.
class TfrmPatSearch : public QWidget
{
    Q_OBJECT
public:
    static constexpr int formId = 5300;

    explicit TfrmPatSearch(TfrmGlobals* globals, QWidget* parent = nullptr);

    void Srch();
    void cxButton1Click() { Srch(); }
    void cxGrid1DBTableView1DblClick();
    void Button5Click(); // "إغلاق"
    void CmdSaveGrdClick();
    void cmdGrdSetupClick();

    Dataset* FDQueryPatients = nullptr; // the window's own list

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void showCurrentPatientOnly();

    TfrmGlobals* m_globals;
    DataGrid* cxGrid1 = nullptr;
    QComboBox* CmbLabel[4] = {};
    QLineEdit* txtSrch[4] = {};
};
