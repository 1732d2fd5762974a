// CUSPWELL_BOTH_ENGINES
// The import screen: its controls, the run through the data module (backup, reconnection, rights
// and timer afterwards), Cancel from the window, and the opener.

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "import/TfrmImport.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"
#include "shell/DatabaseBackupCommands.h"
#include "tests/import/ImportFixture.h"
#include "tests/support/TestProgramFolder.h"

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

// Points the process-wide login values and the program folder at the test's own database. The
// reset comes before the G() fields are filled, so that it cannot undo them. In the tests below it
// runs before a TfrmGlobals is made, because ensureConnected() is called straight after the
// construction and is given no settings itself.
void useFixture(const TestProgramFolder& fixture)
{
    resetLoginValues();
    QVERIFY(fixture.writeConnectionDefs());
    setProgramFolder(fixture.folder());
    G().GDatabase = fixture.databaseName();
    G().GDriverID = fixture.driverId();
    G().GServer = fixture.server();
    // The two paths end in a slash, while setProgramFolder above takes the folder without one.
    G().GExePath = fixture.folder() + QLatin1Char('/');
    G().GLibPath = fixture.folder() + QLatin1Char('/');
}

// Writes old.mdb with a Patients table numbered 1 to `rows` and returns its path, or an empty
// string if the write fails. The file lies in `dir`, so the caller must keep that object alive
// until the import has ended.
QString writePatients(const QTemporaryDir& dir, int rows)
{
    W file;
    const auto columns = patientColumns();
    const int t = file.addTable(QStringLiteral("Patients"), columns);
    for (int i = 1; i <= rows; ++i)
        file.addRow(t, patientRow(columns, patient(i, i, QStringLiteral("مريض"), QString::number(i))));
    const QString path = dir.filePath(QStringLiteral("old.mdb"));
    return file.write(path) ? path : QString();
}

// Sets the backup hook alone, to the program's own backup command, so that the tests using it
// exercise the real copy or question. The cancel test puts a stub in its place.
TfrmImport::Hooks programHooks()
{
    TfrmImport::Hooks hooks;
    hooks.backupBeforeImport = [](QWidget* parent) { return BackupCommands::BackupBeforeImport(parent); };
    return hooks;
}

} // namespace

// Drives the import window the way a user does, by setting its fields and calling its button
// handlers, and then checks the database, the messages and the global state. The tests that import
// put patient 77 into the table first: that row tells a replaced table from an untouched one. G(),
// the program folder and the screen registry are shared by the whole process, so each test has to
// set up what it needs.
class tst_Screen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, also after a failed one, so the program folder
    // does not go on naming the folder of a finished test.
    void cleanup() { setProgramFolder({}); }

    void controlsAndCaptions()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        TfrmImport screen(*db);
        QCOMPARE(screen.windowTitle(), QStringLiteral("استيراد البيانات من نسخة البرنامج القديم"));
        QCOMPARE(screen.txtFileName->text(), QStringLiteral("c:\\Data.db"));
        QCOMPARE(screen.txtPhotoPath->text(), QStringLiteral("c:\\Plib"));
        // The first half of each pair is the object name that findChild looks up, the second the
        // exact caption. Renaming an object in the window therefore fails here even if its caption
        // stays.
        const QList<std::pair<const char*, QString>> boxes = {
            {"chkPatients", "بطاقات المرضى"}, {"ChkPhoto", "صور المرضى"},      {"chkEdit", "المعالجات"},
            {"ChkPayments", "الدفعات"},        {"ChkHelth", "الصحة العامة"},    {"chkNotes", "الملاحظات"},
            {"chkMed", "الوصفات"},             {"ChkToothInfo", "بطاقات الاسنان"}, {"ChkMainEdit", "تعريف المعالجات"},
            {"ChkWorks", "المخابر"},           {"ChkMat", "المواد والموزعين"}};
        for (const auto& [name, caption] : boxes) {
            auto* box = screen.findChild<QCheckBox*>(QString::fromLatin1(name));
            // A null result has to end the test here, since the next line dereferences it. The
            // name is passed on so that the failure tells which box was not found.
            QVERIFY2(box, name);
            QCOMPARE(box->text(), caption);
            QVERIFY(!box->isChecked());
        }
        // Captions are compared to the last character: the one of CmdClose ends in a blank.
        const QList<std::pair<const char*, QString>> buttons = {
            {"cxButton1", "فتح"},
            {"cxButton2", "استيراد البيانات المحددة"},
            {"cxButton3", "ربط الدفعات للمرضى"},
            {"cxButton4", "ربط الدفعات للمخابر"},
            {"cxButton5", "ربط الدفعات الموزعين"},
            {"cxButton6", "تصحيح المعالجات"},
            {"CmdClose", "إغلاق "}};
        for (const auto& [name, caption] : buttons) {
            auto* b = screen.findChild<QPushButton*>(QString::fromLatin1(name));
            QVERIFY2(b, name);
            QCOMPARE(b->text(), caption);
        }
        QVERIFY(screen.findChild<QProgressBar*>(QStringLiteral("PBar")));
        // Cancel is disabled as long as no run is going; cancelFromTheWindowRollsBackTheStep
        // checks the other half, that it is enabled during one.
        QVERIFY(!screen.CmdCancel->isEnabled());
    }

    void fileButtonKeepsTheLastChosenName()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        auto db = fixture.openConnection();
        QString answer = QStringLiteral("/data/old.mdb");
        TfrmImport::Hooks hooks;
        // `answer` is captured by reference, so clearing it below changes what the second click
        // gets from the same hook.
        hooks.chooseFile = [&](QWidget*, const QString&) { return answer; };
        TfrmImport screen(*db, nullptr, hooks);
        screen.cxButton1Click();
        QCOMPARE(screen.txtFileName->text(), answer);
        answer.clear(); // cancelled
        screen.cxButton1Click();
        QCOMPARE(screen.txtFileName->text(), QStringLiteral("/data/old.mdb"));
    }

    // Takes one import through the real data module and compares the state before and after. The
    // user, the login and GUserID must be in place before the rights are asked for.
    void runBacksUpReconnectsAndLeavesRightsAndTimer()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        useFixture(fixture);
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QVERIFY(globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = user;
        // The same question is asked again after the run; asking it here first proves that the
        // rights existed, so the later check shows that reconnecting did not lose them.
        QVERIFY(ScreenOpener::instance().rightsFor(TfrmImport::kFormId).canView);
        // This patient must vanish from the table but be found in the backup: 3 rows afterwards
        // instead of 4 mean that the import replaces, and 1 row in the copy means that it was made
        // in time.
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));

        QTemporaryDir dir;
        const QString path = writePatients(dir, 3);
        // No answer is queued. On a MySQL server the question still comes, and the import goes on
        // with the prompter's default.
        ScriptedPrompter prompter;
        TfrmImport screen(*globals.FDMyCN, nullptr, programHooks());
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        // The handler returns when the whole import is over, so the checks can follow directly
        // without waiting for events.
        screen.cxButton2Click();

        QVERIFY2(prompter.texts().contains(QStringLiteral("تم استيراد المرضى والبالغ عددهم 3")),
                 qPrintable(prompter.texts().join('|')));
        QCOMPARE(prompter.texts().last(), QStringLiteral("     -----  Done    ------"));
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 3);
        // The shared patients dataset was re-read after the copy.
        QCOMPARE(globals.FDQueryPatients->recordCount(), 3);
        // The run must not leave the timer stopped, neither here after success nor after a cancel,
        // which the cancel test checks.
        QVERIFY(!G().GStopTimer);
        QVERIFY(ScreenOpener::instance().rightsFor(TfrmImport::kFormId).canView);
        const QStringList copies = QDir(fixture.filePath(QStringLiteral("Backup")))
                                       .entryList({QStringLiteral("BeforeImport-*.db")}, QDir::Files);
        // On a server no file is copied, and the first thing shown is a question instead. With
        // SQLite exactly one copy is expected.
        if (fixture.isMySql()) {
            QVERIFY(copies.isEmpty());
            QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Question);
        } else {
            QCOMPARE(copies.size(), 1);
            // The copy holds the database as it was before the import.
            auto before = std::make_unique<DbConnection>(QStringLiteral("before"));
            // The copy is opened over a connection with its own name, apart from the one the data
            // module is using.
            before->setSettings({QStringLiteral("SQLite"),
                                 fixture.filePath(QStringLiteral("Backup/") + copies.first()), {}, {}, {}});
            before->open();
            // A copy taken after the table was emptied would hold 0 patients, one taken after the
            // import 3; only the 1 of patient 77 proves the right moment.
            QCOMPARE(before->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        }
    }

    void serverDatabaseAsksBeforeImporting()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (!fixture.isMySql())
            QSKIP("a copy is always made of an SQLite database");
        useFixture(fixture);
        TfrmGlobals globals;
        globals.ensureConnected();
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        const QString path = writePatients(dir, 3);
        ScriptedPrompter prompter;
        // The answer has to be queued before the click, since the question is asked inside
        // cxButton2Click().
        prompter.queueAnswer(Prompter::Answer::No);
        TfrmImport screen(*globals.FDMyCN, nullptr, programHooks());
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        screen.cxButton2Click();
        // Had the import run despite the No, the table would hold the numbers 1 to 3 and not 77.
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select PatNo From Patients")).toInt(), 77);
    }

    void cancelFromTheWindowRollsBackTheStep()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        useFixture(fixture);
        TfrmGlobals globals;
        globals.ensureConnected();
        globals.FDMyCN->exec(QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (77, 'قائم')"));
        QTemporaryDir dir;
        // Three refreshes' worth of rows, so that the window gets to handle its events, and with
        // them the click on Cancel, while there are still rows to copy.
        const QString path = writePatients(dir, 3 * TfrmImport::kRowsPerRefresh);
        ScriptedPrompter prompter;
        TfrmImport::Hooks hooks;
        // Answering true at once lets the run start without a copy or a question.
        hooks.backupBeforeImport = [](QWidget*) { return true; };
        TfrmImport screen(*globals.FDMyCN, nullptr, hooks);
        screen.show();
        screen.txtFileName->setText(path);
        screen.chkPatients->setChecked(true);
        bool sawRunning = false;
        // Clicked while the window handles its events between two batches of rows.
        QTimer::singleShot(0, &screen, [&] {
            // The state is noted inside the callback because it exists only during the run: once
            // cxButton2Click() returns, the buttons have been switched back.
            sawRunning = screen.isRunning() && screen.CmdCancel->isEnabled() && !screen.cxButton2->isEnabled();
            screen.CmdCancel->click();
        });
        screen.cxButton2Click();
        // Proves that the click fell into the run.
        QVERIFY(sawRunning);
        // One row with the number 77 means that both the emptying of the table and the rows copied
        // so far were undone.
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        QCOMPARE(globals.FDMyCN->scalar(QStringLiteral("Select PatNo From Patients")).toInt(), 77);
        QVERIFY(!prompter.texts().contains(QStringLiteral("     -----  Done    ------")));
        QVERIFY(!G().GStopTimer);
        QVERIFY(screen.cxButton2->isEnabled());
    }

    void openedThroughTheRightsOfItsFormId()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        useFixture(fixture);
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QVERIFY(globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = user;
        // open() finds the screen by its name in the registry, so it has to be registered first.
        // The entry is taken out again at the end because the registry is shared by the process.
        registerImportScreen({});
        ScriptedPrompter prompter;
        OpenResult opened = ScreenOpener::instance().open(QStringLiteral("TfrmImport"));
        QCOMPARE(opened.outcome, OpenOutcome::Shown);
        QVERIFY(qobject_cast<TfrmImport*>(opened.window.data()));
        // The first window is deleted before the second attempt, which therefore has to go through
        // the rights check with no window of this screen left open.
        delete opened.window.data();

        // Without CanView of 1008 the screen is refused (one rights row serves both screens of 1008).
        globals.FDMyCN->exec(QStringLiteral("Update TblUser Set CanView=0 Where UserID=:U And FormID=1008"),
                             {{QStringLiteral("U"), user}});
        // The row was changed directly in the database, so the reconnection stands between the
        // update and the second attempt, which must be judged by the new value.
        globals.reconnect();
        opened = ScreenOpener::instance().open(QStringLiteral("TfrmImport"));
        QCOMPARE(opened.outcome, OpenOutcome::Refused);
        QCOMPARE(prompter.lastText(), ScreenOpener::refusalMessage());
        ScreenRegistry::instance().remove(QStringLiteral("TfrmImport"));
    }
};

QTEST_MAIN(tst_Screen)
#include "tst_screen.moc"
