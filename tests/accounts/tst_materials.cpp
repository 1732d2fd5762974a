// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmMatAcc.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/LookupDialog.h"
#include "platform/dialogs/Prompter.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 kDist = 7;  // a patient and a laboratory have the same id
// The second distributor. Its rows show whether a total or a list is limited to the one chosen,
// and give the lookups something to find elsewhere.
constexpr qint64 kOther = 8;

// A moment in 2026 in the form the database stores, at nine in the morning unless told otherwise.
// at(3, 31, 23, 59) is the last minute of March, and at(4, 1, 0, 0) is the first one after it.
QVariant at(int month, int day, int hour = 9, int minute = 0)
{
    return SqlDates::toDb(QDateTime(QDate(2026, month, day), QTime(hour, minute)));
}

// The eight totals in one fixed order: purchases, payments, discount and balance of the new rows,
// then the same four of the posted ones. A balance is purchases less payments less discount, as in
// 150 - 70 - 5 = 75.
QStringList boxes(const TfrmMatAcc& s)
{
    return {s.txtTotEditNew->text(), s.txtTotDep->text(), s.txtTotDel->text(), s.txtBalance->text(),
            s.txtTotEditOld->text(), s.txtTotDepOld->text(), s.txtTotDelOld->text(), s.txtOldBalance->text()};
}

} // namespace

// The tests share one small set of rows from init(), whose amounts are chosen so that a row
// counted wrongly shows up in a total. Most expected figures below are sums over those rows, so
// changing an amount there means working them out again.
class tst_Materials : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Declared after the folder whose database it connects to, so that it is destroyed first.
    std::unique_ptr<TfrmGlobals> m_globals;
    // One prompter serves the whole run, so init() clears it before each test.
    ScriptedPrompter m_prompter;

    // The distributor over March 2026.
    void showMarch(TfrmMatAcc& screen, qint64 id = kDist)
    {
        // When this fails it leaves just this helper. The calling test is marked as failed but
        // carries on.
        QVERIFY(screen.selectDistributor(id));
        // Changing a date box brings the totals up to date but leaves the lists alone, which is
        // why DoView() follows.
        screen.CmbFDate->setDate(QDate(2026, 3, 1));
        screen.CmbLDate->setDate(QDate(2026, 3, 31));
        screen.DoView();
    }

private slots:
    // Runs before every test and data row. The scripted prompter is put in place before a screen
    // exists, so that no real dialog can open and wait for a user.
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();

        exec(*m_f, QStringLiteral("Insert Into Orders (ID, OrderName, FullName) Values (7, 'Dental Supply', 'Dental Supply Co')"));
        exec(*m_f, QStringLiteral("Insert Into Orders (ID, OrderName, FullName) Values (8, 'Medi Trade', 'Medi Trade Ltd')"));
        // The placeholders are, in order, distributor id, name, code, material, units received,
        // unit price, total, date and posted. The new March rows of distributor 7 come to 100 + 50
        // = 150, and its posted one to 30.
        const QString mat = QStringLiteral("Insert Into Mat (OrdID, OrderName, MatNo, MatName, unit, totIn, totout, UnitPrice,"
                                           " TotPrice, Date, Posted, Del) Values (?, ?, ?, ?, 'box', ?, 0, ?, ?, ?, ?, 0)");
        exec(*m_f, mat, {kDist, "Dental Supply", "C1", "Composite Resin A2", 10, 10, 100, at(3, 5), 0});
        exec(*m_f, mat, {kDist, "Dental Supply", "G1", "Gloves", 20, 2.5, 50, at(3, 31, 23, 59), 0}); // the To day, late
        // A range that ended at the start of its last day would lose this row, and the purchases
        // would be 100 instead of 150.
        exec(*m_f, mat, {kDist, "Dental Supply", "C2", "Composite Resin A3", 3, 10, 30, at(3, 2), 1});
        // The first minute outside March. Its 999 would turn the purchases into 1149 if the range
        // reached too far.
        exec(*m_f, mat, {kDist, "Dental Supply", "C1", "Composite Resin A2", 1, 10, 999, at(4, 1, 0, 0), 0}); // after
        exec(*m_f, mat, {kOther, "Medi Trade", "X9", "Xray Film", 1, 20, 20, at(3, 5), 0});
        exec(*m_f, mat, {kOther, "Medi Trade", "B5", "Bond Agent", 1, 30, 30, at(3, 6), 0});
        // The values are id, MainID, date, Wit, Del and posted. New payments of distributor 7 are
        // 40 + 20 + 10 = 70 with a discount of 5; the posted one is 15 with a discount of 1.
        const QString money = QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted) Values (?, ?, ?, 0, ?, ?, ?)");
        exec(*m_f, money, {kDist, 20, at(3, 6), 40, 5, 0});
        exec(*m_f, money, {kDist, 20, at(3, 7), 20, 0, 0});
        exec(*m_f, money, {kDist, 20, at(3, 31, 23, 59), 10, 0, 0}); // the To day, late
        exec(*m_f, money, {kDist, 20, at(3, 3), 15, 1, 1});
        // This row and the next carry the distributor's id under another MainID. Their large
        // amounts would show at once in a total that filtered by id alone: 70 would become 1070 or
        // 2070.
        exec(*m_f, money, {kDist, 0, at(3, 6), 1000, 100, 0});  // the patient 7
        exec(*m_f, money, {kDist, 10, at(3, 6), 2000, 200, 0}); // the laboratory 7
        exec(*m_f, money, {kOther, 20, at(3, 6), 3, 0, 0});

        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
    }

    // Detaches the prompter, then releases the globals before the folder with their database. The
    // process-wide folder and login values are cleared last.
    void cleanup()
    {
        Prompter::setInstance(nullptr);
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    void opening()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        QCOMPARE(screen.windowTitle(), QStringLiteral("مواد العيادة"));
        QCOMPARE(screen.cmbOrders->count(), 2);
        // No distributor has been chosen yet, so this is the one the screen starts with.
        QCOMPARE(screen.distributorId(), kDist);
        QCOMPARE(screen.CmbLDate->date(), QDate::currentDate());
        QCOMPARE(screen.CmbFDate->date(), QDate::currentDate().addDays(-30));
        QVERIFY(screen.Opt0->isChecked());
    }

    // Checks the sums for a mixed distributor, for one without posted rows and for an empty range.
    void newAndOldTotalsOfTheDistributorOnly()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        // The rows of 5 and 31 March. The posted row is left out by the view of new rows, the
        // April row by the range.
        QCOMPARE(screen.ledgerMat().table().recordCount(), 2);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 3); // neither the patient's nor the laboratory's row
        // purchases 150, payments 70, discount 5, balance 75; old 30 - (15 + 1)
        QCOMPARE(boxes(screen), (QStringList{"150", "70", "5", "75", "30", "15", "1", "14"}));

        QVERIFY(screen.selectDistributor(kOther));
        // The range is still March: 20 + 30 = 50 bought, 3 paid, 47 open. With nothing posted the
        // old boxes read "0" and are not blank.
        QCOMPARE(boxes(screen), (QStringList{"50", "3", "0", "47", "0", "0", "0", "0"}));

        // A range without rows.
        QVERIFY(screen.selectDistributor(kDist));
        // No DoView() is called, because the boxes follow the date boxes by themselves. The old
        // figures are bound to the range too: the 30 posted in March is gone here.
        screen.CmbFDate->setDate(QDate(2025, 1, 1));
        screen.CmbLDate->setDate(QDate(2025, 1, 31));
        QCOMPARE(boxes(screen), (QStringList{"0", "0", "0", "0", "0", "0", "0", "0"}));
    }

    void viewChoices()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        // Opt1 lists the posted rows: one material and one payment in March.
        screen.Opt1->setChecked(true);
        screen.DoView();
        QCOMPARE(screen.ledgerMat().table().recordCount(), 1);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 1);
        // The totals do not follow the view.
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("150"));

        screen.RadioButton1->setChecked(true);
        // setChecked() does not emit clicked(), so the handler is called by hand.
        screen.RadioButton1Click();
        // New and posted together: 2 + 1 materials and 3 + 1 payments. The range still holds, or
        // the April row would make it 4 materials.
        QCOMPARE(screen.ledgerMat().table().recordCount(), 3);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 4);
        // The next reload lists the new rows again.
        screen.DoView();
        QCOMPARE(screen.ledgerMat().table().recordCount(), 2);
    }

    void changingTheRangeUpdatesOnlyTheTotals()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        // Cuts off the last day, and with it the gloves at 50 and the payment of 10: 150 becomes
        // 100 and 70 becomes 60. The list keeps its two rows until the next reload.
        screen.CmbLDate->setDate(QDate(2026, 3, 30));
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("100"));
        QCOMPARE(screen.txtTotDep->text(), QStringLiteral("60"));
        QCOMPARE(screen.ledgerMat().table().recordCount(), 2);
    }

    void postingThreePaymentsAndTwoMaterials()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        // The question comes up inside the click, so the answer has to be queued before it.
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdPostClick();
        QCOMPARE(m_prompter.shown().first().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        // Three payments posted now and one posted from the start make 4; for the materials below
        // it is 2 + 1 = 3.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where PatID=7 And MainID=20 And Posted=1")).toInt(), 4);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where OrdID=7 And Posted=1")).toInt(), 3);
        // The patient's and the laboratory's rows of the same id, and rows outside the range, stay new.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where PatID=7 And MainID<>20 And Posted=0")).toInt(), 2);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where OrdID=7 And Posted=0")).toInt(), 1);
        // What was new has been added to the old: 30 + 150 = 180, 15 + 70 = 85, 1 + 5 = 6, and 180
        // - 85 - 6 = 89.
        QCOMPARE(boxes(screen), (QStringList{"0", "0", "0", "0", "180", "85", "6", "89"}));
        // The lists are reloaded: nothing new is left to show.
        QCOMPARE(screen.ledgerMat().table().recordCount(), 0);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 0);
    }

    // Posting first has to save what is still pending. One payment that cannot be saved must stop
    // the payments and the materials alike, which is why both tables are counted afterwards.
    void postingIsAllOrNothing()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        GridLedger& acc = screen.ledgerAcc();
        acc.table().setValue(0, QStringLiteral("Wit"), QStringLiteral("forty")); // cannot be saved
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdPostClick();
        // The count of 1 here and in the next check is the row init() stored as posted.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where Posted=1")).toInt(), 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where Posted=1")).toInt(), 1);
        QVERIFY(m_prompter.lastText().startsWith(QStringLiteral("لم يرحل شيء")));

        // Answering No posts nothing either.
        acc.table().setValue(0, QStringLiteral("Wit"), 40);
        m_prompter.queueAnswer(Prompter::Answer::No);
        screen.CmdPostClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where Posted=1")).toInt(), 1);
    }

    // Follows a new row from the grid's table into the database, once for a payment and once for a
    // material, and checks the columns that the screen fills in by itself.
    void newRowsAreSavedForTheDistributor()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        GridLedger& acc = screen.ledgerAcc();
        const int row = acc.appendRow();
        acc.table().setValue(row, QStringLiteral("Wit"), 25);
        acc.table().setValue(row, QStringLiteral("No"), QStringLiteral("R-17"));
        // Dated inside the range shown, so that the payment counts towards the total: 70 + 25 =
        // 95.
        acc.table().setValue(row, QStringLiteral("Date"), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        QVERIFY(acc.commit(row));
        // A stored row has a database id of 1 or more, so the key is read after the commit.
        const qint64 id = acc.keyOf(row);
        QVERIFY(id >= 1);
        // None of the columns checked from here to DrID was typed. AccName takes the distributor's
        // short name and PatName the full one.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select PatID From Accounts Where ID=?"), {id}).toLongLong(), kDist);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select MainID From Accounts Where ID=?"), {id}).toInt(), 20);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select AccName From Accounts Where ID=?"), {id}).toString(), QStringLiteral("Dental Supply"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select PatName From Accounts Where ID=?"), {id}).toString(), QStringLiteral("Dental Supply Co"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DrID From Accounts Where ID=?"), {id}).toInt(), 3);
        QCOMPARE(screen.txtTotDep->text(), QStringLiteral("95"));

        // A material row: the total rule with the discount when the discount cell is left.
        GridLedger& mat = screen.ledgerMat();
        const int m = mat.appendRow();
        mat.table().setValue(m, QStringLiteral("MatName"), QStringLiteral("Impression Tray"));
        mat.table().setValue(m, QStringLiteral("Date"), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
        mat.table().setValue(m, QStringLiteral("totIn"), 4);
        mat.table().setValue(m, QStringLiteral("UnitPrice"), 5);
        mat.table().setValue(m, QStringLiteral("Del"), 2);
        // Stands for the user leaving the cell. It works out the total, 4 x 5 - 2 = 18, and also
        // stores the row, which is why the key can be read without a commit.
        mat.cellLeft(m, QStringLiteral("Del"));
        const qint64 matId = mat.keyOf(m);
        QVERIFY(matId >= 1);
        QCOMPARE(mat.table().value(m, QStringLiteral("TotPrice")).toDouble(), 18.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotPrice From Mat Where id=?"), {matId}).toDouble(), 18.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Del From Mat Where id=?"), {matId}).toDouble(), 2.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select OrdID From Mat Where id=?"), {matId}).toLongLong(), kDist);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select OrderName From Mat Where id=?"), {matId}).toString(), QStringLiteral("Dental Supply"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select VerNo From Mat Where id=?"), {matId}).toInt(), 0);
        // The second commit updates the same row; the total leaves the purchases at 150 + 18.
        mat.table().setValue(m, QStringLiteral("rem"), QStringLiteral("blue"));
        QVERIFY(mat.commit(m));
        // Still one row: once a row has its key, a commit updates it and does not insert it again.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where MatName='Impression Tray'")).toInt(), 1);
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("168"));

        // Deleting a row deletes it from the database.
        mat.table().setCurrentRow(m);
        QVERIFY(mat.deleteRow(m));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where id=?"), {matId}).toInt(), 0);
        // The 18 is taken off again: 168 - 18 = 150.
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("150"));
    }

    // The rows cover where a match is found (at the chosen distributor, elsewhere or nowhere), by
    // code or by part of a name, and in each case whether a dialog is needed to choose.
    void lookups_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pick");       // -2: no dialog expected; -1: the dialog is cancelled
        QTest::addColumn<int>("offered");    // rows the dialog offers
        QTest::addColumn<QString>("name");   // MatName afterwards
        QTest::addColumn<double>("price");   // UnitPrice afterwards (0: empty)
        // Stored as "G1": letter case does not matter for codes, nor for names in the rows below.
        QTest::newRow("code at the chosen") << "MatNo" << "g1" << -2 << 0 << "Gloves" << 2.5;
        QTest::newRow("code elsewhere") << "MatNo" << "X9" << -2 << 0 << "Xray Film" << 20.0;
        // An unknown code leaves the name and the price empty and asks nothing.
        QTest::newRow("code nowhere") << "MatNo" << "Q7" << -2 << 0 << "" << 0.0;
        QTest::newRow("one name at the chosen") << "MatName" << "GLOV" << -2 << 0 << "Gloves" << 2.5;
        // Three rows are offered for two names, because the dialog lists purchases: the new A2,
        // the posted A3 and the A2 of April. The view and the range on screen therefore do not
        // limit it. Pick 1 has to land on A3, so the order of the offer matters as well.
        QTest::newRow("two names at the chosen") << "MatName" << "resin" << 1 << 3 << "Composite Resin A3" << 10.0;
        QTest::newRow("one name elsewhere") << "MatName" << "bond" << -2 << 0 << "Bond Agent" << 30.0;
        // Cancelling keeps the text as typed and fills nothing in.
        QTest::newRow("dialog cancelled") << "MatName" << "resin" << -1 << 3 << "resin" << 0.0;
        QTest::newRow("no name") << "MatName" << "amalgam" << -2 << 0 << "amalgam" << 0.0;
    }
    // Calls the lookup directly on a new row, without the grid. The walk by keyboard has its own
    // test below.
    void lookups()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QFETCH(int, offered);
        QFETCH(QString, name);
        QFETCH(double, price);
        ScriptedLookup lookup;
        // Nothing is queued when no dialog is expected; the size check on offered() then shows
        // that none was opened.
        if (pick >= 0)
            lookup.queuePick(pick);
        else if (pick == -1)
            lookup.queueCancel();
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        GridLedger& mat = screen.ledgerMat();
        const int row = mat.appendRow();
        mat.table().setValue(row, field, typed);
        screen.lookUpMaterial(row, field);
        QCOMPARE(lookup.offered().size(), pick == -2 ? 0 : 1);
        if (pick != -2)
            QCOMPARE(lookup.offered().first().rowCount, offered);
        MemTable& t = mat.table();
        QCOMPARE(t.value(row, QStringLiteral("MatName")).toString(), name);
        // An empty cell reads as 0.0, so a price of 0 in the data means that nothing was filled
        // in.
        QCOMPARE(t.value(row, QStringLiteral("UnitPrice")).toDouble(), price);
        if (price > 0) {
            // The row is the chosen distributor's, with one unit received.
            QCOMPARE(t.value(row, QStringLiteral("OrdID")).toLongLong(), kDist);
            QCOMPARE(t.value(row, QStringLiteral("OrderName")).toString(), QStringLiteral("Dental Supply"));
            QCOMPARE(t.value(row, QStringLiteral("totIn")).toDouble(), 1.0);
            QCOMPARE(t.value(row, QStringLiteral("totout")).toDouble(), 0.0);
            QCOMPARE(t.value(row, QStringLiteral("Qnty")).toDouble(), 1.0);
            // One unit at the price found, not the total of the purchase it came from: gloves give
            // 2.5 and not 50.
            QCOMPARE(t.value(row, QStringLiteral("TotPrice")).toDouble(), price);
        }
    }

    void enterInTheCodeCellLooksUpAndWalksOn()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        screen.resize(1280, 700);
        // The editor is found through the keyboard focus below, so the window has to be on screen
        // first.
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        showMarch(screen);
        GridLedger& mat = screen.ledgerMat();
        DataGrid& grid = *screen.cxGrid2;
        const int row = mat.appendRow();
        grid.setFocus();
        grid.setCurrentIndex(grid.model()->index(row, grid.columnOf(QStringLiteral("MatNo"))));
        grid.edit(grid.currentIndex());
        // Null if no editor opened or if it is not a line edit. The check that follows stops the
        // test before the pointer is used.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("b5"));
        // Return commits the text, leaves the cell, and by leaving it starts the lookup. The
        // events are run before the results are read.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(mat.table().value(row, QStringLiteral("MatName")).toString(), QStringLiteral("Bond Agent"));
        QCOMPARE(mat.table().value(row, QStringLiteral("UnitPrice")).toDouble(), 30.0);
        // The walk goes on to the next cell even though the lookup has just filled it.
        QCOMPARE(grid.currentField(), QStringLiteral("MatName"));
    }

    // Retyping the code or the name of a saved row, a change of letter case being enough, runs no
    // lookup over it: its purchases stay as they were stored. A new row still takes what is found,
    // even once the walk has stored it.
    void theLookupFillsNewRowsOnly_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("name, other case") << "MatName" << "GLOVES";
        QTest::newRow("code, other case") << "MatNo" << "g1";
        // A real change of name, and one a lookup would answer: "bond" matches Bond Agent at 30
        // from the other distributor.
        QTest::newRow("another name") << "MatName" << "bond";
    }
    void theLookupFillsNewRowsOnly()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        TfrmMatAcc screen(nullptr, m_globals.get());
        screen.resize(1280, 700);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        showMarch(screen);
        GridLedger& mat = screen.ledgerMat();
        DataGrid& grid = *screen.cxGrid2;
        MemTable& t = mat.table();
        // The row is searched for by name, so the test does not depend on the order of the list.
        int gloves = -1;
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.value(r, QStringLiteral("MatName")).toString() == QLatin1String("Gloves"))
                gloves = r;
        QVERIFY(gloves >= 0);
        // Taken before the typing, since the name by which the row was found may change. The
        // database checks below go by this id.
        const qint64 id = mat.keyOf(gloves);
        // Types into the tested field as a user would and leaves it with Return. The QVERIFY
        // inside returns from this lambda and not from the test.
        const auto typeInto = [&](int row, const QString& text) {
            grid.setFocus();
            grid.setCurrentIndex(grid.model()->index(row, grid.columnOf(field)));
            grid.edit(grid.currentIndex());
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        typeInto(gloves, typed);
        // Saves whatever the walk has left unsaved, so that the database shows the final state of
        // the row.
        QVERIFY(mat.commitPending());
        // 20 received at 2.5 stay 20 at 2.5, totalling 50.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select totIn From Mat Where id=?"), {id}).toDouble(), 20.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select UnitPrice From Mat Where id=?"), {id}).toDouble(), 2.5);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotPrice From Mat Where id=?"), {id}).toDouble(), 50.0);
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("150"));

        // A new row whose date was typed first (the walk stores it) still takes the values found.
        const int row = mat.appendRow();
        t.setValue(row, QStringLiteral("Date"), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
        // Leaving the date cell stores the row, as the key shows. Having a key therefore cannot be
        // what marks a row as closed to the lookup.
        mat.cellLeft(row, QStringLiteral("Date"));
        QVERIFY(mat.keyOf(row) >= 1);
        // Both texts match a material of the other distributor, Xray Film at 20 or Bond Agent at
        // 30, so a price above 0 proves that the lookup ran.
        typeInto(row, field == QLatin1String("MatNo") ? QStringLiteral("x9") : QStringLiteral("bond"));
        QVERIFY(t.value(row, QStringLiteral("UnitPrice")).toDouble() > 0);
        QCOMPARE(t.value(row, QStringLiteral("totIn")).toDouble(), 1.0);
    }

    void walkingThroughAStoredRowLooksNothingUp()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        MemTable& t = screen.ledgerMat().table();
        // The name of the stored row has not been changed. A lookup that ran all the same would
        // set the received units from 10 to 1.
        screen.lookUpMaterial(0, QStringLiteral("MatName"));
        QCOMPARE(t.value(0, QStringLiteral("totIn")).toDouble(), 10.0);
    }

    // Both ledgers are left with a typed row that was not committed. Changing the distributor has
    // to save them first, under the old one, before the lists are loaded for the new one.
    void aPendingEditStaysWithItsDistributor()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        GridLedger& acc = screen.ledgerAcc();
        const int row = acc.appendRow();
        acc.table().setValue(row, QStringLiteral("Wit"), 12);
        acc.table().setValue(row, QStringLiteral("Note"), QStringLiteral("typed for 7"));
        GridLedger& mat = screen.ledgerMat();
        const int m = mat.appendRow();
        mat.table().setValue(m, QStringLiteral("MatName"), QStringLiteral("Suction Tips"));
        mat.table().setValue(m, QStringLiteral("TotPrice"), 9);

        QVERIFY(screen.selectDistributor(kOther));
        // The rows are found by what was typed in them, since no key is known for them.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select PatID From Accounts Where Note='typed for 7'")).toLongLong(), kDist);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select MainID From Accounts Where Note='typed for 7'")).toInt(), 20);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select OrdID From Mat Where MatName='Suction Tips'")).toLongLong(), kDist);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 1); // the other distributor's one payment
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("50"));

        // A row that cannot be saved keeps its distributor on screen, and is kept as typed.
        const int bad = acc.appendRow();
        // Text in a number column, which the database save refuses.
        acc.table().setValue(bad, QStringLiteral("Wit"), QStringLiteral("twelve"));
        QVERIFY(!screen.selectDistributor(kDist));
        QCOMPARE(screen.distributorId(), kOther);
        // The box has to go back as well, or it would name one distributor above the rows of
        // another.
        QCOMPARE(screen.cmbOrders->currentData().toLongLong(), kOther);
        QCOMPARE(acc.unsavedRowCount(), 1);
        // The four payments from init() and the 12 saved above. The refused row is not among them.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where PatID=7 And MainID=20")).toInt(), 5);
    }

    void addingADistributor()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        m_prompter.queueInput(QStringLiteral("Nour Dental"), true);
        // The name is asked for inside this call, so the input is queued first; the second
        // argument says whether it was accepted.
        screen.CmdNewClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Orders Where OrderName='Nour Dental'")).toInt(), 1);
        QCOMPARE(screen.cmbOrders->count(), 3);
        // Adding a distributor does not select it: the screen stays on the one it showed.
        QCOMPARE(screen.distributorId(), kDist);

        // Cancelled: nothing; emptied: refused with a word.
        m_prompter.queueInput(QStringLiteral("Distributer 2"), false);
        screen.CmdNewClick();
        // Accepted, but with nothing except spaces, which counts as empty and brings the warning.
        // The final count of 3 is the two from init() and Nour Dental.
        m_prompter.queueInput(QStringLiteral("   "), true);
        screen.CmdNewClick();
        QCOMPARE(m_prompter.shown().last().kind, ScriptedPrompter::Kind::Warning);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Orders")).toInt(), 3);
    }

    void deletingADistributorKeepsItsPayments()
    {
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        // Cancelled at the question: nothing goes.
        m_prompter.queueInput(QStringLiteral("7"), true);
        m_prompter.queueAnswer(Prompter::Answer::No);
        screen.cmdDeleteClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Orders")).toInt(), 2);

        // Empties the record of the first attempt, so that entry 0 below is the input and entry 1
        // the question.
        m_prompter.clear();
        m_prompter.queueInput(QStringLiteral("7"), true);
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.cmdDeleteClick();
        const ScriptedPrompter::Shown question = m_prompter.shown().at(1);
        QCOMPARE(question.kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QVERIFY(question.text.startsWith(QStringLiteral(" Delete Distributer Card Will Delete All Distributer Works ...\r\nDental Supply")));
        // New and posted payments together: 40 + 20 + 10 + 15 = 85 in four rows. The patient's and
        // the laboratory's payments with the same id are not counted.
        QVERIFY2(question.text.contains(QStringLiteral("4 دفعة مجموعها 85")), qPrintable(question.text));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Orders Where ID=7")).toInt(), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where OrdID=7")).toInt(), 0);
        // Nothing is lost from Accounts: four payments of the distributor, one of the patient and
        // one of the laboratory.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where PatID=7")).toInt(), 6);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Mat Where OrdID=8")).toInt(), 2);
        QCOMPARE(screen.cmbOrders->count(), 1);
        // With its distributor gone, the screen moves to the one that is left.
        QCOMPARE(screen.distributorId(), kOther);
    }

    // The printed totals are those of the rows printed, counted from them, even after only a date
    // box changed (the boxes follow it, the lists wait for the next reload).
    void printedTotalsAreThoseOfThePrintedRows()
    {
        // The last part reads the PDF back with an external tool. Without that tool the whole test
        // is skipped, including the checks that do not need it.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY(m_f->addReports({"4001.fr3", "ClinicHeader.fr3"}));
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        // Sets the boxes and the lists apart on purpose: the boxes now leave out 31 March, while
        // the gloves and the payment of 10 are still listed.
        screen.CmbLDate->setDate(QDate(2026, 3, 30));
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("100"));
        // A row added and never typed in is not printed.
        screen.ledgerMat().appendRow();
        screen.ledgerAcc().appendRow();
        QStringList printed;
        const QString pdf = m_f->filePath(QStringLiteral("mat.pdf"));
        // The presenter takes the place of the preview and runs inside CmdPrintClick(), so the
        // captured locals are still alive. A check that fails in it returns from the lambda alone.
        screen.setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            for (const char* name : {"txtTotEditNew", "txtTotDep", "txtTotDel", "txtBalance"})
                printed << report.text(QLatin1String(name));
            QVERIFY(report.exportPdf(pdf));
        });
        screen.CmdPrintClick();
        // Composite 100 and Gloves 50 listed; payments 40, 20 and 10, discount 5.
        QCOMPARE(printed, (QStringList{"150", "70", "5", "75"}));
        // The old rows are not listed: their figures are the boxes'.
        QStringList old;
        // Replaces the first presenter, so the report has to be printed again to reach it.
        screen.setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            for (const char* name : {"txtTotEditOld", "txtTotDepOld", "txtTotDelOld", "txtOldBalance"})
                old << report.text(QLatin1String(name));
        });
        screen.CmdPrintClick();
        // The posted rows are dated 2 and 3 March, so the shortened range does not change them.
        QCOMPARE(old, (QStringList{"30", "15", "1", "14"}));
        QCOMPARE(old, (QStringList{screen.txtTotEditOld->text(), screen.txtTotDepOld->text(),
                                   screen.txtTotDelOld->text(), screen.txtOldBalance->text()}));
        screen.setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) { QVERIFY(report.exportPdf(pdf)); });
        screen.CmdPrintClick();
        QProcess convert;
        // The "-" sends the text to standard output, and -layout keeps it arranged as on the page.
        convert.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // False after twenty seconds, and also if the tool could not be started.
        QVERIFY(convert.waitForFinished(20000));
        const QString text = QString::fromUtf8(convert.readAllStandardOutput());
        for (const char* figure : {"150", "75"})
            QVERIFY2(text.contains(QLatin1String(figure)), qPrintable(text));
        // Today's date once, in the page footer: the empty rows, dated today, are not printed.
        QCOMPARE(text.count(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"))), 1);
        QVERIFY2(!text.contains(QLatin1String("00:00")), qPrintable(text)); // days print as days
    }

    void printShowsTheLoadedRowsAndTotals()
    {
        QVERIFY(m_f->addReports({"4001.fr3", "mat.fr3", "ClinicHeader.fr3"}));
        TfrmMatAcc screen(nullptr, m_globals.get());
        showMarch(screen);
        QStringList texts;
        bool pdf = false;
        screen.setReportPresenter([&](ReportEngine& report, ReportUse use, const QString&) {
            // If this fails, the lambda returns before pdf is set, and the check after the click
            // fails as well.
            QCOMPARE(use, ReportUse::Preview);
            // Assigned and not appended, so the second print further down is judged by its own
            // texts.
            texts = report.prepare().texts();
            pdf = report.exportPdf(m_f->filePath(QStringLiteral("mat.pdf")));
        });
        screen.CmdPrintClick();
        QVERIFY(pdf);
        const QString all = texts.join(QLatin1Char('|'));
        // Looks for whole texts in the list and not for parts of them, so "150" has to stand alone
        // in its field.
        for (const char* expected : {"كشف حساب الموزع", "Dental Supply", "Composite Resin A2", "Gloves", "150", "75"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), qPrintable(all));
        QVERIFY2(!texts.contains(QStringLiteral("Xray Film")), qPrintable(all));

        // Without the screen's own template the materials list stands in.
        QFile::remove(m_f->filePath(QStringLiteral("Rep/4001.fr3")));
        screen.CmdPrintClick();
        QVERIFY(texts.contains(QStringLiteral("مواد العيادة")));
        QVERIFY(texts.contains(QStringLiteral("Gloves")));
    }
};

QTEST_MAIN(tst_Materials)
#include "tst_materials.moc"
