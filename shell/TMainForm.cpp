/*
 * Builds the main window around a tab area, a tool bar, menus and a one-second timer, and steers
 * the program from login to shutdown. The first show queues the start-up sequence: skin, login,
 * patient caption, then the floating patient file. Buttons and menu items hand screen class names
 * to the shared ScreenOpener, which is given the tab area as its host; each page that arrives
 * there hides the patient file and asks older pages to close. The state in G() ties the handlers
 * together, above all the logged-in user id and the flag for a screen being opened. Shutdown first
 * asks open windows to close and may be refused; after that, screens are deleted before the data
 * module they read from.
 */
#include "shell/TMainForm.h"

#include "data/ExternalViewer.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "shell/ScreenTabs.h"
#include "shell/ShellLog.h"
#include "shell/Skins.h"
#include "shell/StartupSettings.h"
#include "shell/TfrmLogin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>


// The tab area is registered with ScreenOpener before the buttons that open screens exist. The
// timer already runs from here, and the direct updateClock() call fills the label at once instead
// of after the first second.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(initialCaption());
    setLayoutDirection(Qt::RightToLeft);

    m_tabs = new ScreenTabs(this);
    setCentralWidget(m_tabs);
    connect(m_tabs, &ScreenTabs::pageAdded, this, &TMainForm::dxTabbedMDIManager1PageAdded);
    ScreenOpener::instance().setTabHost(m_tabs);
    ScreenOpener::instance().setDefaultParent(this);

    buildToolBar();
    buildMenus();
    statusBar()->setObjectName(QStringLiteral("dxStatusBar1"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1->start();
    updateClock();
}

TMainForm::~TMainForm()
{
    // ScreenOpener outlives this window, so the pointer to the tab area must not stay behind in
    // it. The comparison leaves a host that somebody else registered in the meantime untouched.
    if (ScreenOpener::instance().tabHost() == m_tabs)
        ScreenOpener::instance().setTabHost(nullptr);
    // After a normal close, closeEvent() has already deleted the patient file and this pointer is
    // null, which delete accepts.
    delete m_patientCard.data();
}

QString TMainForm::closeQuestion()
{
    return QStringLiteral(" هل تريد اغلاق البرنامج  ...") + QLatin1Char('\n');
}

// The icon arrives as an int and is cast back to QStyle::StandardPixmap, so pass values of that
// enum only. The button belongs to m_toolBar, which must exist before the first call.
QToolButton* TMainForm::addToolButton(const QString& objectName, const QString& caption, int standardIcon)
{
    auto* button = new QToolButton(m_toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(standardIcon)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    m_toolBar->addWidget(button);
    return button;
}

void TMainForm::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("dxBarManager1Bar1"));
    m_toolBar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(32, 32));

    // Makes a click handler that opens a screen with the guard option set; showErrors is chosen
    // per button. The lambda keeps the bare className pointer, so callers must pass string
    // literals, which live as long as the program.
    const auto opener = [this](const char* className, bool showErrors) {
        return [this, className, showErrors] { openScreen(QString::fromLatin1(className), true, showErrors); };
    };
    connect(addToolButton(QStringLiteral("BtnPatientCard"), QStringLiteral("ملف المريض"), QStyle::SP_FileDialogDetailedView),
            &QToolButton::clicked, this, &TMainForm::BtnPatientCardClick);
    connect(addToolButton(QStringLiteral("BtnDent"), QStringLiteral("المعالجة"), QStyle::SP_DialogApplyButton),
            &QToolButton::clicked, this, opener("TfrmDent", true));
    connect(addToolButton(QStringLiteral("BtnPatAcc"), QStringLiteral("حساب المريض"), QStyle::SP_FileDialogListView),
            &QToolButton::clicked, this, opener("TfrmPatAcc", false));
    connect(addToolButton(QStringLiteral("BtnAppointment"), QStringLiteral("المواعيد"), QStyle::SP_FileDialogInfoView),
            &QToolButton::clicked, this, opener("TfrmAppointment", false));
    connect(addToolButton(QStringLiteral("BtnNew4"), QStringLiteral("صور الاشعة"), QStyle::SP_DirOpenIcon),
            &QToolButton::clicked, this, &TMainForm::BtnNew4Click);
    connect(addToolButton(QStringLiteral("BtnMed"), QStringLiteral("الوصفة"), QStyle::SP_FileIcon),
            &QToolButton::clicked, this, opener("TfrmMed", true));
    connect(addToolButton(QStringLiteral("BtnMatAcc"), QStringLiteral("مواد العيادة"), QStyle::SP_DriveHDIcon),
            &QToolButton::clicked, this, opener("TfrmMatAcc", true));
    connect(addToolButton(QStringLiteral("BtnCamera"), QStringLiteral("الكاميرا"), QStyle::SP_ComputerIcon),
            &QToolButton::clicked, this, [this] {
                // A press that arrives while another screen is still being opened is dropped.
                if (G().GOpeningForm)
                    return;
                // Raised around the call so that events handled during the opening cannot start a
                // second one.
                G().GOpeningForm = true;
                ScreenOpener::instance().openWithoutCheck(QStringLiteral("TfrmCamera"));
                G().GOpeningForm = false;
            });
    connect(addToolButton(QStringLiteral("BtnLabAcc"), QStringLiteral("المخابر"), QStyle::SP_DriveNetIcon),
            &QToolButton::clicked, this, opener("TfrmLabAcc", false));
    connect(addToolButton(QStringLiteral("BtnClinicAcc"), QStringLiteral("حساب العيادة"), QStyle::SP_DesktopIcon),
            &QToolButton::clicked, this, opener("TfrmClinicAcc", false));

    QToolButton* statistics =
        addToolButton(QStringLiteral("BtnStatistics"), QStringLiteral("الاحصائيات"), QStyle::SP_FileDialogContentsView);
    statistics->setPopupMode(QToolButton::InstantPopup);
    auto* statisticsMenu = new QMenu(statistics);
    statisticsMenu->setObjectName(QStringLiteral("mnuStatistics"));
    // Same as the opener above but with guard false: these entries come from a popup menu, and so
    // do those of the menu bar.
    const auto menuOpener = [this](const char* className, bool showErrors) {
        return [this, className, showErrors] { openScreen(QString::fromLatin1(className), false, showErrors); };
    };
    connect(statisticsMenu->addAction(QStringLiteral("اعمال اليوم")), &QAction::triggered, this,
            menuOpener("TfrmDayAcc", true));
    connect(statisticsMenu->addAction(QStringLiteral("أرصدة المرضى")), &QAction::triggered, this,
            menuOpener("TfrmSumPat", true));
    connect(statisticsMenu->addAction(QStringLiteral("محصلة الاعمال")), &QAction::triggered, this,
            menuOpener("TfrmSumAcc", true));
    statistics->setMenu(statisticsMenu);

    QToolButton* skins = addToolButton(QStringLiteral("BtnSkins"), QStringLiteral("المظهر"), QStyle::SP_DesktopIcon);
    skins->setPopupMode(QToolButton::InstantPopup);
    skins->setMenu(makeSkinMenu(Skins::toolbarNames(), skins));

    connect(addToolButton(QStringLiteral("RzToolButton1"), QStringLiteral("اغلاق البرنامج"), QStyle::SP_DialogCloseButton),
            &QToolButton::clicked, this, &TMainForm::RzToolButton1Click);

    // The expanding empty widget takes up the free width and so pushes the clock to the far end of
    // the bar.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_clock = new QLabel(m_toolBar);
    m_clock->setObjectName(QStringLiteral("lblClock"));
    QFont clockFont = m_clock->font();
    // The size is relative to the label's own font: a 9 point font gives a 15 point clock.
    clockFont.setPointSize(clockFont.pointSize() + 6);
    clockFont.setBold(true);
    m_clock->setFont(clockFont);
    m_clock->setContentsMargins(12, 0, 12, 0);
    m_toolBar->addWidget(m_clock);
}

// Used for both the tool bar drop-down and the menu bar, which differ in their list of names. Each
// entry passes its own action on, and LayoutStyleExecute() reads the skin name from the caption
// when it is chosen. The parent owns the menu.
QMenu* TMainForm::makeSkinMenu(const QStringList& names, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (const QString& name : names) {
        QAction* item = menu->addAction(name);
        connect(item, &QAction::triggered, this, [this, item] { LayoutStyleExecute(item); });
    }
    return menu;
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const auto menuOpener = [this](const char* className, bool showErrors) {
        return [this, className, showErrors] { openScreen(QString::fromLatin1(className), false, showErrors); };
    };
    // Goes straight to openWithoutCheck(), bypassing openScreen() and its options.
    const auto unchecked = [](const char* className) {
        return [className] { ScreenOpener::instance().openWithoutCheck(QString::fromLatin1(className)); };
    };

    QMenu* file = bar->addMenu(QStringLiteral("ملف"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* dataLocation = file->addAction(QStringLiteral("تحديد مكان الملفات"));
    dataLocation->setObjectName(QStringLiteral("SetDataLocation1"));
    connect(dataLocation, &QAction::triggered, this, &TMainForm::SetDataLocation1Click);
    QAction* backup = file->addAction(QStringLiteral("النسخ الاحتياطي"));
    backup->setObjectName(QStringLiteral("mnuBackup"));
    connect(backup, &QAction::triggered, this, [this] {
        try {
            // The hook is looked up when the entry is chosen, not when the menu is built, so it
            // can be set after construction. Without one the entry does nothing. Exceptions are
            // caught here because they must not travel through Qt's signal delivery.
            if (m_backupHooks.backupToFile)
                m_backupHooks.backupToFile(this);
        } catch (const std::exception& error) {
            Prompter::instance().error(this, errorMessage(error));
        }
    });
    connect(file->addAction(QStringLiteral("استيراد البيانات")), &QAction::triggered, this,
            menuOpener("TfrmImport", false));
    connect(file->addAction(QStringLiteral("السماحيات")), &QAction::triggered, this,
            menuOpener("TfrmUserPer", false));
    QAction* exitItem = file->addAction(QStringLiteral("اغلاق البرنامج"));
    exitItem->setObjectName(QStringLiteral("FileExit1"));
    connect(exitItem, &QAction::triggered, this, &TMainForm::FileExit1Execute);

    QMenu* treatment = bar->addMenu(QStringLiteral("معالجة"));
    treatment->setObjectName(QStringLiteral("mnuTreatment"));
    connect(treatment->addAction(QStringLiteral("تعريف المعالجات")), &QAction::triggered, this,
            menuOpener("TfrmMainEdt", false));
    connect(treatment->addAction(QStringLiteral("تعريف المخابر")), &QAction::triggered, this,
            menuOpener("TfrmLabEdit", false));
    connect(treatment->addAction(QStringLiteral("بيانات العيادة")), &QAction::triggered, this,
            menuOpener("Tfrminfo", true));
    connect(treatment->addAction(QStringLiteral("المكتبة")), &QAction::triggered, this, unchecked("TfrmAddDoc"));

    QMenu* skins = makeSkinMenu(Skins::menuNames(), this);
    skins->setTitle(QStringLiteral("المظهر"));
    skins->setObjectName(QStringLiteral("mnuSkins"));
    bar->addMenu(skins);

    QMenu* help = bar->addMenu(QStringLiteral("مساعدة"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help->addAction(QStringLiteral("حول البرنامج")), &QAction::triggered, this, unchecked("TfrmAbout"));
}

// Common path for the buttons and menu entries that open a screen with options. Both flags are
// passed on unchanged, and this window becomes the parent of what is opened.
void TMainForm::openScreen(const QString& className, bool guard, bool showErrors)
{
    OpenOptions options;
    options.guard = guard;
    options.showErrors = showErrors;
    options.parent = this;
    ScreenOpener::instance().open(className, options);
}

void TMainForm::updateClock()
{
    if (m_clock)
        m_clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again whenever the window is hidden and shown, but the login and the
    // connection below belong to the first one only.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    if (TfrmGlobals* globals = frmGlobals())
        connect(globals, &TfrmGlobals::captionChanged, this, &TMainForm::followPatientCaption, Qt::UniqueConnection);
    // The login runs once the window is on the screen, not inside its show event.
    QTimer::singleShot(0, this, &TMainForm::FormShow);
}

// Runs once from the event loop after the first show. The steps depend on their order: the skin
// comes before the login so that the dialog already wears it, and the caption and patient file
// come after it because they depend on who is logged in. A skin or ShowDent failure is logged and
// start-up goes on.
void TMainForm::FormShow()
{
    try {
        Skins::apply(G().GSkinName);
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "skin not applied:" << error.what();
    }
    updateClock();

    // A missing login dialog counts like a cancelled one: the program ends and nothing below runs.
    if (!m_login || m_login->exec() != QDialog::Accepted) {
        endProgram();
        return;
    }
    G().GOpeningForm = false;
    // Caption changes signalled before the login were dropped because no user was set, so the
    // current one is fetched now.
    showPatientCaption();
    try {
        G().GShowDent = StartupSettings::readShowDent();
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "ShowDent not read from Main.ini:" << error.what();
    }
    createPatientCard();
    try {
        // The timer has been running since construction; starting it again restarts its one-second
        // interval.
        Timer1->start();
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
    m_startupDone = true;
}

// Creates the patient file as a separate window that stays on top of the others, not as a tab.
// GCreatingPatientCard is true just for the duration, and it is cleared after the catch so that a
// failed creation does not leave it set. If a card already exists, it is kept.
void TMainForm::createPatientCard()
{
    G().GCreatingPatientCard = true;
    try {
        if (!m_patientCard) {
            OpenOptions options;
            options.parent = this;
            ScreenOpener& opener = ScreenOpener::instance();
            if (QWidget* card = opener.create(QStringLiteral("TfrmPatientCard"), opener.context(options))) {
                // Window flags are set before show() because changing them on a visible widget
                // hides it.
                card->setWindowFlag(Qt::Window, true);
                card->setWindowFlag(Qt::WindowStaysOnTopHint, true);
                // Created without the check, but its buttons follow the user's rights.
                opener.applyButtonRights(card, QStringLiteral("TfrmPatientCard"));
                // Kept before show(), so that the card is still found and deleted at shutdown if
                // showing it throws.
                m_patientCard = card;
                card->show();
            }
        }
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
    G().GCreatingPatientCard = false;
}

void TMainForm::BtnPatientCardClick()
{
    // There is no card if its creation failed, and the button does not try to create it again.
    if (!m_patientCard)
        return;
    // Rights are applied at each press, not just at creation, because a login on another database
    // can change the user while the card lives on.
    ScreenOpener::instance().applyButtonRights(m_patientCard, QStringLiteral("TfrmPatientCard"));
    m_patientCard->show();
    // show() alone does nothing for a card that is already visible but covered; raising and
    // activating bring it to the front with the keyboard focus.
    m_patientCard->raise();
    m_patientCard->activateWindow();
}

// Keeps the working area to the new page plus the page named frmSumPat. With frmSumPat and screen
// A open, adding screen B asks A to close and leaves frmSumPat and B. A page that refuses to close
// keeps its tab, so more than two can remain.
void TMainForm::dxTabbedMDIManager1PageAdded(QWidget* window)
{
    try {
        if (m_patientCard)
            m_patientCard->hide();
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "patient file not hidden:" << error.what();
    }
    const QList<QWidget*> pages = m_tabs->windows();
    for (int i = pages.size() - 1; i >= 0; --i) {
        QWidget* page = pages.at(i);
        if (page == window || page->objectName() == QLatin1String("frmSumPat"))
            continue;
        // The signal comes from inside addScreenTab(), so the closing is put off until that call
        // has returned. closeTab() then makes the new page current again after each page that
        // agrees to close.
        m_tabs->closeTabLater(page);
    }
    // The arrival of a page marks the end of an opening, so buttons that check this flag respond
    // again.
    G().GOpeningForm = false;
}

void TMainForm::Timer1Timer()
{
    // While an import runs the clock and the hourly copy pause; they go on once it has ended.
    if (G().GStopTimer)
        return;
    // The hook is called on every tick, that is once a second; this function does no counting, so
    // the hook itself has to decide when an hour has passed.
    try {
        if (m_backupHooks.hourlyTick)
            m_backupHooks.hourlyTick(this);
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
    }
    updateClock();
}

// Saving comes last, so a skin that throws while being applied is not written to Main.ini for the
// next start.
void TMainForm::LayoutStyleExecute(QAction* item)
{
    if (!item)
        return;
    try {
        const QString name = Skins::nameFromCaption(item->text());
        G().GSkinName = name;
        Skins::apply(name);
        StartupSettings::saveSkinName(name);
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "skin not changed:" << error.what();
    }
}

void TMainForm::SetDataLocation1Click()
{
    const QString start = QDir(programFolder()).filePath(QStringLiteral("Data.db"));
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("تحديد مكان الملفات"), start,
                                                        QStringLiteral("قاعدة البيانات (*.db);;كل الملفات (*)"));
    // A cancelled file dialog returns an empty string and changes nothing.
    if (!chosen.isEmpty())
        openDatabaseFile(chosen);
}

// Moves the running program to another database in three stages: switch, log in there, then store
// the choice. If the login is cancelled, the previous database is opened again and needs a login
// of its own. The program ends if that database cannot be reopened or that second login is
// cancelled too.
void TMainForm::openDatabaseFile(const QString& file)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals)
        return;
    // Taken as a copy before the switch, since the way back below depends on the old name.
    const QString previous = G().GDatabase;
    try {
        QString error;
        if (!globals->switchDatabase(file, &error)) {
            // The user stays logged in on the previous database, with his rights.
            Prompter::instance().error(
                this, QStringLiteral("تعذر فتح قاعدة البيانات المختارة، وبقي البرنامج على قاعدة البيانات السابقة.")
                          + QLatin1Char('\n') + error);
            return;
        }
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
        return;
    }
    // The users and rights are those of the new database: log in again there. Only a successful
    // login makes it the database of the next start.
    G().GUserID = 0;
    if (m_login && m_login->exec() == QDialog::Accepted) {
        QString error;
        // A choice that cannot be stored brings a warning but does not undo the switch: the user
        // goes on working in the new database.
        if (!globals->saveDatabaseChoice(&error))
            Prompter::instance().warning(this, error);
        return;
    }
    // No login there: back to the previous database, where the user logs in again (closing the
    // login window then ends the program, as at start-up).
    try {
        QString error;
        if (!globals->switchDatabase(previous, &error)) {
            Prompter::instance().error(this, error);
            endProgram();
            return;
        }
    } catch (const std::exception& error) {
        Prompter::instance().error(this, errorMessage(error));
        endProgram();
        return;
    }
    G().GUserID = 0;
    // Removes any patient's name from the title before the login window appears; with the user id
    // at 0, followPatientCaption() does not put one back.
    setWindowTitle(initialCaption());
    if (!m_login || m_login->exec() != QDialog::Accepted) {
        endProgram();
        return;
    }
    showPatientCaption();
}

void TMainForm::followPatientCaption(const QString& caption)
{
    // Whoever stands at the screen before a login sees no patient's name.
    if (G().GUserID > 0)
        setWindowTitle(caption);
}

// Fetches the caption instead of waiting for captionChanged. It needs an open patients query
// standing on a row; a negative currentRow() counts as no patient and leaves the title as it is.
void TMainForm::showPatientCaption()
{
    TfrmGlobals* globals = frmGlobals();
    if (globals && globals->FDQueryPatients->isOpen() && globals->FDQueryPatients->currentRow() >= 0)
        followPatientCaption(globals->patientCaption());
}

// Opens the current patient's folder below Lib in GLibPath and creates it on first use. With
// GLibPath "D:/Data" and patient 27 that is "D:/Data/Lib/27". Without a current patient the id is
// 0 and nothing is opened.
void TMainForm::BtnNew4Click()
{
    LoginValues& g = G();
    if (g.GOpeningForm)
        return;
    g.GOpeningForm = true;
    try {
        TfrmGlobals* globals = frmGlobals();
        const qint64 patId = globals ? globals->currentPatientId() : 0;
        if (patId > 0) {
            const QDir lib(QDir(g.GLibPath).filePath(QStringLiteral("Lib")));
            const QString folder = lib.filePath(QString::number(patId));
            if (!QFileInfo::exists(folder))
                lib.mkdir(QString::number(patId)); // one level: the Lib folder itself must exist
            // In the viewer of Main.ini, else in the desktop's own application for folders;
            // what goes wrong is not reported here.
            if (QFileInfo(folder).isDir())
                ExternalViewer::open(QDir::toNativeSeparators(folder));
        }
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "photo folder not opened:" << error.what();
    }
    g.GOpeningForm = false;
}

// Makes the daily copy first and asks about closing once the hook reports that it is done. Without
// a hook the question comes at once.
void TMainForm::RzToolButton1Click()
{
    if (m_closingCopy)
        return; // the copy of the first press is still being made
    try {
        if (!m_backupHooks.dailyBackup) {
            askToClose();
            return;
        }
        // Set before the hook is called, because the hook may report back before it returns.
        // Setting it afterwards would overwrite the reset in the callback and leave the button
        // dead.
        m_closingCopy = true;
        // The callback may come after this window is gone; the QPointer is null then and the
        // callback does nothing.
        QPointer<TMainForm> self(this);
        m_backupHooks.dailyBackup(this, [self] {
            if (!self)
                return;
            self->m_closingCopy = false;
            self->askToClose();
        });
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "closing copy not made:" << error.what();
        // After an exception no question is asked and the program stays open. Clearing the flag
        // lets the next press start a new copy.
        m_closingCopy = false;
    }
}

void TMainForm::askToClose()
{
    try {
        if (Prompter::instance().question(this, closeQuestion()) == Prompter::Answer::Yes)
            endProgram();
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "closing not asked:" << error.what();
    }
}

// Unlike the tool bar's closing button, this menu entry makes no copy and asks no question; open
// windows can still refuse.
void TMainForm::FileExit1Execute()
{
    endProgram();
}

// Ends the program unless an open window refuses. While the program is not yet ending, a refusal
// leaves everything ready for another try.
void TMainForm::endProgram()
{
    if (m_ending)
        return;
    if (!closeWindowsForEnd())
        return;
    // Set only once all windows have agreed, and before close(), so that closeEvent() neither asks
    // them again nor emits programEnding a second time. On this route the signal goes out while
    // the screens and the data module still exist.
    m_ending = true;
    emit programEnding();
    close();
    QCoreApplication::quit();
}

// Asks the tab pages first, then the other visible top-level windows, and stops at the first
// refusal. Nothing is deleted by this function itself: closed pages stay in their tabs, hidden,
// until closeEvent() deletes them.
bool TMainForm::closeWindowsForEnd()
{
    // Puts the refusing window in front and yields false for the caller to return. If the current
    // tab page had already agreed and was hidden, it is shown again so that the tab area is not
    // left blank.
    const auto refused = [this](QWidget* window) {
        // What the others closed stays closed; the screen in front is shown again.
        if (QWidget* current = m_tabs->currentWidget(); current && current->isHidden())
            current->show();
        window->raise();
        window->activateWindow();
        return false;
    };
    for (QWidget* page : m_tabs->windows()) {
        if (!page->close()) {
            m_tabs->setCurrentWidget(page);
            return refused(page);
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // This window is closed by the callers afterwards, and the login dialog by closeEvent().
        // Hidden windows have nothing to ask, and tab pages are children of the tab area, so they
        // do not turn up in this list.
        if (window == this || window == m_login.data() || !window->isVisible())
            continue;
        if (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog)
            continue; // menus, tips
        // The patient file only hides when it closes: still shown means it kept its edits.
        QPointer<QWidget> guard(window);
        window->close();
        if (guard && guard->isVisible())
            return refused(guard);
    }
    return true;
}

// Reached from endProgram() or from the window's own close button. In the second case nobody has
// asked the windows yet, so it is done here, and a refusal keeps the program running.
void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!m_ending && !closeWindowsForEnd()) {
        event->ignore();
        return;
    }
    try {
        if (m_login)
            m_login->close();
    } catch (const std::exception& error) {
        qCInfo(lcShell) << "login window not closed:" << error.what();
    }
    // No tick may arrive once the deletions below have begun, since the hook could then meet
    // screens or data that are gone.
    Timer1->stop();
    // The screens go before the data module whose datasets they use: the tabs, the patient file
    // with its dialogs, and the windows that stand on their own (tooth cards).
    for (QWidget* page : m_tabs->windows())
        delete page;
    delete m_patientCard.data();
    // findChildren() returns a separate list, so deleting while looping is possible. A child is
    // deleted here if it is a window of its own and carries a FormID property; the tool bar, the
    // menu bar and the tab area stay.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->property("FormID").isValid())
            delete child;
    }
    delete m_dataModule.data(); // a destructor throws nothing: no guard needed
    event->accept();
    // Still false when the user closed the window directly. programEnding then goes out after the
    // screens and the data module are deleted, so its receivers must not rely on them.
    if (!m_ending) {
        m_ending = true;
        emit programEnding();
        QCoreApplication::quit();
    }
}
