#pragma once

#include <QString>

class AbstractDataset;
class DbConnection;
class TfrmGlobals;
class QWidget;

// The patient a screen is opened for, fixed when it opens: a dialog never writes a row for
// whichever patient becomes current later, unless it follows the patients list
// (RecordDialog::followPatients), which then changes its list and its boxes with the patient.
struct RecordPatient
{
    // The patient of the dataset's current row; an empty patient (id 0) without one.
    static RecordPatient fromCurrentRow(const AbstractDataset* patients);

    qint64 patId = 0;
    qint64 patNo = 0;
    QString firstName;
    QString lastName;
    bool hasFirstName = false;
    bool hasLastName = false;
    // First and last name joined by a blank; empty when either is missing.
    QString name() const;
};

// What a screen is made with. The opener fills it: the data module and its connection, the patient
// of the screen that opens it (the data module's current patient when the opener names none) and
// the window's parent. A screen that opens a dialog for its own patient passes a copy with that
// patient, so the dialog works on the patient of the screen that opened it.
struct ScreenContext
{
    DbConnection* connection = nullptr; // every statement of the screen runs on it
    TfrmGlobals* dataModule = nullptr;  // the shared datasets (current patient, user, clinic, header row)
    RecordPatient patient;
    QWidget* parent = nullptr;

    // The data module's connection and current patient; empty members without a data module.
    static ScreenContext ofDataModule(TfrmGlobals* dataModule, QWidget* parent = nullptr);

    // This context for another patient (a screen's dialogs, for the screen's own patient).
    ScreenContext withPatient(const RecordPatient& forPatient) const;
};
