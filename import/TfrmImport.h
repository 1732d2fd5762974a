#pragma once

#include "import/LegacyImport.h"

#include <QWidget>

#include <functional>

class DbConnection;
class ImportWorker;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The import screen: the older edition's file and photo folder, the ticked steps, the run with
// its progress and Cancel, the payment re-links and the treatment correction.
// The window is modal: while it is open no other screen can be reached. A run goes in a worker
// thread on a connection of its own (ImportWorker) while this window shows its progress; the
// program's own connection is held meanwhile, so that a save that anything else attempts is
// refused with heldMessage() instead of joining the run or waiting for it.
class TfrmImport : public QWidget, private ImportFeedback
{
    Q_OBJECT
public:
    static constexpr int kFormId = 1008;

    // What the screen needs beyond the shared connection, given by the program's factory. Without a
    // backup the import goes on unsaved; without a reconnection the data module reconnects when the
    // screen works on its connection (else the screen re-opens its own); without a chooser it asks
    // with the open-file dialog.
    struct Hooks
    {
        std::function<bool(QWidget*)> backupBeforeImport;  // false: the import does not go on
        std::function<void()> reconnect;                   // close and re-open the shared connection
        std::function<QString(QWidget*, const QString&)> chooseFile; // the open-file dialog
    };

    explicit TfrmImport(DbConnection& db, QWidget* parent = nullptr, Hooks hooks = {});
    ~TfrmImport() override;

    void cxButton1Click();
    void cxButton2Click();
    void cxButton3Click();
    void cxButton4Click();
    void cxButton5Click();
    void cxButton6Click();
    void CmdCancelClick();
    void CmdCloseClick();

    bool isRunning() const { return m_running; }
    // What a save attempted on the program's connection during a run is refused with.
    static QString heldMessage()
    {
        return QStringLiteral("لم يحفظ التغيير: يجري استيراد البيانات من نسخة البرنامج القديم. "
                              "أعد المحاولة بعد انتهاء الاستيراد.");
    }

    QLineEdit* txtFileName = nullptr;
    QPushButton* cxButton1 = nullptr;
    QLineEdit* txtPhotoPath = nullptr;
    QCheckBox* chkPatients = nullptr;
    QCheckBox* ChkPhoto = nullptr;
    QCheckBox* chkEdit = nullptr;
    QCheckBox* ChkPayments = nullptr;
    QCheckBox* ChkHelth = nullptr;
    QCheckBox* chkNotes = nullptr;
    QCheckBox* chkMed = nullptr;
    QCheckBox* ChkToothInfo = nullptr;
    QCheckBox* ChkMainEdit = nullptr;
    QCheckBox* ChkWorks = nullptr;
    QCheckBox* ChkMat = nullptr;
    QPushButton* cxButton2 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton5 = nullptr;
    QPushButton* cxButton6 = nullptr;
    QProgressBar* PBar = nullptr;
    QProgressBar* PBarRun = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* CmdCancel = nullptr;
    QPushButton* CmdClose = nullptr;


protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ImportFeedback
    void message(const QString& text) override;
    void stepStarted(const QString& step, qint64 rows) override;
    bool rowsDone(qint64 done) override;
    bool beforeFirstEmptying() override;
    void reconnect() override;
    void runProgress(int done, int total) override;

    void setRunning(bool running);
    void relink(LegacyImport::Party party);

    DbConnection& m_db;
    Hooks m_hooks;
    QString m_lastChosen;
    QString m_step;
    qint64 m_stepRows = 0;
    bool m_running = false;
    ImportWorker* m_worker = nullptr; // the running import, while there is one
};
