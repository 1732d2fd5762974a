#pragma once

#include "data/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

// The payment dialog: records a payment or discount of the patient as an Accounts row, or corrects
// one of the patient's earlier rows chosen in its list. Always starts on a new payment.
class TfrmAddPayment : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1004;

    TfrmAddPayment(DbConnection& connection, const RecordPatient& patient, QWidget* parent = nullptr);

    QDateEdit* CmbDate = nullptr;
    QLineEdit* txtDep = nullptr;
    QLineEdit* txtDel = nullptr;
    QLineEdit* txtNo = nullptr;
    QLineEdit* txtNote = nullptr;
    QComboBox* CmbTrDr = nullptr;

protected:
    QString rowListSql() const override;
    void NewRecord() override;
    void ReadRecord() override;
    qint64 writeRow(qint64 id) override;
    bool alwaysStartsNew() const override { return true; }
    bool closesAfterSave() const override { return true; }
};
