// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmAddLab.h"

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The patient the dialog is opened for. For id 7 the second value is 107, and the two names are
// what a saved work must carry, joined with a space, in its Name column.
RecordPatient patient(qint64 id)
{
    return {id, 100 + id, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
}

// The name of the laboratory whose ID is TfrmAddLab::kDefaultLabId. It comes with the test folder,
// so with one laboratory added the combo box holds two.
const QString kDefaultLabName = QStringLiteral("مخبر غير محدد");

// Adds a laboratory by name only and returns the ID the database assigned, so tests must use the
// returned value and not assume a number.
qint64 addLab(DbConnection& db, const QString& name)
{
    return db.exec(QStringLiteral("INSERT INTO Labs ( LabName) values (:LabName)"), {{"LabName", name}})
        .lastInsertId.toLongLong();
}

// A work as the chart raises it, delivered and posted so that a save visibly resets the flags.
qint64 addWork(DbConnection& db, qint64 patId, const QVariant& labId, const QString& text,
               const QVariant& unitPrice = 25.5, const QVariant& labPrice = 51)
{
    return db
        .exec(QStringLiteral("insert into Works (LabID, LabName, PatID, PatNO, Name, EditID, Date, GetDate, WrkText, "
                             "DentName, DentCount, UnitPrice, LabPrice, Don, Posted, Checked, Note, DrNo) values (:L, "
                             "'lab', :P, 55, 'old name', 9, :D, :G, :W, '14-15-', 2, :U, :C, 1, 1, 1, 'n', 'dr')"),
              {{"L", labId}, {"P", patId}, {"D", SqlDates::toDb(QDate(2026, 3, 6))},
               {"G", SqlDates::toDb(QDate(2026, 3, 1))}, {"W", text}, {"U", unitPrice}, {"C", labPrice}})
        .lastInsertId.toLongLong();
}
} // namespace

// Tests the dialog for one laboratory work (TfrmAddLab): the boxes hold the work named in TxtID,
// with 0 for a new one, and the list below holds the patient's works. Each test creates its own
// folder, connection and dialog, in that order, so they are destroyed in reverse and the dialog
// never outlives its database. A ScriptedPrompter, where declared, records the messages shown and
// supplies queued answers.
class TestLabWork : public QObject
{
    Q_OBJECT

private slots:
    // Only the login values are shared between tests here, so they are all that needs resetting.
    void init() { resetLoginValues(); }

    void aNewWorkShowsTheDefaults()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addLab(*db, QStringLiteral("Smile Lab"));
        TfrmAddLab dialog(*db, patient(7));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Labratory Work"));
        QCOMPARE(dialog.TxtID->text(), QStringLiteral("0"));
        QCOMPARE(dialog.cmbDate->date(), QDate::currentDate());
        QVERIFY(dialog.txtWrkText->text().isEmpty());
        QVERIFY(dialog.txtDentName->text().isEmpty());
        // The count starts empty and not at 0, so a new work cannot be saved until one is entered;
        // valuesThatAreNotNumbersSaveNothing checks that refusal.
        QVERIFY(dialog.txtDentCount->text().isEmpty());
        QVERIFY(dialog.txtNote->text().isEmpty());
        QCOMPARE(dialog.txtUnitPrice->text(), QStringLiteral("0"));
        QCOMPARE(dialog.txtLabPrice->text(), QStringLiteral("0"));
        QCOMPARE(dialog.cmbLab->currentText(), kDefaultLabName);
        QCOMPARE(dialog.cmbLab->count(), 2);
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("Button2")));
        QVERIFY(prompter.shown().isEmpty());
    }

    // Writing an ID into TxtID is itself the request to load: no other call follows, and the other
    // boxes must already hold the work when setText() returns. The chart depends on this, so the
    // box has to keep its object name.
    void settingTheIdLoadsTheWork()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 lab = addLab(*db, QStringLiteral("Smile Lab"));
        const qint64 id = addWork(*db, 7, lab, QStringLiteral("14-15-:Crowns-Zirconia"));
        TfrmAddLab dialog(*db, patient(7));
        // As the chart does it: the box found by its name, before the dialog is shown.
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("TxtID"));
        QVERIFY(box);
        box->setText(QString::number(id));
        QCOMPARE(dialog.txtWrkText->text(), QStringLiteral("14-15-:Crowns-Zirconia"));
        QCOMPARE(dialog.txtDentName->text(), QStringLiteral("14-15-"));
        QCOMPARE(dialog.txtDentCount->text(), QStringLiteral("2"));
        QCOMPARE(dialog.txtUnitPrice->text(), QStringLiteral("25.5"));
        QCOMPARE(dialog.txtLabPrice->text(), QStringLiteral("51"));
        QCOMPARE(dialog.txtNote->text(), QStringLiteral("n"));
        QCOMPARE(dialog.txtEditID->text(), QStringLiteral("9"));
        QCOMPARE(dialog.cmbDate->date(), QDate(2026, 3, 6));
        QCOMPARE(dialog.cmbGetDate->date(), QDate(2026, 3, 1));
        QCOMPARE(dialog.cmbLab->currentText(), QStringLiteral("Smile Lab"));
    }

    // The work is stored with null in LabID and in both prices. The dialog must show the default
    // laboratory and "0" for these, not an empty box or the first laboratory in the list.
    void aWorkWithoutLaboratoryOrPricesShowsLaboratory33AndZero()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        addLab(*db, QStringLiteral("Smile Lab"));
        const qint64 id = addWork(*db, 7, QVariant(), QStringLiteral("w"), QVariant(), QVariant());
        TfrmAddLab dialog(*db, patient(7));
        dialog.setWorkId(id);
        QCOMPARE(dialog.cmbLab->currentText(), kDefaultLabName);
        QCOMPARE(dialog.txtUnitPrice->text(), QStringLiteral("0"));
        QCOMPARE(dialog.txtLabPrice->text(), QStringLiteral("0"));
    }

    // Changes some boxes, saves, and then reads the whole row back. The row must hold three kinds
    // of values: those typed, those loaded and left alone (UnitPrice, EditID, GetDate), and those
    // the save always sets, which are the patient, PatNO, DrNo and the three flags.
    void savingAWorkStoresItsChanges()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 lab = addLab(*db, QStringLiteral("Smile Lab"));
        const qint64 other = addLab(*db, QStringLiteral("Ivory Lab"));
        // A work of another patient, opened by its ID, becomes this patient's when saved.
        const qint64 id = addWork(*db, 8, lab, QStringLiteral("w"));
        TfrmAddLab dialog(*db, patient(7));
        dialog.setWorkId(id);
        dialog.txtWrkText->setText(QStringLiteral("bridge"));
        dialog.txtDentCount->setText(QStringLiteral("3"));
        // 76.5 is 3 x 25.5, in line with the new count and the unit price that stays as loaded.
        dialog.txtLabPrice->setText(QStringLiteral("76.5"));
        dialog.cmbLab->setCurrentIndex(dialog.cmbLab->findText(QStringLiteral("Ivory Lab")));
        dialog.cmbDate->setDate(QDate(2026, 5, 10));
        dialog.CmdSaveClick();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        QCOMPARE(count(*db, "Select Count(*) From Works"), 1);

        Dataset row(db.get(), QStringLiteral("row"));
        row.setSql(QStringLiteral("Select * From Works Where ID=:ID"));
        row.setParam(QStringLiteral("ID"), id);
        row.open();
        QCOMPARE(row.asString("WrkText"), QStringLiteral("bridge"));
        QCOMPARE(row.asInt("DentCount"), 3);
        QCOMPARE(row.asDouble("LabPrice"), 76.5);
        QCOMPARE(row.asDouble("UnitPrice"), 25.5);
        QCOMPARE(row.asInt("LabID"), other);
        QCOMPARE(row.asString("LabName"), QStringLiteral("Ivory Lab"));
        QCOMPARE(row.asInt("PatID"), 7);
        QCOMPARE(row.asString("Name"), QStringLiteral("ليلى خوري"));
        // The save writes 0 over the stored 55. It does not take the 107 that patient(7) carries.
        QCOMPARE(row.asInt("PatNO"), 0);
        QCOMPARE(row.asString("DrNo"), QStringLiteral("0"));
        QCOMPARE(row.asInt("EditID"), 9);
        // addWork stored these flags as 1. Saving a work takes it back to not delivered, not
        // posted and not checked.
        QCOMPARE(row.asBool("Don"), false);
        QCOMPARE(row.asBool("Posted"), false);
        QCOMPARE(row.asBool("Checked"), false);
        QCOMPARE(row.asDateTime("Date").date(), QDate(2026, 5, 10));
        QCOMPARE(row.asDateTime("GetDate").date(), QDate(2026, 3, 1));
        QCOMPARE(dialog.TxtID->text().toLongLong(), id);
        // The list now holds the work, as the patient's.
        QCOMPARE(dialog.rowList()->recordCount(), 1);
    }

    // A work changed and not saved is asked about when the dialog closes; saving from the question
    // updates the work shown, as its own save button does.
    void aChangedWorkIsAskedAboutWhenTheDialogCloses()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 lab = addLab(*db, QStringLiteral("Smile Lab"));
        const qint64 id = addWork(*db, 7, lab, QStringLiteral("w"));
        TfrmAddLab dialog(*db, patient(7));
        dialog.setWorkId(id);
        dialog.show();
        // Typed as key strokes, so that the change arrives as it does from a user. The loaded note
        // is "n" and the text is added at its end, giving "n shade A2".
        QTest::keyClicks(dialog.txtNote, QStringLiteral(" shade A2"));
        // The answer has to be queued first, since the question comes while the click below is
        // still being handled.
        prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        // Exactly one message: the question. The save that follows it reports nothing more, and
        // the dialog then closes.
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(count(*db, "Select Count(*) From Works"), 1);
        QCOMPARE(db->scalar(QStringLiteral("Select Note From Works Where ID=:ID"), {{"ID", id}}).toString(),
                 QStringLiteral("n shade A2"));
    }

    // The first save inserts and puts the new ID in TxtID; the second finds that ID and updates.
    // If the box stayed at 0, the second save would add another row. The laboratory is never
    // chosen here, so the default one is stored with both its ID and its name.
    void aNewWorkIsInsertedOnceAndThenUpdated()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddLab dialog(*db, patient(7));
        dialog.txtWrkText->setText(QStringLiteral("crown"));
        dialog.txtDentCount->setText(QStringLiteral("1"));
        dialog.txtLabPrice->setText(QStringLiteral("40"));
        dialog.cmbGetDate->setDate(QDate(2026, 6, 1));
        dialog.CmdSaveClick();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        QCOMPARE(count(*db, "Select Count(*) From Works"), 1);
        const qint64 id = dialog.TxtID->text().toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(db->scalar("Select LabID From Works Where ID=:ID", {{"ID", id}}).toInt(), TfrmAddLab::kDefaultLabId);
        QCOMPARE(db->scalar("Select LabName From Works Where ID=:ID", {{"ID", id}}).toString(), kDefaultLabName);
        QCOMPARE(db->scalar("Select EditID From Works Where ID=:ID", {{"ID", id}}).toInt(), 0);
        QCOMPARE(SqlDates::fromDb(db->scalar("Select GetDate From Works Where ID=:ID", {{"ID", id}})).date(),
                 QDate(2026, 6, 1));
        QCOMPARE(dialog.rowList()->recordCount(), 1);

        dialog.txtWrkText->setText(QStringLiteral("crown, shade A2"));
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Works"), 1);
        QCOMPARE(db->scalar("Select WrkText From Works Where ID=:ID", {{"ID", id}}).toString(),
                 QStringLiteral("crown, shade A2"));
    }

    // Saving as new inserts the boxes' contents under a new ID. The changed text goes only to the
    // copy, the untouched laboratory and count go with it, and the dialog then shows the copy, so
    // a later save would change that one.
    void saveNewStoresACopyAndLeavesTheLoadedWork()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 lab = addLab(*db, QStringLiteral("Smile Lab"));
        const qint64 id = addWork(*db, 7, lab, QStringLiteral("original"));
        TfrmAddLab dialog(*db, patient(7));
        dialog.setWorkId(id);
        dialog.txtWrkText->setText(QStringLiteral("remake"));
        dialog.cmdSaveNewClick();
        QCOMPARE(count(*db, "Select Count(*) From Works"), 2);
        QCOMPARE(db->scalar("Select WrkText From Works Where ID=:ID", {{"ID", id}}).toString(), QStringLiteral("original"));
        const qint64 copy = dialog.TxtID->text().toLongLong();
        QVERIFY(copy > id);
        QCOMPARE(db->scalar("Select WrkText From Works Where ID=:ID", {{"ID", copy}}).toString(), QStringLiteral("remake"));
        QCOMPARE(db->scalar("Select LabID From Works Where ID=:ID", {{"ID", copy}}).toLongLong(), lab);
        QCOMPARE(db->scalar("Select DentCount From Works Where ID=:ID", {{"ID", copy}}).toInt(), 2);
        QCOMPARE(dialog.txtWrkText->text(), QStringLiteral("remake"));
    }

    void theListHoldsThePatientsWorksAndADoubleClickLoadsOne()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 lab = addLab(*db, QStringLiteral("Smile Lab"));
        const qint64 first = addWork(*db, 7, lab, QStringLiteral("first"));
        addWork(*db, 8, lab, QStringLiteral("other patient"));
        const qint64 second = addWork(*db, 7, lab, QStringLiteral("second"));
        TfrmAddLab dialog(*db, patient(7));
        dialog.setWorkId(second);
        QCOMPARE(dialog.rowList()->recordCount(), 2);
        // The order of the list is not assumed: with exactly two works, the first is in row 0 or
        // else in row 1.
        const int row = dialog.rowList()->value(0, "ID").toLongLong() == first ? 0 : 1;
        // Moving in the list alone does not load.
        dialog.rowList()->setCurrentRow(row);
        QCOMPARE(dialog.txtWrkText->text(), QStringLiteral("second"));
        // Loading needs the double click. If merely moving through the list loaded a work, unsaved
        // text in the boxes would be replaced.
        dialog.cxGrid1DBTableView1DblClick(row);
        QCOMPARE(dialog.TxtID->text().toLongLong(), first);
        QCOMPARE(dialog.txtWrkText->text(), QStringLiteral("first"));
        const QStringList shown = dialog.grid()->visibleFields();
        QCOMPARE(shown.size(), 7);
        QCOMPARE(dialog.grid()->columnCaption(QStringLiteral("DentName")), QStringLiteral("Tooth No."));
    }

    // Each row puts one unusable text in one box of an otherwise valid new work. An empty count is
    // refused like a word, and "12x" and "7a" must not be read as 12 and 7 from their leading
    // digits.
    void valuesThatAreNotNumbersSaveNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("count") << "txtDentCount" << "two";
        QTest::newRow("empty count") << "txtDentCount" << "";
        QTest::newRow("cost") << "txtLabPrice" << "12x";
        QTest::newRow("id") << "TxtID" << "7a";
    }

    void valuesThatAreNotNumbersSaveNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddLab dialog(*db, patient(7));
        dialog.txtWrkText->setText(QStringLiteral("typed"));
        dialog.txtDentCount->setText(QStringLiteral("1"));
        dialog.findChild<QLineEdit*>(box)->setText(text);
        // Anything shown while the boxes were being filled is dropped, so the single message
        // counted below comes from the save.
        prompter.clear();
        dialog.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From Works"), 0);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(dialog.txtWrkText->text(), QStringLiteral("typed"));
    }

    // Opens the dialog by its name through ScreenOpener, as the program does, and not with its
    // constructor. The patient must then come from the globals, which have to be connected to the
    // program folder first.
    void theRegisteredDialogIsTheCurrentPatientsAndLoadsTheChartsWork()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = useAsProgramFolderWithPatient(folder);
        QVERIFY(patId > 0);
        const qint64 id = addWork(*db, patId, TfrmAddLab::kDefaultLabId, QStringLiteral("from the chart"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.currentPatientId(), patId);
        ProgramScreens screens;
        ScreenOpener& opener = ScreenOpener::instance();
        std::unique_ptr<QWidget> window(opener.create(QStringLiteral("TfrmAddLab"), opener.context()));
        // Gives null if the opener created some other kind of window, which the check below
        // catches.
        auto* dialog = qobject_cast<TfrmAddLab*>(window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->patient().patId, patId);
        dialog->findChild<QLineEdit*>(QStringLiteral("TxtID"))->setText(QString::number(id));
        QCOMPARE(dialog->txtWrkText->text(), QStringLiteral("from the chart"));
        QCOMPARE(dialog->rowList()->recordCount(), 1);
        // The dialog is destroyed here, while the globals and the program folder it works with are
        // still in place.
        window.reset();
        setProgramFolder({});
    }

    // Adds a work through the list's navigator and not through the boxes. Only the text is
    // entered; on posting, the row must already have the patient, the default laboratory 33 and
    // the starting values for Posted and EditID.
    void aWorkAddedInTheListIsThePatients()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddLab dialog(*db, patient(7));
        dialog.cxDBNavigator1->trigger(GridNavigator::Insert);
        dialog.rowList()->setValue(QStringLiteral("WrkText"), QStringLiteral("added in the list"));
        dialog.rowList()->post();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        QCOMPARE(count(*db, "Select Count(*) From Works Where PatID=7 And LabID=33 And Posted=0 And EditID=0"), 1);
        QCOMPARE(db->scalar("Select WrkText From Works").toString(), QStringLiteral("added in the list"));
        // Deleting it in the list removes it from the table at once.
        dialog.cxDBNavigator1->trigger(GridNavigator::Delete);
        QCOMPARE(count(*db, "Select Count(*) From Works"), 0);
    }

    // The work is deleted behind the dialog's back, so the update finds no row. SaveRecord() must
    // then return false with one message, must not insert the work again, and must leave the typed
    // text in the boxes.
    void savingAWorkThatIsGoneSaysSo()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 id = addWork(*db, 7, TfrmAddLab::kDefaultLabId, QStringLiteral("w"));
        TfrmAddLab dialog(*db, patient(7));
        dialog.setWorkId(id);
        db->exec("Delete From Works Where ID=:ID", {{"ID", id}});
        dialog.txtWrkText->setText(QStringLiteral("changed"));
        QVERIFY(!dialog.SaveRecord());
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(count(*db, "Select Count(*) From Works"), 0);
        QCOMPARE(dialog.txtWrkText->text(), QStringLiteral("changed"));
        // An unchanged existing work is not mistaken for a gone one.
        const qint64 kept = addWork(*db, 7, TfrmAddLab::kDefaultLabId, QStringLiteral("w"));
        dialog.setWorkId(kept);
        QVERIFY(dialog.SaveRecord());
        // The first save still alters the row, since it resets the flags addWork set; this second
        // one changes nothing at all. MySQL by default counts only rows whose values changed, so a
        // count of 0 alone does not prove that the work is gone. The message count stays at 1 from
        // the first part.
        QVERIFY(dialog.SaveRecord());
        QCOMPARE(prompter.shown().size(), 1);
    }
};

QTEST_MAIN(TestLabWork)
#include "tst_labwork.moc"
