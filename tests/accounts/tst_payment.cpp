// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmAddPayment.h"

#include "data/LoginValues.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/KeyedUpdate.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QDateEdit>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The second value stays apart from the id (7 gives 107), so the checks for PatID 7 would fail if
// the two were swapped. The two name parts come back in saved rows joined by one space.
RecordPatient patient(qint64 id)
{
    return {id, 100 + id, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
}

// A dialog over the patient's notes, to try the pattern's own behaviour: saving keeps the dialog open.
class NotesDialog : public RecordDialog
{
public:
    NotesDialog(DbConnection& db, const RecordPatient& p)
        : RecordDialog(1007, db, p)
    {
        // Member initialisers run before this body, so note already exists when it joins the
        // layout.
        boxesLayout()->addWidget(note);
    }
    // Parented to the dialog, which therefore deletes it. The base class is complete by the time
    // this initialiser runs, so "this" can serve as the parent.
    QLineEdit* note = new QLineEdit(this);

protected:
    // P1 selects the patient. A test rebinds it to 8, a patient without notes, to empty the list.
    QString rowListSql() const override { return QStringLiteral(" Select * From Notes  Where PatID=:P1 Order By ID"); }
    void NewRecord() override { note->clear(); }
    void ReadRecord() override { note->setText(rowList()->asString(QStringLiteral("Notes"))); }
    // An id of 0 or less means the record isn't stored yet: it is inserted and the generated key
    // returned. A positive id updates that row and comes back unchanged. Saving twice therefore
    // gives one row only if the returned key becomes the dialog's id.
    qint64 writeRow(qint64 id) override
    {
        if (id <= 0)
            return db().exec("insert into Notes (PatID, PatName, Notes, Date) values (:P, :N, :T, :D)",
                             {{"P", patient().patId}, {"N", patient().name()}, {"T", note->text()},
                              {"D", SqlDates::toDb(QDate::currentDate())}})
                .lastInsertId.toLongLong();
        // Only the text changes here. The patient, the name and the date keep what the insert
        // wrote.
        db().exec("update Notes set Notes=:T Where ID=:ID", {{"T", note->text()}, {"ID", id}});
        return id;
    }
};

} // namespace

// Exercises the record dialogs against a database in a folder made anew for each test. NotesDialog
// shows the shared saving pattern on a small table, then TfrmAddPayment is tried with new,
// corrected, copied, vanished and invalid payments. The tests call the dialogs' handlers directly
// and check both the boxes and the stored rows.
class TestPayment : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test. User 3 is the value that the stored payment must later
    // carry in DrID.
    void init() { G().GUserID = 3; G().GClinicID = 1; }

    void recordDialogSavesNewThenUpdates()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        NotesDialog dialog(*db, patient(7));
        dialog.FormShow(true);
        // Zero is the id of an unsaved record, which sends the first save to the insert in
        // writeRow.
        QCOMPARE(dialog.idBox()->text(), QStringLiteral("0"));
        dialog.note->setText("first");
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 1);
        QVERIFY(dialog.idBox()->text().toInt() > 0);
        dialog.note->setText("second");
        dialog.CmdSaveClick();
        // Still one row: the id box took the key of the first save, so the second went through the
        // update.
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 1);
        QCOMPARE(db->scalar("Select Notes From Notes").toString(), QStringLiteral("second"));
        dialog.cmdSaveNewClick(); // a copy
        QCOMPARE(count(*db, "Select Count(*) From Notes"), 2);
        QCOMPARE(db->scalar("Select PatName From Notes Where ID=1").toString(), QStringLiteral("ليلى خوري"));
        QVERIFY(prompter.shown().isEmpty());
    }

    // If the id of the vanished row stayed in the box, the save would update row 1 and replace
    // 'kept' with 'new'. With the id back at 0 it inserts instead.
    void newRecordPutsTheIdBackToZero()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        db->exec("insert into Notes (PatID, Notes) values (7, 'kept')");
        NotesDialog dialog(*db, patient(7));
        dialog.FormShow(false);
        QVERIFY(dialog.idBox()->text().toInt() > 0);
        dialog.rowList()->close(); // the list empties (another patient, a reload ...)
        // Patient 8 has no notes, so reopening the list with this parameter leaves it empty.
        dialog.rowList()->setParam("P1", 8);
        dialog.rowList()->open();
        QCOMPARE(dialog.idBox()->text(), QStringLiteral("0"));
        dialog.note->setText("new");
        dialog.CmdSaveClick();
        QCOMPARE(db->scalar("Select Notes From Notes Where ID=1").toString(), QStringLiteral("kept"));
    }

    void opensOnANewPayment()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        TfrmAddPayment dialog(*db, patient(7));
        dialog.FormShow(false);
        QCOMPARE(dialog.CmbDate->date(), QDate::currentDate());
        QCOMPARE(dialog.txtDep->text(), QStringLiteral("0"));
        QCOMPARE(dialog.txtDel->text(), QStringLiteral("0"));
        QCOMPARE(dialog.txtNo->text(), QStringLiteral("0"));
        QVERIFY(dialog.txtNote->text().isEmpty());
        // Plain saving corrects a chosen row, and none is chosen yet. Only Save New is of use
        // here.
        QVERIFY(!dialog.saveButton()->isEnabled());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("اضافة دفعة"));
    }

    void saveNewStoresThePaymentAndCloses()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        TfrmAddPayment dialog(*db, patient(7));
        dialog.FormShow(false);
        dialog.txtDep->setText("100");
        // Unlike NotesDialog, which stays open after saving, this dialog closes with Accepted once
        // the payment is stored.
        dialog.cmdSaveNewClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        Dataset row(db.get(), "row");
        row.setSql("Select * From Accounts");
        row.open();
        QCOMPARE(row.recordCount(), 1);
        // Only Dep was typed. The values checked below come from the dialog's defaults, the
        // patient and the logged-in user.
        QCOMPARE(row.asDouble("Dep"), 100.0);
        QCOMPARE(row.asDouble("Del"), 0.0);
        QCOMPARE(row.asString("No"), QStringLiteral("0"));
        QCOMPARE(row.asDouble("Wit"), 0.0);
        QCOMPARE(row.asInt("MainID"), 0);
        QCOMPARE(row.asInt("Posted"), 0);
        QCOMPARE(row.asInt("PatID"), 7);
        QCOMPARE(row.asInt("DrID"), 3);
        QCOMPARE(row.asString("AccName"), QStringLiteral("ليلى خوري"));
        QCOMPARE(row.asDateTime("Date").date(), QDate::currentDate());
    }

    void correctingARowKeepsItsInvoiceNumber()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // The row starts as posted (Posted 1) and with verNo 5, so the test can tell what a
        // correction resets from what it keeps.
        db->exec("Insert Into Accounts (PatID, MainID, Dep, Del, Wit, Posted, Checked, verNo, Date) Values (7, 0, 50, 0, 0, 1, 0, 5, :D)",
                 {{"D", SqlDates::toDb(QDate(2026, 2, 1))}});
        TfrmAddPayment dialog(*db, patient(7));
        dialog.FormShow(false);
        dialog.chooseRow(0); // the user picks the row in the list
        QVERIFY(dialog.saveButton()->isEnabled());
        QCOMPARE(dialog.txtDep->text(), QStringLiteral("50"));
        dialog.txtDep->setText("75.5");
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Accounts"), 1);
        QCOMPARE(db->scalar("Select Dep From Accounts").toDouble(), 75.5);
        QCOMPARE(db->scalar("Select verNo From Accounts").toInt(), 5);
        // The correction takes the row from posted back to unposted, while its number and its
        // February date stay.
        QCOMPARE(db->scalar("Select Posted From Accounts").toInt(), 0);
        QCOMPARE(SqlDates::fromDb(db->scalar("Select Date From Accounts")).date(), QDate(2026, 2, 1));
    }

    // The row disappears between choosing and saving, so the update finds nothing to change. The
    // user must get one message, keep the typed 75, and no row may be inserted in place of the
    // deleted one.
    void correctingARowDeletedMeanwhileIsRefused()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec("Insert Into Accounts (PatID, MainID, Dep, Del, Wit, Posted, Checked, Date) Values (7, 0, 50, 0, 0, 0, 0, :D)",
                 {{"D", SqlDates::toDb(QDate(2026, 2, 1))}});
        TfrmAddPayment dialog(*db, patient(7));
        dialog.FormShow(false);
        dialog.chooseRow(0);
        db->exec("Delete From Accounts"); // another workstation
        dialog.txtDep->setText("75");
        dialog.CmdSaveClick();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.lastText(), KeyedUpdate::rowGoneMessage());
        QCOMPARE(dialog.txtDep->text(), QStringLiteral("75"));
        QCOMPARE(count(*db, "Select Count(*) From Accounts"), 0);
    }

    void saveNewOfAChosenRowMakesACopy()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        db->exec("Insert Into Accounts (PatID, MainID, Dep, Del, Wit, Posted, Checked, Date) Values (7, 0, 50, 0, 0, 0, 0, :D)",
                 {{"D", SqlDates::toDb(QDate(2026, 2, 1))}});
        TfrmAddPayment dialog(*db, patient(7));
        dialog.FormShow(false);
        dialog.chooseRow(0);
        dialog.cmdSaveNewClick();
        // Both rows hold 50: the chosen one is untouched, and the copy was saved under a new key
        // from the boxes it had filled.
        QCOMPARE(count(*db, "Select Count(*) From Accounts Where Dep=50"), 2);
    }

    // The text must be refused before anything is written, with a message that quotes it, and the
    // dialog must not close as accepted.
    void anAmountThatIsNotANumberIsShownAndTheDialogStays()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddPayment dialog(*db, patient(7));
        dialog.FormShow(false);
        dialog.txtDep->setText("abc");
        dialog.cmdSaveNewClick();
        QCOMPARE(count(*db, "Select Count(*) From Accounts"), 0);
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains("abc"));
        QVERIFY(dialog.result() != int(QDialog::Accepted));
        QCOMPARE(dialog.txtDep->text(), QStringLiteral("abc")); // what was typed stays
    }
};

// The class with Q_OBJECT is defined in this source file, so moc's output has to be included here,
// after the definition.
QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
