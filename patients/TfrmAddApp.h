#pragma once

#include "data/RecordDialog.h"

#include <QVariant>

class GridNavigator;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

// The patient's appointments (rows of Tasks): books a new one from its start, end and note, or
// moves one chosen in the list. Always opens on a new appointment. A recurring series is one row
// of the list with its pattern in words; moving it moves the whole series (its range and pattern
// follow). A move is written only while the row is as it was read (another workstation may have
// moved it), and a date that a box could not take is never saved in silence.
class TfrmAddApp : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1008;

    TfrmAddApp(DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    QDateTimeEdit* cmbStart = nullptr;
    QDateTimeEdit* CmbFinish = nullptr;
    QLineEdit* txtNote = nullptr;
    QLabel* lblRecurrence = nullptr; // how the shown appointment repeats, in words
    GridNavigator* cxDBNavigator1 = nullptr;

    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    // The navigator's delete: asks, then deletes the list's current appointment (a series with
    // all its occurrences).
    void deleteCurrentAppointment();

    static QString changedMessage();
    // How a stored row repeats, in words (empty for an appointment that does not).
    static QString recurrenceWords(const QByteArray& stored, int type);
    // The message of a save refused because the box named could not take what was typed in it.
    static QString untakenMessage(const QString& boxCaption, const QString& typed);

protected:
    QString rowListSql() const override;
    void NewRecord() override;
    void ReadRecord() override;
    qint64 writeRow(qint64 id) override;
    bool alwaysStartsNew() const override { return true; }

private:
    void printOrDesignShown(bool design);
    // Refuses (std::invalid_argument) when a date box was left showing something other than its
    // value, or dropped what was typed in it.
    void requireTakenDates();

    // The shown row as it was read: its checked columns and its pattern.
    struct ReadRow
    {
        QVariant start;
        QVariant finish;
        int type = 0;
        QByteArray recurrence;
    };
    ReadRow m_read;
};
