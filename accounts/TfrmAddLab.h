#pragma once

#include "data/RecordDialog.h"

class Dataset;
class GridNavigator;
class QComboBox;
class QDateEdit;
class QLineEdit;

// The laboratory work dialog: shows and edits one Works row, the one whose ID is in `TxtID`
// (0 = a work not yet stored). Every change of that box loads the work, so the chart makes the
// dialog (hidden), sets the ID through the QLineEdit named "TxtID" (or setWorkId) and runs it
// modally. Below the fields it lists all works of the patient; a double-click loads one.
class TfrmAddLab : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1004;
    // The laboratory a work goes to when it names none.
    static constexpr int kDefaultLabId = 33;

    TfrmAddLab(DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    void setWorkId(qint64 id);
    qint64 workId() const; // 0 when TxtID holds no whole number

    // Loads the work of TxtID into the fields (its defaults for ID 0); errors are shown.
    void ReadRecord() override;
    // Writes the fields: an insert for ID 0 (TxtID then takes the new ID), else an update of that
    // work; the work is then read back. False (with the message shown) when nothing was written.
    bool SaveRecord();
    void CmdSaveClick();
    void cmdSaveNewClick();
    void Button2Click();
    // A double-click on a row of the works list loads that work.
    void cxGrid1DBTableView1DblClick(int row);

    QLineEdit* TxtID = nullptr;
    QLineEdit* txtEditID = nullptr;
    QDateEdit* cmbDate = nullptr;    // "Date": the delivery day
    QDateEdit* cmbGetDate = nullptr; // "Finish Date": the receipt day
    QLineEdit* txtWrkText = nullptr;
    QLineEdit* txtDentName = nullptr;
    QLineEdit* txtDentCount = nullptr;
    QLineEdit* txtUnitPrice = nullptr;
    QLineEdit* txtLabPrice = nullptr;
    QComboBox* cmbLab = nullptr;     // shows LabName, holds the laboratory's ID
    QLineEdit* txtNote = nullptr;
    Dataset* FDQueryWork = nullptr;  // the single work
    Dataset* FDQueryLabs = nullptr;  // the laboratory list
    GridNavigator* cxDBNavigator1 = nullptr;

protected:
    QString rowListSql() const override;
    void NewRecord() override;
    qint64 writeRow(qint64 id) override;
    bool alwaysStartsNew() const override { return true; }
    // No Enter walk, and the fields are not taken from the list's current row.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void openLists();
    void fillFields(const Dataset* row);
    void selectLab(qint64 labId);
    void fillAppendedRow(int row);

    bool m_settingId = false; // TxtID is being set without a reload (Save New)
};
