#pragma once

#include "patients/MessageBoard.h"

#include <QWidget>

class AbstractDataset;
class DataGrid;
class Dataset;
class DbConnection;
class GridNavigator;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
struct ScreenContext;

// "Send Message": the cards the clinics sharing the database leave each other, shown for one
// unread view. A list of the cards with a navigator, the current card's items below it, and five
// buttons that each change the current card, store it and close the window. No command of the
// program opens it yet; openScreen() opens it for the data module's clinic and patients.
class TfrmSendMessage : public QWidget
{
    Q_OBJECT
public:
    // `patients` is the shared patients dataset: its current row is the current patient.
    TfrmSendMessage(DbConnection& connection, AbstractDataset& patients, QWidget* parent = nullptr);

    // Opens the unread cards of the view addressed to `clinicName` (the login's clinic).
    void openView(MessageBoard::View view, const QString& clinicName);
    // Makes and shows the window on the context's connection and the data module's patients for
    // the login's clinic; nullptr without them.
    static TfrmSendMessage* openScreen(MessageBoard::View view, const ScreenContext& context);

    Dataset* FDQuery1 = nullptr;
    Dataset* FDQueryClinic = nullptr;
    DataGrid* cxGrid1DBLayoutView1 = nullptr;
    GridNavigator* cxDBNavigator1 = nullptr;
    QLabel* infoPanel = nullptr;
    QLineEdit* txtID = nullptr;

    // The card's items.
    QLineEdit* cardStatus = nullptr;
    QLineEdit* cardNote = nullptr;
    QLineEdit* cardAnswer = nullptr;
    QPlainTextEdit* cardMessage = nullptr;
    QLineEdit* cardSender = nullptr;
    QCheckBox* cardRead = nullptr;
    QComboBox* cardFrom = nullptr;
    QComboBox* cardTo = nullptr;
    QDateEdit* cardDate = nullptr;
    QTimeEdit* cardTime = nullptr;
    QComboBox* cardKind = nullptr;

    QPushButton* CmdSend = nullptr;
    QPushButton* CmdReplay = nullptr;
    QPushButton* CmdSentPatID = nullptr;
    QPushButton* CmdGetPatFile = nullptr;
    QPushButton* CmdClose = nullptr;

    void CmdSendClick();
    void CmdReplayClick();
    void CmdSentPatIDClick();
    void CmdGetPatFileClick();
    void CmdCloseClick();
    void txtIDChange();

private:
    void showCard();
    void storeItem(const QString& field, const QVariant& value);
    void fillDefaults(int row);

    AbstractDataset& m_patients;
    bool m_showing = false;
};
