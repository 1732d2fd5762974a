#pragma once

#include "data/RecordDialog.h"

class GridNavigator;
class QDateEdit;
class QLineEdit;

// The patient's general notes: dated free texts, one row of Notes each. Opened from the patient
// file on a new note; a row chosen in the list is shown in the boxes to be corrected or copied.
class TfrmAddNote : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1007;

    TfrmAddNote(DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    QDateEdit* cmbDate = nullptr;
    QLineEdit* txtNote = nullptr;
    GridNavigator* cxDBNavigator1 = nullptr;

    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    // The navigator's delete: asks, then deletes the list's current note.
    void deleteCurrentNote();

protected:
    QString rowListSql() const override;
    void NewRecord() override;
    void ReadRecord() override;
    qint64 writeRow(qint64 id) override;
};
