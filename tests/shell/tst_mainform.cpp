/*
 * Drives the main window and its tab strip the way a user would: screens are added as tabs,
 * refused, replaced and closed, and the skins, closing commands and timer go through the form's
 * own handlers. G() and the program folder are shared by the whole process, so init resets both
 * before each test. Windows that should vanish are watched through QPointer, and processDeferred
 * plays the return to the event loop, where released windows are really freed. A ScriptedPrompter
 * made before the form catches the messages a test expects or rules out.
 */
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"
#include "shell/ScreenTabs.h"
#include "shell/Skins.h"
#include "shell/TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
// The name is all that tells these screens apart, so rules such as "the summary stays" hang on it.
// The window starts without a parent; adding it as a tab hands it over to the strip.
QWidget* screen(const QString& name)
{
    auto* window = new QWidget;
    window->setObjectName(name);
    window->setWindowTitle(name);
    return window;
}

// A screen holding typed text that its user keeps: its closeEvent refuses while `keeps` is set.
class KeepingScreen : public QWidget
{
public:
    explicit KeepingScreen(const QString& name)
    {
        setObjectName(name);
        setWindowTitle(name);
    }
    bool keeps = true;
    int asked = 0;
    bool visibleWhenAsked = false; // at the last question

protected:
    // An ignored close event makes QWidget::close() return false, which is how the caller learns
    // of the refusal. The count rises for refusals and agreements alike, so a test can tell one
    // question from two.
    void closeEvent(QCloseEvent* event) override
    {
        ++asked;
        // Measured against the top window, because the form is not shown in the tab test and
        // isVisible() would then be false for every page. This is true for the page in front and
        // false for one hidden behind another tab.
        visibleWhenAsked = isVisibleTo(window());
        if (keeps)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }
};

// A screen that names itself once it is first shown, as the chart does with its patient.
class SelfNamingScreen : public QWidget
{
protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Set after the base handler, so the caption changes while the tab is still being added. A
        // strip that read the caption just once beforehand would keep the old text.
        setWindowTitle(QStringLiteral("Dental Chart :Sara Test"));
    }
};

// Outside a running event loop processEvents() leaves deleteLater() requests pending, so they have
// to be sent by type. The first pass runs queued calls that may ask for a deletion, the second
// step carries the deletions out, and the last pass lets their after-effects run.
void processDeferred()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private:
    // One folder per test and per data row, so a Main.ini written by one cannot reach the next.
    QTemporaryDir* folder = nullptr;

private slots:
    void init()
    {
        resetLoginValues();
        folder = new QTemporaryDir;
        setProgramFolder(folder->path());
    }

    void cleanup()
    {
        // The program folder is reset before the directory goes, so that no later code is left
        // pointing at a removed path.
        setProgramFolder({});
        delete folder;
    }

    void captionAndDirection()
    {
        TMainForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Cuspwell Ver 9.5.2"));
        QCOMPARE(form.layoutDirection(), Qt::RightToLeft);
    }

    void toolbarOrder()
    {
        TMainForm form;
        QStringList captions;
        for (QAction* action : form.toolBar()->actions()) {
            // The cast drops toolbar entries that are not tool buttons, such as separators, so the
            // list holds button captions alone, in toolbar order.
            if (auto* button = qobject_cast<QToolButton*>(form.toolBar()->widgetForAction(action)))
                captions << button->text();
        }
        const QStringList expected = {
            QStringLiteral("ملف المريض"), QStringLiteral("المعالجة"), QStringLiteral("حساب المريض"),
            QStringLiteral("المواعيد"), QStringLiteral("صور الاشعة"), QStringLiteral("الوصفة"),
            QStringLiteral("مواد العيادة"), QStringLiteral("الكاميرا"), QStringLiteral("المخابر"),
            QStringLiteral("حساب العيادة"), QStringLiteral("الاحصائيات"), QStringLiteral("المظهر"),
            QStringLiteral("اغلاق البرنامج")};
        QCOMPARE(captions, expected);
        QStringList menus;
        for (QAction* action : form.menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus, (QStringList{QStringLiteral("ملف"), QStringLiteral("معالجة"), QStringLiteral("المظهر"),
                                     QStringLiteral("مساعدة")}));
        // actions() counts separators too, so adding one to a menu changes these numbers just as a
        // new skin does.
        QCOMPARE(form.findChild<QToolButton*>(QStringLiteral("BtnSkins"))->menu()->actions().size(), 48);
        QCOMPARE(form.findChild<QMenu*>(QStringLiteral("mnuSkins"))->actions().size(), 44);
    }

    void newTabFreesOtherTabsLater()
    {
        TMainForm form;
        QPointer<QWidget> account = screen(QStringLiteral("frmPatAcc"));
        QPointer<QWidget> summary = screen(QStringLiteral("frmSumPat"));
        QPointer<QWidget> chart = screen(QStringLiteral("frmDent"));
        form.tabs()->addScreenTab(summary);
        processDeferred();
        // The summary is exempt from being replaced, so both tabs stay open here. When the chart
        // comes next, the account goes and the summary stays, which gives the count of 2 at the
        // end.
        form.tabs()->addScreenTab(account);
        processDeferred();
        QVERIFY(summary);
        QVERIFY(account);
        // Raised by hand, so that the check after the next line proves that addScreenTab itself
        // lowers it.
        G().GOpeningForm = true;
        form.tabs()->addScreenTab(chart);
        QVERIFY(!G().GOpeningForm);
        QVERIFY(account); // freed only after the handler that added the tab
        processDeferred();
        QVERIFY(!account);
        QVERIFY(summary); // the patients' balance summary stays
        QVERIFY(chart);
        QCOMPARE(form.tabs()->count(), 2);
    }

    // The exemption works in one direction: a later screen spares the summary, but the summary
    // spares nobody. The chart gives way to the account, the account to the summary, and one tab
    // is left.
    void balanceSummaryClosesEveryOtherTab()
    {
        TMainForm form;
        QPointer<QWidget> chart = screen(QStringLiteral("frmDent"));
        QPointer<QWidget> account = screen(QStringLiteral("frmPatAcc"));
        QPointer<QWidget> summary = screen(QStringLiteral("frmSumPat"));
        form.tabs()->addScreenTab(chart);
        processDeferred();
        form.tabs()->addScreenTab(account);
        processDeferred();
        QVERIFY(!chart);
        form.tabs()->addScreenTab(summary);
        processDeferred();
        QVERIFY(!account);
        QCOMPARE(form.tabs()->count(), 1);
    }

    void screenOpeningAnotherSurvivesItsHandler()
    {
        TMainForm form;
        QPointer<QWidget> account = screen(QStringLiteral("frmPatAcc"));
        auto* button = new QPushButton(account);
        form.tabs()->addScreenTab(account);
        processDeferred();
        bool stillAlive = false;
        QObject::connect(button, &QPushButton::clicked, account, [&] {
            form.tabs()->addScreenTab(screen(QStringLiteral("frmDent")));
            // The handler goes on using its own window after the new tab was added.
            account->setWindowTitle(QStringLiteral("still here"));
            stillAlive = !account.isNull();
        });
        // click() runs the handler synchronously, so the new tab is added while a child of the old
        // screen is still on the call stack. Freeing the account at once would pull the button and
        // its window away from under that call.
        button->click();
        QVERIFY(stillAlive);
        processDeferred();
        QVERIFY(!account);
    }

    void refusedScreenAddsNoTab()
    {
        ScriptedPrompter prompter;
        TMainForm form;
        QPointer<QWidget> account = screen(QStringLiteral("frmPatAcc"));
        form.tabs()->addScreenTab(account);
        processDeferred();
        // Registered so that the button has a screen to open and the refusal can come only from
        // the rights check.
        ScreenRegistry::instance().add(QStringLiteral("TfrmDent"), [](const ScreenContext& context) { return new QWidget(context.parent); });
        form.findChild<QToolButton*>(QStringLiteral("BtnDent"))->click(); // no rights dataset: refused
        processDeferred();
        // Removed before the checks, because a failing QCOMPARE returns from the function at once
        // and would leave the entry behind for later tests.
        ScreenRegistry::instance().remove(QStringLiteral("TfrmDent"));
        QCOMPARE(prompter.lastText(), QStringLiteral("No Permission To view This Form "));
        QVERIFY(account);
        QCOMPARE(form.tabs()->count(), 1);
        // No addScreenTab follows a refusal to lower the flag, so the refusing path has to leave
        // it down itself.
        QVERIFY(!G().GOpeningForm);
    }

    void closingATabFreesItsWindow()
    {
        TMainForm form;
        QPointer<QWidget> account = screen(QStringLiteral("frmPatAcc"));
        form.tabs()->addScreenTab(account);
        // Stands for a press on the tab's close button; 0 is the index of the only tab.
        emit form.tabs()->tabCloseRequested(0);
        processDeferred();
        QVERIFY(!account);
        QCOMPARE(form.tabs()->count(), 0);
    }

    // The tab says what its window's caption says, also a caption set while the window is first
    // shown, and follows it afterwards.
    void aTabShowsItsWindowsCaption()
    {
        ScreenTabs tabs;
        // Shown before the screen is added: a child gets its show event only inside a visible
        // window, and that event is what changes the caption here.
        tabs.show();
        auto* chart = new SelfNamingScreen;
        chart->setWindowTitle(QStringLiteral("المعالجات"));
        tabs.addScreenTab(chart);
        QCOMPARE(tabs.tabText(0), QStringLiteral("Dental Chart :Sara Test"));
        chart->setWindowTitle(QStringLiteral("Dental Chart :Omar Test"));
        QCOMPARE(tabs.tabText(0), QStringLiteral("Dental Chart :Omar Test"));
    }

    // A window that refuses to close (typed text kept) is neither freed nor loses its tab, whether
    // another screen takes its place, its tab's close button is pressed or the program is ended;
    // once it agrees, it goes.
    void aWindowKeepingTypedTextIsNotFreed()
    {
        ScriptedPrompter prompter;
        TMainForm form;
        QPointer<KeepingScreen> account = new KeepingScreen(QStringLiteral("frmPatAcc"));
        form.tabs()->addScreenTab(account);
        processDeferred();
        QPointer<QWidget> chart = screen(QStringLiteral("frmDent"));
        // This would normally replace the account. The account's refusal must leave both tabs in
        // place and bring the account back to the front.
        form.tabs()->addScreenTab(chart);
        processDeferred();
        QVERIFY(account);
        // Exactly one question for one new tab; a second would make the user answer twice for the
        // same step.
        QCOMPARE(account->asked, 1);
        QVERIFY(account->visibleWhenAsked); // asked in front of the user, not behind the new screen
        QCOMPARE(form.tabs()->count(), 2);
        QCOMPARE(form.tabs()->currentWidget(), account.data()); // shown again, with what it keeps

        emit form.tabs()->tabCloseRequested(form.tabs()->indexOf(account));
        processDeferred();
        QVERIFY(account);
        QCOMPARE(account->asked, 2);

        QSignalSpy ending(&form, &TMainForm::programEnding);
        form.FileExit1Execute();
        processDeferred();
        QCOMPARE(ending.size(), 0);
        QVERIFY(account);
        // The chart would have agreed to close. It must survive all the same, so every window has
        // to be asked before the first one is freed.
        QVERIFY(chart); // nothing is freed while the program goes on

        account->keeps = false;
        emit form.tabs()->tabCloseRequested(form.tabs()->indexOf(account));
        processDeferred();
        QVERIFY(!account);
        QCOMPARE(form.tabs()->count(), 1);
    }

    // A window standing on its own (a tooth card) is asked like the tabs before the program ends;
    // once the program ends it is freed with the screens, before the data module they use.
    void aWindowOfItsOwnIsAskedAndFreedAtTheEnd()
    {
        ScriptedPrompter prompter;
        TMainForm form;
        QPointer<KeepingScreen> card = new KeepingScreen(QStringLiteral("frmAddToothInfo"));
        // The form owns the card, yet it is a window of its own and not a tab, so going through
        // the tabs alone would miss it.
        card->setParent(&form, Qt::Window);
        card->setProperty("FormID", 2002);
        card->show();
        QSignalSpy ending(&form, &TMainForm::programEnding);
        form.FileExit1Execute();
        QCOMPARE(ending.size(), 0);
        QVERIFY(card && card->isVisible());
        card->keeps = false;
        form.FileExit1Execute();
        QCOMPARE(ending.size(), 1);
        // Checked without processDeferred: the card has to be gone by the time the command
        // returns, not at some later turn of the event loop.
        QVERIFY(card.isNull());
    }

    void middleClickClosesATab()
    {
        ScreenTabs tabs;
        tabs.resize(800, 600);
        tabs.show();
        // A summary opened first stays beside the account, which gives two tabs and shows that the
        // click closes the one under the mouse and not the current one.
        QPointer<QWidget> summary = screen(QStringLiteral("frmSumPat"));
        QPointer<QWidget> account = screen(QStringLiteral("frmPatAcc"));
        tabs.addScreenTab(summary);
        tabs.addScreenTab(account);
        processDeferred();
        QTabBar* bar = tabs.tabBar();
        QTest::mouseClick(bar, Qt::MiddleButton, {}, bar->tabRect(0).center());
        processDeferred();
        QVERIFY(!summary);
        QVERIFY(account);
        QCOMPARE(tabs.count(), 1);
    }

    void skinFromCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "Office2010Blue" << "Office2010Blue";
        // The ampersand marks the shortcut letter in a caption and is no part of the skin's name,
        // so it is dropped wherever it stands: "Office2010&Blue" is stored as "Office2010Blue".
        QTest::newRow("menu ampersand") << "Office2010&Blue" << "Office2010Blue";
        QTest::newRow("leading ampersand") << "&Black" << "Black";
        QTest::newRow("toolbar only") << "VisualStudio2013&Dark" << "VisualStudio2013Dark";
    }

    void skinFromCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        TMainForm form;
        QAction item(caption);
        form.LayoutStyleExecute(&item);
        QCOMPARE(G().GSkinName, stored);
        // Opened after the command has run, so it reads what really reached the disk.
        const IniFile main(QDir(folder->path()).filePath(QStringLiteral("Main.ini")));
        QCOMPARE(main.readString(QStringLiteral("LookAndFeel"), QStringLiteral("SkinName")), stored);
        QCOMPARE(QApplication::palette().color(QPalette::Window), Skins::palette(stored).color(QPalette::Window));
    }

    void skinsDiffer()
    {
        QVERIFY(Skins::palette(QStringLiteral("Black")).color(QPalette::Window)
                != Skins::palette(QStringLiteral("Office2013White")).color(QPalette::Window));
        // A listed name without colours of its own would get the same palette as no name at all;
        // the failure message says which one.
        for (const QString& name : Skins::toolbarNames() + Skins::menuNames())
            QVERIFY2(Skins::palette(name) != Skins::palette(QString()), qPrintable(name));
    }

    void closeCommandAsksAfterTheDailyBackup_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void closeCommandAsksAfterTheDailyBackup()
    {
        QFETCH(bool, yes);
        ScriptedPrompter prompter;
        // Queued before the command, since the answer must be ready when the question is asked.
        prompter.queueAnswer(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
        TMainForm form;
        int backups = 0;
        TMainForm::BackupHooks hooks;
        std::function<void()> copyEnded;
        // Returns without calling whenDone, so for the form the copy is still running until the
        // test calls copyEnded. That opens the gap in which the second press and the early
        // question are checked.
        hooks.dailyBackup = [&](QWidget*, std::function<void()> whenDone) {
            ++backups;
            copyEnded = whenDone;
        };
        form.setBackupHooks(hooks);
        QSignalSpy ending(&form, &TMainForm::programEnding);
        form.RzToolButton1Click();
        form.RzToolButton1Click(); // a second press while the copy runs does nothing
        QCOMPARE(backups, 1);
        QVERIFY(prompter.shown().isEmpty()); // the question waits for the copy's end
        QVERIFY(copyEnded);
        copyEnded();
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral(" هل تريد اغلاق البرنامج  ...\n")});
        QCOMPARE(ending.size(), yes ? 1 : 0);
    }

    void menuCloseEndsAtOnce()
    {
        ScriptedPrompter prompter;
        TMainForm form;
        int backups = 0;
        TMainForm::BackupHooks hooks;
        // Never reports an end, so a menu command that waited for the backup would not end the
        // program, and the count of 1 below would fail.
        hooks.dailyBackup = [&](QWidget*, std::function<void()>) { ++backups; };
        form.setBackupHooks(hooks);
        QSignalSpy ending(&form, &TMainForm::programEnding);
        form.FileExit1Execute();
        QCOMPARE(ending.size(), 1);
        QCOMPARE(backups, 0);
        QVERIFY(prompter.shown().isEmpty());
    }

    void timerPausesWhileStopped()
    {
        TMainForm form;
        int ticks = 0;
        TMainForm::BackupHooks hooks;
        hooks.hourlyTick = [&](QWidget*) { ++ticks; };
        form.setBackupHooks(hooks);
        QVERIFY(form.timer()->isActive()); // from the window's creation
        QCOMPARE(form.timer()->interval(), 1000);
        // Emptied first, so that any text found after the tick was written by that tick.
        form.clock()->clear();
        // Called directly instead of waiting a second. No event loop runs in this test, so the
        // active timer cannot add ticks of its own and the counts are exact.
        form.Timer1Timer();
        QCOMPARE(ticks, 1);
        QVERIFY(!form.clock()->text().isEmpty());
        G().GStopTimer = true;
        form.clock()->clear();
        form.Timer1Timer();
        QCOMPARE(ticks, 1);
        QVERIFY(form.clock()->text().isEmpty()); // the clock pauses
        // Once the import has ended, the timer goes on.
        G().GStopTimer = false;
        // The flag only makes the handler skip its work; the timer is still active, so nobody has
        // to start it again.
        QVERIFY(form.timer()->isActive());
        form.Timer1Timer();
        QCOMPARE(ticks, 2);
        QVERIFY(!form.clock()->text().isEmpty());
    }

    void withoutLoginTheProgramEnds()
    {
        TMainForm form;
        QSignalSpy ending(&form, &TMainForm::programEnding);
        form.show();
        QVERIFY(ending.isEmpty()); // not from inside the show event
        // Spins the event loop until the signal arrives or the time limit passes, since the end is
        // only queued when the window is shown.
        QTRY_COMPARE(ending.size(), 1);
        QVERIFY(!form.startupDone());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
