#pragma once

#include "patients/AppointmentRules.h"

#include <QDialog>

class DataGrid;
class Dataset;
class DbConnection;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The appointment dialog: attaches a patient to one scheduler event, and says how it repeats
// (the recurrence dialog; not for an occurrence of a series changed alone). It works on the
// event directly; whatever it wrote stays whichever button closes it.
class TfrmAddTask : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 2005;

    // `currentPatId`: the program's current patient when the dialog opens (0 for none).
    TfrmAddTask(DbConnection& db, SchedulerEvent& event, qint64 currentPatId, QWidget* parent = nullptr);
    ~TfrmAddTask() override;

    QLineEdit* txtPaName = nullptr;
    Dataset* FDQueryPatients = nullptr;
    DataGrid* cxGrid1DBTableView1 = nullptr;
    // The filter row above the picker's columns.
    QLineEdit* filterLastName = nullptr;
    QLineEdit* filterFatherName = nullptr;
    QLineEdit* filterFirstName = nullptr;
    QLineEdit* txtMessage = nullptr;
    QComboBox* DBLookupComboBox1 = nullptr;
    QPushButton* Button2 = nullptr; // حفظ
    QPushButton* Button1 = nullptr; // إغلاق
    QPushButton* btnRecurrence = nullptr; // تكرار الموعد
    QLabel* lblRecurrence = nullptr;      // how the appointment repeats, in words

    void FormCreate();
    void FormShow();
    // The user typed in the name box.
    void txtPaNameEdited(const QString& text);
    void cxGrid1DBTableView1CellClick(int row);
    // Opens the recurrence dialog on the event.
    void btnRecurrenceClick();

    SchedulerEvent& event() const { return m_event; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    // Puts each filter box over its column.
    void placeFilters();
    AppointmentPatient patientAt(int visibleRow) const;
    void showRecurrence();

    DbConnection& m_db;
    SchedulerEvent& m_event;
    qint64 m_currentPatId = 0;
    AppointmentPatientLink m_link;
    QString m_typedFilter;
    QWidget* m_filterRow = nullptr;
};
