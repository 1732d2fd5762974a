// CUSPWELL_BOTH_ENGINES

#include "chart/TfrmMed.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/dialogs/BidiText.h"
#include "platform/dialogs/Prompter.h"

#include "data/LoginValues.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/grid/LatinRunDelegate.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {
// The id is the only part that differs between calls, so two patients in one test share a name and
// are told apart by PatID alone. MedHed.PatName gets both names joined, "Rana Haddad", while
// Med.PatName gets just "Rana".
PrescriptionPatient rana(qint64 id)
{
    return {id, 12, QStringLiteral("Rana"), QStringLiteral("Haddad")};
}

// Returns the ID of the new MainMed row, the key that copyDrug() and locate() take. The row goes
// in through the given connection, behind the back of a screen already built. Tests that add a
// drug at that point call loadPatient() afterwards so the drug list is read again.
qint64 addDrug(DbConnection& db)
{
    return db
        .exec(QStringLiteral("Insert Into MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind) Values "
                             "('A1', 'Amoxil', '500 mg', 'three a day', 'after food', 'caps')"))
        .lastInsertId.toLongLong();
}

// Reads the stored value through the test's connection rather than the screen's field, so it tells
// saved notes from notes merely typed.
QString notesOf(DbConnection& db, qint64 id)
{
    return db.scalar(QStringLiteral("Select Notes From MedHed Where ID=:I"), {{"I", id}}).toString();
}

// The program's data module and the prescription screen on the fixture's patient.
struct ScreenOnFixture
{
    // The test's own connection, apart from the data module's. Queries on it see what the screen
    // has stored, and changes made on it look to the screen like those of another workstation.
    std::unique_ptr<DbConnection> db;
    // Set by start(). A value below 1 means the program folder could not be set up with a patient,
    // and then neither the data module nor the screen is built.
    qint64 patId = 0;
    std::unique_ptr<TfrmGlobals> globals;
    // Declared after globals because members are destroyed in reverse order: the screen keeps
    // working on the data module it was given as a plain pointer, and may still store notes while
    // it is being destroyed.
    std::unique_ptr<TfrmMed> screen;

    // Call it once, inside QVERIFY, before touching the members. The steps depend on each other:
    // the folder and its patient come first, the drug table is emptied before the screen can read
    // it, and the data module is connected before the screen is built on it.
    bool start(const TestProgramFolder& folder)
    {
        db = folder.openConnection();
        patId = useAsProgramFolderWithPatient(folder);
        if (patId < 1)
            return false;
        db->exec(QStringLiteral("Delete From MainMed")); // the drug list of each test is its own
        globals = std::make_unique<TfrmGlobals>();
        globals->ensureConnected();
        screen = std::make_unique<TfrmMed>(nullptr, globals.get());
        // True only when the data module opened on the fixture's patient. The tests rely on that
        // when they look up by patId what the screen has written.
        return globals->currentPatientId() == patId;
    }
};
} // namespace

// Checks prescriptions at two levels. The first tests call PrescriptionBook directly and read the
// tables back; the later ones drive TfrmMed through its buttons, grids and fields, then compare
// both the widgets and the stored rows. Qt Test runs each private slot as a test, except init()
// and the slots ending in _data, which supply rows to the test of the same name. Each test that
// needs a database opens its own folder, so no test depends on rows left by another.
class TestPrescriptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before every test function and before every data row, so login values
    // set for one run do not reach the next.
    void init() { resetLoginValues(); }

    // Numbers are counted per patient as the largest in use plus one, not as the count of
    // prescriptions. With 1 and 2 stored and 1 deleted, a count would give 2 again; the largest
    // gives 3.
    void numbersGoAboveTheLargestAndDeleteRemovesLines()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addSamplePatient(*db);
        PrescriptionBook book(*db, rana(patId));
        QCOMPARE(book.nextNumber(), 1);
        // addPrescription() returns the MedHed row ID, which the other calls take. The number the
        // user sees is a separate value, stored in MedHed.ListID.
        const qint64 first = book.addPrescription(QStringLiteral("n1"));
        const qint64 second = book.addPrescription(QString());
        QVERIFY(first > 0 && second > first);
        QCOMPARE(book.nextNumber(), 3);
        QCOMPARE(book.lastPrescription(), second);
        QCOMPARE(db->scalar(QStringLiteral("Select PatName From MedHed Where ID=:I"), {{"I", first}}).toString(),
                 QStringLiteral("Rana Haddad"));
        QCOMPARE(db->scalar(QStringLiteral("Select Notes From MedHed Where ID=:I"), {{"I", first}}).toString(),
                 QStringLiteral("n1"));
        const qint64 drug = addDrug(*db);
        // Given an existing prescription, copyDrug() adds the line there and returns that same ID,
        // so a caller can treat the result as the prescription to show.
        QCOMPARE(book.copyDrug(drug, first, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), true), first);
        book.deletePrescription(first);
        // ListID means different things in the two tables: in Med it holds the ID of the MedHed
        // row the line belongs to, in MedHed the patient's own prescription number. Mixing them up
        // would find the wrong lines or none.
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med Where ListID=:I"), {{"I", first}}), 0);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed Where PatID=:P"), {{"P", patId}}), 1);
        // Prescription 2 remains: the next is 3, never a second 2.
        QCOMPARE(book.nextNumber(), 3);
        const qint64 third = book.addPrescription(QString());
        QCOMPARE(db->scalar(QStringLiteral("Select ListID From MedHed Where ID=:I"), {{"I", third}}).toInt(), 3);
        // Another patient's numbers do not count.
        const qint64 other = addSamplePatient(*db);
        QCOMPARE(PrescriptionBook(*db, rana(other)).nextNumber(), 1);
    }

    // The second argument of copyDrug() is the target prescription, 0 for none, and the last one
    // says whether a prescription may be made when there is none. The result is the prescription
    // used, or 0 when nothing was copied.
    void copyingADrugWithoutPrescriptionMakesTheFirst()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = addSamplePatient(*db);
        const qint64 drug = addDrug(*db);
        PrescriptionBook book(*db, rana(patId));
        // With no target and no leave to make one, the call must return 0 and also leave MedHed
        // empty: a header without lines would show up as a prescription.
        QCOMPARE(book.copyDrug(drug, 0, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), false), 0);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 0);

        const qint64 made = book.copyDrug(drug, 0, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), true);
        QVERIFY(made > 0);
        QCOMPARE(db->scalar(QStringLiteral("Select ListID From MedHed Where ID=:I"), {{"I", made}}).toInt(), 1);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med Where ListID=:I"), {{"I", made}}), 1);
        QCOMPARE(db->scalar(QStringLiteral("Select PatName From Med Where ListID=:I"), {{"I", made}}).toString(),
                 QStringLiteral("Rana"));
        // The line takes over the drug's fields under other names: MedCom, the strength, becomes
        // Code, and MedNotes becomes Notes.
        QCOMPARE(db->scalar(QStringLiteral("Select Code From Med Where ListID=:I"), {{"I", made}}).toString(),
                 QStringLiteral("500 mg"));
        QCOMPARE(db->scalar(QStringLiteral("Select Notes From Med Where ListID=:I"), {{"I", made}}).toString(),
                 QStringLiteral("three a day"));
        // The date passed in belongs to the line. The prescription made along the way is dated
        // today, so the two differ here: 3 February 2026 on the line, the current date on the
        // header.
        QCOMPARE(db->scalar(QStringLiteral("Select Date From Med Where ListID=:I"), {{"I", made}}).toDateTime().date(),
                 QDate(2026, 2, 3));
        QCOMPARE(db->scalar(QStringLiteral("Select Date From MedHed Where ID=:I"), {{"I", made}}).toDateTime().date(),
                 QDate::currentDate());
        // A drug that is not there adds nothing.
        QCOMPARE(book.copyDrug(drug + 100, made, QDateTime(QDate(2026, 2, 3), QTime(0, 0)), true), 0);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med")), 1);
    }

    // Follows one prescription list through copy, new, refused delete and confirmed delete,
    // comparing the combo box and the tables after each step.
    void theScreenCopiesDrugsShowsTheChosenPrescriptionAndDeletesIt()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = useAsProgramFolderWithPatient(folder);
        QVERIFY(patId > 0);
        const qint64 drug = addDrug(*db);
        // Stands in for the message boxes: it answers from a queue and keeps the texts shown. An
        // answer has to be queued before the click that asks for it.
        ScriptedPrompter prompter;
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.currentPatientId(), patId);
        TfrmMed screen(nullptr, &globals);
        QCOMPARE(screen.cmbList->count(), 0);
        // copyDrugRow() takes a row number, not a drug ID, so the drug is located first and the
        // current row handed over.
        QVERIFY(screen.drugs()->locate(QStringLiteral("ID"), drug));

        // A date other than today, so that the change to the prescription's own date after copying
        // can be seen.
        screen.CmbDate->setDate(QDate(2026, 2, 3));
        screen.copyDrugRow(screen.drugs()->currentRow());
        QCOMPARE(screen.cmbList->count(), 1);
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("1"));
        QVERIFY(screen.chosenPrescription() > 0);
        QCOMPARE(screen.lines()->recordCount(), 1);
        QCOMPARE(screen.lines()->asString(QStringLiteral("MedName")), QStringLiteral("Amoxil"));
        // Choosing the prescription shows its own date, today.
        QCOMPARE(screen.CmbDate->date(), QDate::currentDate());

        screen.txtNotes->setText(QStringLiteral("second"));
        screen.CmdNewClick();
        QCOMPARE(screen.cmbList->count(), 2);
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("2"));
        // The new prescription becomes the chosen one at once, so the lines grid follows it and is
        // empty although prescription 1 still has its Amoxil line.
        QCOMPARE(screen.lines()->recordCount(), 0);

        // Answering No must leave both headers in place; the count would drop to 1 if the delete
        // ran before the question.
        prompter.queueAnswer(Prompter::Answer::No);
        screen.CmdDeleteClick();
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 2);
        // The smallest ID is prescription 1, the one with a line. Deleting it shows that header
        // and line go together and that the remaining prescription keeps its number 2.
        screen.choosePrescription(db->scalar(QStringLiteral("Select Min(ID) From MedHed")).toLongLong());
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdDeleteClick();
        QCOMPARE(prompter.lastText(), QStringLiteral("    - تم حذف الوصفة   :"));
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From MedHed")), 1);
        QCOMPARE(count(*db, QStringLiteral("Select Count(*) From Med")), 0);
        QCOMPARE(screen.cmbList->count(), 1);
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("2"));
    }

    // Typed notes have two possible owners, the prescription shown and the one about to be made.
    // Each way of leaving the field is tried in turn: the new button, Enter, and choosing another
    // prescription.
    void notesTypedBeforeANewPrescriptionAreItsOwn()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        screen.txtNotes->setText(QStringLiteral("first visit"));
        screen.CmdNewClick();
        const qint64 first = screen.chosenPrescription();
        QCOMPARE(notesOf(*f.db, first), QStringLiteral("first visit"));
        screen.resize(1200, 700);
        screen.show();
        // Keyboard focus needs an active window, not just a visible one. Without it setFocus()
        // takes no effect yet and the field gets no focus events.
        QVERIFY(QTest::qWaitForWindowActive(&screen));

        // The shown prescription's notes replaced by typing, then "اضافة وصفة" clicked: the typed
        // notes are the new prescription's, and the one shown keeps its own.
        screen.txtNotes->setFocus();
        // Selecting all first makes the typed text replace the old notes; otherwise the keys would
        // be added to "first visit".
        screen.txtNotes->selectAll();
        QTest::keyClicks(screen.txtNotes, QStringLiteral("after food"));
        // A real click rather than a call of CmdNewClick(), because pressing the button can take
        // the focus from the notes field first. A save on leaving the field would then put "after
        // food" into the first prescription.
        QTest::mouseClick(screen.CmdNew, Qt::LeftButton);
        const qint64 second = screen.chosenPrescription();
        QVERIFY(second != first);
        QCOMPARE(screen.cmbList->currentText(), QStringLiteral("2"));
        QCOMPARE(notesOf(*f.db, second), QStringLiteral("after food"));
        QCOMPARE(notesOf(*f.db, first), QStringLiteral("first visit"));
        QCOMPARE(screen.txtNotes->text(), QStringLiteral("after food"));

        // Enter stores the notes in the prescription shown; so does choosing another one.
        screen.txtNotes->setFocus();
        screen.txtNotes->selectAll();
        QTest::keyClicks(screen.txtNotes, QStringLiteral("twice a day"));
        QTest::keyClick(screen.txtNotes, Qt::Key_Return);
        QCOMPARE(notesOf(*f.db, second), QStringLiteral("twice a day"));
        screen.txtNotes->setText(QStringLiteral("three times a day"));
        // The screen has to store the pending text in the prescription being left before it loads
        // the other one's notes into the same field. Done the other way round, "three times a day"
        // would be overwritten or land in the first prescription.
        screen.choosePrescription(first);
        QCOMPARE(notesOf(*f.db, second), QStringLiteral("three times a day"));
        QCOMPARE(screen.txtNotes->text(), QStringLiteral("first visit"));
        QVERIFY(prompter.shown().isEmpty());

        // Deleted by another workstation meanwhile: told, not taken as saved.
        f.db->exec(QStringLiteral("Delete From MedHed Where ID=:I"), {{"I", first}});
        // The field still shows the first prescription when its row is gone, so Enter has no row
        // to write to. The text must not vanish silently.
        screen.txtNotes->setText(QStringLiteral("lost?"));
        QTest::keyClick(screen.txtNotes, Qt::Key_Return);
        QCOMPARE(prompter.lastText(), QStringLiteral("لم تعد هذه الوصفة موجودة، لم تحفظ الملاحظات"));
    }

    // Two ways out of the screen: closed by the user and then destroyed, or destroyed without ever
    // being closed, in which case no close event arrives to trigger the save.
    void notesTypedAreKeptWhenTheScreenGoes_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("freed") << false;
    }
    void notesTypedAreKeptWhenTheScreenGoes()
    {
        QFETCH(bool, closed);
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        ScriptedPrompter prompter;
        f.screen->CmdNewClick();
        const qint64 shown = f.screen->chosenPrescription();
        f.screen->txtNotes->setText(QStringLiteral("مراجعة بعد أسبوع"));
        if (closed)
            f.screen->close();
        // Only the screen is destroyed here. The data module and both connections live on, so the
        // notes can be stored now and read back on the next line.
        f.screen.reset();
        QCOMPARE(notesOf(*f.db, shown), QStringLiteral("مراجعة بعد أسبوع"));
    }

    // Copying a drug may create the prescription on the way. Notes typed beforehand have to go
    // into it, and the reload that follows must not blank the field.
    void aDrugCopiedWithoutPrescriptionMakesOneWithTheNotes()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        const qint64 drug = addDrug(*f.db);
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        screen.loadPatient();
        // 0 stands for no prescription chosen; real ones have IDs above 0.
        QCOMPARE(screen.chosenPrescription(), 0);
        screen.txtNotes->setText(QStringLiteral("بعد الطعام"));
        QVERIFY(screen.drugs()->locate(QStringLiteral("ID"), drug));
        screen.copyDrugRow(screen.drugs()->currentRow());
        QVERIFY(screen.chosenPrescription() > 0);
        QCOMPARE(notesOf(*f.db, screen.chosenPrescription()), QStringLiteral("بعد الطعام"));
        QCOMPARE(screen.txtNotes->text(), QStringLiteral("بعد الطعام"));
    }

    void theNewPrescriptionStampsThePatientWithTheTime()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        ScriptedPrompter prompter;
        // Two seconds of slack on either side, so that a stored time which loses its fraction
        // still passes. A stamp made at 10:00:05.7 and read back as 10:00:05 would otherwise count
        // as earlier than a start of 10:00:05.5.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        f.screen->CmdNewClick();
        // Creating a prescription also writes the Date of the patient's own row in Patients. Here
        // the time of day matters, not just the day.
        const QDateTime stamped = SqlDates::fromDb(
            f.db->scalar(QStringLiteral("Select Date From Patients Where PatID=:I"), {{"I", f.patId}}));
        QVERIFY2(stamped >= before && stamped <= QDateTime::currentDateTime().addSecs(2), qPrintable(stamped.toString()));
    }

    void numbersOnTheScreenAfterADelete()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        screen.CmdNewClick();
        screen.CmdNewClick();
        // Each combo box entry shows the number as text and carries the MedHed ID as data;
        // choosePrescription() wants the ID.
        screen.choosePrescription(screen.cmbList->itemData(0).toLongLong());
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdDeleteClick();
        screen.CmdNewClick();
        QStringList shown;
        for (int i = 0; i < screen.cmbList->count(); ++i)
            shown << screen.cmbList->itemText(i);
        // Numbers 1 and 2 were given out and 1 deleted, so the next is 3. Comparing the whole list
        // also checks its order and that the deleted entry is gone.
        QCOMPARE(shown, QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    }

    void aDrugIsAddedAndDeletedAfterTheQuestion()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        GridNavigator* navigator = screen.drugNavigator();
        QVERIFY(navigator->buttons().testFlag(GridNavigator::Insert));
        QVERIFY(navigator->buttons().testFlag(GridNavigator::Delete));
        // The navigator's Insert opens an empty row in the dataset, the values are set in it, and
        // Post writes it to MainMed.
        navigator->trigger(GridNavigator::Insert);
        screen.drugs()->setValue(QStringLiteral("MedName"), QStringLiteral("Brufen"));
        screen.drugs()->setValue(QStringLiteral("MedCom"), QStringLiteral("400 mg"));
        navigator->trigger(GridNavigator::Post);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From MainMed Where MedName='Brufen' And MedCom='400 mg'")), 1);

        // Delete acts on the current row, so the cursor is put on the drug first.
        QVERIFY(screen.drugs()->locate(QStringLiteral("MedName"), QStringLiteral("Brufen")));
        prompter.queueAnswer(Prompter::Answer::No);
        navigator->trigger(GridNavigator::Delete);
        QCOMPARE(prompter.lastText(), QStringLiteral("حذف الدواء ؟"));
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From MainMed")), 1);
        prompter.queueAnswer(Prompter::Answer::Yes);
        navigator->trigger(GridNavigator::Delete);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From MainMed")), 0);
        QCOMPARE(screen.drugs()->recordCount(), 0);
    }

    // Each row names a way to leave a new drug row with nothing in it. They reach the dataset by
    // different paths, and each of them has to drop the row instead of storing it.
    void anEmptyNewRowStoresNoDrug_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("posted") << QStringLiteral("post");
        QTest::newRow("left for another row") << QStringLiteral("move");
        QTest::newRow("blanks typed, then posted") << QStringLiteral("blanks");
        QTest::newRow("another row appended") << QStringLiteral("append");
    }
    void anEmptyNewRowStoresNoDrug()
    {
        QFETCH(QString, leave);
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        // One real drug is there from the start. It gives the "move" case another row to go to and
        // makes the expected count afterwards 1 rather than 0.
        addDrug(*f.db);
        TfrmMed& screen = *f.screen;
        screen.loadPatient();
        ScriptedPrompter prompter;
        GridNavigator* navigator = screen.drugNavigator();
        Dataset* drugs = screen.drugs();
        navigator->trigger(GridNavigator::Insert);
        // The row being filled already counts in the dataset: one stored drug plus the new row
        // makes 2, while the table still holds 1.
        QCOMPARE(drugs->recordCount(), 2);
        if (leave == QLatin1String("post")) {
            navigator->trigger(GridNavigator::Post);
        } else if (leave == QLatin1String("move")) {
            navigator->trigger(GridNavigator::First);
        } else if (leave == QLatin1String("blanks")) {
            const QModelIndex name = drugs->index(drugs->currentRow(), drugs->fieldIndex(QStringLiteral("MedName")));
            QVERIFY(drugs->setData(name, QStringLiteral("   "), Qt::EditRole)); // still being filled: kept
            QCOMPARE(drugs->recordCount(), 2);
            navigator->trigger(GridNavigator::Post);
        } else {
            // The second Insert leaves the first empty row and Post then leaves the second, so two
            // rows have to be dropped here, not one.
            navigator->trigger(GridNavigator::Insert);
            navigator->trigger(GridNavigator::Post);
        }
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From MainMed")), 1);
        QCOMPARE(drugs->recordCount(), 1);
        QVERIFY(prompter.shown().isEmpty());

        // A row typed into is a drug, stored once.
        navigator->trigger(GridNavigator::Insert);
        const QModelIndex name = drugs->index(drugs->currentRow(), drugs->fieldIndex(QStringLiteral("MedName")));
        QVERIFY(drugs->setData(name, QStringLiteral("Brufen"), Qt::EditRole));
        navigator->trigger(GridNavigator::Post);
        // Moving off the row after Post must not store it a second time. The table then holds
        // Amoxil and Brufen, 2 in all, with Brufen found once.
        navigator->trigger(GridNavigator::First);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From MainMed")), 2);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From MainMed Where MedName='Brufen'")), 1);
    }

    // A line differs from a drug in that some of its fields are set automatically, so a check for
    // a wholly blank row would not recognise it as empty.
    void anEmptyNewLineIsNoLine()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        screen.CmdNewClick();
        // Its prescription, patient and date are filled in for it, but nothing was typed.
        screen.lineNavigator()->trigger(GridNavigator::Insert);
        screen.lineNavigator()->trigger(GridNavigator::Post);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From Med")), 0);
        QCOMPARE(screen.lines()->recordCount(), 0);
    }

    void aLineAppendedCarriesTheChosenPrescription()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        // Nothing chosen yet: nothing to append to.
        screen.lineNavigator()->trigger(GridNavigator::Insert);
        QCOMPARE(prompter.lastText(), QStringLiteral("اختر وصفة أولاً"));
        QCOMPARE(screen.lines()->recordCount(), 0);

        screen.CmdNewClick();
        screen.CmdNewClick();
        const qint64 first = screen.cmbList->itemData(0).toLongLong();
        screen.choosePrescription(first);
        // Set after choosing the prescription, because choosing puts that prescription's own date
        // into the field. The line appended next takes the date shown here.
        screen.CmbDate->setDate(QDate(2026, 4, 5));
        screen.lineNavigator()->trigger(GridNavigator::Insert);
        screen.lines()->setValue(QStringLiteral("MedName"), QStringLiteral("Panadol"));
        screen.lineNavigator()->trigger(GridNavigator::Post);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From Med Where ListID=:L And MedName='Panadol'"), {{"L", first}}), 1);
        QCOMPARE(count(*f.db, QStringLiteral("Select Count(*) From Med Where PatID=:P"), {{"P", f.patId}}), 1);
        QCOMPARE(f.db->scalar(QStringLiteral("Select PatName From Med")).toString(), QStringLiteral("Rana"));
        QCOMPARE(SqlDates::fromDb(f.db->scalar(QStringLiteral("Select Date From Med"))).date(), QDate(2026, 4, 5));
        // Going to the other prescription and back shows that the lines grid is narrowed to the
        // chosen one and that the new line was saved with its ListID.
        screen.choosePrescription(screen.cmbList->itemData(1).toLongLong());
        QCOMPARE(screen.lines()->recordCount(), 0);
        screen.choosePrescription(first);
        QCOMPARE(screen.lines()->recordCount(), 1);
    }

    void aDoubleClickCopiesWithoutOpeningTheCell()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        addDrug(*f.db);
        TfrmMed& screen = *f.screen;
        screen.loadPatient();
        screen.resize(1200, 700);
        screen.show();
        // The window must be laid out and on the screen, or visualRect() would not give a usable
        // place to click.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        DataGrid* grid = screen.drugGrid();
        const QModelIndex cell = grid->model()->index(0, grid->columnOf(QStringLiteral("MedName")));
        const QPoint at = grid->visualRect(cell).center();
        // Item views take mouse events on their viewport, and visualRect() is in viewport
        // coordinates, so the clicks go there and not to the grid itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!grid->isEditing());
        // Exactly one line: if the single click or both halves of the double click copied as well,
        // there would be more.
        QCOMPARE(screen.lines()->recordCount(), 1);
        QCOMPARE(screen.lines()->asString(QStringLiteral("MedName")), QStringLiteral("Amoxil"));
        // CUSPWELL_KEEP_SHOT=<file.png> keeps a picture of the screen for a look at it.
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_SHOT"); !keep.isEmpty()) {
            screen.txtNotes->setText(QStringLiteral("مراجعة بعد أسبوع"));
            screen.drugSearch()->filterBox(QStringLiteral("MedCom"))->setText(QStringLiteral("mg"));
            QTest::qWait(200);
            screen.grab().save(keep);
        }
    }

    void theSearchPanelAndFilterRowNarrowTheDrugs()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        addDrug(*f.db);
        f.db->exec(QStringLiteral("Insert Into MainMed (MedName, MedCom, DispKind) Values ('Brufen', '400 mg', 'tabs')"));
        f.db->exec(QStringLiteral("Insert Into MainMed (MedName, MedCom, DispKind) Values ('بروفين شراب', '100 mg', 'syrup')"));
        TfrmMed& screen = *f.screen;
        screen.loadPatient();
        GridSearchPanel* search = screen.drugSearch();
        QCOMPARE(search->searchBox()->placeholderText(), QStringLiteral("ادخل الكلمة التي تريد البحث عنها"));
        QCOMPARE(screen.drugs()->recordCount(), 3);
        // The search ignores case and finds part of a word. Only "Brufen" matches; the syrup with
        // the Arabic spelling of the name does not.
        search->searchBox()->setText(QStringLiteral("bRUF"));
        QCOMPARE(screen.drugs()->recordCount(), 1);
        QCOMPARE(screen.drugs()->value(0, QStringLiteral("MedName")).toString(), QStringLiteral("Brufen"));
        search->searchBox()->setText(QStringLiteral("بروفين"));
        QCOMPARE(screen.drugs()->recordCount(), 1);
        search->searchBox()->clear();
        QCOMPARE(screen.drugs()->recordCount(), 3);
        QLineEdit* strength = search->filterBox(QStringLiteral("MedCom"));
        QVERIFY(strength);
        // Matches inside the text, not just at its start: "00 MG" is found in 500 mg, 400 mg and
        // 100 mg, so all three drugs stay.
        strength->setText(QStringLiteral("00 MG"));
        QCOMPARE(screen.drugs()->recordCount(), 3);
        // Filter boxes are combined, and a drug has to match each of them. With "100" in the
        // strength box below nothing is left, as the 100 mg drug is a syrup and the only tablet
        // has 400 mg.
        search->filterBox(QStringLiteral("DispKind"))->setText(QStringLiteral("TABS"));
        QCOMPARE(screen.drugs()->recordCount(), 1);
        QCOMPARE(screen.drugs()->value(0, QStringLiteral("MedName")).toString(), QStringLiteral("Brufen"));
        strength->setText(QStringLiteral("100"));
        QCOMPARE(screen.drugs()->recordCount(), 0);
        search->clear();
        QCOMPARE(screen.drugs()->recordCount(), 3);
        QVERIFY(!screen.drugs()->isFiltered());
    }

    // Each row pairs a text with the same text after isolation. In a right-to-left line "500 mg"
    // would otherwise be laid out as "mg 500", because the number and the unit are ordered as
    // separate pieces.
    void latinRunsStayLeftToRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // U+2066 and U+2069 are Unicode's left-to-right isolate and its closing mark. They are
        // invisible and only affect the layout, so they belong in shown text and would spoil
        // comparisons in stored text.
        const QString lri(QChar(0x2066));
        const QString pdi(QChar(0x2069));
        QTest::newRow("dose") << QStringLiteral("500 mg") << lri + QStringLiteral("500 mg") + pdi;
        QTest::newRow("dose in arabic")
            << QStringLiteral("كبسولة 500 mg مرتين") << QStringLiteral("كبسولة ") + lri + QStringLiteral("500 mg") + pdi + QStringLiteral(" مرتين");
        // The blank after "ml" separates the run from whatever Arabic follows, so it stays outside
        // the marks, whereas the blank between "2.5" and "ml" is part of the run.
        QTest::newRow("trailing blank in arabic kept outside")
            << QStringLiteral("ملعقة 2.5 ml ") << QStringLiteral("ملعقة ") + lri + QStringLiteral("2.5 ml") + pdi + QStringLiteral(" ");
        QTest::newRow("file name") << QStringLiteral("57_12.jpg") << lri + QStringLiteral("57_12.jpg") + pdi;
        QTest::newRow("latin in brackets") << QStringLiteral("(500 mg)") << lri + QStringLiteral("(500 mg)") + pdi;
        QTest::newRow("arabic only") << QStringLiteral("بعد الطعام") << QStringLiteral("بعد الطعام");
        QTest::newRow("empty") << QString() << QString();
    }

    void latinRunsStayLeftToRight()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(BidiText::isolateLatinRuns(text), shown);
    }

    void layoutButtonsAndTheCaptionClick()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        // Any layout files already in the folder are removed first, so finding them afterwards
        // proves that this click wrote them.
        QFile::remove(folder.filePath(QStringLiteral("5001.lt1")));
        QFile::remove(folder.filePath(QStringLiteral("5001.lt2")));
        // A hidden column has to be named in the saved layout too, or loading it could not tell
        // that the column is hidden.
        screen.drugGrid()->setColumnVisible(QStringLiteral("MedDesc"), false);
        screen.CmdSaveGrdClick();
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("5001.lt1"))));
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("5001.lt2"))));
        QFile grid(folder.filePath(QStringLiteral("5001.lt1")));
        QVERIFY(grid.open(QIODevice::ReadOnly));
        QVERIFY(grid.readAll().contains("MedDesc"));

        QVERIFY(!screen.isCustomizingLayout());
        screen.resize(1000, 600);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Aims at the caption strip of the group box, 6 pixels below its top edge. The click turns
        // layout customizing on, and the direct call of the handler below turns it off again.
        QTest::mouseClick(screen.grpMain, Qt::LeftButton, {}, QPoint(screen.grpMain->width() - 20, 6));
        QVERIFY(screen.isCustomizingLayout());
        screen.grpMainCaptionClick();
        QVERIFY(!screen.isCustomizingLayout());
    }

    // Prints through the screen into a PDF, turns that into text with pdftotext and looks for the
    // clinic, the patient, the lines and the notes. Without the tool the test is skipped.
    void thePrintedPrescriptionShowsClinicPatientAndLines()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        CUSPWELL_TEST_FOLDER(folder);
        ScreenOnFixture f;
        QVERIFY(f.start(folder));
        QVERIFY(folder.addReports({"0.fr3", "ClinicHeader.fr3"}));
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(QColor(30, 110, 170));
        const QString logoFile = folder.filePath(QStringLiteral("Archive/logo.png"));
        QVERIFY(logo.save(logoFile));
        f.db->exec(QStringLiteral("Update TableSchool Set SchoolName=:N, Address=:A, SchoolLogo=:L"),
                   {{"N", QStringLiteral("عيادة الابتسامة")}, {"A", QStringLiteral("شارع بغداد")}, {"L", logoFile}});
        f.db->exec(QStringLiteral("Update Patients Set FirstName=:F, LastName=:L Where PatID=:P"),
                   {{"F", QStringLiteral("رنا")}, {"L", QStringLiteral("حداد")}, {"P", f.patId}});
        // The data module read the clinic and the patient in start(), before the updates above
        // were made on the other connection. Without these refreshes the report would be fed the
        // old names.
        f.globals->FDQuerySchool->refresh();
        f.globals->FDQueryPatients->refresh();
        const qint64 amoxil = addDrug(*f.db);
        const qint64 brufen = f.db
                                  ->exec(QStringLiteral("Insert Into MainMed (MedName, MedCom, MedNotes, DispKind) Values "
                                                        "('Brufen', '400 mg', 'عند الألم', 'tabs')"))
                                  .lastInsertId.toLongLong();
        const qint64 other = f.db
                                 ->exec(QStringLiteral("Insert Into MainMed (MedName, MedCom) Values ('Zyrtec', '10 mg')"))
                                 .lastInsertId.toLongLong();
        TfrmMed& screen = *f.screen;
        ScriptedPrompter prompter;
        screen.loadPatient();
        // Prescription 1 holds Zyrtec; prescription 2, the one printed, Amoxil and Brufen.
        screen.CmdNewClick();
        QVERIFY(screen.drugs()->locate(QStringLiteral("ID"), other));
        screen.copyDrugRow(screen.drugs()->currentRow());
        screen.CmdNewClick();
        for (qint64 drug : {amoxil, brufen}) {
            QVERIFY(screen.drugs()->locate(QStringLiteral("ID"), drug));
            screen.copyDrugRow(screen.drugs()->currentRow());
        }
        // Set without Enter or a change of prescription, yet expected in the PDF: printing has to
        // include notes the user has only typed.
        screen.txtNotes->setText(QStringLiteral("مراجعة بعد أسبوع"));
        const qint64 printed = screen.chosenPrescription();
        QCOMPARE(screen.lines()->recordCount(), 2);

        const QString pdf = folder.filePath(QStringLiteral("prescription.pdf"));
        QString usedTemplate;
        // Takes the place of the preview window and writes the report to a file. It captures
        // locals by reference, so it is meant for the click below only. A failed QVERIFY in here
        // returns from the lambda, not from the test; a wrong use leaves usedTemplate empty, which
        // the comparison after the click catches.
        screen.setReportPresenter([&](ReportEngine& report, ReportUse use, const QString& path) {
            QVERIFY(use == ReportUse::Preview);
            usedTemplate = path;
            QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));
        });
        screen.cmdPrintClick();
        QCOMPARE(usedTemplate, TfrmMed::templatePath());
        QVERIFY(usedTemplate.endsWith(QStringLiteral("Rep/0.fr3")));
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        QCOMPARE(screen.chosenPrescription(), printed); // printing leaves it chosen
        // The report covers one prescription, but the screen's own list must not stay narrowed to
        // it afterwards, or the other prescriptions would be out of reach.
        QVERIFY(!screen.prescriptions()->isFiltered());
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_PDF"); !keep.isEmpty()) {
            // QFile::copy() does not overwrite, so an earlier file of that name has to go first.
            QFile::remove(keep);
            QFile::copy(pdf, keep);
        }
        QProcess convert;
        // "-layout" keeps words of one printed line together, and the final "-" sends the text to
        // standard output, where it is read as UTF-8.
        convert.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(convert.waitForFinished(20000));
        const QString text = QString::fromUtf8(convert.readAllStandardOutput());
        // Covers each source feeding the report: the clinic row, the patient's two names joined,
        // both drugs with strength and directions, and the prescription's notes. On failure the
        // whole extracted text is shown.
        for (const QString& expected : {QStringLiteral("عيادة الابتسامة"), QStringLiteral("رنا حداد"), QStringLiteral("Amoxil"),
                                        QStringLiteral("Brufen"), QStringLiteral("500 mg"), QStringLiteral("400 mg"),
                                        QStringLiteral("three a day"), QStringLiteral("عند الألم"),
                                        QStringLiteral("مراجعة بعد أسبوع"), QStringLiteral("وصفة طبية")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QLatin1Char('\n') + text));
        QVERIFY2(!text.contains(QStringLiteral("Zyrtec")), qPrintable(text)); // another prescription's line
    }
};

// Provides main() with the application object that the widgets need. As the class with Q_OBJECT is
// declared in a .cpp file, its generated moc code has to be included here, after the class.
QTEST_MAIN(TestPrescriptions)
#include "tst_prescriptions.moc"
