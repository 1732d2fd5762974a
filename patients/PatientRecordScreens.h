#pragma once

#include "data/RecordDialog.h"

#include <QString>

class AbstractDataset;
class DataGrid;
class QBoxLayout;
class QWidget;

// Small pieces the patient record windows share.
namespace PatientRecordParts {

// Puts the buttons that store the arrangement ("حفظ اعداد الجدول") and open the column chooser
// ("اعداد شكل الجدول") into `where`, wired to the given screen's grid and FormID.
void addLayoutButtons(QWidget* screen, DataGrid* grid, int formId, QBoxLayout* where);

// Restores "<FormID>.lt1" into the grid and "<FormID>.lt2" into the screen when they exist; an
// unreadable file is shown and the built-in arrangement stays.
void restoreLayout(QWidget* screen, DataGrid* grid, int formId);
// Writes both files; false (the error shown) when either could not be written.
bool saveLayout(QWidget* screen, DataGrid* grid, int formId);

// Runs the template "Rep/<FormID>.fr3" under the data folder in the designer or the preview, with
// the datasets the templates name: "frxDBDatasetQuery1" (`rows`), "frxDBDatasetPatients" (the
// dialog's patient), and from the data module (when there is one) "frxDBDatasetClinic" (the clinic
// chosen at login) and "frxDBDatasetSchool" (the clinic header row).
void printOrDesign(QWidget* screen, DbConnection& db, TfrmGlobals* dataModule, int formId, AbstractDataset* rows,
                   const RecordPatient& patient, bool design);

// Checks that an update found its row: a row deleted meanwhile (another workstation) must not be
// reported as saved. Throws DbError.
void requireRowExists(DbConnection& db, const QString& table, qint64 id);

} // namespace PatientRecordParts
