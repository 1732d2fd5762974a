#pragma once

#include "chart/PrescriptionScreens.h"
#include "platform/report/ReportDisplay.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DataGrid;
class Dataset;
class DbConnection;
class GridNavigator;
class GridSearchPanel;
class QComboBox;
class QGroupBox;
class QSplitter;
class QDateEdit;
class QLineEdit;
class QPushButton;
class ReportEngine;
class TfrmGlobals;

// The prescriptions of the current patient: the drug list, the patient's prescriptions and the
// lines of the chosen one. A double click on a drug copies it into the chosen prescription.
//     auto* screen = new TfrmMed(parent, dataModule);   // follows the data module's current patient
class TfrmMed : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FormID = 5001;

    explicit TfrmMed(QWidget* parent = nullptr, TfrmGlobals* globals = nullptr);
    ~TfrmMed() override;

    // What happens to the prepared report; by default the preview (print) or the designer. Tests
    // install their own to export the page.
    void setReportPresenter(ReportPresenter::Hook hook) { m_presenter.setHook(std::move(hook)); }
    static QString templatePath();

    QComboBox* cmbList = nullptr;
    QDateEdit* CmbDate = nullptr;
    QLineEdit* txtNotes = nullptr;
    QPushButton* CmdNew = nullptr;
    QPushButton* CmdDelete = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* CmdDesign = nullptr;
    QPushButton* CmdClose = nullptr;
    QPushButton* CmdSaveGrd = nullptr;
    QPushButton* cmdGrdSetup = nullptr;
    QGroupBox* grpMain = nullptr;
    QSplitter* splMain = nullptr;

    Dataset* prescriptions() const { return m_heads; }
    Dataset* lines() const { return m_lines; }
    Dataset* drugs() const { return m_drugs; }
    DataGrid* drugGrid() const { return m_drugGrid; }
    DataGrid* lineGrid() const { return m_lineGrid; }
    GridNavigator* drugNavigator() const { return m_drugNavigator; }
    GridNavigator* lineNavigator() const { return m_lineNavigator; }
    GridSearchPanel* drugSearch() const { return m_drugSearch; }

    // The ID of the chosen prescription, 0 when none is chosen.
    qint64 chosenPrescription() const;
    void choosePrescription(qint64 id);

    void CmdNewClick();
    void CmdDeleteClick();
    void cmdPrintClick() { printOrDesign(false); }
    void CmdDesignClick() { printOrDesign(true); }
    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    // The click on the main group's caption: switches the layout customisation (movable panes).
    void grpMainCaptionClick();
    bool isCustomizingLayout() const;
    // Writes the notes box to the prescription it shows, when they differ from what is stored
    // (Enter in the box, another prescription or patient chosen, a drug copied, printing, closing).
    void saveShownNotes();
    // Copies the drug on the given row of the drug grid into the chosen prescription.
    void copyDrugRow(int drugRow);
    // Re-reads everything for the current patient.
    void loadPatient();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PrescriptionPatient currentPatient() const;
    void fillNewLine(int row);
    void deleteRowAsked(GridNavigator* navigator, Dataset* dataset, const QString& question);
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
    GridNavigator* m_drugNavigator = nullptr;
    GridNavigator* m_lineNavigator = nullptr;
    GridSearchPanel* m_drugSearch = nullptr;
    ReportPresenter m_presenter;
    qint64 m_notesOf = 0; // the prescription whose notes the notes box shows
    QString m_storedNotes;
    int m_quiet = 0;
};
