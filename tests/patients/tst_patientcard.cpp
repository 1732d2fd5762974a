// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "patients/TfrmPatSearch.h"
#include "patients/TfrmPatientCard.h"
#include "platform/db/Dataset.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"
#include "tests/support/WidgetChild.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

#include <limits>
#include <memory>

namespace {
// Object names of the buttons that must be disabled while the card holds a patient not yet stored
// and enabled again once it is saved. The tests loop over them and pass the name as the failure
// text, so a failing run tells which button was wrong.
const char* const writingOpeners[] = {"CmdTreatment", "CmdAccounts", "CmdAddPayments", "CmdAddNote", "CmdHelth", "CmdApp"};
} // namespace

// Drives the patient card and the search window through their widgets and checks the result in the
// database. A test makes its own program folder, inserts rows by SQL, connects TfrmGlobals and
// only then builds the window, so the rows are there when the lists load. ScriptedPrompter takes
// the place of the message boxes: it records what was shown, and a question with no queued answer
// counts as Yes. Locals are destroyed in reverse order, so a card declared after the globals is
// gone before the object it points to.
class TestPatientCard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed and
    // returned early, so the next test does not start with the previous folder still set.
    void cleanup() { setProgramFolder({}); }

    // Follows one patient through insert, update and a refused save, starting from an empty
    // Patients table.
    void newSaveSaveThroughTheScreen()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();

        card.CmdNewClick();
        QVERIFY(card.isNewPatient());
        // With no patients stored the suggested number is 1. The current patient id is 0 at this
        // point, which is how the shared state says that no stored patient is selected.
        QCOMPARE(child<QLineEdit>(&card, "TxtPatNo")->text(), QStringLiteral("1"));
        QCOMPARE(globals.currentPatientId(), 0);
        for (const char* name : writingOpeners)
            QVERIFY2(!child<QPushButton>(&card, name)->isEnabled(), name);
        // A date edit cannot be blank, so a new patient starts with today in it rather than with
        // the date of the patient shown before.
        QCOMPARE(child<QDateEdit>(&card, "CmbBirthDay")->date(), QDate::currentDate());

        child<QLineEdit>(&card, "txtFirstName")->setText(QStringLiteral("ليلى"));
        child<QLineEdit>(&card, "txtLastName")->setText(QStringLiteral("حسن"));
        // No answer is queued, so the save question is taken as Yes. The question shows the first
        // and last name joined by a space, as typed in the boxes, before anything is stored.
        card.CmdSaveClick();
        QCOMPARE(prompter.shown().first().text,
                 QStringLiteral(" هل تريد حفظ بيانات المريض الحالي ...\nليلى حسن"));
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        // The database gives out PatID, so it is read back instead of assumed. The count of 1 just
        // above makes this query unambiguous. The shared current id and the id box must both have
        // taken over the same value, or the next save could not find the row.
        const qint64 id = scalar(fixture, QStringLiteral("Select PatID From Patients")).toLongLong();
        QCOMPARE(globals.currentPatientId(), id);
        QCOMPARE(child<QLineEdit>(&card, "txtPatID")->text(), QString::number(id));
        QVERIFY(!card.isNewPatient());
        for (const char* name : writingOpeners)
            QVERIFY2(child<QPushButton>(&card, name)->isEnabled(), name);
        QVERIFY(!scalar(fixture, QStringLiteral("Select Date From Patients")).isNull()); // stamped as opened
        QCOMPARE(card.windowTitle(), QStringLiteral("Patient Card :ليلى حسن"));

        // The second save has to update the row made by the first. A card still in new mode would
        // insert again and the count would be 2.
        child<QLineEdit>(&card, "txtEditNo")->setText(QStringLiteral("E-9"));
        card.CmdSaveClick();
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        QCOMPARE(scalar(fixture, QStringLiteral("Select EditNo From Patients")).toString(), QStringLiteral("E-9"));

        // No: nothing written.
        child<QLineEdit>(&card, "txtEditNo")->setText(QStringLiteral("E-10"));
        // The answer must be queued before the click, because the question is asked and answered
        // inside CmdSaveClick. E-10 stays in the box only; the row keeps E-9.
        prompter.queueAnswer(Prompter::Answer::No);
        card.CmdSaveClick();
        QCOMPARE(scalar(fixture, QStringLiteral("Select EditNo From Patients")).toString(), QStringLiteral("E-9"));
    }

    // Saving a patient another workstation deleted keeps the boxes as typed and says so; no other
    // patient takes their place.
    void savingADeletedPatientKeepsWhatWasTyped()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (1, 'first')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (2, 'second')"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        // Which of the two patients the card opens on is not fixed by this test, so the id is
        // taken from the box and that same row is deleted.
        const QString id = child<QLineEdit>(&card, "txtPatID")->text();
        // Deleted through the fixture and not through the card, so the card still holds the
        // patient and learns of the loss only when its save finds no row.
        exec(fixture, QStringLiteral("Delete From Patients Where PatID=?"), {id.toLongLong()});
        child<QLineEdit>(&card, "txtEditNo")->setText(QStringLiteral("typed"));
        card.CmdSaveClick(); // Yes to the question
        // Two messages: the save question, then the error. The id box keeps the deleted id and the
        // edit box keeps the typed text, so the user can still copy it.
        QCOMPARE(prompter.shown().size(), 2);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(prompter.lastText(), KeyedUpdate::rowGoneMessage());
        QCOMPARE(child<QLineEdit>(&card, "txtPatID")->text(), id);
        QCOMPARE(child<QLineEdit>(&card, "txtEditNo")->text(), QStringLiteral("typed"));
        // The surviving patient is the one a careless save would hit. No row with the typed value
        // proves that it was not written there.
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Patients Where EditNo='typed'")).toInt(), 0);
    }

    // Entering a new patient leaves the shared patients list (the search grid, the navigator) as
    // it was.
    void newPatientKeepsThePatientsList()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (1, 'first')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (2, 'second')"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        // The count goes 2, 2, 3: the two inserted rows, still two while the new patient is only
        // in the boxes, and three once the save has refreshed the shared list.
        QCOMPARE(globals.FDQueryPatients->recordCount(), 2);
        card.CmdNewClick();
        QVERIFY(card.isNewPatient());
        QCOMPARE(globals.FDQueryPatients->recordCount(), 2);
        QVERIFY(child<QLineEdit>(&card, "txtFirstName")->text().isEmpty());
        // Either an empty box or 0 is accepted for a patient without an id; what matters is that
        // the id of the patient shown before is gone.
        QVERIFY(child<QLineEdit>(&card, "txtPatID")->text().isEmpty() || child<QLineEdit>(&card, "txtPatID")->text() == QStringLiteral("0"));
        for (const char* name : writingOpeners)
            QVERIFY2(!child<QPushButton>(&card, name)->isEnabled(), name);
        child<QLineEdit>(&card, "txtFirstName")->setText(QStringLiteral("third"));
        card.CmdSaveClick();
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Patients")).toInt(), 3);
        // The list's cursor may still stand on a stored patient while a new one is typed. Finding
        // 'first' untouched, together with the count of 3, shows that the save inserted a row
        // instead of overwriting one.
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Patients Where FirstName='first'")).toInt(), 1);
        QCOMPARE(globals.FDQueryPatients->recordCount(), 3);
    }

    // Closing the file with unsaved edits asks: Yes saves, No drops them (the boxes show what is
    // stored again), Cancel keeps the window open with the edits. Without edits nothing is asked.
    void closingWithUnsavedEditsAsks_data()
    {
        // "stored" is EditNo in the database afterwards, "shown" is the text in its box and
        // "visible" tells whether the window stayed open. The row starts with E-1 and the user
        // types "typed", so only in the Cancel row do the two texts differ.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("visible");
        QTest::newRow("Yes") << int(Prompter::Answer::Yes) << "typed" << "typed" << false;
        QTest::newRow("No") << int(Prompter::Answer::No) << "E-1" << "E-1" << false;
        QTest::newRow("Cancel") << int(Prompter::Answer::Cancel) << "E-1" << "typed" << true;
    }
    void closingWithUnsavedEditsAsks()
    {
        QFETCH(int, answer);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(bool, visible);
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName, EditNo) Values (1, 'first', 'E-1')"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        // The base case comes first: filling the boxes from the database must not count as an
        // edit, or closing an untouched file would ask.
        QVERIFY(!card.hasUnsavedEdits());
        QVERIFY(card.close() || !card.isVisible());
        QVERIFY(prompter.shown().isEmpty()); // nothing changed, nothing asked
        // The close above hid the window. It is shown again so that the next part starts from an
        // open file.
        card.show();

        child<QLineEdit>(&card, "txtEditNo")->setText(QStringLiteral("typed"));
        QVERIFY(card.hasUnsavedEdits());
        // The answer travels through the data table as an int and is turned back into the enum
        // here. It is queued before the click because the question comes up during the click.
        prompter.queueAnswer(Prompter::Answer(answer));
        child<QPushButton>(&card, "Button5")->click();
        // One message in all: the first close added none, and answering Yes saves without asking
        // the ordinary save question on top.
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.shown().first().text.startsWith(QStringLiteral("هل تريد حفظ التعديلات")));
        QCOMPARE(scalar(fixture, QStringLiteral("Select EditNo From Patients")).toString(), stored);
        QCOMPARE(child<QLineEdit>(&card, "txtEditNo")->text(), shown);
        QCOMPARE(card.isVisible(), visible);
    }

    // Patient 1 has every tested field filled and patient 2 has them empty, so a value that the
    // card forgets to clear when moving shows up on patient 2.
    void movingShowsEachPatientsValues()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName, EditNo, EndEdit, BirthDay) Values (1, 1, 'a', 'P1', 1, '2000-06-01 00:00:00')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName, EndEdit) Values (2, 2, 'b', 0)"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        // Moving the cursor of the shared list is all the test does; the card has to follow by
        // itself, with no call to it.
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 1));
        QCOMPARE(child<QLineEdit>(&card, "txtEditNo")->text(), QStringLiteral("P1"));
        QVERIFY(child<QCheckBox>(&card, "ChkEndEdit")->isChecked());
        // The age is the difference of the years alone. With a birthday of 2000-06-01 it is 26
        // throughout 2026, also before June.
        QCOMPARE(child<QLineEdit>(&card, "txtAge")->text(), QString::number(QDate::currentDate().year() - 2000));
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 2));
        QCOMPARE(child<QLineEdit>(&card, "txtEditNo")->text(), QString());
        QVERIFY(!child<QCheckBox>(&card, "ChkEndEdit")->isChecked());
        QCOMPARE(child<QLineEdit>(&card, "txtAge")->text(), QString()); // no birthday, no age
        // Saves patient 2 with its empty boxes. The date edit still holds some date, as it must,
        // but BirthDay has to stay null; otherwise merely saving would give the patient a
        // birthday. Patient 1 keeps EndEdit=1, so the cleared check box was not written to the
        // wrong row.
        card.SaveRecord();
        QVERIFY(scalar(fixture, QStringLiteral("Select EditNo From Patients Where PatID=2")).toString().isEmpty());
        QVERIFY(scalar(fixture, QStringLiteral("Select BirthDay From Patients Where PatID=2")).isNull());
        QCOMPARE(scalar(fixture, QStringLiteral("Select EndEdit From Patients Where PatID=1")).toInt(), 1);
    }

    // The whole window, navigator included, fits a 1280x720 screen.
    void fitsTheSmallestScreen()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        // minimumSizeHint is the smallest size the layout asks for and sizeHint the size it
        // prefers. Both heights are checked, as a window that can only shrink to fit would still
        // open too tall. The measured height is the failure text.
        QVERIFY2(card.minimumSizeHint().height() <= 720, qPrintable(QString::number(card.minimumSizeHint().height())));
        QVERIFY2(card.sizeHint().height() <= 720, qPrintable(QString::number(card.sizeHint().height())));
        QVERIFY(card.sizeHint().width() <= 1280);
    }

    // Patient 5 has a row in Edit and one in Tasks, to show which related rows go with the
    // patient. Patient 6 has the number 9, so that id and number cannot be mixed up in the check
    // at the end.
    void deleteThroughTheScreen()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName, LastName) Values (5, 5, 'x', 'y')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName) Values (6, 9, 'z')"));
        exec(fixture, QStringLiteral("Insert Into Edit (PatID) Values (5)"));
        exec(fixture, QStringLiteral("Insert Into Tasks (PatID) Values (5)"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 5));
        card.CmdDeleteClick();
        QCOMPARE(prompter.shown().first().text, QStringLiteral(" Delete Patient Card Will Delete All Patients Works ...\nx y"));
        QVERIFY(prompter.shown().first().kind == ScriptedPrompter::Kind::DestructiveQuestion); // No by default
        // The remaining patient is 6. The Edit row of patient 5 is deleted with the card, while
        // the Tasks row is kept even though its patient is gone.
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Patients")).toInt(), 1);
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Edit")).toInt(), 0);
        QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From Tasks")).toInt(), 1);
        QVERIFY(card.isNewPatient());
        // After the deletion the card is ready for a new patient. The number offered follows the
        // highest PatNo left: 9 gives 10. Counting from PatID 6 would have given 7.
        QCOMPARE(child<QLineEdit>(&card, "TxtPatNo")->text(), QStringLiteral("10"));
        QVERIFY(child<QLineEdit>(&card, "txtFirstName")->text().isEmpty());
    }

    void healthMarkersFollowTheLatestRow()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (1, 'a')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (2, 'b')"));
        // The newer row is inserted first, so taking the last inserted row instead of the latest
        // Date would pick the 2024 one and light h1 and h13.
        exec(fixture, QStringLiteral("Insert Into Helth (PatID, Date, h2) Values (1, '2025-03-01 00:00:00', 1)"));
        exec(fixture, QStringLiteral("Insert Into Helth (PatID, Date, h1, h13) Values (1, '2024-03-01 00:00:00', 1, 1)"));
        TfrmGlobals globals;
        globals.ensureConnected();
        TfrmPatientCard card(&globals);
        card.show();
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 1));
        // The flags count from 0 and the columns from 1, so h2 is expected[1]. The braces set all
        // the others to false, and the comparison therefore also fails if a marker from the older
        // row is lit.
        HealthMarkers::Flags expected{};
        expected[1] = true;
        QVERIFY(card.shownMarkers() == expected);
        QCOMPARE(child<QLabel>(&card, "Helth2")->toolTip(), QStringLiteral("ضغط منخفض"));
        // Patient 2 has no Helth row at all, so the markers of patient 1 must be switched off
        // again.
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 2));
        QVERIFY(card.shownMarkers() == HealthMarkers::Flags{});
    }

    void balanceRowOfTheCurrentPatient()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (1, 'a')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (2, 'b')"));
        // Work of 100 not yet cleared and a payment of 30 not yet posted both belong to the new
        // balance: 100 - 30 = 70.
        exec(fixture, QStringLiteral("Insert Into Edit (PatID, ClrNDX, TotalPrice) Values (1, 0, 100)"));
        exec(fixture, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Posted) Values (1, 0, 30, 0)"));
        TfrmGlobals globals;
        globals.ensureConnected();
        TfrmPatientCard card(&globals);
        card.show();
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 1));
        QCOMPARE(card.FDQueryBal->recordCount(), 1);
        QCOMPARE(card.FDQueryBal->asDouble(QStringLiteral("balnew")), 70.0);
        auto* grid = child<DataGrid>(&card, "cxGridPatBal");
        QCOMPARE(grid->footerText(QStringLiteral("sumeditall")), QStringLiteral("100"));
        QVERIFY(!grid->isColumnVisible(QStringLiteral("PatID")));
        // Patient 2 has neither work nor payments. Reading 0 shows that the balance was loaded
        // again for this patient and does not still hold the 70 of patient 1.
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 2));
        QCOMPARE(card.FDQueryBal->asDouble(QStringLiteral("balnew")), 0.0);
    }

    // A payment and a posting made in other screens while the file was hidden show in its
    // balances when it is shown again.
    void balancesFollowWhatOtherScreensWrote()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (1, 'a')"));
        exec(fixture, QStringLiteral("Insert Into Edit (PatID, ClrNDX, TotalPrice) Values (1, 0, 100)"));
        exec(fixture, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Posted) Values (1, 0, 30, 0)"));
        TfrmGlobals globals;
        globals.ensureConnected();
        TfrmPatientCard card(&globals);
        card.show();
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 1));
        QCOMPARE(card.FDQueryBal->asDouble(QStringLiteral("balnew")), 70.0);
        card.hide();
        // With ClrNDX 3 the work of 100 leaves the new balance for the old one, and posting moves
        // the payment of 30 there too: old is 100 - 30 = 70. The new payment of 20 stands alone,
        // so new is 0 - 20 = -20, and all together 70 - 20 = 50.
        exec(fixture, QStringLiteral("Update Edit Set ClrNDX=3 Where PatID=1"));
        exec(fixture, QStringLiteral("Update Accounts Set Posted=1 Where PatID=1"));
        exec(fixture, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Posted) Values (1, 0, 20, 0)"));
        // The cursor has not moved since the card was hidden, so showing it is the only event that
        // can bring the new figures in.
        card.show();
        QCOMPARE(card.FDQueryBal->asDouble(QStringLiteral("balnew")), -20.0);
        QCOMPARE(card.FDQueryBal->asDouble(QStringLiteral("balold")), 70.0);
        QCOMPARE(card.FDQueryBal->asDouble(QStringLiteral("balall")), 50.0);
    }

    void searchTab()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        // The search matches part of a number: 12, 120 and 312 contain "12" and 7 does not, which
        // gives the 3 records expected below.
        for (int no : {12, 120, 312, 7})
            exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (?, ?)"), {no, QStringLiteral("n%1").arg(no)});
        TfrmGlobals globals;
        globals.ensureConnected();
        TfrmPatientCard card(&globals);
        card.show();
        child<QLineEdit>(&card, "txtSrch1")->setText(QStringLiteral("12"));
        QTest::mouseClick(child<QPushButton>(&card, "cxButton1"), Qt::LeftButton);
        QCOMPARE(globals.FDQueryPatients->recordCount(), 3);
        QVERIFY(child<QLineEdit>(&card, "txtFirstName")->text().startsWith(QLatin1Char('n')));
        // The boxes must show the record the narrowed list now stands on, not the patient from
        // before the search.
        QCOMPARE(child<QLineEdit>(&card, "txtFirstName")->text(), globals.FDQueryPatients->asString(QStringLiteral("FirstName")));

        child<QLineEdit>(&card, "txtSrch1")->setText(QStringLiteral("99"));
        // A search that finds nothing leaves no current patient: the shared id is 0, the boxes are
        // empty and the treatment button is disabled, so work cannot be entered for a patient no
        // longer listed.
        card.Srch();
        QCOMPARE(globals.FDQueryPatients->recordCount(), 0);
        QCOMPARE(globals.currentPatientId(), 0);
        QVERIFY(child<QLineEdit>(&card, "txtFirstName")->text().isEmpty());
        QVERIFY(!child<QPushButton>(&card, "CmdTreatment")->isEnabled());

        // A field text that is none of the items: nothing happens.
        child<QComboBox>(&card, "CmbLabel1")->setEditText(QStringLiteral("PatNo"));
        // The list still has 0 records from the search for "99". The text is emptied so that a
        // search that did run would no longer be held to "99"; the count staying at 0 shows that
        // Srch left the list alone.
        child<QLineEdit>(&card, "txtSrch1")->setText(QString());
        card.Srch();
        QCOMPARE(globals.FDQueryPatients->recordCount(), 0);
    }

    // The find panel narrows the grid as the user types (Latin letters without their case, Arabic
    // as typed); the navigator's filter button opens the filter row; closing the file leaves the
    // shared patients list whole for the other screens.
    void findPanelFiltersAsTheUserTypes()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        // Two names share "sam" in different case, one has no match and one is Arabic. The
        // patients all have the number 1, so only the name can tell them apart in the filter.
        for (const char* name : {"Sami", "samira", "Omar", "\u0633\u0627\u0645\u064a"})
            exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName) Values (1, ?)"), {QString::fromUtf8(name)});
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        const int all = globals.FDQueryPatients->recordCount();
        QVERIFY(all >= 4);
        QWidget* panel = child<QWidget>(&card, "FindPanel");
        QLineEdit* find = child<QLineEdit>(panel, "SearchBox");
        // "SAM" leaves Sami and samira. The next keys are added to the same box and make "SAMIR",
        // which leaves samira only.
        QTest::keyClicks(find, QStringLiteral("SAM"));
        QCOMPARE(globals.FDQueryPatients->recordCount(), 2);
        QVERIFY(globals.FDQueryPatients->asString(QStringLiteral("FirstName")).startsWith(QLatin1String("Sam"), Qt::CaseInsensitive));
        QCOMPARE(child<QLineEdit>(&card, "txtFirstName")->text(), globals.FDQueryPatients->asString(QStringLiteral("FirstName")));
        QTest::keyClicks(find, QStringLiteral("IR"));
        QCOMPARE(globals.FDQueryPatients->recordCount(), 1);
        find->clear();
        // QTest::keyClicks sends Latin-1 characters, so the Arabic letters are put in with
        // insert(), which still signals the change of text. The first three letters of the
        // four-letter name are enough to find it.
        find->insert(QString::fromUtf8("\u0633\u0627\u0645"));
        QCOMPARE(globals.FDQueryPatients->recordCount(), 1);
        find->clear();
        QCOMPARE(globals.FDQueryPatients->recordCount(), all);

        QWidget* filterRow = child<QWidget>(panel, "FilterRow");
        QVERIFY(!filterRow->isVisible());
        QToolButton* filterButton = child<QToolButton>(&card, "NavFilter");
        QVERIFY(filterButton->isVisible());
        // One click has to do two things: bring the page with the grid to the front and open the
        // filter row. isVisible() is true only when the parents are visible too, so the last check
        // needs both.
        QTest::mouseClick(filterButton, Qt::LeftButton);
        QCOMPARE(child<QTabWidget>(&card, "cxPageControl1")->currentIndex(), 1);
        QVERIFY(filterRow->isVisible());
        QLineEdit* byName = child<QLineEdit>(panel, "Filter_FirstName");
        QTest::keyClicks(byName, QStringLiteral("omar"));
        QCOMPARE(globals.FDQueryPatients->recordCount(), 1);

        // The name filter is still on at this point, with 1 record listed. The full count
        // afterwards shows that closing the file lifted it from the list the other screens share.
        QVERIFY(card.closeFile());
        QCOMPARE(globals.FDQueryPatients->recordCount(), all);
    }

    // The search grid reads from the right: the number and the names first; every shown column
    // is whole on the screen of a 1280x720 workstation.
    void searchGridReadsFromTheRight_data()
    {
        // The same grid checks run on two windows; the flag chooses which one is built.
        QTest::addColumn<bool>("searchWindow");
        QTest::newRow("patient file") << false;
        QTest::newRow("search window") << true;
    }
    void searchGridReadsFromTheRight()
    {
        QFETCH(bool, searchWindow);
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        // One patient is needed because the positions below are measured on the cells of row 0.
        exec(fixture, QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, Fax, Phone) "
                                     "Values (12, 'Rana', 'Haddad', '0933000001', '0110000001')"));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        std::unique_ptr<QWidget> window;
        if (searchWindow)
            window = std::make_unique<TfrmPatSearch>(&globals);
        else
            window = std::make_unique<TfrmPatientCard>(&globals);
        // The patient file opens at its own size; the search window has none of its own.
        window->resize(searchWindow ? QSize(1260, 690) : window->sizeHint().boundedTo(QSize(1280, 720)));
        window->show();
        // Cell positions are only meaningful after the window has been laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Where the window has this tab control, the grid lies on the page with index 1 and has no
        // place on the screen until that page is chosen. Without the control there is nothing to
        // switch.
        if (auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("cxPageControl1")))
            tabs->setCurrentIndex(1);
        auto* grid = child<DataGrid>(window.get(), "cxGrid1");
        QTRY_VERIFY(grid->isVisible());
        QCOMPARE(grid->layoutDirection(), Qt::RightToLeft);
        const QStringList shown = grid->visibleFields();
        QCOMPARE(shown.mid(0, 4), (QStringList{"PatNo", "FirstName", "FatherName", "LastName"}));
        QVERIFY(shown.contains(QStringLiteral("Fax")) && shown.contains(QStringLiteral("Phone")));
        // Starts at the largest int so that the first column, the rightmost one, always passes the
        // comparison.
        int previousLeft = std::numeric_limits<int>::max();
        for (const QString& field : shown) {
            const QRect cell = grid->visualRect(grid->model()->index(0, grid->columnOf(field)));
            QVERIFY2(cell.left() < previousLeft, qPrintable(field)); // each one left of the one before
            // QRect::right() is the last pixel inside the cell, so in a viewport 1000 wide a cell
            // may end at 999. A column cut off at either edge fails, and the message gives its
            // field and position.
            QVERIFY2(cell.left() >= 0 && cell.right() < grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1 at %2..%3 of %4").arg(field).arg(cell.left()).arg(cell.right())
                                    .arg(grid->viewport()->width())));
            previousLeft = cell.left();
        }
    }

    void searchFieldsFromSettings()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        IniFile main(SettingsFiles::mainIni());
        // Written before the card is built, and the card is never shown here, so the saved choice
        // has to be applied during construction. Only Cmb2 is written; the first box therefore
        // shows its default field.
        QVERIFY(main.writeInteger(QStringLiteral("Srch"), QStringLiteral("Cmb2"), 16));
        TfrmGlobals globals;
        globals.ensureConnected();
        TfrmPatientCard card(&globals);
        QCOMPARE(child<QComboBox>(&card, "CmbLabel1")->currentText(), QStringLiteral("الرقم"));
        QCOMPARE(child<QComboBox>(&card, "CmbLabel2")->currentText(), QStringLiteral("ايميل"));
    }

    void ageEnter()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        TfrmGlobals globals;
        globals.ensureConnected();
        ScriptedPrompter prompter;
        TfrmPatientCard card(&globals);
        card.show();
        auto* age = child<QLineEdit>(&card, "txtAge");
        auto* birthday = child<QDateEdit>(&card, "CmbBirthDay");
        // Age 0 is valid and gives 1 January of the current year. It must not be treated like an
        // empty or unreadable entry.
        age->setText(QStringLiteral("0"));
        QTest::keyClick(age, Qt::Key_Return);
        QCOMPARE(birthday->date(), QDate(QDate::currentDate().year(), 1, 1));
        age->setText(QStringLiteral("abc"));
        QTest::keyClick(age, Qt::Key_Return);
        // The only message comes from "abc", so 0 was accepted silently. The birthday keeps its
        // date from the entry before.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(birthday->date(), QDate(QDate::currentDate().year(), 1, 1));
        age->setText(QStringLiteral("30"));
        // Calls the handler directly instead of pressing Enter. The year is the current one minus
        // 30, so in 2026 the result is 1 January 1996.
        card.txtAgeKeyDown();
        QCOMPARE(birthday->date(), QDate(QDate::currentDate().year() - 30, 1, 1));
    }

    void photoListOfThePatient()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (57, 'a')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, FirstName) Values (58, 'b')"));
        // The photos of a patient lie in a folder named after PatID below Lib, which ties the list
        // to the id and not to the patient number.
        const QString folder = fixture.folder() + QStringLiteral("/Lib/57");
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"57_1.jpg", "57_2.jpg"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            // Opening for writing creates an empty file, and the QFile closes it at the end of the
            // loop body. The list counts files without needing a readable picture in them.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TfrmGlobals globals;
        globals.ensureConnected();
        TfrmPatientCard card(&globals);
        card.show();
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 57));
        QCOMPARE(child<QListWidget>(&card, "lstFiles")->count(), 2);
        QCOMPARE(child<QLabel>(&card, "dxPhotoCaption")->text(), QStringLiteral("الصور:2"));
        // Patient 58 has no folder. The list is emptied and the caption drops its number instead
        // of showing 0.
        QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 58));
        QCOMPARE(child<QListWidget>(&card, "lstFiles")->count(), 0);
        QCOMPARE(child<QLabel>(&card, "dxPhotoCaption")->text(), QStringLiteral("الصور"));
    }

    void openersUseTheRightsAndNeedAStoredPatient()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName) Values (3, 3, 'a')"));
        exec(fixture, QStringLiteral("Insert Into PatPlans (PatID) Values (3)"));
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QVERIFY(globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        // The user id is set in the shared state before the card is used, so that the buttons act
        // for the user just logged in.
        G().GUserID = user;
        QStringList opened;
        QList<bool> newRecordFlags;
        for (const char* name : {"TfrmDent", "TfrmAddNote", "TfrmAddApp"}) {
            const QString className = QString::fromLatin1(name);
            // Puts small recording windows in place of the real screens. GNewRecord is noted at
            // the moment of opening, because that is when a screen would read it. className is
            // captured by value since it ends with the loop body; the two lists are captured by
            // reference and must outlive the entry.
            ScreenRegistry::instance().add(className, [&opened, &newRecordFlags, className](const ScreenContext& context) {
                opened << className;
                newRecordFlags << G().GNewRecord;
                auto* window = new QWidget(context.parent);
                window->setAttribute(Qt::WA_DeleteOnClose);
                return window;
            });
        }
        ScriptedPrompter prompter;
        {
            // The inner block ends the card's life before the registry entries are removed and
            // before the globals go.
            TfrmPatientCard card(&globals);
            card.show();
            QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 3));
            card.CmdTreatmentClick();
            card.CmdAddNoteClick();
            card.CmdAppClick();
            // Must be set up before the click that causes the warning. Qt Test also fails the test
            // if the warning never comes, so this checks the log as well as the message box.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("TfrmPatAcc")));
            card.CmdAccountsClick(); // no window registered: said so, nothing opens
            QCOMPARE(prompter.lastText(), ScreenOpener::unavailableMessage(QStringLiteral("TfrmPatAcc")));
            QCOMPARE(opened, (QStringList{"TfrmDent", "TfrmAddNote", "TfrmAddApp"}));
            // Treatment opens existing work, so its flag is false; a note and an appointment start
            // a new record. The check that follows shows the flag is false again afterwards, so it
            // does not leak into the next screen.
            QCOMPARE(newRecordFlags, (QList<bool>{false, true, true}));
            QVERIFY(!G().GNewRecord);

            card.CmdNewClick();
            card.CmdTreatmentClick();
            card.CmdAddNoteClick();
            // The handlers are called directly, past the disabled buttons, so they must check for
            // a stored patient themselves. The count stays at the 3 windows opened before.
            QCOMPARE(opened.size(), 3); // nothing opens for an unsaved patient

            card.Srch(); // back to stored patients
            QVERIFY(globals.FDQueryPatients->locate(QStringLiteral("PatID"), 3));
            card.CmdDentalClick();
            // The name is first name, space, last name; with no last name the text ends in "a" and
            // a space. No answer is queued, so the question counts as Yes and the patient's
            // PatPlans row is deleted.
            QCOMPARE(prompter.lastText(), QStringLiteral("Correct Dental Chart .... \na "));
            QCOMPARE(scalar(fixture, QStringLiteral("Select Count(*) From PatPlans")).toInt(), 0);

            card.CmdSaveGrdClick();
            QVERIFY(QFile::exists(fixture.filePath(QStringLiteral("1001.lt2"))));
            // Closes the other top-level windows while the card and the globals still exist.
            // topLevelWidgets() returns a list of its own, so closing windows inside the loop does
            // not disturb it.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != &card && !qobject_cast<TfrmPatientCard*>(window))
                    window->close();
            }
        }
        // The registry outlives this test, and its entries refer to the local lists above. They
        // are removed before those lists go out of scope, so a later test cannot call them.
        for (const char* name : {"TfrmDent", "TfrmAddNote", "TfrmAddApp"})
            ScreenRegistry::instance().remove(QString::fromLatin1(name));
    }

    void searchWindowHandsOverThePatient()
    {
        CUSPWELL_TEST_FOLDER(fixture);
        QVERIFY(useAsProgramFolder(fixture, ProgramStage::NobodyLoggedIn));
        // Patient 1 has the later Date and is the one expected to be current after connecting; the
        // search has to lead to patient 2, so the handover is a real change.
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName, Date) Values (1, 12, 'a', '2026-01-01 00:00:00')"));
        exec(fixture, QStringLiteral("Insert Into Patients (PatID, PatNo, FirstName, Date) Values (2, 34, 'b', '2020-01-01 00:00:00')"));
        const int user = fixture.addUser(QStringLiteral("u"), QStringLiteral("p"));
        QVERIFY(user > 0);
        TfrmGlobals globals;
        globals.ensureConnected();
        QVERIFY(globals.checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = user;
        ProgramScreens screens;
        ScriptedPrompter prompter;
        // Created with new because the window deletes itself when closed further down; a local
        // object would be destroyed twice.
        auto* search = new TfrmPatSearch(&globals);
        search->show();
        QCOMPARE(search->FDQueryPatients->recordCount(), 1); // the current patient only
        QCOMPARE(search->FDQueryPatients->asInt(QStringLiteral("PatID")), 1);
        child<QComboBox>(search, "CmbLabel1")->setCurrentIndex(0);
        child<QLineEdit>(search, "txtSrch1")->setText(QStringLiteral("34"));
        search->Srch();
        // The search window has a patients query of its own. Searching for 34 moves that one to
        // patient 2, and the shared list takes the patient over only with the double click.
        QCOMPARE(search->FDQueryPatients->recordCount(), 1);
        QCOMPARE(search->FDQueryPatients->asInt(QStringLiteral("PatID")), 2);
        search->cxGrid1DBTableView1DblClick();
        QCOMPARE(globals.FDQueryPatients->recordCount(), 1);
        QCOMPARE(globals.currentPatientId(), 2);
        QPointer<QWidget> opened;
        // The double click returns no window, so the opened card is looked for among the visible
        // top-level windows. The QPointer becomes null by itself if the card is deleted.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfrmPatientCard*>(window) && window->isVisible())
                opened = window;
        }
        QVERIFY(opened);
        QCOMPARE(opened->findChild<QLineEdit*>(QStringLiteral("txtPatID"))->text(), QStringLiteral("2"));

        child<QComboBox>(search, "CmbLabel3")->setCurrentIndex(16);
        QPointer<TfrmPatSearch> guard(search);
        search->Button5Click();
        // QTRY_VERIFY keeps the event loop running, which lets a delayed deletion take place; the
        // guard turns null once the window is really gone.
        QTRY_VERIFY(!guard);
        // Read through a fresh IniFile after the window is gone. The default of -1 is no valid
        // choice, so a value that was never written cannot pass for 16.
        QCOMPARE(IniFile(SettingsFiles::mainIni()).readInteger(QStringLiteral("Srch"), QStringLiteral("Cmb3"), -1), 16);
        // The card was opened by the program and not as a local, so the test deletes it itself
        // while the globals it works with still exist.
        delete opened.data();
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include below is required
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestPatientCard)
#include "tst_patientcard.moc"
