// CUSPWELL_BOTH_ENGINES
// The import screen: its controls, the run through the data module (backup, reconnection, rights
// and timer afterwards), Cancel from the window, and the opener.

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "accounts/TfrmAddPayment.h"
#include "data/RecordDialog.h"
#include "import/TfrmImport.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"
#include "shell/DatabaseBackupCommands.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

using namespace ImportFixture;

namespace {

// Writes patients numbered 1 to rows, each with the same first name and its number as last name.
// The path is empty if the file could not be written.
QString writePatients(const QTemporaryDir& dir, int rows)
{
    W file;
    // The same column list declares the table and lays out each row, so the values cannot fall
    // under other columns.
    const auto columns = patientColumns();
    const int t = file.addTable(QStringLiteral("Patients"), columns);
    for (int i = 1; i <= rows; ++i)
        file.addRow(t, patientRow(columns, patient(i, i, QStringLiteral("مريض"), QString::number(i))));
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    return file.write(path) ? path : QString();
}

// Records through a scripted prompter, and lets a test act when a message is shown.
class WatchingPrompter final : public Prompter
{
public:
    // As a member it is built before the constructor's body runs, so setInstance(this) comes after
    // it and the watching prompter is the one in place. It keeps the record of messages and gives
    // the answers.
    ScriptedPrompter scripted;
    // May be left empty; information() then only records.
    std::function<void(const QString&)> onInformation;

    WatchingPrompter() { Prompter::setInstance(this); }
    ~WatchingPrompter() override { Prompter::setInstance(nullptr); }
    // The message is recorded first and the callback runs afterwards, still inside the call. The
    // import therefore stands still at that message until the callback returns, and any message
    // the callback causes is recorded after it.
    void information(QWidget* parent, const QString& text, const QString& title = {}) override
    {
        scripted.information(parent, text, title);
        if (onInformation)
            onInformation(text);
    }
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override
    {
        scripted.warning(parent, text, title);
    }
    void error(QWidget* parent, const QString& text, const QString& title = {}) override
    {
        scripted.error(parent, text, title);
    }
    // Questions are not watched; their answers come from the scripted prompter.
    Answer question(QWidget* parent, const QString& text, const QString& title = {}, bool withCancel = false) override
    {
        return scripted.question(parent, text, title, withCancel);
    }
    Answer confirmDestructive(QWidget* parent, const QString& text, const QString& title = {}) override
    {
        return scripted.confirmDestructive(parent, text, title);
    }
    Input inputText(QWidget* parent, const QString& title, const QString& label, const QString& defaultValue = {}) override
    {
        return scripted.inputText(parent, title, label, defaultValue);
    }
    Input inputPassword(QWidget* parent, const QString& title, const QString& label) override
    {
        return scripted.inputPassword(parent, title, label);
    }
};

// Connects the program's real backup to the screen. The hook's result decides whether the run may
// go on: a false one ends it before anything is changed.
TfrmImport::Hooks programHooks()
{
    TfrmImport::Hooks hooks;
    hooks.backupBeforeImport = [](QWidget* parent) { return BackupCommands::BackupBeforeImport(parent); };
    return hooks;
}

} // namespace

class tst_Screen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function, including one that failed, so a program folder
    // set by one test is not carried into the next.
    void cleanup() { setProgramFolder({}); }

    void controlsAndCaptions()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        TfrmImport screen(*db);
        QCOMPARE(screen.windowTitle(), QStringLiteral("استيراد البيانات من نسخة البرنامج القديم"));
        QCOMPARE(screen.txtFileName->text(), QStringLiteral("c:\\Data.db"));
        QCOMPARE(screen.txtPhotoPath->text(), QStringLiteral("c:\\Plib"));
        const QList<std::pair<const char*, QString>> boxes = {
            {"chkPatients", "بطاقات المرضى"}, {"ChkPhoto", "صور المرضى"},      {"chkEdit", "المعالجات"},
            {"ChkPayments", "الدفعات"},        {"ChkHelth", "الصحة العامة"},    {"chkNotes", "الملاحظات"},
            {"chkMed", "الوصفات"},             {"ChkToothInfo", "بطاقات الاسنان"}, {"ChkMainEdit", "تعريف المعالجات"},
            {"ChkWorks", "المخابر"},           {"ChkMat", "المواد والموزعين"}};
        // Boxes are found by object name, and the lookup respects case. The mixed spellings
        // chkPatients and ChkPhoto must therefore stay exactly as they are. Every box starts
        // unticked, so nothing is imported that was not chosen.
        for (const auto& [name, caption] : boxes) {
            auto* box = screen.findChild<QCheckBox*>(QString::fromLatin1(name));
            QVERIFY2(box, name);
            QCOMPARE(box->text(), caption);
            QVERIFY(!box->isChecked());
        }
        const QList<std::pair<const char*, QString>> buttons = {
            {"cxButton1", "فتح"},
            {"cxButton2", "استيراد البيانات المحددة"},
            {"cxButton3", "ربط الدفعات للمرضى"},
            {"cxButton4", "ربط الدفعات للمخابر"},
            {"cxButton5", "ربط الدفعات الموزعين"},
            {"cxButton6", "تصحيح المعالجات"},
            {"CmdClose", "إغلاق "}};
        // Captions are compared to the last character, including the blank at the end of the
        // closing button's text.
        for (const auto& [name, caption] : buttons) {
            auto* b = screen.findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY2(b, name);
            QCOMPARE(b->text(), caption);
        }
        QVERIFY(screen.findChild<QProgressBar*>(QStringLiteral("PBar")));
        // Cancel has nothing to act on before a run and becomes available only while one is going.
        QVERIFY(!screen.CmdCancel->isEnabled());
    }

    void fileButtonKeepsTheLastChosenName()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QString answer = QStringLiteral("/data/old.mdb");
        TfrmImport::Hooks hooks;
        // The answer is captured by reference, so changing the variable below changes what the
        // next click receives.
        hooks.chooseFile = [&](QWidget*, const QString&) { return answer; };
        TfrmImport screen(*db, nullptr, hooks);
        screen.cxButton1Click();
        QCOMPARE(screen.txtFileName->text(), answer);
        // An empty name is what a dismissed dialog returns; it must leave the name in the box
        // untouched.
        answer.clear(); // cancelled
        screen.cxButton1Click();
        QCOMPARE(screen.txtFileName->text(), QStringLiteral("/data/old.mdb"));
    }

    void runBacksUpReconnectsAndLeavesRightsAndTimer()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QVERIFY(globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        // No login window runs here, so the current user is set by hand after the login check.
        G().GUserID = user;
        // Taken before the run as a starting point: the same right is checked again afterwards,
        // because the reconnection must not lose it.
        QVERIFY(ScreenOpener::instance().rightsFor(TfrmImport::kFormId).canView);
        // This patient shows two things later: the import replaces the table's content, so 3 rows
        // remain and not 4, and the backup holds the 1 row from before.
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));

        QTemporaryDir dir;
        const QString path = writePatients(dir, 3);
        ScriptedPrompter prompter;
        // Uses the program's own connection and the real backup, so the whole path behind the
        // button is run.
        TfrmImport screen(*globals.FDMyCN, nullptr, programHooks());
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        screen.cxButton2Click();

        QVERIFY2(prompter.texts().contains(QStringLiteral("تم استيراد المرضى والبالغ عددهم 3")),
                 qPrintable(prompter.texts().join('|')));
        QCOMPARE(prompter.texts().last(), QStringLiteral("     -----  Done    ------"));
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 3);
        // The shared patients dataset was re-read after the copy.
        QCOMPARE(globals.FDQueryPatients->recordCount(), 3);
        QVERIFY(!G().GStopTimer);
        QVERIFY(ScreenOpener::instance().rightsFor(TfrmImport::kFormId).canView);
        const QStringList copies = QDir(fixture.filePath(QStringLiteral("Backup")))
                                       .entryList({QStringLiteral("BeforeImport-*.db")}, QDir::Files);
        // For a server database no copy is made in the Backup folder; the user is asked instead,
        // and that question must come before every other message.
        if (fixture.isMySql()) {
            QVERIFY(copies.isEmpty());
            QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Question);
        } else {
            QCOMPARE(copies.size(), 1);
            // The copy holds the database as it was before the import.
            auto before = std::make_unique<DbConnection>(QStringLiteral("before"));
            // The copy is opened on a connection with its own name, so the program's connection is
            // not disturbed. One patient in it, not three, proves the copy was made before the
            // patients were replaced.
            before->setSettings({QStringLiteral("SQLite"),
                                 fixture.filePath(QStringLiteral("Backup/") + copies.first()), {}, {}, {}});
            before->open();
            QCOMPARE(before->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        }
    }

    void serverDatabaseAsksBeforeImporting()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (!fixture.isMySql())
            QSKIP("a copy is always made of an SQLite database");
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        const QString path = writePatients(dir, 3);
        ScriptedPrompter prompter;
        // The answer has to be queued before the click, since the question is asked while the
        // click is still being handled.
        prompter.queueAnswer(Prompter::Answer::No);
        TfrmImport screen(*globals.FDMyCN, nullptr, programHooks());
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        screen.cxButton2Click();
        // Patient 77 is still the one found; an import would have left the numbers 1 to 3.
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select PatNo From Patients")).toInt(), 77);
    }

    // Cancel, clicked while the window waits for the run (here: during its backup), rolls the run
    // back; a second start meanwhile is ignored.
    void cancelFromTheWindowRollsBackTheRun()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        const QString path = writePatients(dir, 750);
        ScriptedPrompter prompter;
        // The hook needs the screen, but the screen takes the hook when it is built. The pointer
        // closes this circle and must be set before the run starts.
        TfrmImport* running = nullptr;
        int backups = 0;
        bool sawRunning = false;
        TfrmImport::Hooks hooks;
        hooks.backupBeforeImport = [&](QWidget*) {
            // Counts the starts that reach the backup. If the second start below were not ignored,
            // the count would go past 1.
            ++backups;
            // Looked at from inside the run, the only moment when Cancel is enabled and the start
            // button is not.
            sawRunning = running->isRunning() && running->CmdCancel->isEnabled() && !running->cxButton2->isEnabled();
            running->cxButton2Click(); // a second import inside the first: ignored
            // A click on a disabled button does nothing in Qt, so this works only because Cancel
            // was enabled for the run.
            running->CmdCancel->click();
            // The backup reports success, so it is the cancel alone that stops the run and not a
            // failed backup.
            return true;
        };
        TfrmImport screen(*globals.FDMyCN, nullptr, hooks);
        running = &screen;
        screen.show();
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        screen.cxButton2Click();
        QVERIFY(sawRunning);
        QCOMPARE(backups, 1);
        // One patient, number 77, means that none of the 750 came in and that the removal of the
        // old row was undone as well.
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select PatNo From Patients")).toInt(), 77);
        QVERIFY(!prompter.texts().contains(QStringLiteral("     -----  Done    ------")));
        QCOMPARE(prompter.lastText(), LegacyImport::cancelledMessage());
        QVERIFY(!G().GStopTimer);
        QVERIFY(screen.cxButton2->isEnabled());
        // The connection is held for the length of a run. If the hold outlasted a cancelled run,
        // later saves in the program would be refused.
        QVERIFY(!globals.FDMyCN->isHeld());
    }

    // While a run is open, a save on the program's connection (a payment of another screen) is
    // refused with a message: it never joins the run, whose cancel would undo it unseen.
    void saveDuringTheRunIsRefusedNotJoined()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (77, 'قائم', 'قبل')"));
        // The payment screen needs a patient to work for; this one is the patient already in the
        // table, with the id the database gave.
        RecordPatient owner;
        owner.patId = globals.FDMyCN->scalar(QStringLiteral("Select PatID From Patients")).toLongLong();
        owner.patNo = 77;
        owner.firstName = QStringLiteral("قائم");
        owner.lastName = QStringLiteral("قبل");
        owner.hasFirstName = owner.hasLastName = true;
        QTemporaryDir dir;
        // The file is put together here because it needs two tables, Patients and Accounts: with
        // two steps ticked, the run still has a step ahead of it when the first one reports.
        W file;
        const auto columns = patientColumns();
        const int t = file.addTable(QStringLiteral("Patients"), columns);
        file.addRow(t, patientRow(columns, patient(1, 1, QStringLiteral("مريض"), QStringLiteral("جديد"))));
        const int a = file.addTable(QStringLiteral("Accounts"), payments().columns);
        for (const QVariantMap& row : payments().rows)
            file.addRow(a, patientRow(payments().columns, row));
        const QString path = dir.filePath(QStringLiteral("old.mdb"));
        QVERIFY(file.write(path));

        // When the run shows its patients' count, its transaction is open: a payment is saved then,
        // and the run is cancelled in its next step.
        TfrmImport* running = nullptr;
        // Starts as true so that the later check passes only if SaveRecord was really called and
        // returned false.
        bool saved = true;
        bool tried = false;
        WatchingPrompter prompter;
        prompter.onInformation = [&](const QString& text) {
            // Messages other than the patients' count are let through. The flag is set before the
            // payment is tried, so a message shown meanwhile cannot start a second one.
            if (tried || !text.startsWith(LegacyImport::patientsMessage()))
                return;
            tried = true;
            TfrmAddPayment payment(*globals.FDMyCN, owner);
            payment.FormShow(true);
            payment.txtDep->setText(QStringLiteral("50"));
            saved = payment.SaveRecord(0);
            // The click comes after the attempt to save, so the refusal can only come from the
            // open run and not from its end.
            running->CmdCancel->click();
        };
        TfrmImport::Hooks hooks;
        hooks.backupBeforeImport = [](QWidget*) { return true; };
        TfrmImport screen(*globals.FDMyCN, nullptr, hooks);
        running = &screen;
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        screen.ChkPayments->setChecked(true);
        screen.cxButton2Click();

        QVERIFY(tried);
        QVERIFY(!saved);
        QVERIFY2(prompter.scripted.texts().contains(TfrmImport::heldMessage()), qPrintable(prompter.scripted.texts().join('|')));
        QCOMPARE(prompter.scripted.lastText(), LegacyImport::cancelledMessage());
        // Zero covers both sources of rows: the refused payment and the payments of the cancelled
        // import.
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select Count(*) From Accounts")).toInt(), 0);
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select PatNo From Patients")).toInt(), 77);
        // Once the run has ended, the same payment is saved.
        TfrmAddPayment payment(*globals.FDMyCN, owner);
        // The same patient, amount and call as before now succeed, which shows that the refusal
        // was due to the run and not to the payment's own values.
        payment.FormShow(true);
        payment.txtDep->setText(QStringLiteral("50"));
        QVERIFY2(payment.SaveRecord(0), qPrintable(prompter.scripted.texts().join('|')));
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select Count(*) From Accounts Where Dep=50")).toInt(), 1);
    }

    void theWindowIsModal()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        TfrmImport screen(*db);
        // Application-wide modality blocks input to all other windows of the program while this
        // one is open. It is set on construction, before the window is shown.
        QCOMPARE(screen.windowModality(), Qt::ApplicationModal);
    }

    void openedThroughTheRightsOfItsFormId()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QVERIFY(globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = user;
        ProgramScreens screens;
        ScriptedPrompter prompter;
        OpenResult opened = ScreenOpener::instance().open(QStringLiteral("TfrmImport"));
        QCOMPARE(opened.outcome, OpenOutcome::Shown);
        QVERIFY(qobject_cast<TfrmImport*>(opened.window.data()));
        // The test deletes the window that the opener returned before it tries again without the
        // right.
        delete opened.window.data();

        // Without CanView of 1008 the screen is refused (one rights row serves both screens of 1008).
        globals.FDMyCN->exec(QStringLiteral("Update TblUser Set CanView=0 Where UserID=:U And FormID=1008"),
                             {{QStringLiteral("U"), user}});
        // The right was changed directly in the table, so the program reconnects before the screen
        // is opened again.
        globals.reconnect();
        opened = ScreenOpener::instance().open(QStringLiteral("TfrmImport"));
        QCOMPARE(opened.outcome, OpenOutcome::Refused);
        QCOMPARE(prompter.lastText(), ScreenOpener::refusalMessage());
    }
};

// This test builds real widgets and therefore needs a full QApplication, unlike a test with a
// guiless main.
QTEST_MAIN(tst_Screen)
#include "tst_screen.moc"
