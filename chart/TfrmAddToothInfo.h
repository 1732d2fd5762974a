#pragma once

#include "data/RecordDialog.h"

#include <array>

class GridNavigator;
class QComboBox;
class QDateEdit;
class QLineEdit;

// The tooth card: root-canal findings for one tooth of the patient (ToothInfo rows). Its list holds
// the patient's cards of the tooth named in `txtToothNo`; it opens on the latest of them.
//
// The chart makes the window (hidden), puts the name of the clicked tooth-card shape ("i16") into
// the tooth box, by setToothNo() or by the QLineEdit named "txtToothNo", and then shows it: the
// cards of that tooth are read when the window is first shown.
class TfrmAddToothInfo : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 2002;

    TfrmAddToothInfo(DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    void setToothNo(const QString& toothNo);
    QString toothNo() const;

    // Offered in the four canal boxes and the canal count box (both stay editable).
    static QStringList canalNames();
    static QStringList canalCounts();

    void CmdSaveGrdClick();
    void cmdGrdSetupClick();
    void CmdDesignClick();
    void cmdPrintClick();

    QLineEdit* txtToothNo = nullptr;
    QDateEdit* cmbDate = nullptr;
    QComboBox* CmbCanalCounts = nullptr;
    std::array<QComboBox*, 4> cmbCanal{};     // cmbCanal1 .. cmbCanal4
    std::array<QLineEdit*, 4> txtcanalNote{}; // txtcanal1Note .. txtcanal4Note
    QLineEdit* txtCountNote = nullptr;
    QLineEdit* txtNote = nullptr;
    GridNavigator* cxDBNavigator1 = nullptr;

protected:
    QString rowListSql() const override;
    void NewRecord() override;
    void ReadRecord() override;
    qint64 writeRow(qint64 id) override;
    // The card has no Enter walk: Enter stays with the box that has it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void printOrDesign(bool design);
};
