#pragma once

#include "data/TfrmGlobals.h"
#include "shell/TfrmLogin.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class ScreenTabs;

// The program's main window: toolbar, menus, clock, the tab host of the working screens and the
// one-second timer. Its first showing finishes the start-up (login, patient file, timer).
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Backup steps provided by the backup commands (empty hooks do nothing). The copies run off
    // the screen thread: the daily copy calls `whenDone` once it has ended, and only then is the
    // close question asked.
    struct BackupHooks
    {
        std::function<void(QWidget*)> hourlyTick;   // the timer's hourly step
        std::function<void(QWidget*, std::function<void()> whenDone)> dailyBackup; // before the close question
        std::function<void(QWidget*)> backupToFile; // the menu's backup command
    };

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    static QString initialCaption() { return QStringLiteral("Cuspwell Ver 9.5.2"); }
    static QString closeQuestion();

    void setLoginWindow(TfrmLogin* login) { m_login = login; }
    // The data module freed when the window closes (none: nothing freed).
    void setDataModule(TfrmGlobals* dataModule) { m_dataModule = dataModule; }
    void setBackupHooks(BackupHooks hooks) { m_backupHooks = std::move(hooks); }

    ScreenTabs* tabs() const { return m_tabs; }
    QTimer* timer() const { return Timer1; }
    QLabel* clock() const { return m_clock; }
    QWidget* patientCard() const { return m_patientCard; }
    QToolBar* toolBar() const { return m_toolBar; }
    bool startupDone() const { return m_startupDone; }

    // Handlers
    void FormShow();                       // the rest of the start-up (queued after the first showing)
    void dxTabbedMDIManager1PageAdded(QWidget* window);
    void Timer1Timer();
    void LayoutStyleExecute(QAction* item); // a skin item of either skin menu
    void SetDataLocation1Click();
    void openDatabaseFile(const QString& file); // the choose-database step after the dialog
    void BtnNew4Click();                   // X-ray images
    void RzToolButton1Click();             // toolbar close: daily backup, then question, end
    void FileExit1Execute();               // menu close: ends at once
    void BtnPatientCardClick();            // shows the patient file window

    // Opens a screen through the opener (toolbar commands pass guard = true).
    void openScreen(const QString& className, bool guard, bool showErrors);

signals:
    void programEnding();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolBar();
    void buildMenus();
    QToolButton* addToolButton(const QString& objectName, const QString& caption, int standardIcon);
    QMenu* makeSkinMenu(const QStringList& names, QWidget* parent);
    void updateClock();
    void endProgram();
    // Asks every open window to close, the working screens first; false when one kept typed text
    // (its closeEvent refused), which then stays open and the program goes on.
    bool closeWindowsForEnd();
    void createPatientCard();
    // The caption names the current patient only while someone is logged in.
    void followPatientCaption(const QString& caption);
    void showPatientCaption();
    void askToClose();

    ScreenTabs* m_tabs = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_clock = nullptr;
    QTimer* Timer1 = nullptr;
    QPointer<TfrmLogin> m_login;
    QPointer<TfrmGlobals> m_dataModule;
    QPointer<QWidget> m_patientCard;
    BackupHooks m_backupHooks;
    bool m_firstShowDone = false;
    bool m_startupDone = false;
    bool m_ending = false;
    bool m_closingCopy = false; // the toolbar close command's copy is running
};
