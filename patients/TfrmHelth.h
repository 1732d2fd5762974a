#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>

class AbstractDataset;
class DataGrid;
class Dataset;
class DbConnection;
class GridNavigator;
class QCloseEvent;
class QLabel;
class QPushButton;

// The patient's health record: dated rows of fifteen yes/no conditions and a free text, edited in
// place in the grid and written to Helth row by row. Follows the program's current patient.
class TfrmHelth : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1003;

    // `patients`: the shared patients dataset whose current row is the patient (may be null).
    TfrmHelth(DbConnection& connection, AbstractDataset* patients, QWidget* parent = nullptr);

    // The condition flags in the grid's column order, with their captions.
    static const QList<std::pair<QString, QString>>& conditionColumns();

    QLabel* txtPatNo = nullptr;
    QLabel* txtFirstName = nullptr;
    QLabel* txtLastName = nullptr;
    Dataset* FDQuery1 = nullptr;
    DataGrid* cxGrid1DBTableView1 = nullptr;
    GridNavigator* cxDBNavigator1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    qint64 patientId() const { return m_patId; }

    // Re-reads the rows of the current patient and stands on the last one.
    void DataSourcePatientsDataChange();
    // Appends a row for the current patient (the navigator's append, Insert, or walking past the
    // last cell); nothing without a current patient.
    void appendRow();
    // Defaults of a row appended in the grid: the patient, now, every condition unticked.
    void FDQuery1AfterInsert(int row);
    // Writes the row being edited; false (the error shown) when it could not be written.
    bool Button1Click();
    // Writes the row being edited and closes the window.
    void Button2Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showPatient();
    bool postEdits();

    DbConnection& m_db;
    QPointer<AbstractDataset> m_patients;
    qint64 m_patId = -1;
};
