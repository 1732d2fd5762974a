#pragma once

#include "patients/PatientFacts.h"
#include "patients/PatientRecord.h"

#include <QWidget>

#include <optional>

class DataGrid;
class Dataset;
class GridNavigator;
class GridSearchPanel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfrmGlobals;

// The patient file: shows, creates, changes and deletes the current patient of the data module,
// opens the patient's other screens, and searches patients on its second tab.
class TfrmPatientCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int formId = 1001;

    explicit TfrmPatientCard(TfrmGlobals* globals, QWidget* parent = nullptr);
    ~TfrmPatientCard() override;

    // Handlers, by their given names (public so the main window and tests can drive them).
    void DataSourcePatientsDataChange();
    void ReadRecord(int tmpID = 0);
    void NewRecord();
    void SaveRecord(int tmpID = 0);
    void CmdNewClick();
    void CmdSaveClick();
    void CmdDeleteClick();
    void CmdDentalClick();
    void txtAgeKeyDown();
    void CmbBirthDayChange();
    void cxGrid1DBTableView1CellDblClick();
    void Button5Click();
    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    void Srch();
    void cxButton1Click() { Srch(); }
    void CmdTreatmentClick();
    void CmdAccountsClick();
    void CmdAddPaymentsClick();
    void CmdAddNoteClick();
    void CmdHelthClick();
    void CmdAppClick();

    // Refills the photograph list from the current patient's folder (after photographs were
    // added or deleted).
    void refreshPhotoList() { fillPhotos(); }
    // Photographs (TfrmPatientCardPhotos.cpp): they go to the folder of the patient shown.
    void CmdAddPhotoClick();
    void CmdAddPhotosClick();
    void dxPhotoCaptionClick();
    void lstFilesDblClick();
    void lstFilesKeyDown(int key);

    // State seen by tests and other code.
    bool isNewPatient() const { return m_newPatient; }
    // The boxes hold something else than the patient (or the new-patient defaults) last shown.
    bool hasUnsavedEdits() const;
    // Hiding the window (its close button, the window's close): with unsaved edits, asks whether
    // to save them first; false when the window stays (Cancel, or a save that failed).
    bool closeFile();
    HealthMarkers::Flags shownMarkers() const;
    Dataset* FDQueryBal = nullptr;
    Dataset* FDQueryHelth = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formCreate();
    void FormShow();
    void buildRecordTab(QWidget* page);
    void buildSearchTab(QWidget* page);
    QLineEdit* addText(const char* name, const char* caption, int row, int column);
    QComboBox* addCombo(const char* name, const char* caption, int row, int column);
    QDateEdit* addDate(const char* name, const char* caption, int row, int column);
    void fillList(QComboBox* combo, const QString& sql, const QString& field);
    PatientRecord collectRecord() const;
    void showRecord(const PatientRecord& record);
    void setDate(QDateEdit* box, const QDate& value);
    QDate dateOf(const QDateEdit* box) const;
    void showAgeFor(const QDateEdit* box);
    void showPicture(const QString& path);
    void showMarkers(const HealthMarkers::Flags& flags);
    void fillPhotos();
    void connectPhotoControls();
    void addPhotoCopies(const QStringList& files);
    void updateCaption();
    void updateOpeners();
    void enterNewPatient();
    // The navigator's filter button: the search tab with the filter row under the grid's captions.
    void openGridFilter();
    qint64 patIdBox() const;
    void openScreen(const QString& className, bool withCheck, bool newRecord);

    TfrmGlobals* m_globals;
    Dataset* m_patients;
    bool m_reading = false;   // row changes ignored (saving, deleting, entering a new patient)
    bool m_newPatient = false;
    PatientRecord m_shownRecord; // what the boxes held when a patient or a new file was shown
    bool m_firstShow = true;
    std::optional<qint64> m_offeredPatNo;

    QTabWidget* m_tabs = nullptr;
    QWidget* m_recordPage = nullptr;
    QWidget* m_gridOwner = nullptr;
    QLineEdit* TxtPatNo = nullptr;
    QLineEdit* txtEditNo = nullptr;
    QLineEdit* txtPatID = nullptr;
    QLineEdit* txtFirstName = nullptr;
    QLineEdit* txtLastName = nullptr;
    QLineEdit* txtFatherName = nullptr;
    QLineEdit* txtMatherName = nullptr;
    QLineEdit* txtGrandFather = nullptr;
    QLineEdit* txtMainID = nullptr;
    QComboBox* CmbSex = nullptr;
    QLineEdit* txtAge = nullptr;
    QDateEdit* CmbBirthDay = nullptr;
    QLineEdit* txtPhone = nullptr;
    QLineEdit* txtWork = nullptr;
    QLineEdit* txtFax = nullptr;
    QLineEdit* txtAddress = nullptr;
    QComboBox* cmbSub2 = nullptr;
    QLineEdit* txtPasNo = nullptr;
    QComboBox* cmbCountry = nullptr;
    QComboBox* cmbPatKind = nullptr;
    QComboBox* cmbTrDr = nullptr;
    QComboBox* cmbFirstDR = nullptr;
    QDateEdit* cmbFirstVisit = nullptr;
    QDateEdit* cmbLastVisit = nullptr;
    QCheckBox* ChkEndEdit = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QLineEdit* txtPicFileName = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* dxPhotoCaption = nullptr;
    QListWidget* lstFiles = nullptr;
    QPushButton* CmdAddPhoto = nullptr;
    QPushButton* CmdAddPhotos = nullptr;
    QList<QLabel*> m_markers;
    DataGrid* cxGridPatBal = nullptr;
    DataGrid* cxGrid1 = nullptr;
    GridNavigator* m_navigator = nullptr;
    QComboBox* CmbLabel[4] = {};
    QLineEdit* txtSrch[4] = {};
    GridSearchPanel* m_findPanel = nullptr;
    QList<QPushButton*> m_writingOpeners;
};
