// CUSPWELL_BOTH_ENGINES
#include "chart/TfrmAddToothInfo.h"

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"

#include <QHeaderView>
#include "platform/grid/GridNavigator.h"
#include "platform/grid/LayoutCustomiser.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

namespace {
// The patient number is 100 plus the id, so patient(7) carries 107. addCard applies the same rule
// to PatNo; change both together.
RecordPatient patient(qint64 id)
{
    return {id, 100 + id, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
}

// Inserts a card straight into the table, bypassing the screen, and returns its new ID. Canal1,
// Note and the date are the same for every card, so tests tell cards apart by patient, tooth,
// count note or ID. QVariant() as a canal gives a card with no value there.
qint64 addCard(DbConnection& db, qint64 patId, const QString& tooth, const QString& countNote,
               const QVariant& canal2 = QStringLiteral("One"), const QVariant& canal3 = QStringLiteral("One"))
{
    return db
        .exec(QStringLiteral("insert into ToothInfo (PatID, PatNo, ToothNo, CountNote, CanalCounts, Canal1, Canal2, "
                             "Canal3, Note, Date) values (:P, :N, :T, :C, '3', 'Destal', :C2, :C3, 'note', :D)"),
              {{"P", patId}, {"N", 100 + patId}, {"T", tooth}, {"C", countNote}, {"C2", canal2}, {"C3", canal3},
               {"D", SqlDates::toDb(QDate(2026, 3, 1))}})
        .lastInsertId.toLongLong();
}
} // namespace

// Drives the tooth card against a real database in a folder made for each test, comparing the
// boxes with the table. A test inserts its rows, builds the card for a patient, gives it a tooth
// number and lets FormShow or show() load the list, so the tooth must be set before loading. The
// ID box ties the boxes to a row: "0" stands for a card not stored yet, another number is the row
// a save updates. A ScriptedPrompter records questions instead of waiting for a user.
class TestToothCard : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function, so login values left by one test do not leak
    // into the next.
    void init() { resetLoginValues(); }

    void theCardsCaptionTurnsTheLayoutCustomisationOn()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddToothInfo card(*db, patient(7));
        card.resize(800, 600);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* group = card.findChild<QGroupBox*>(QStringLiteral("dxLayoutGroup1"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("بطاقة السن"));
        QSplitterHandle* handle = card.splitter()->handle(1);
        // The handle must start disabled, otherwise the check after the click would pass on a
        // splitter that was movable all along.
        QVERIFY(!handle->isEnabled());
        QTest::mouseClick(group, Qt::LeftButton, {}, LayoutCustomiser::captionRect(group).center());
        QVERIFY(handle->isEnabled());
    }

    // The card closes without losing what is typed: a cell of its list being edited is written to
    // its row, and typed boxes are asked about (here kept by "نعم", which saves them).
    void theCardKeepsWhatIsTypedWhenItCloses()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 id = addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("MB2"));
        // WA_DeleteOnClose makes closing destroy the card, and the QPointer turns null when that
        // happens, which is how the test sees that the card really went.
        QPointer<TfrmAddToothInfo> card = new TfrmAddToothInfo(*db, patient(7));
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setToothNo(QStringLiteral("i16"));
        card->resize(900, 600);
        card->show();
        QVERIFY(QTest::qWaitForWindowExposed(card));
        DataGrid* grid = card->grid();
        const QModelIndex note = grid->model()->index(0, grid->columnOf(QStringLiteral("Note")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(note).center());
        // The first key goes to the grid if no editor is open yet. The editor is looked up again
        // for each character because it can come into being with the key before.
        for (const QChar c : QStringLiteral("apex")) {
            QWidget* editor = grid->indexWidget(note);
            QTest::keyClick(editor ? editor : grid, c.toLatin1());
        }
        // The cell must still be in edit here, so that the value found in the table was written by
        // the closing and not earlier.
        QVERIFY(grid->isEditing());
        QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("CmdClose")), Qt::LeftButton);
        // Deletion on close is posted as a DeferredDelete event, which waits for an event loop;
        // sending it by hand lets the next line check the result at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(card.isNull());
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        QCOMPARE(db->scalar(QStringLiteral("Select Note From ToothInfo Where ID=:ID"), {{"ID", id}}).toString(),
                 QStringLiteral("apex"));

        card = new TfrmAddToothInfo(*db, patient(7));
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setToothNo(QStringLiteral("i16"));
        card->show();
        QTest::keyClicks(card->txtCountNote, QStringLiteral(" curved"));
        // The answer is queued before close() because the question is asked inside that call.
        prompter.queueAnswer(Prompter::Answer::Yes);
        card->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(card.isNull());
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(db->scalar(QStringLiteral("Select CountNote From ToothInfo Where ID=:ID"), {{"ID", id}}).toString(),
                 QStringLiteral("MB2 curved"));
    }

    // Follows one card from empty boxes through insert to update. The i21 row belongs to the same
    // patient, so a list filtered by patient alone would fail the count of 0.
    void aToothWithoutCardsStartsNewAndSavesOneCardThenUpdatesIt()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        addCard(*db, 7, QStringLiteral("i21"), QStringLiteral("other tooth"));
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        QCOMPARE(card.idBox()->text(), QStringLiteral("0"));
        QCOMPARE(card.rowList()->recordCount(), 0);
        QCOMPARE(card.cmbDate->date(), QDate::currentDate());
        QVERIFY(card.CmbCanalCounts->currentText().isEmpty());
        QVERIFY(card.cmbCanal[0]->currentText().isEmpty());
        QVERIFY(card.txtNote->text().isEmpty());

        card.CmbCanalCounts->setEditText(QStringLiteral("2"));
        card.cmbCanal[0]->setEditText(QStringLiteral("Mezial"));
        card.txtcanalNote[0]->setText(QStringLiteral("curved"));
        // The box arrays count from 0 and the columns from 1, so cmbCanal[3] is stored in Canal4.
        // Boxes 1 and 2 stay empty here.
        card.cmbCanal[3]->setEditText(QStringLiteral("palatal"));
        card.txtCountNote->setText(QStringLiteral("2 canals"));
        card.txtNote->setText(QStringLiteral("first visit"));
        card.cmbDate->setDate(QDate(2026, 4, 2));
        card.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo Where ToothNo='i16'"), 1);
        // After the insert the ID box holds the new row's ID, which turns the next save into an
        // update instead of a second card.
        const qint64 id = card.idBox()->text().toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(card.rowList()->recordCount(), 1);

        Dataset row(db.get(), QStringLiteral("row"));
        row.setSql(QStringLiteral("Select * From ToothInfo Where ID=:ID"));
        row.setParam(QStringLiteral("ID"), id);
        row.open();
        QCOMPARE(row.asInt("PatID"), 7);
        QCOMPARE(row.asInt("PatNo"), 107);
        QCOMPARE(row.asString("PatName"), QStringLiteral("ليلى خوري"));
        QCOMPARE(row.asString("ToothNo"), QStringLiteral("i16"));
        QCOMPARE(row.asString("CanalCounts"), QStringLiteral("2"));
        QCOMPARE(row.asString("Canal1"), QStringLiteral("Mezial"));
        QCOMPARE(row.asString("Canal1Note"), QStringLiteral("curved"));
        QCOMPARE(row.asString("Canal4"), QStringLiteral("palatal"));
        QCOMPARE(row.asString("CountNote"), QStringLiteral("2 canals"));
        QCOMPARE(row.asString("Note"), QStringLiteral("first visit"));
        QCOMPARE(row.asDateTime("Date").date(), QDate(2026, 4, 2));
        // These two columns hold an empty string and not NULL. The null check is separate because
        // Qt treats a null and an empty QString as equal, so the comparisons below could not tell
        // the two apart.
        QVERIFY(!row.isNull("Sub2"));
        QVERIFY(!row.isNull("DispKind"));
        QCOMPARE(row.asString("Sub2"), QString());
        QCOMPARE(row.asString("DispKind"), QString());

        // A second save updates the card the boxes show.
        card.txtNote->setText(QStringLiteral("second visit"));
        card.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo Where ToothNo='i16'"), 1);
        QCOMPARE(db->scalar("Select Note From ToothInfo Where ID=:ID", {{"ID", id}}).toString(), QStringLiteral("second visit"));
        QCOMPARE(card.idBox()->text().toLongLong(), id);
        // No message of any kind on a plain save.
        QVERIFY(prompter.shown().isEmpty());
    }

    // Five rows go in and three match both patient and tooth; the other two miss by one key each,
    // which catches a filter that drops either condition.
    void theListHoldsOnlyThePatientsCardsOfThatToothAndShowsTheLast()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("a"));
        addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("b"));
        addCard(*db, 8, QStringLiteral("i16"), QStringLiteral("other patient"));
        addCard(*db, 7, QStringLiteral("i17"), QStringLiteral("other tooth"));
        // The rows share one date, so the date cannot decide which card is shown; the one inserted
        // last has the highest ID.
        const qint64 last = addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("c"));
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        QCOMPARE(card.rowList()->recordCount(), 3);
        for (int r = 0; r < card.rowList()->recordCount(); ++r) {
            QCOMPARE(card.rowList()->value(r, "PatID").toInt(), 7);
            QCOMPARE(card.rowList()->value(r, "ToothNo").toString(), QStringLiteral("i16"));
        }
        QCOMPARE(card.idBox()->text().toLongLong(), last);
        QCOMPARE(card.txtCountNote->text(), QStringLiteral("c"));
        QCOMPARE(card.CmbCanalCounts->currentText(), QStringLiteral("3"));
        QCOMPARE(card.cmbCanal[0]->currentText(), QStringLiteral("Destal"));
        QCOMPARE(card.cmbDate->date(), QDate(2026, 3, 1));

        card.txtCountNote->setText(QStringLiteral("c changed"));
        card.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo"), 5);
        QCOMPARE(db->scalar("Select CountNote From ToothInfo Where ID=:ID", {{"ID", last}}).toString(),
                 QStringLiteral("c changed"));

        // "حفظ جديد" stores the boxes as a fourth card of the tooth; the shown card stays as saved.
        card.txtCountNote->setText(QStringLiteral("copy"));
        card.cmdSaveNewClick();
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo Where PatID=7 And ToothNo='i16'"), 4);
        QCOMPARE(db->scalar("Select CountNote From ToothInfo Where ID=:ID", {{"ID", last}}).toString(),
                 QStringLiteral("c changed"));
        QCOMPARE(card.rowList()->recordCount(), 4);
        // The boxes move on to the copy, so a further plain save would change that card and not
        // the one it was copied from.
        const qint64 copy = card.idBox()->text().toLongLong();
        QVERIFY(copy > last);
        QCOMPARE(db->scalar("Select Canal1 From ToothInfo Where ID=:ID", {{"ID", copy}}).toString(), QStringLiteral("Destal"));
        QCOMPARE(db->scalar("Select ToothNo From ToothInfo Where ID=:ID", {{"ID", copy}}).toString(), QStringLiteral("i16"));
    }

    // The first card has no second canal and "Mezial" as the third; the second card has "One" in
    // both. Switching from the second to the first shows whether a box is reloaded even when it
    // has to become empty.
    void choosingACardInTheListShowsIt()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 first = addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("a"), QVariant(), QStringLiteral("Mezial"));
        addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("b"));
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        QCOMPARE(card.cmbCanal[1]->currentText(), QStringLiteral("One"));
        card.chooseRow(0);
        QCOMPARE(card.idBox()->text().toLongLong(), first);
        QCOMPARE(card.txtCountNote->text(), QStringLiteral("a"));
        // An empty second canal does not keep the previous card's value, the third is shown.
        QVERIFY(card.cmbCanal[1]->currentText().isEmpty());
        QCOMPARE(card.cmbCanal[2]->currentText(), QStringLiteral("Mezial"));
        QCOMPARE(card.toothNo(), QStringLiteral("i16"));
    }

    // Opens the card by writing the tooth into its box and calling show(), without setToothNo or
    // FormShow here. The text has to be in the box before show(), since that is when the list is
    // loaded.
    void theChartsWayOfOpeningReadsTheToothBoxWhenShown()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 id = addCard(*db, 7, QStringLiteral("i36"), QStringLiteral("x"));
        TfrmAddToothInfo card(*db, patient(7));
        auto* toothBox = card.findChild<QLineEdit*>(QStringLiteral("txtToothNo"));
        QVERIFY(toothBox);
        toothBox->setText(QStringLiteral("i36"));
        card.show();
        QCOMPARE(card.rowList()->recordCount(), 1);
        QCOMPARE(card.idBox()->text().toLongLong(), id);
        QCOMPARE(card.windowTitle(), QStringLiteral("بطاقة السن"));
        auto* close = card.findChild<QPushButton*>(QStringLiteral("CmdClose"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("إغلاق"));
        close->click();
        QVERIFY(!card.isVisible());
    }

    // Sets a cell through the list's model and expects the value in the table with no save called,
    // and in the matching box too, so a later save of the boxes would not bring the old text back.
    void anEditInTheListIsStoredAndShownInTheBoxes()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 id = addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("a"));
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        const int column = card.rowList()->fieldIndex(QStringLiteral("Note"));
        QVERIFY(card.rowList()->setData(card.rowList()->index(0, column), QStringLiteral("edited in the list")));
        QCOMPARE(db->scalar("Select Note From ToothInfo Where ID=:ID", {{"ID", id}}).toString(),
                 QStringLiteral("edited in the list"));
        QCOMPARE(card.txtNote->text(), QStringLiteral("edited in the list"));
        QVERIFY(prompter.shown().isEmpty());
    }

    void theGridShowsTheCardColumns()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("a"));
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        // The order counts as well as the names. Sizes are compared first because QCOMPARE leaves
        // the test on a mismatch, which keeps shown.at(i) within range in the loop.
        const QStringList expected{"Date",       "CanalCounts", "CountNote",  "Canal1", "Canal1Note",
                                   "Canal2",     "Canal2Note",  "Canal3",     "Canal3Note", "Canal4",
                                   "Canal4Note", "Note"};
        QStringList shown = card.grid()->visibleFields();
        QCOMPARE(shown.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(shown.at(i).compare(expected.at(i), Qt::CaseInsensitive) == 0, qPrintable(shown.at(i)));
        QCOMPARE(card.grid()->columnCaption(QStringLiteral("CountNote")), QStringLiteral("شرح العدد"));
        QVERIFY(!card.grid()->isColumnVisible(QStringLiteral("MainID")));
        // Opened at its own size, the list has room for six rows below the boxes.
        card.resize(card.sizeHint());
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // With rows of 24 pixels, for example, the visible part of the list must be at least 144
        // pixels high.
        QVERIFY2(card.grid()->viewport()->height() >= 6 * card.grid()->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(card.grid()->viewport()->height())));
        QVERIFY(card.sizeHint().height() <= 720); // still fits the smaller screens
    }

    // Lets the opener build the screen by name instead of calling the constructor, so the patient
    // comes from the program's current one. The row is stored under that patient's ID before the
    // window is shown.
    void theRegisteredCardIsTheCurrentPatientsAndOpensOnTheChartsTooth()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 patId = useAsProgramFolderWithPatient(folder);
        QVERIFY(patId > 0);
        const qint64 id = addCard(*db, patId, QStringLiteral("i11"), QStringLiteral("from the chart"));
        TfrmGlobals globals;
        globals.ensureConnected();
        QCOMPARE(globals.currentPatientId(), patId);
        ProgramScreens screens;
        ScreenOpener& opener = ScreenOpener::instance();
        std::unique_ptr<QWidget> window(opener.create(QStringLiteral("TfrmAddToothInfo"), opener.context()));
        auto* card = qobject_cast<TfrmAddToothInfo*>(window.get());
        QVERIFY(card);
        QCOMPARE(card->patient().patId, patId);
        QCOMPARE(card->patient().name(), QStringLiteral("Rana Haddad"));
        card->findChild<QLineEdit*>(QStringLiteral("txtToothNo"))->setText(QStringLiteral("i11"));
        card->show();
        QCOMPARE(card->idBox()->text().toLongLong(), id);
        QCOMPARE(card->txtCountNote->text(), QStringLiteral("from the chart"));
        // The window goes before the program folder is cleared, so that it does not outlive the
        // folder it works on.
        window.reset();
        setProgramFolder({});
    }

    void deletingACardInTheListShowsAnother()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 first = addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("a"));
        const qint64 last = addCard(*db, 7, QStringLiteral("i16"), QStringLiteral("b"));
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        QCOMPARE(card.idBox()->text().toLongLong(), last);
        // No answer is queued, yet the row goes, so the scripted prompter agrees to this question
        // by default.
        card.cxDBNavigator1->trigger(GridNavigator::Delete);
        QCOMPARE(prompter.shown().size(), 1); // asked first
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo Where ID=:ID", {{"ID", last}}), 0);
        // The boxes must leave the deleted row, or the next save would aim at an ID that is gone.
        QCOMPARE(card.idBox()->text().toLongLong(), first);
        QCOMPARE(card.txtCountNote->text(), QStringLiteral("a"));
    }

    // Converting "x1" with toLongLong gives 0, the same value a new card has. A save that ignored
    // the failed conversion would insert a card, so the table must stay empty and the one message
    // must name the text.
    void anIdBoxThatIsNotANumberSavesNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddToothInfo card(*db, patient(7));
        card.setToothNo(QStringLiteral("i16"));
        card.FormShow(false);
        card.idBox()->setText(QStringLiteral("x1"));
        card.CmdSaveClick();
        QCOMPARE(count(*db, "Select Count(*) From ToothInfo"), 0);
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(QStringLiteral("x1")));
    }
};

// Generates main() with a QApplication. The moc output is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestToothCard)
#include "tst_toothcard.moc"
