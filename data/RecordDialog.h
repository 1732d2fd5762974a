#pragma once

#include "data/RecordDialogBoxes.h"
#include "data/ScreenContext.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>

class DataGrid;
class Dataset;
class GridNavigator;
class DbConnection;
class LayoutCustomiser;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QVBoxLayout;

class AbstractDataset;
class TfrmGlobals;

// Makes a record dialog over the context's connection for the context's patient (the patient of
// the screen that opens it); nullptr without a connection. For the screen registry's factories.
template <class Dialog>
QWidget* makeRecordDialog(const ScreenContext& context);

// A small window over the current patient's rows of one table: a list of the rows, edit boxes for
// one row, an id box ("0" = a new row), and the buttons "حفظ" (save the shown row; insert while the
// id is 0), "حفظ جديد" (store the boxes as a new row), "تصميم"/"طباعة" (the FormID's template) and
// "اغلاق". Members give their list statement, their boxes and their insert and update.
class RecordDialog : public QDialog
{
    Q_OBJECT
public:
    RecordDialog(int formId, DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    int formId() const { return m_formId; }
    const RecordPatient& patient() const { return m_patient; }
    // The data module whose shared rows (the clinic, the header row) the dialog prints; none
    // for a dialog made on its own.
    void setDataModule(TfrmGlobals* dataModule);
    TfrmGlobals* dataModule() const;
    QLineEdit* idBox() const { return m_idBox; }
    Dataset* rowList() const { return m_rows; }
    DataGrid* grid() const { return m_grid; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* saveNewButton() const { return m_saveNew; }
    // The header group (its caption is the window's title; a click on it turns the layout
    // customisation on or off) and the splitter between the boxes and the list.
    QGroupBox* headerGroup() const { return m_header; }
    QSplitter* splitter() const { return m_split; }
    LayoutCustomiser* layoutCustomiser() const { return m_customiser; }

    // The start: a new row when `newRecord` (the opener's GNewRecord) is set or the member always
    // starts new, else the patient's last row.
    void FormShow(bool newRecord);

    // Saves the boxes: id below 1 inserts, otherwise updates that row; then the list is re-read and
    // shows the saved row. A failure is shown and nothing is lost: the boxes keep what was typed.
    bool SaveRecord(qint64 id);
    void CmdSaveClick();
    void cmdSaveNewClick();
    void CmdCloseClick();
    // The user picked a row of the list (also the row that is already current): it is shown.
    void chooseRow(int row);

    // Makes the dialog follow the current row of `patients` (the shared patients dataset): when it
    // moves, the header and the list change to that patient and the boxes show his last row, or a
    // new row (id box "0") when he has none, so that a save never writes over a row of the
    // previous patient. Without a current patient nothing can be saved.
    void followPatients(AbstractDataset* patients);
    void CmdDesignClick();
    void cmdPrintClick();

    // The boxes hold typed text that is not saved: they differ from the row (or the new row) they
    // showed when it was last shown or saved.
    bool hasUnsavedEdits() const;
    // Every way of closing (the close button, the window's own close, Escape) comes here: with
    // typed text that is not saved it asks first, to save (as "حفظ" does), to drop it, or to stay.
    void reject() override;

protected:
    // The list of the patient's rows (":P1" is the patient's PatID).
    virtual QString rowListSql() const = 0;
    // Puts the boxes to their defaults for a new row (the id box is put to "0" by the base).
    virtual void NewRecord() = 0;
    // Copies the list's current row into the boxes (the id box is set by the base).
    virtual void ReadRecord() = 0;
    // Writes the boxes: an insert for id < 1, else an update of that row; returns the row's id.
    // Throws (DbError or std::invalid_argument) to refuse, with a message for the user.
    virtual qint64 writeRow(qint64 id) = 0;
    virtual bool alwaysStartsNew() const { return false; }
    virtual bool closesAfterSave() const { return false; }

    // Where the member puts its boxes, above the list.
    QVBoxLayout* boxesLayout() const { return m_boxes; }
    DbConnection& db() const { return m_db; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // A navigator over the list (object name "cxDBNavigator1") whose append starts a new row in the
    // boxes (the focus then in `firstBox`), whose delete runs `deleteCurrent` and whose refresh
    // re-reads the list keeping the shown row.
    GridNavigator* makeListNavigator(QWidget* firstBox, std::function<void()> deleteCurrent);

    // Reopens the list and moves to the row with that id (or the last row).
    void reloadRows(qint64 showId);
    void showCurrentRow();
    // The boxes as they are now count as what is shown: a member that fills its boxes itself,
    // outside NewRecord and ReadRecord, calls this afterwards.
    void markBoxesClean();

private:
    void printOrDesign(bool design);
    void takePatient(const RecordPatient& patient);
    // The id box "0" and the boxes at their defaults: a new row, nothing typed yet.
    void startNewRow();
    // Asks about typed text before the dialog closes; false to stay open.
    bool mayClose();

    int m_formId;
    DbConnection& m_db;
    RecordPatient m_patient;
    QPointer<QObject> m_dataModule;
    Dataset* m_rows = nullptr;
    DataGrid* m_grid = nullptr;
    QLineEdit* m_idBox = nullptr;
    QVBoxLayout* m_boxes = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_saveNew = nullptr;
    QSplitter* m_split = nullptr;
    RecordDialogBoxes m_typed; // the boxes as last shown or saved
    QGroupBox* m_header = nullptr;
    LayoutCustomiser* m_customiser = nullptr;
    QLabel* m_patNo = nullptr;
    QLabel* m_firstName = nullptr;
    QLabel* m_lastName = nullptr;
    bool m_started = false;
    bool m_filtersInstalled = false;
    bool m_following = false;
};

template <class Dialog>
QWidget* makeRecordDialog(const ScreenContext& context)
{
    if (!context.connection)
        return nullptr;
    auto* dialog = new Dialog(*context.connection, context.patient, context.parent);
    dialog->setDataModule(context.dataModule);
    return dialog;
}
