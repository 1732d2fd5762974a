#pragma once

#include "chart/PrescriptionScreens.h"

#include <QPointer>
#include <QWidget>

class DataGrid;
class Dataset;
class DbConnection;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TfrmGlobals;

// The prescriptions of the current patient: the drug list, the patient's prescriptions and the
// lines of the chosen one. A double click on a drug copies it into the chosen prescription.
//     auto* screen = new TfrmMed(parent);   // follows frmGlobals()'s current patient
class TfrmMed : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMed(QWidget* parent = nullptr, TfrmGlobals* globals = nullptr);
    ~TfrmMed() override;

    QComboBox* cmbList = nullptr;
    QDateEdit* CmbDate = nullptr;
    QLineEdit* txtNotes = nullptr;
    QPushButton* CmdNew = nullptr;
    QPushButton* CmdDelete = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;

    Dataset* prescriptions() const { return m_heads; }
    Dataset* lines() const { return m_lines; }
    Dataset* drugs() const { return m_drugs; }
    DataGrid* drugGrid() const { return m_drugGrid; }

    // The ID of the chosen prescription, 0 when none is chosen.
    qint64 chosenPrescription() const;
    void choosePrescription(qint64 id);

    void CmdNewClick();
    void CmdDeleteClick();
    // Copies the drug on the given row of the drug grid into the chosen prescription.
    void copyDrugRow(int drugRow);
    // Re-reads everything for the current patient.
    void loadPatient();

private:
    PrescriptionPatient currentPatient() const;
    void readPrescriptions(bool goToLast);
    void onListChosen();
    void printOrDesign(bool design);

    QPointer<TfrmGlobals> m_globals;
    DbConnection* m_db = nullptr;
    Dataset* m_heads = nullptr;
    Dataset* m_lines = nullptr;
    Dataset* m_drugs = nullptr;
    DataGrid* m_drugGrid = nullptr;
    DataGrid* m_lineGrid = nullptr;
    int m_quiet = 0;
};
