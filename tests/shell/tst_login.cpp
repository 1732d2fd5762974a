// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "data/ExternalViewer.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "platform/dialogs/Prompter.h"
#include "platform/ini/IniFile.h"
#include "shell/PasswordKeeper.h"
#include "shell/ScreenTabs.h"
#include "shell/TMainForm.h"
#include "shell/TfrmLogin.h"
#include "tests/support/MemoryKeeper.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Records the folders the desktop was asked to open.
class FolderRecorder final : public ExternalViewer::FolderOpener
{
public:
    // The recorder is installed for exactly its own lifetime. The destructor sets the opener to
    // null and not back to an earlier one, so recorders must not be nested: the inner one would
    // leave the outer one uninstalled.
    FolderRecorder() { ExternalViewer::setFolderOpener(this); }
    ~FolderRecorder() override { ExternalViewer::setFolderOpener(nullptr); }
    bool openFolder(const QString& folder) override
    {
        opened << folder;
        return true;
    }
    QStringList opened;
};


// Compared character by character with what the prompter recorded, so the uneven spacing and the
// blanks at the end are part of the expected value. An editor that trims or tidies them breaks the
// comparisons.
const QString refusedText = QStringLiteral("البيانات ناقصة اسم المستخدم غير موجوداو كلمةالمرورغيرصحيحة   ");

// Shows the login window as the start-up does and waits for its clinic list.
bool showLogin(TfrmLogin& login)
{
    // show() returns before the clinic list is there. qWaitFor runs the event loop until the list
    // is loaded, and the result is false if that takes longer than 5000 ms, so callers wrap the
    // call in QVERIFY.
    login.show();
    return QTest::qWaitFor([&] { return login.clinicListLoaded(); }, 5000);
}

// Acts on the login window once the start-up has shown it modally with its clinic list (polling,
// since the modal showing runs its own event loop).
void answerLoginWhenShown(TfrmLogin& login, std::function<void()> answer)
{
    // As a child of the login window, the timer goes away with it if the window is never shown and
    // the answer is never given.
    auto* poll = new QTimer(&login);
    poll->setInterval(20);
    // The poll outlives this function, so the timer pointer and the answer are captured by value.
    // The window is captured by reference and is also the context object, which ends the
    // connection when the window is destroyed. Whatever the answer itself captures by reference
    // must still exist when it runs.
    QObject::connect(poll, &QTimer::timeout, &login, [poll, &login, answer] {
        if (!login.isVisible() || !login.clinicListLoaded())
            return;
        // Stopped before the answer runs. The answer may start another event loop or lead to the
        // window being shown again, and a timer still running would then give the same answer
        // twice.
        poll->stop();
        // Deleted later and not at once, because this code is running inside the timer's own
        // signal.
        poll->deleteLater();
        answer();
    });
    poll->start();
}

// Sets all four inputs every time, so a second attempt in the same window inherits nothing from
// the first. A clinicRow of -1 clears the choice in the combo box.
void fill(TfrmLogin& login, const QString& user, const QString& password, int clinicRow, bool remember)
{
    login.txtUserName->setText(user);
    login.txtPassWord->setText(password);
    login.CmbClinic->setCurrentIndex(clinicRow);
    login.ChkSavePassword->setChecked(remember);
}
} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the _data slots, which supply
// rows. The login values reached through G() are global to the process, so each test makes its own
// program folder and calls useAsProgramFolder before it creates TfrmGlobals and the login window.
class TestLogin : public QObject
{
    Q_OBJECT

private:
    // A member and not a local, because setPasswordKeeper is given its address and one test uses
    // it across two login windows.
    MemoryKeeper keeper;

private slots:
    void init()
    {
        // init runs before every test and every data row, so a password kept by one row cannot
        // fill in the login window of the next.
        keeper.kept.clear();
        setPasswordKeeper(&keeper);
    }

    void cleanup()
    {
        // cleanup runs even after a failed check has left the test early, so the global keeper and
        // program folder are reset in either case.
        setPasswordKeeper(nullptr);
        setProgramFolder({});
    }

    void windowAsNamed()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        TfrmGlobals globals;
        TfrmLogin login;
        QCOMPARE(login.windowTitle(), QStringLiteral("LogIN"));
        QCOMPARE(login.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(login.txtPassWord->echoMode(), QLineEdit::Password);
        QVERIFY(login.btnOK->isDefault());
        QCOMPARE(login.btnOK->text(), QStringLiteral("موافق"));
        QCOMPARE(login.btnClose->text(), QStringLiteral("إغلاق"));
        QCOMPARE(login.ChkSavePassword->text(), QStringLiteral("تذكرني"));
        QVERIFY(!login.txtSite->isEnabled());
        QVERIFY(!(login.windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!globals.FDMyCN->isOpen()); // created without touching the database
        // Showing the window is what opens the database: the check above finds the connection
        // closed, the one below finds it open. Moving either check across this line would reverse
        // its result.
        QVERIFY(showLogin(login));
        QVERIFY(globals.FDMyCN->isOpen());
        QCOMPARE(login.CmbClinic->count(), 1);
        QCOMPARE(login.CmbClinic->currentIndex(), 0); // first start: the only clinic
    }

    // The clinic box chooses the clinic of the last login, else the only one; with several and
    // none used yet, the user chooses.
    void theClinicBoxChoosesAClinic_data()
    {
        QTest::addColumn<int>("clinics");
        QTest::addColumn<int>("lastUsed"); // the row of the clinic of the last login; -1: none yet
        QTest::addColumn<int>("chosen");   // the row chosen; -1: none
        QTest::newRow("one clinic, first start") << 1 << -1 << 0;
        QTest::newRow("one clinic, last one used") << 1 << 0 << 0;
        // Row 5 does not exist with one clinic, so the test stores the last ID plus 100. With a
        // single clinic of ID 1 that is 101, which matches nothing, and the box falls back to the
        // only clinic.
        QTest::newRow("one clinic, last one gone") << 1 << 5 << 0;
        QTest::newRow("two clinics, last one used") << 2 << 1 << 1;
        QTest::newRow("two clinics, first start") << 2 << -1 << -1;
    }
    void theClinicBoxChoosesAClinic()
    {
        QFETCH(int, clinics);
        QFETCH(int, lastUsed);
        QFETCH(int, chosen);
        CUSPWELL_TEST_FOLDER(fixture);
        fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        QList<int> ids;
        {
            // The braces end the query before the login window starts to work on the same
            // database.
            QSqlQuery query(fixture.database());
            // Starts at 1 because the fixture already holds one clinic: for clinics = 2 the loop
            // inserts only 'Other 1'. The size check below fails if the fixture ever brings a
            // different number.
            for (int i = 1; i < clinics; ++i)
                QVERIFY(query.exec(QStringLiteral("Insert Into Clinic (ClinicName, ISDefoalt) Values ('Other %1', 0)").arg(i)));
            QVERIFY(query.exec(QStringLiteral("Select ID From Clinic Order By ID")));
            while (query.next())
                ids << query.value(0).toInt();
        }
        QCOMPARE(ids.size(), clinics);
        // With lastUsed at -1 no ClinicID is written at all, which is the state of a first start.
        // Otherwise the row number is turned into a real ID, since the setting holds IDs and the
        // engines need not number the rows alike.
        if (lastUsed >= 0)
            IniFile(QDir(fixture.folder()).filePath(QStringLiteral("Main.ini")))
                .writeInteger(QStringLiteral("Login"), QStringLiteral("ClinicID"),
                              lastUsed < clinics ? ids.at(lastUsed) : ids.last() + 100);
        TfrmGlobals globals;
        // Created before the login window, so a message shown while the clinic list loads would
        // also be recorded and fail the check for an empty list further down.
        ScriptedPrompter prompter;
        TfrmLogin login;
        QVERIFY(showLogin(login));
        QCOMPARE(login.selectedClinicId(), chosen >= 0 ? ids.at(chosen) : -1);
        // With no clinic chosen there is no login to complete here; noClinicChosen covers what
        // pressing the button does then.
        if (chosen < 0)
            return;
        // A remembered user (or one who types name and password) only presses Enter.
        login.txtUserName->setText(QStringLiteral("admin"));
        login.txtPassWord->setText(QStringLiteral("pw"));
        login.Button1Click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(G().GClinicID, ids.at(chosen));
    }

    // Before anyone has logged in, the main window names no patient; after the login it names the
    // current one.
    void noPatientInTheCaptionBeforeALogin()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        {
            QSqlQuery query(fixture.database());
            QVERIFY(query.exec(QStringLiteral("Insert Into Patients (FirstName, LastName, Date) "
                                              "Values ('Rana', 'Haddad', '2024-01-01 10:00:00')")));
        }
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        // An empty widget takes the place of the patient file window during the start-up. The
        // registry is shared by the whole process, so the entry is removed again below.
        ScreenRegistry::instance().add(QStringLiteral("TfrmPatientCard"), [](const ScreenContext& context) { return new QWidget(context.parent); });
        TMainForm form;
        TfrmLogin login(&form);
        // On the heap because the main window frees the data module it was given when it closes. A
        // stack object would be destroyed twice.
        QPointer<TfrmGlobals> globals = new TfrmGlobals;
        form.setLoginWindow(&login);
        form.setDataModule(globals);
        QString captionDuringLogin;
        // Armed before form.show(), since the start-up shows the login window modally and the test
        // could not act on it from outside. The caption is read before the button is pressed,
        // while nobody is logged in.
        answerLoginWhenShown(login, [&] {
            captionDuringLogin = form.windowTitle();
            fill(login, QStringLiteral("admin"), QStringLiteral("pw"), 0, false);
            login.Button1Click();
        });
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(form.startupDone(), 10000);
        ScreenRegistry::instance().remove(QStringLiteral("TfrmPatientCard"));
        QVERIFY(globals->FDQueryPatients->recordCount() > 0); // the patients were read during the login
        QCOMPARE(captionDuringLogin, TMainForm::initialCaption());
        QCOMPARE(form.windowTitle(), QStringLiteral("Cuspwell Ver Rana Haddad"));
        form.close();
    }

    void successfulLogin()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        const int id = fixture.addUser(QStringLiteral("admin"), QStringLiteral("Secret 1"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        TfrmGlobals globals;
        TfrmLogin login;
        QVERIFY(showLogin(login));
        ScriptedPrompter prompter;
        fill(login, QStringLiteral("admin"), QStringLiteral("Secret 1"), 0, false);
        login.Button1Click();
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(G().GUserID, id);
        // GLoginCode tells the outcomes apart: "104" after this accepted login, "101" after the
        // refused ones in refusedLogin.
        QCOMPARE(G().GLoginCode, QStringLiteral("104"));
        QCOMPARE(G().GUserName, QStringLiteral("admin"));
        QCOMPARE(G().GClinicName, login.CmbClinic->itemText(0));
        QCOMPARE(G().GClinicID, login.CmbClinic->itemData(0).toInt());
        QCOMPARE(globals.FDQueryClinic->recordCount(), 1);
        QCOMPARE(globals.FDQueryClinic->asInt(QStringLiteral("ID")), G().GClinicID);
        QVERIFY(globals.FDQueryUser->recordCount() > 0);
    }

    void refusedLogin_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << "admin" << "secret 1";
        QTest::newRow("unknown user") << "nobody" << "Secret 1";
        // This row and the next two guard against loose matching in the database. Common MySQL
        // collations ignore case and trailing blanks, and a LIKE comparison would let "adm%" match
        // "admin". The name must match exactly on both engines.
        QTest::newRow("name in other case") << "Admin" << "Secret 1";
        QTest::newRow("name with trailing blank") << "admin " << "Secret 1";
        QTest::newRow("pattern") << "adm%" << "Secret 1";
    }

    void refusedLogin()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        CUSPWELL_TEST_FOLDER(fixture);
        fixture.addUser(QStringLiteral("admin"), QStringLiteral("Secret 1"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        TfrmGlobals globals;
        TfrmLogin login;
        QVERIFY(showLogin(login));
        ScriptedPrompter prompter;
        // "Remember me" is ticked on purpose: the missing Main.ini below then shows that a refused
        // login stores nothing even when asked to.
        fill(login, user, password, 0, true);
        login.Button1Click();
        // Comparing the whole list also checks that there was exactly one message, and the same
        // text for every row, so the user is not told whether the name or the password was wrong.
        QCOMPARE(prompter.texts(), QStringList{refusedText});
        QVERIFY(login.isVisible()); // stays for another attempt
        QCOMPARE(G().GLoginCode, QStringLiteral("101"));
        QCOMPARE(G().GUserID, 0);
        QVERIFY(!QFile::exists(QDir(fixture.folder()).filePath(QStringLiteral("Main.ini")))); // nothing stored
        // The next attempt may succeed.
        fill(login, QStringLiteral("admin"), QStringLiteral("Secret 1"), 0, true);
        // The same window is used without being shown again, so whatever the refusal left behind
        // must not stop a correct login.
        login.Button1Click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }

    void noClinicChosen()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        TfrmGlobals globals;
        TfrmLogin login;
        QVERIFY(showLogin(login));
        ScriptedPrompter prompter;
        // Name and password are valid, which leaves the missing clinic as the only reason to
        // refuse. The message must therefore differ from the one for wrong credentials.
        fill(login, QStringLiteral("admin"), QStringLiteral("pw"), -1, false);
        login.Button1Click();
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText() != refusedText);
        QVERIFY(login.isVisible());
        QCOMPARE(G().GUserID, 0);
    }

    void rememberMeAcrossARestart_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }

    void rememberMeAcrossARestart()
    {
        QFETCH(bool, remember);
        CUSPWELL_TEST_FOLDER(fixture);
        // The password has Arabic letters and a blank, so it must come back from the keeper
        // unchanged, and its first word can be searched for in the settings file.
        fixture.addUser(QStringLiteral("dr.samir"), QStringLiteral("كلمة 1"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        int clinicId = 0;
        {
            // The braces destroy the first window and data module before the second pair is made,
            // as ending the program would.
            TfrmGlobals globals;
            TfrmLogin login;
            QVERIFY(showLogin(login));
            fill(login, QStringLiteral("dr.samir"), QStringLiteral("كلمة 1"), 0, remember);
            login.Button1Click();
            QCOMPARE(login.result(), int(QDialog::Accepted));
            clinicId = G().GClinicID;
        }
        QFile mainIni(QDir(fixture.folder()).filePath(QStringLiteral("Main.ini")));
        // Opening must succeed in both rows, because the last clinic is stored whether or not the
        // box is ticked. Only the password must stay out of the file.
        QVERIFY(mainIni.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(mainIni.readAll()).contains(QStringLiteral("كلمة")));

        // The next start.
        resetLoginValues();
        // The login values have just been reset because globals survive in the same process. The
        // keeper is deliberately left as it is: it plays the part of the store that outlasts a
        // restart.
        TfrmGlobals globals;
        TfrmLogin login;
        QVERIFY(showLogin(login));
        QCOMPARE(login.txtUserName->text(), remember ? QStringLiteral("dr.samir") : QString());
        QCOMPARE(login.txtPassWord->text(), remember ? QStringLiteral("كلمة 1") : QString());
        QCOMPARE(login.ChkSavePassword->isChecked(), remember);
        QCOMPARE(login.selectedClinicId(), clinicId); // the last clinic either way
        if (remember) {
            ScriptedPrompter prompter;
            login.Button1Click(); // a remembered user only presses Enter
            QCOMPARE(login.result(), int(QDialog::Accepted));
        }
    }

    void missingDatabaseIsReported()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        if (fixture.isMySql())
            QSKIP("a database file on SQLite only");
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        IniFile defs(QDir(fixture.folder()).filePath(QStringLiteral("FDConnectionDefs.ini")));
        // Overwrites the database entry after the folder has been set up and before TfrmGlobals
        // exists, so the first attempt to connect already meets the missing file.
        defs.writeString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database"),
                         QDir(fixture.folder()).filePath(QStringLiteral("Gone.db")));
        TfrmGlobals globals;
        ScriptedPrompter prompter;
        TfrmLogin login;
        // showLogin is not used here: the list never loads, so it would wait its full five seconds
        // and return false. The test waits for the message instead.
        login.show();
        QTRY_COMPARE(prompter.shown().size(), 1);
        QVERIFY(login.isVisible());
        QVERIFY(!login.clinicListLoaded());
    }

    // After another database was chosen, the login window asks again, on that database: its users
    // and rights count from then on, and the next start opens it. Without a login there the
    // previous database is opened again and the user logs in on it (closing the window then ends
    // the program); the settings keep naming the previous database, so nobody is locked out.
    void choosingAnotherDatabaseLogsInAgain_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("logged in there") << 0;
        QTest::newRow("closed, back on the previous one") << 1;
        QTest::newRow("closed twice") << 2;
    }
    void choosingAnotherDatabaseLogsInAgain()
    {
        QFETCH(int, answer);
        CUSPWELL_TEST_FOLDER(fixture);
        if (fixture.isMySql())
            QSKIP("a database file is chosen on SQLite only");
        const int first = fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        const QString copy = QDir(fixture.folder()).filePath(QStringLiteral("Copy.db"));
        // The copy keeps the passwords and rights of the original. Only the user name and the
        // clinic name are changed below, so the test can tell which database the window is working
        // on.
        QVERIFY(QFile::copy(fixture.databaseName(), copy));
        {
            // A separate named connection leaves the default one alone. The braces matter:
            // removeDatabase below needs every QSqlDatabase and QSqlQuery on "copy" to be gone, or
            // Qt warns that the connection is still in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
            other.setDatabaseName(copy);
            QVERIFY(other.open());
            QSqlQuery change(other);
            QVERIFY(change.exec(QStringLiteral("Update TblUsers Set UserName='other'")));
            QVERIFY(change.exec(QStringLiteral("Update Clinic Set ClinicName='Copy clinic'")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        TMainForm form;
        TfrmLogin login(&form);
        // Not passed to setDataModule, so the main window does not free it and it can live on the
        // stack.
        TfrmGlobals globals;
        form.setLoginWindow(&login);
        ScriptedPrompter prompter;
        QVERIFY(showLogin(login));
        fill(login, QStringLiteral("admin"), QStringLiteral("pw"), 0, false);
        login.Button1Click();
        QCOMPARE(G().GUserID, first);
        const QString previous = G().GDatabase;
        // The poll below answers as soon as the window is visible with a loaded list. Hiding it
        // makes sure the poll waits for the showing that belongs to the new database.
        login.hide();
        QSignalSpy ending(&form, &TMainForm::programEnding);

        QStringList clinicsSeen;
        answerLoginWhenShown(login, [&] {
            clinicsSeen << login.CmbClinic->itemText(0);
            if (answer > 0) {
                // Closes the window before the next poll is armed, so that poll can only act once
                // the window is shown again for the previous database.
                login.Button2Click();
                if (answer == 1) {
                    // Back on the previous database: its own user logs in again.
                    answerLoginWhenShown(login, [&] {
                        clinicsSeen << login.CmbClinic->itemText(0);
                        fill(login, QStringLiteral("admin"), QStringLiteral("pw"), 0, false);
                        login.Button1Click();
                    });
                } else {
                    answerLoginWhenShown(login, [&] {
                        clinicsSeen << login.CmbClinic->itemText(0);
                        login.Button2Click();
                    });
                }
                return;
            }
            fill(login, QStringLiteral("admin"), QStringLiteral("pw"), 0, false); // not a user there
            // Expected to be refused, since the copy has no "admin" any more. This is the single
            // message counted below, and the same window then accepts "other".
            login.Button1Click();
            fill(login, QStringLiteral("other"), QStringLiteral("pw"), 0, false);
            login.Button1Click();
        });
        // The answers armed above run inside this call, so everything below can be checked as soon
        // as it returns.
        form.openDatabaseFile(copy);
        const IniFile defs(QDir(fixture.folder()).filePath(QStringLiteral("FDConnectionDefs.ini")));
        const QString saved = defs.readString(QStringLiteral("ConnectionDef1"), QStringLiteral("Database"));
        // value(0) gives an empty string if the window was never shown, so the comparison fails
        // cleanly where at(0) would stop the program.
        QCOMPARE(clinicsSeen.value(0), QStringLiteral("Copy clinic"));
        if (answer == 0) {
            QCOMPARE(G().GDatabase, copy);
            QCOMPARE(saved, copy);
            QCOMPARE(prompter.shown().size(), 1); // "admin" refused on the new database
            QCOMPARE(prompter.lastText(), refusedText);
            QCOMPARE(G().GUserName, QStringLiteral("other"));
            QVERIFY(G().GUserID > 0);
            QVERIFY(ScreenOpener::instance().rightsFor(2001).canView);
            QCOMPARE(ending.count(), 0);
            return;
        }
        QCOMPARE(G().GDatabase, previous);
        QCOMPARE(saved, previous);
        // One entry for each showing: first the copy, then the previous database.
        QCOMPARE(clinicsSeen.size(), 2);
        QVERIFY(clinicsSeen.at(1) != QStringLiteral("Copy clinic"));
        if (answer == 1) {
            QCOMPARE(G().GUserID, first);
            QVERIFY(ScreenOpener::instance().rightsFor(2001).canView);
            QCOMPARE(ending.count(), 0);
        } else {
            // Nobody is logged in after the second closing, although "admin" was before the
            // change: the earlier user and the rights are not restored along with the database.
            QCOMPARE(G().GUserID, 0);
            QVERIFY(!ScreenOpener::instance().rightsFor(2001).canView);
            QCOMPARE(ending.count(), 1);
        }
    }

    void startUpThroughTheMainWindow()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        const int id = fixture.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
        {
            QSqlQuery query(fixture.database());
            QVERIFY(query.exec(QStringLiteral("Insert Into Patients (FirstName, LastName, Date) "
                                              "Values ('Rana', 'Haddad', '2024-01-01 10:00:00')")));
            // Takes away the right to add on form 1001. It shows further down as a disabled CmdNew
            // beside a CmdSave that is still enabled.
            QVERIFY(query.exec(QStringLiteral("Update TblUser Set CanAdd=0 Where FormID=1001")));
            QVERIFY(query.exec(QStringLiteral("Insert Into Clinic (ClinicName, ISDefoalt) Values ('Second', 0)")));
        }
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        IniFile(QDir(fixture.folder()).filePath(QStringLiteral("Main.ini")))
            .writeString(QStringLiteral("Login"), QStringLiteral("ShowDent"), QStringLiteral("1"));
        QPointer<QWidget> card;
        bool creatingSeen = false;
        ScreenRegistry::instance().add(QStringLiteral("TfrmPatientCard"), [&](const ScreenContext& context) {
            // Sampled inside the factory, because the flag is set only while the window is being
            // created; the check after the start-up expects it to be cleared again.
            creatingSeen = G().GCreatingPatientCard;
            auto* window = new QWidget(context.parent);
            // The rights are applied to buttons found by object name, so plain buttons with these
            // names are enough.
            for (const char* name : {"CmdNew", "CmdSave", "cmdDelete"})
                (new QPushButton(window))->setObjectName(QString::fromLatin1(name));
            card = window;
            return window;
        });

        TMainForm form;
        TfrmLogin login(&form);
        QPointer<TfrmGlobals> globals = new TfrmGlobals;
        form.setLoginWindow(&login);
        form.setDataModule(globals);
        answerLoginWhenShown(login, [&] {
            // Row 1 is the clinic 'Second' inserted above. Choosing it and not row 0 shows that
            // the user's choice is used and not simply the first clinic.
            fill(login, QStringLiteral("admin"), QStringLiteral("pw"), 1, false);
            login.Button1Click();
        });
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(form.startupDone(), 10000);
        // The factory refers to locals of this test, so it must not stay in the shared registry
        // after the test ends. The window already created is not affected.
        ScreenRegistry::instance().remove(QStringLiteral("TfrmPatientCard"));
        QCOMPARE(G().GUserID, id);
        QCOMPARE(G().GShowDent, 1);
        QCOMPARE(G().GClinicName, QStringLiteral("Second"));
        QVERIFY(!login.isVisible());
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QVERIFY(creatingSeen);
        QVERIFY(!G().GCreatingPatientCard);
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("CmdNew"))->isEnabled());
        QVERIFY(card->findChild<QWidget*>(QStringLiteral("CmdSave"))->isEnabled());
        QCOMPARE(form.windowTitle(), QStringLiteral("Cuspwell Ver Rana Haddad"));
        QVERIFY(form.timer()->isActive());

        // X-ray images: the patient's photo folder is made, and with no viewer set it opens in
        // the desktop's own application for folders.
        QDir(G().GLibPath).mkpath(QStringLiteral("Lib"));
        const QString photos = QDir(G().GLibPath).filePath(QStringLiteral("Lib/") + QString::number(globals->currentPatientId()));
        // Only the parent folder Lib has been made by the test. This check makes sure that the
        // patient's folder, found later, was created by BtnNew4Click.
        QVERIFY(!QFileInfo::exists(photos));
        {
            FolderRecorder desktop;
            QVERIFY(G().GViewer.isEmpty());
            form.BtnNew4Click();
            QCOMPARE(desktop.opened, QStringList{photos});
        }
        QVERIFY(QFileInfo(photos).isDir());
        QVERIFY(!G().GOpeningForm);

        // A new tab hides the patient file window; its toolbar button shows it again.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("frmPatAcc"));
        form.tabs()->addScreenTab(page);
        QVERIFY(!card->isVisible());
        form.BtnPatientCardClick();
        QVERIFY(card->isVisible());

        // Another database that cannot be opened: reported, and the previous one stays in use.
        {
            ScriptedPrompter prompter;
            const QString previous = G().GDatabase;
            // The argument is a database name on MySQL and a file path on SQLite. The folder
            // "none" is missing on purpose: SQLite would create a missing file in an existing
            // folder, and opening would succeed.
            form.openDatabaseFile(fixture.isMySql() ? QStringLiteral("cuspwell_no_such_database")
                                                    : QDir(fixture.folder()).filePath(QStringLiteral("none/No.db")));
            QCOMPARE(prompter.shown().size(), 1);
            QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
            QVERIFY(globals->FDMyCN->isOpen());
            QCOMPARE(G().GDatabase, previous);
            QCOMPARE(form.windowTitle(), QStringLiteral("Cuspwell Ver Rana Haddad"));
        }

        form.close(); // frees the data module
        // The QPointer turns null when its object is destroyed, which proves that closing the
        // window freed the data module.
        QVERIFY(globals.isNull());
    }

    void closingTheLoginEndsTheProgram()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::BeforeStartUp));
        TMainForm form;
        TfrmLogin login(&form);
        TfrmGlobals globals;
        form.setLoginWindow(&login);
        QSignalSpy ending(&form, &TMainForm::programEnding);
        answerLoginWhenShown(login, [&] { login.Button2Click(); });
        form.show();
        QTRY_COMPARE_WITH_TIMEOUT(ending.size(), 1, 10000);
        // The signal alone is not enough: the start-up must also have stopped at the login and not
        // gone on without a user.
        QVERIFY(!form.startupDone());
        QCOMPARE(G().GUserID, 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
