#pragma once

#include "data/RecordDialog.h"

class GridNavigator;
class QDateTimeEdit;
class QLineEdit;

// The patient's appointments (rows of Tasks): books a new one from its start, end and note, or
// moves one chosen in the list. Always opens on a new appointment.
class TfrmAddApp : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1008;

    TfrmAddApp(DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    QDateTimeEdit* cmbStart = nullptr;
    QDateTimeEdit* CmbFinish = nullptr;
    QLineEdit* txtNote = nullptr;
    GridNavigator* cxDBNavigator1 = nullptr;

    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    // The navigator's delete: asks, then deletes the list's current appointment.
    void deleteCurrentAppointment();

protected:
    QString rowListSql() const override;
    void NewRecord() override;
    void ReadRecord() override;
    qint64 writeRow(qint64 id) override;
    bool alwaysStartsNew() const override { return true; }

private:
    void printOrDesignShown(bool design);
};
