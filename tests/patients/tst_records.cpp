// CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "patients/TfrmAddApp.h"
#include "patients/TfrmAddNote.h"
#include "patients/TfrmHelth.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutCustomiser.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <memory>

namespace {
// Makes a patient in memory only, with no row in Patients: id 7 gets number 107. The two flags at
// the end mark the names as present, so a test that wants a name missing clears both the text and
// its flag.
RecordPatient patient(qint64 id)
{
    return {id, 100 + id, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
}

// Every column of the one row the statement selects.
struct StoredRow
{
    // Opens a dataset of its own on the connection, so the tests compare what was stored and not
    // what a dialog still holds in its boxes or list. The tests that go on writing keep it in an
    // inner block, so it is closed by then.
    StoredRow(DbConnection& db, const QString& sql)
        : rows(&db, QStringLiteral("stored"))
    {
        rows.setSql(sql);
        rows.open();
    }
    Dataset rows;
};

// Two patients in Patients, as the shared patients dataset lists them.
void addPatients(DbConnection& db)
{
    // The numbers 501 and 502 fix the order: under "Order By PatNo" this patient is row 0 and the
    // next one row 1, which the tests rely on when they move the current row.
    db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (501, 'سامر', 'حداد')"));
    db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName) Values (502, 'رنا', 'عيسى')"));
}
} // namespace

// Checks the notes dialog, the health window and the appointments dialog against a database made
// for each test. Most tests follow one path: open the window on a patient, fill it, save, and read
// the table with separate SQL. Id box "0" means that the next save inserts, and any other number
// means that it updates that row. Deletions made directly on the connection play a second
// workstation, and an empty prompter list at the end shows that nothing was asked or reported on
// the way.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The login values are global, and some tests set GNewRecord or work with a program
        // folder. Starting from the defaults keeps one test from steering the next.
        resetLoginValues();
    }

    // Notes --------------------------------------------------------------------------------------

    // A click on the caption of the header group turns the layout customisation on (the
    // splitter between the boxes and the list can be moved), a second one off again.
    void theHeaderCaptionTurnsTheLayoutCustomisationOnAndOff()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddNote dialog(*db, patient(7));
        dialog.resize(700, 500);
        dialog.show();
        // The clicks below are aimed at positions inside the group, which are only settled once
        // the window is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QGroupBox* header = dialog.headerGroup();
        QCOMPARE(header->title(), dialog.windowTitle());
        // Qt numbers the handles from 0, but handle 0 lies before the first widget and is never
        // shown. Handle 1 is the one between the boxes and the list.
        QSplitterHandle* handle = dialog.splitter()->handle(1);
        QVERIFY(!handle->isEnabled());
        // Aimed at the middle of the caption, since a click on the group outside its caption does
        // not count, as the last step shows.
        QTest::mouseClick(header, Qt::LeftButton, {}, LayoutCustomiser::captionRect(header).center());
        QVERIFY(handle->isEnabled());
        QTest::mouseClick(header, Qt::LeftButton, {}, LayoutCustomiser::captionRect(header).center());
        QVERIFY(!handle->isEnabled());
        // A click elsewhere in the group changes nothing.
        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() / 2, header->height() - 4));
        // The mode was off before this click, so staying off shows that the lower edge of the
        // group does not switch it.
        QVERIFY(!handle->isEnabled());
    }

    void noteIsInsertedThenUpdatedThenCopied()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddNote dialog(*db, patient(7));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("الملاحظات العامة"));
        // True asks for a new record: the id box shows "0" and the date is set to today.
        dialog.FormShow(true);
        QCOMPARE(dialog.idBox()->text(), QStringLiteral("0"));
        QCOMPARE(dialog.cmbDate->date(), QDate::currentDate());
        // A day other than today, so the stored date cannot come from the default.
        dialog.cmbDate->setDate(QDate(2026, 3, 14));
        dialog.txtNote->setText(QStringLiteral("حساسية من البنسلين"));
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 1);
        // The save has put the new key in the id box. That number is what turns the next save into
        // an update.
        const int id = dialog.idBox()->text().toInt();
        QVERIFY(id > 0);
        {
            StoredRow row(*db, QStringLiteral("Select * From Notes"));
            QCOMPARE(row.rows.asInt("ID"), id);
            QCOMPARE(row.rows.asInt("PatID"), 7);
            // 100 + 7, from the patient handed in, as no row for him exists in Patients.
            QCOMPARE(row.rows.asInt("PatNo"), 107);
            // First and last name joined by one space.
            QCOMPARE(row.rows.asString("PatName"), QStringLiteral("ليلى خوري"));
            QCOMPARE(row.rows.asString("DrNo"), QString());
            // Only the day is compared; the time of day stored with it is left open.
            QCOMPARE(row.rows.asDateTime("Date").date(), QDate(2026, 3, 14));
            QCOMPARE(row.rows.asString("Notes"), QStringLiteral("حساسية من البنسلين"));
        }
        // The boxes show the stored row: a second save updates it.
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("حساسية من البنسلين"));
        dialog.txtNote->setText(QStringLiteral("حساسية من الأموكسيسيلين"));
        dialog.CmdSaveClick();
        // Still one row: the id box no longer showed "0", so the save changed the note and did not
        // add one.
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 1);
        QCOMPARE(db->scalar("Select Notes From Notes").toString(), QStringLiteral("حساسية من الأموكسيسيلين"));
        QCOMPARE(dialog.idBox()->text().toInt(), id);
        // "حفظ جديد" stores the boxes as another note and leaves the first one alone.
        dialog.txtNote->setText(QStringLiteral("نسخة"));
        dialog.cmdSaveNewClick();
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 2);
        // Looked up by the key of the first note, which must still have its corrected text and not
        // the one typed for the copy.
        QCOMPARE(db->scalar("Select Notes From Notes Where ID=:ID", {{"ID", id}}).toString(),
                 QStringLiteral("حساسية من الأموكسيسيلين"));
        // The dialog now stands on the copy, whose key is the higher one, so a further save would
        // change the copy.
        QVERIFY(dialog.idBox()->text().toInt() > id);
        QCOMPARE(count(*db, "Select Count(*) From Notes Where PatID=7 And PatNo=107"), 2);
        QVERIFY(prompter.shown().isEmpty());
    }

    void noteWithoutTextOrNameIsStoredEmpty()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        RecordPatient nameless = patient(9);
        // Flag and text are cleared together, so the record is the same whether the dialog looks
        // at one or the other.
        nameless.hasLastName = false;
        nameless.lastName.clear();
        TfrmAddNote dialog(*db, nameless);
        dialog.FormShow(true);
        dialog.CmdSaveClick();
        StoredRow row(*db, QStringLiteral("Select * From Notes"));
        QCOMPARE(row.rows.recordCount(), 1);
        QCOMPARE(row.rows.asString("Notes"), QString());
        // One missing name leaves the whole PatName empty, although the first name is there. The
        // appointment caption differs and keeps the name it has.
        QCOMPARE(row.rows.asString("PatName"), QString());
        QCOMPARE(row.rows.asDateTime("Date").date(), QDate::currentDate());
    }

    void openedWithoutNewRecordShowsTheLastNote()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // This note comes first both by key and by date, and the next one last by both, so either
        // order gives the same expected result.
        db->exec("Insert Into Notes (PatID, Notes, Date) Values (7, 'first', :D)", {{"D", SqlDates::toDb(QDate(2025, 1, 2))}});
        db->exec("Insert Into Notes (PatID, Notes, Date) Values (7, 'last', :D)", {{"D", SqlDates::toDb(QDate(2025, 5, 6))}});
        // A row of patient 8, which the list must leave out: two rows are expected out of three.
        db->exec("Insert Into Notes (PatID, Notes) Values (8, 'other patient')");
        TfrmAddNote dialog(*db, patient(7));
        dialog.FormShow(false);
        QCOMPARE(dialog.rowList()->recordCount(), 2);
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("last"));
        QCOMPARE(dialog.cmbDate->date(), QDate(2025, 5, 6));
        QCOMPARE(dialog.grid()->visibleFields(), (QStringList{"Notes", "Date"}));
        // Choosing the first note and saving corrects that note only.
        dialog.chooseRow(0);
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("first"));
        dialog.txtNote->setText(QStringLiteral("first, corrected"));
        dialog.CmdSaveClick();
        // Three as before, so the correction was an update. The two counts below pin down which
        // row it reached.
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 3);
        QCOMPARE(count(*db, "Select Count(*) From Notes Where Notes='first, corrected' And PatID=7"), 1);
        QCOMPARE(count(*db, "Select Count(*) From Notes Where Notes='last'"), 1);
    }

    void aNoteWithoutDateKeepsTheDefault()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        db->exec("Insert Into Notes (PatID, Notes) Values (7, 'undated')");
        TfrmAddNote dialog(*db, patient(7));
        dialog.FormShow(false);
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("undated"));
        // A stored row without a date must not leave the box on the date of some earlier row or on
        // an invalid one.
        QCOMPARE(dialog.cmbDate->date(), QDate::currentDate());
    }

    void savingANoteDeletedMeanwhileIsRefused()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec("Insert Into Notes (PatID, Notes) Values (7, 'soon gone')");
        TfrmAddNote dialog(*db, patient(7));
        dialog.FormShow(false);
        // Goes straight to the database, so the dialog still shows the note and holds its key.
        db->exec("Delete From Notes"); // another workstation
        dialog.txtNote->setText(QStringLiteral("typed"));
        // The update finds no row with that key and reports false. It must not turn into an
        // insert, which the count of 0 at the end confirms.
        QVERIFY(!dialog.SaveRecord(dialog.idBox()->text().toLongLong()));
        QCOMPARE(prompter.shown().size(), 1);
        // What the user typed stays in the box and can still be stored as a new note.
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("typed"));
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 0);
    }

    void navigatorDeletesTheChosenNoteAfterAsking()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec("Insert Into Notes (PatID, Notes) Values (7, 'a')");
        db->exec("Insert Into Notes (PatID, Notes) Values (7, 'b')");
        TfrmAddNote dialog(*db, patient(7));
        // Opens on the last note, 'b', which is therefore the one the navigator deletes.
        dialog.FormShow(false);
        // Each answer is queued before its trigger, because the question is asked inside the call.
        prompter.queueAnswer(Prompter::Answer::No);
        dialog.cxDBNavigator1->trigger(GridNavigator::Delete);
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 2);
        prompter.queueAnswer(Prompter::Answer::Yes);
        dialog.cxDBNavigator1->trigger(GridNavigator::Delete);
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 1);
        QCOMPARE(db->scalar("Select Notes From Notes").toString(), QStringLiteral("a"));
        // After the deletion the boxes move to the note that is left, so a later save cannot aim
        // at the deleted key.
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("a"));
        // Append starts a new note in the boxes.
        dialog.cxDBNavigator1->trigger(GridNavigator::Insert);
        // Back to "0" with an empty text: the next save inserts and leaves 'a' alone.
        QCOMPARE(dialog.idBox()->text(), QStringLiteral("0"));
        QVERIFY(dialog.txtNote->text().isEmpty());
    }

    // Health record ------------------------------------------------------------------------------

    void healthGridHasTheConditionColumnsInOrder()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // No patients dataset at all: the window has to open and build its grid without one.
        TfrmHelth window(*db, nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("الصحة العامة"));
        // The order is not by number: h14 and h13 stand before h1 to h12, and h15 closes the row.
        // The comparison is of whole lists, so a column moved, missing or added fails the test.
        QStringList expected{"Date", "Notes", "h14", "h13"};
        for (int i = 1; i <= 12; ++i)
            expected << QStringLiteral("h%1").arg(i);
        expected << "h15";
        QCOMPARE(window.cxGrid1DBTableView1->visibleFields(), expected);
        QCOMPARE(window.cxGrid1DBTableView1->columnCaption("Notes"), QStringLiteral("غير ذلك"));
        QCOMPARE(window.cxGrid1DBTableView1->columnCaption("h5"), QStringLiteral("تحسس للمخدر"));
        QCOMPARE(window.cxGrid1DBTableView1->columnCaption("h15"), QStringLiteral("أمراض الكبد"));
        QCOMPARE(window.Button1->text(), QStringLiteral("حفظ"));
        QCOMPARE(window.Button2->text(), QStringLiteral("إغلاق"));
    }

    void appendedHealthRowHasThePatientNowAndNoCondition()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addPatients(*db);
        // Plays the dataset of patients the program shares between windows. The health window
        // takes its patient from the current row, here row 0 with number 501.
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients Order By PatNo");
        patients.open();
        TfrmHelth window(*db, &patients);
        QCOMPARE(window.txtPatNo->text(), QStringLiteral("501"));
        QCOMPARE(window.txtFirstName->text(), QStringLiteral("سامر"));
        QVERIFY(window.FDQuery1->isEmpty());
        const qint64 patId = patients.asInt("PatID");

        // A second of room on both sides, for a database that stores the time without its
        // fraction: a row written at 10:00:05.7 may read back as 10:00:05, earlier than the moment
        // before the insert.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        window.cxDBNavigator1->trigger(GridNavigator::Insert);
        // The row is in the window's dataset before anything is saved, and already has its
        // patient.
        QCOMPARE(window.FDQuery1->recordCount(), 1);
        QCOMPARE(window.FDQuery1->asInt("PatID"), patId);
        // The first part of each pair is the field name. Taking the fields from the window's own
        // table covers each condition it offers.
        for (const auto& column : TfrmHelth::conditionColumns())
            QVERIFY2(!window.FDQuery1->asBool(column.first), qPrintable(column.first));
        // True means that nothing is left unsaved. The table is read only after this.
        QVERIFY(window.Button1Click());
        QVERIFY(prompter.shown().isEmpty());
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        StoredRow row(*db, QStringLiteral("Select * From Helth"));
        QCOMPARE(row.rows.recordCount(), 1);
        QCOMPARE(row.rows.asInt("PatID"), patId);
        const QDateTime stored = row.rows.asDateTime("Date");
        QVERIFY2(stored >= before && stored <= after, qPrintable(stored.toString(Qt::ISODate)));
        for (int i = 1; i <= 15; ++i) {
            const QString flag = QStringLiteral("h%1").arg(i);
            // Null and false are told apart: each of the 15 flags has to be stored as false, not
            // left without a value.
            QVERIFY2(!row.rows.isNull(flag) && !row.rows.asBool(flag), qPrintable(flag));
        }
    }

    void tickedConditionsAreWrittenToTheRow()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addPatients(*db);
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients Order By PatNo");
        patients.open();
        TfrmHelth window(*db, &patients);
        window.cxDBNavigator1->trigger(GridNavigator::Insert);
        // Set through the dataset, which is where a tick in the grid ends up.
        window.FDQuery1->setValue("h3", true);
        window.FDQuery1->setValue("h13", true);
        window.FDQuery1->setValue("Notes", QStringLiteral("ربو"));
        // The first save inserts the row. It has to leave the dataset on a row with a key, or the
        // next save would insert again.
        QVERIFY(window.Button1Click());
        // A change of the stored row is an update of that row.
        window.FDQuery1->setValue("h3", false);
        QVERIFY(window.Button1Click());
        // One row after two saves: the second one was an update.
        QCOMPARE(count(*db, "Select Count(*) From Helth"), 1);
        StoredRow row(*db, QStringLiteral("Select * From Helth"));
        QVERIFY(!row.rows.asBool("h3"));
        QVERIFY(row.rows.asBool("h13"));
        // A condition nobody touched stays false when others in the same row are ticked.
        QVERIFY(!row.rows.asBool("h1"));
        QCOMPARE(row.rows.asString("Notes"), QStringLiteral("ربو"));
        QVERIFY(prompter.shown().isEmpty());
    }

    void savingAHealthRowDeletedMeanwhileIsRefused()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addPatients(*db);
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients Order By PatNo");
        patients.open();
        // Bound to the key of row 0, so the window finds this row when it opens.
        db->exec("Insert Into Helth (PatID, Notes) Values (:P, 'stored')", {{"P", patients.value(0, "PatID")}});
        TfrmHelth window(*db, &patients);
        QCOMPARE(window.FDQuery1->recordCount(), 1);
        db->exec("Delete From Helth"); // another workstation
        window.FDQuery1->setValue("Notes", QStringLiteral("typed"));
        // The update matches no row, so the save is refused and reported once.
        QVERIFY(!window.Button1Click());
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.lastText(), KeyedUpdate::rowGoneMessage());
        // The edit stays in the grid after the refusal and is not thrown away by reading the rows
        // again.
        QCOMPARE(window.FDQuery1->asString("Notes"), QStringLiteral("typed"));
        QCOMPARE(count(*db, "Select Count(*) From Helth"), 0);
    }

    void healthFollowsTheCurrentPatient()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addPatients(*db);
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients Order By PatNo");
        patients.open();
        const qint64 first = patients.value(0, "PatID").toLongLong();
        const qint64 second = patients.value(1, "PatID").toLongLong();
        // Two rows for the second patient, to see which of them becomes current when the grid
        // turns to him.
        db->exec("Insert Into Helth (PatID, Notes) Values (:P, 'old')", {{"P", second}});
        db->exec("Insert Into Helth (PatID, Notes) Values (:P, 'latest')", {{"P", second}});
        TfrmHelth window(*db, &patients);
        // An unposted row of the first patient is written before the grid changes patient.
        window.cxDBNavigator1->trigger(GridNavigator::Insert);
        window.FDQuery1->setValue("h1", true);
        // Moving the shared dataset is all the test does. The window has to notice, save the open
        // row of the first patient and then load the rows of the second.
        patients.setCurrentRow(1);
        QCOMPARE(window.txtPatNo->text(), QStringLiteral("502"));
        QCOMPARE(window.patientId(), second);
        // Two and not three: the row appended for the first patient has not been carried over.
        QCOMPARE(window.FDQuery1->recordCount(), 2);
        // The window stands on the row entered last, not on the first.
        QCOMPARE(window.FDQuery1->asString("Notes"), QStringLiteral("latest"));
        // The appended row has to keep the id of the patient it was made for, although it was
        // written while the current patient was changing.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Helth Where h1=1 And PatID=%1").arg(first)), 1);
        QVERIFY(prompter.shown().isEmpty());
    }

    // The notes and appointments dialogs follow the current patient: a patient without rows gives
    // an empty list and the id box "0", so that "حفظ" inserts for him and leaves the previous
    // patient's row alone.
    void recordDialogsFollowTheCurrentPatient_data()
    {
        QTest::addColumn<QString>("dialogName");
        QTest::newRow("notes") << QStringLiteral("TfrmAddNote");
        QTest::newRow("appointments") << QStringLiteral("TfrmAddApp");
    }
    // One body for both dialogs, which share the base RecordDialog. They differ in the table and
    // in the column of the typed text: Notes.Notes for notes, Tasks.Message for appointments.
    void recordDialogsFollowTheCurrentPatient()
    {
        QFETCH(QString, dialogName);
        const bool notes = dialogName == QLatin1String("TfrmAddNote");
        const QString table = notes ? QStringLiteral("Notes") : QStringLiteral("Tasks");
        const QString text = notes ? QStringLiteral("Notes") : QStringLiteral("Message");
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addPatients(*db);
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients Order By PatNo");
        patients.open();
        const qint64 first = patients.value(0, "PatID").toLongLong();
        const qint64 second = patients.value(1, "PatID").toLongLong();
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the constants above; the id is bound.
        db->exec(QStringLiteral("Insert Into %1 (PatID, %2) Values (:P, 'of the first')").arg(table, text), {{"P", first}});
        // The table holds a single row at this point, so the highest key is that row's.
        const qint64 firstRow = db->scalar(QStringLiteral("Select Max(ID) From %1").arg(table)).toLongLong();

        std::unique_ptr<RecordDialog> dialog;
        if (notes)
            dialog = std::make_unique<TfrmAddNote>(*db, RecordPatient::fromCurrentRow(&patients));
        else
            dialog = std::make_unique<TfrmAddApp>(*db, RecordPatient::fromCurrentRow(&patients));
        // Connected before the dialog is filled. From here on a move in the patients dataset
        // changes the patient of the dialog.
        dialog->followPatients(&patients);
        dialog->FormShow(false);
        // Found by object name, because the test holds the dialog by its base class.
        QLineEdit* typed = dialog->findChild<QLineEdit*>(QStringLiteral("txtNote"));
        QVERIFY(typed);
        // Checked for notes only: the appointments dialog starts with id "0" even when asked for
        // the stored row.
        if (notes)
            QCOMPARE(dialog->idBox()->text(), QString::number(firstRow));

        // The second patient has no rows, which is the case at risk: an id left in the box from
        // the first patient would make the save overwrite his row.
        patients.setCurrentRow(1);
        QCOMPARE(dialog->patient().patId, second);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("txtPatNo"))->text(), QStringLiteral("502"));
        QCOMPARE(dialog->rowList()->recordCount(), 0);
        QCOMPARE(dialog->idBox()->text(), QStringLiteral("0"));
        typed->setText(QStringLiteral("of the second"));
        dialog->CmdSaveClick();
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From %1 Where PatID=%2").arg(table).arg(second)), 1);
        // The first patient's row is looked up by its key and must still have its old text.
        QCOMPARE(db->scalar(QStringLiteral("Select %1 From %2 Where ID=:ID").arg(text, table), {{"ID", firstRow}}).toString(),
                 QStringLiteral("of the first"));
        QCOMPARE(dialog->rowList()->recordCount(), 1);

        patients.setCurrentRow(0);
        QCOMPARE(dialog->patient().patId, first);
        QCOMPARE(dialog->rowList()->recordCount(), 1);
        // Back on the first patient, the list holds his own row and not the one just saved for the
        // other.
        QCOMPARE(dialog->rowList()->asInt("ID"), firstRow);
        QVERIFY(prompter.shown().isEmpty());
    }

    // Appointments -------------------------------------------------------------------------------

    void appointmentIsInsertedWithResourceAndTypeThenMoved()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddApp dialog(*db, patient(7));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("شاشة مواعيد المريض"));
        dialog.FormShow(true);
        QCOMPARE(dialog.idBox()->text(), QStringLiteral("0"));
        // A new appointment starts and ends at midnight of today until times are entered.
        QCOMPARE(dialog.cmbStart->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        QCOMPARE(dialog.CmbFinish->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        const QDateTime start(QDate(2026, 4, 1), QTime(10, 30));
        const QDateTime finish(QDate(2026, 4, 1), QTime(11, 0));
        dialog.cmbStart->setDateTime(start);
        dialog.CmbFinish->setDateTime(finish);
        dialog.txtNote->setText(QStringLiteral("تنظيف"));
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 1);
        const int id = dialog.idBox()->text().toInt();
        QVERIFY(id > 0);
        {
            StoredRow row(*db, QStringLiteral("Select * From Tasks"));
            // After the save the dialog stands on the stored row, as with notes.
            QCOMPARE(row.rows.asInt("ID"), id);
            QCOMPARE(row.rows.asString("Caption"), QStringLiteral("ليلى خوري"));
            // A new appointment gets resource 1 and type 0 without being asked for them.
            QCOMPARE(row.rows.asInt("ResourceID"), 1);
            // Type is first checked for null, so that a missing value cannot pass for the expected
            // 0.
            QVERIFY(!row.rows.isNull("Type"));
            QCOMPARE(row.rows.asInt("Type"), 0);
            QCOMPARE(row.rows.asInt("PatID"), 7);
            QCOMPARE(row.rows.asString("Message"), QStringLiteral("تنظيف"));
            QCOMPARE(row.rows.asDateTime("Start"), start);
            // ActualStart and ActualFinish repeat the planned times, on the insert and again when
            // the appointment is moved.
            QCOMPARE(row.rows.asDateTime("ActualStart"), start);
            QCOMPARE(row.rows.asDateTime("Finish"), finish);
            QCOMPARE(row.rows.asDateTime("ActualFinish"), finish);
        }
        // Saving again moves that appointment; its note stays as stored.
        QCOMPARE(dialog.cmbStart->dateTime(), start);
        const QDateTime later(QDate(2026, 4, 2), QTime(9, 0));
        dialog.cmbStart->setDateTime(later);
        // 1800 seconds later: 09:00 to 09:30.
        dialog.CmbFinish->setDateTime(later.addSecs(1800));
        // Typed on purpose, to show that moving an appointment leaves its Message alone. A note
        // works differently: there the save does replace the text.
        dialog.txtNote->setText(QStringLiteral("changed"));
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 1);
        {
            StoredRow row(*db, QStringLiteral("Select * From Tasks"));
            QCOMPARE(row.rows.asDateTime("Start"), later);
            QCOMPARE(row.rows.asDateTime("ActualFinish"), later.addSecs(1800));
            QCOMPARE(row.rows.asString("Message"), QStringLiteral("تنظيف"));
            QCOMPARE(row.rows.asInt("ResourceID"), 1);
        }
        // "حفظ جديد" always inserts, also while the list stands on an appointment.
        dialog.txtNote->setText(QStringLiteral("copy"));
        dialog.cmdSaveNewClick();
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 2);
        // The copy gets the same resource, type and patient as the first one, so both rows match.
        QCOMPARE(count(*db, "Select Count(*) From Tasks Where ResourceID=1 And Type=0 And PatID=7"), 2);
        // The text in the box goes into an inserted row, while the earlier row keeps its own.
        QCOMPARE(count(*db, "Select Count(*) From Tasks Where Message='copy'"), 1);
        QVERIFY(prompter.shown().isEmpty());
    }

    void appointmentsDialogStartsNewAndShowsTheListColumns()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // Resource 2 and type 1 differ from the 1 and 0 of a new appointment, so a save that wrote
        // the defaults over this row would show.
        db->exec("Insert Into Tasks (PatID, Message, ResourceID, Type, Start, Finish) Values (7, 'booked', 2, 1, :S, :F)",
                 {{"S", SqlDates::toDb(QDateTime(QDate(2026, 1, 5), QTime(8, 0)))},
                  {"F", SqlDates::toDb(QDateTime(QDate(2026, 1, 5), QTime(8, 30)))}});
        TfrmAddApp dialog(*db, patient(7));
        dialog.FormShow(false); // whatever the opener says, a new appointment
        QCOMPARE(dialog.idBox()->text(), QStringLiteral("0"));
        QVERIFY(dialog.txtNote->text().isEmpty());
        // The booked appointment is listed although the boxes are empty.
        QCOMPARE(dialog.rowList()->recordCount(), 1);
        // Read from the right: when first, then whose and how it repeats.
        QCOMPARE(dialog.grid()->visibleFields(),
                 (QStringList{"Start", "Finish", "Caption", "RecurrenceInfo", "Location", "Mobile", "Message"}));
        // Saving without moving in the list books another appointment.
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 2);
        // The row booked earlier has to come through with all three values unchanged.
        QCOMPARE(count(*db, "Select Count(*) From Tasks Where ResourceID=2 And Type=1 And Message='booked'"), 1);
        // The booked appointment, chosen, shows its hour and keeps its resource and type when moved.
        dialog.chooseRow(0);
        QCOMPARE(dialog.cmbStart->dateTime(), QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("booked"));
        dialog.CmdSaveClick();
        // Resource and type belong to the insert only; an update must not reset them to 1 and 0.
        QCOMPARE(count(*db, "Select Count(*) From Tasks Where ResourceID=2 And Type=1"), 1);
    }

    void appointmentCaptionKeepsTheNameThatIsThere()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        RecordPatient firstOnly = patient(7);
        firstOnly.lastName.clear();
        firstOnly.hasLastName = false;
        TfrmAddApp dialog(*db, firstOnly);
        dialog.FormShow(true);
        dialog.CmdSaveClick();
        // The separating space stays although no last name follows it. PatName of a note is left
        // empty in the same case.
        QCOMPARE(db->scalar("Select Caption From Tasks").toString(), QStringLiteral("ليلى "));
    }

    void healthAppendsNothingWithoutAPatient()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients");
        patients.open(); // no patient at all
        // The dataset exists but has no row, which is not the same as the null dataset in the test
        // of the columns.
        TfrmHelth window(*db, &patients);
        // There is no PatID to give the row, so the insert is dropped instead of leaving a health
        // record that belongs to nobody.
        window.cxDBNavigator1->trigger(GridNavigator::Insert);
        QVERIFY(window.FDQuery1->isEmpty());
        // Having nothing to save counts as success, so closing is not held up.
        QVERIFY(window.Button1Click());
        QCOMPARE(count(*db, "Select Count(*) From Helth"), 0);
    }

    void closingTheWindowsFreesThem()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addPatients(*db);
        Dataset patients(db.get(), "FDQueryPatients");
        patients.setSql("Select * From Patients Order By PatNo");
        patients.open();
        // Made with new and watched by QPointer, which turns null when its object is deleted. The
        // windows delete themselves on closing, so they must not be stack objects here.
        QPointer<TfrmAddNote> note = new TfrmAddNote(*db, patient(7));
        QPointer<TfrmAddApp> app = new TfrmAddApp(*db, patient(7));
        QPointer<TfrmHelth> health = new TfrmHelth(*db, &patients);
        note->show();
        app->show();
        health->show();
        health->cxDBNavigator1->trigger(GridNavigator::Insert);
        note->CmdCloseClick();
        app->CmdCloseClick();
        health->Button2Click(); // writes the appended row, then closes
        // The deletion waits for the event loop, so the pointer is polled while events run; a
        // single check could come too early.
        QTRY_VERIFY(note.isNull());
        QTRY_VERIFY(app.isNull());
        QTRY_VERIFY(health.isNull());
        // The health row was never saved by hand, so it got here through the close button alone.
        QCOMPARE(count(*db, "Select Count(*) From Helth"), 1);
        QVERIFY(prompter.shown().isEmpty());
    }

    // A note typed and not saved is not dropped without a question when the window closes, by its
    // close button or as a window: "نعم" saves it, "لا" drops it, "إلغاء" keeps the window open with
    // the text. Without the right to save, the question is whether to close without saving.
    void aTypedNoteIsAskedAboutBeforeTheWindowCloses_data()
    {
        // The last two columns are the outcome: how many notes are stored, and whether the window
        // is still open.
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("staysOpen");
        // Two ways of closing times three answers give six rows. The close button and the window's
        // own close must behave the same.
        for (const bool byButton : {true, false}) {
            const char* how = byButton ? "close button" : "window close";
            // The answer travels as an int and is turned back into the enum in the test, so the
            // enum needs no registration as a column type.
            QTest::addRow("%s, save", how) << true << byButton << int(Prompter::Answer::Yes) << 1 << false;
            QTest::addRow("%s, drop", how) << true << byButton << int(Prompter::Answer::No) << 0 << false;
            QTest::addRow("%s, stay", how) << true << byButton << int(Prompter::Answer::Cancel) << 0 << true;
        }
        // Without the right to save the question is a different one, so the answers change their
        // meaning: Yes now closes and drops the text, and No keeps the window. Nothing is stored
        // in either case.
        QTest::newRow("no right, close") << false << true << int(Prompter::Answer::Yes) << 0 << false;
        QTest::newRow("no right, stay") << false << true << int(Prompter::Answer::No) << 0 << true;
    }

    void aTypedNoteIsAskedAboutBeforeTheWindowCloses()
    {
        QFETCH(bool, mayEdit);
        QFETCH(bool, byButton);
        QFETCH(int, answer);
        QFETCH(int, stored);
        QFETCH(bool, staysOpen);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        // Read while the dialog is being shown, so it is set before and put back straight after.
        G().GNewRecord = true;
        QPointer<TfrmAddNote> dialog = new TfrmAddNote(*db, patient(7));
        // The state of the save button stands for the right to save, which decides which of the
        // two questions comes.
        dialog->saveButton()->setEnabled(mayEdit);
        dialog->show();
        G().GNewRecord = false;
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QString typed = QStringLiteral("sore 46 since Monday");
        dialog->txtNote->setFocus();
        // Typed key by key into the focused box, the way a user changes it.
        QTest::keyClicks(dialog->txtNote, typed);
        // Has to be queued before closing, as the question is asked inside the click or the close
        // call.
        prompter.queueAnswer(Prompter::Answer(answer));
        if (byButton)
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CmdClose")), Qt::LeftButton);
        else
            dialog->close();
        // No event loop runs between the close and the checks, so a deletion asked for with
        // deleteLater is carried out here. Without it a closed dialog would still exist, only
        // hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Question);
        QVERIFY2(prompter.lastText().contains(QStringLiteral("الملاحظات العامة")), qPrintable(prompter.lastText()));
        QCOMPARE(count(*db, "Select Count(*) From Notes Where PatID=7"), stored);
        // Only with a stored note is there a text to compare.
        if (stored)
            QCOMPARE(db->scalar(QStringLiteral("Select Notes From Notes Where PatID=7")).toString(), typed);
        // The null check comes first, since a closed dialog is already gone by now.
        QCOMPARE(!dialog.isNull() && dialog->isVisible(), staysOpen);
        if (staysOpen) {
            QCOMPARE(dialog->txtNote->text(), typed);
            // The dialog that stayed open is removed before the database it works on. Deleting a
            // widget sends no close event, so the question does not come up again.
            delete dialog.data();
        }
    }

    // What was shown and not changed closes without a question, a note read from the list as well.
    void anUnchangedNoteClosesWithoutAQuestion()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec("Insert Into Notes (PatID, Notes) Values (7, 'first')");
        QPointer<TfrmAddNote> dialog = new TfrmAddNote(*db, patient(7));
        dialog->show();
        QCOMPARE(dialog->txtNote->text(), QStringLiteral("first"));
        // A letter typed and taken back leaves the text as shown. The dialog therefore has to
        // compare contents; a mere mark that something was typed would bring up the question.
        QTest::keyClicks(dialog->txtNote, QStringLiteral("x"));
        QTest::keyClick(dialog->txtNote, Qt::Key_Backspace);
        dialog->CmdCloseClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Null means closed and deleted, not just hidden.
        QVERIFY(dialog.isNull());
        QVERIFY(prompter.shown().isEmpty());
    }

    // GNewRecord is how the opener tells the dialog whether to start on an empty note or on the
    // last one.
    void shownNotesStartAsTheOpenerSays_data()
    {
        QTest::addColumn<bool>("newRecord");
        QTest::addColumn<QString>("text");
        QTest::newRow("new note") << true << QString();
        QTest::newRow("last note") << false << QStringLiteral("second");
    }

    void shownNotesStartAsTheOpenerSays()
    {
        QFETCH(bool, newRecord);
        QFETCH(QString, text);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        db->exec("Insert Into Notes (PatID, Notes) Values (7, 'first')");
        // The key of the later note, which the id box must show when the last note is asked for.
        const qint64 second = db->exec("Insert Into Notes (PatID, Notes) Values (7, 'second')").lastInsertId.toLongLong();
        const QString id = newRecord ? QStringLiteral("0") : QString::number(second);
        // Set around construction and showing only. Here show() is used and not FormShow, so the
        // dialog has to pick up the flag itself.
        G().GNewRecord = newRecord;
        TfrmAddNote dialog(*db, patient(7));
        dialog.show();
        G().GNewRecord = false;
        QCOMPARE(dialog.idBox()->text(), id);
        QCOMPARE(dialog.txtNote->text(), text);
        // Both notes are listed in either case; the flag only decides what the boxes start with.
        QCOMPARE(dialog.rowList()->recordCount(), 2);
    }

    void savedColumnLayoutIsRestored()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        // The layout files are written to the program folder, so it has to be this test's own
        // folder before the first dialog is made.
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        {
            TfrmAddApp dialog(*db, patient(7));
            dialog.FormShow(true);
            // Hidden in this dialog only until the layout is saved; the inner block then destroys
            // the dialog, so the second one can know it only from the files.
            dialog.grid()->setColumnVisible("Mobile", false);
            dialog.CmdSaveGrdClick();
        }
        // One save leaves two files side by side, and both must be there.
        QVERIFY(QFile::exists(folder.filePath("1008.lt1")));
        QVERIFY(QFile::exists(folder.filePath("1008.lt2")));
        TfrmAddApp dialog(*db, patient(7));
        dialog.FormShow(true);
        // Mobile is visible by default, so finding it hidden shows that the files were read.
        // Message shows that the other columns were not hidden along with it.
        QVERIFY(!dialog.grid()->isColumnVisible("Mobile"));
        QVERIFY(dialog.grid()->isColumnVisible("Message"));
        // This class has no cleanup(), so the test gives up the program folder itself.
        setProgramFolder(QString());
        QVERIFY(prompter.shown().isEmpty());
    }
};

// Provides main() with a QApplication and runs the slots of the class. The generated moc code has
// to follow the class, because Q_OBJECT is used inside a .cpp file.
QTEST_MAIN(TestRecords)
#include "tst_records.moc"
