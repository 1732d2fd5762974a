// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmLabAcc.h"
#include "accounts/TfrmLabEdit.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/RenderedReport.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// Builds a stored date for the fixture through SqlDates::toDb, so the inserts use the same format
// the tests read back with fromDb. The hour defaults to 9, so at(2026, 3, 6) is 6 March at 09:00.
// That time other than midnight is what editingAPaymentKeepsItsTimeOfDay relies on.
QVariant at(int year, int month, int day, int hour = 9)
{
    return SqlDates::toDb(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

} // namespace

// Tests the laboratory account screen (TfrmLabAcc) and the laboratory price list screen
// (TfrmLabEdit) against a real database in a test folder. Most tests drive a screen through its
// widgets, ledgers and click handlers, then compare both the boxes on screen and the rows in the
// database. The expected figures all follow from the rows inserted in init(), so a changed or
// added fixture row shifts totals and counts in many tests. The balance is works less payments
// less deductions.
class tst_Labs : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Declared after m_f, so it is destroyed before the folder it is connected to; cleanup() keeps
    // the same order.
    std::unique_ptr<TfrmGlobals> m_globals;
    // One prompter serves all the tests, so init() clears it. Answers must be queued before the
    // call that asks, because the screens ask in the middle of a handler.
    ScriptedPrompter m_prompter;
    qint64 m_labA = 0;
    qint64 m_labB = 0;

    // Lab A over March 2026, new figures shown by default.
    void showRange(TfrmLabAcc& screen)
    {
        // The laboratory is chosen before the dates are set, and the explicit DoSum() then loads
        // the lists for the final range, so callers do not depend on what a date change does by
        // itself.
        QVERIFY(screen.selectLab(m_labA));
        screen.CmbFDate->setDate(QDate(2026, 3, 1));
        screen.CmbLDate->setDate(QDate(2026, 3, 31));
        screen.DoSum();
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so every case
    // starts from the same rows. The folder must be in use as the program folder, and the rows
    // inserted, before the globals connect and a test builds its screens.
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));
        Prompter::setInstance(&m_prompter);
        m_prompter.clear();

        // The laboratories are replaced by exactly two, because several tests check the number of
        // entries in cmbLab: 1 after a deletion, 3 after an addition.
        exec(*m_f, QStringLiteral("Delete From Labs"));
        exec(*m_f, QStringLiteral("Insert Into Labs (ID, LabName, FullName) Values (700, 'Lab A', 'Lab A Ltd')"));
        exec(*m_f, QStringLiteral("Insert Into Labs (ID, LabName, FullName) Values (701, 'Lab B', 'Lab B Ltd')"));
        m_labA = 700;
        m_labB = 701;
        const QString work = QStringLiteral("Insert Into Works (LabID, LabName, LabPrice, Date, Posted, Don) Values (?, ?, ?, ?, ?, 0)");
        exec(*m_f, work, {m_labA, QStringLiteral("Lab A"), 100, at(2026, 3, 5), 0});
        // 18:00 on the last day checks that the range takes in the whole To day. Compared with
        // midnight of 31 March this work would drop out and the new total would be 100 rather than
        // 150.
        exec(*m_f, work, {m_labA, QStringLiteral("Lab A"), 50, at(2026, 3, 31, 18), 0}); // on the To day
        // The one work of Lab A that is already posted. It makes up the old total of 30, and as
        // the earliest work, on 2 March, it also sets the From date in viewAllWidensTheRange.
        exec(*m_f, work, {m_labA, QStringLiteral("Lab A"), 30, at(2026, 3, 2), 1});
        exec(*m_f, work, {m_labA, QStringLiteral("Lab A"), 999, at(2026, 4, 2), 0}); // out of range
        exec(*m_f, work, {m_labB, QStringLiteral("Lab B"), 7, at(2026, 3, 5), 0});
        // What the laboratory is paid goes in Wit, while Dep stays 0. The screen's txtTotDep box
        // sums Wit, so the first row gives 40 there and 5 in txtTotDel.
        const QString money = QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted) Values (?, 10, ?, 0, ?, ?, ?)");
        exec(*m_f, money, {m_labA, at(2026, 3, 6), 40, 5, 0});
        exec(*m_f, money, {m_labA, at(2026, 3, 3), 10, 0, 1});
        exec(*m_f, money, {m_labB, at(2026, 3, 6), 3, 0, 0});
        exec(*m_f, QStringLiteral("Insert Into LabEdit (LabID, LabName, Main, sub1, Price, Days) Values (?, 'Lab A', 'Crown', 'Zircon', 20, 4)"),
             {m_labA});
        // Only this catalogue row has Posted set, so it is listed in the price list screen and the
        // Filling row is not. It gives no days or colours, which lets priceRowsFromTheCatalogue
        // see the values the screen fills in.
        exec(*m_f, QStringLiteral("Insert Into MainEdit (MnuCode, VerNo, Main, sub1, Price, Posted) Values ('A1', 1, 'Crown', 'Metal', 90, 1)"));
        exec(*m_f, QStringLiteral("Insert Into MainEdit (MnuCode, VerNo, Main, sub1, Price, Posted) Values ('A2', 1, 'Filling', 'Resin', 30, 0)"));

        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
    }

    // Runs after failed tests too. The prompter is detached first, then the globals are released
    // while their folder still exists, and last the program folder and login values are cleared,
    // since these are global and would carry over to the next test.
    void cleanup()
    {
        Prompter::setInstance(nullptr);
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    // Checks both rows of boxes for the new works, the old works and another laboratory. New for
    // Lab A: 100 + 50 = 150 of works, less 40 paid and 5 deducted, leaves 105. Old: 30 - 10 - 0 =
    // 20. The April work of 999 must appear in neither.
    void newAndOldTotals()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        QCOMPARE(screen.ledgerWork().table().recordCount(), 2);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 1);
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("150"));
        QCOMPARE(screen.txtTotDep->text(), QStringLiteral("40"));
        QCOMPARE(screen.txtTotDel->text(), QStringLiteral("5"));
        QCOMPARE(screen.txtBalance->text(), QStringLiteral("105"));
        QCOMPARE(screen.txtTotEditOld->text(), QStringLiteral("30"));
        QCOMPARE(screen.txtTotDepOld->text(), QStringLiteral("10"));
        QCOMPARE(screen.txtTotDelOld->text(), QStringLiteral("0"));
        QCOMPARE(screen.txtOldBalance->text(), QStringLiteral("20"));

        // The old rows: both rows of boxes show the same figures.
        screen.Opt1->setChecked(true);
        screen.DoSum();
        QCOMPARE(screen.ledgerWork().table().recordCount(), 1);
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("30"));
        QCOMPARE(screen.txtBalance->text(), screen.txtOldBalance->text());

        // The other laboratory.
        screen.Opt0->setChecked(true);
        // No DoSum() follows: choosing the laboratory must reload the lists and totals by itself,
        // with the range and the new/old choice kept. For Lab B that is 7 - 3 = 4.
        QVERIFY(screen.selectLab(m_labB));
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("7"));
        QCOMPARE(screen.txtBalance->text(), QStringLiteral("4"));
    }

    void viewAllWidensTheRange()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        QVERIFY(screen.selectLab(m_labA));
        // setChecked() does not emit clicked(), so the click handler is called by hand after the
        // button is set.
        screen.RadioButton1->setChecked(true);
        screen.RadioButton1Click();
        QCOMPARE(screen.CmbFDate->date(), QDate(2026, 3, 2));
        // The upper end is only required to reach the last work, on 2 April. With that work
        // included the new total is 100 + 50 + 999 = 1149; the posted 30 widens the range but is
        // not counted as new.
        QVERIFY(screen.CmbLDate->date() >= QDate(2026, 4, 2));
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("1149"));
    }

    // Posting turns the new rows on screen into old ones, so the old figures become sums of both:
    // 30 + 150 = 180 works, 10 + 40 = 50 paid, 0 + 5 deducted, and a balance of 180 - 50 - 5 =
    // 125.
    void postingMovesShownRowsToOld()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdPostClick();
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("0"));
        QCOMPARE(screen.txtTotEditOld->text(), QStringLiteral("180"));
        QCOMPARE(screen.txtTotDepOld->text(), QStringLiteral("50"));
        QCOMPARE(screen.txtOldBalance->text(), QStringLiteral("125"));
        // Rows outside the range and of other laboratories stay new.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where Posted=0")).toInt(), 2);
    }

    // Only the amount and date (and a name for the work) are typed here. The owner and the other
    // fixed columns must be filled in by the screen when the row is saved, otherwise the row would
    // not come back in this laboratory's list.
    void newRowsAreSavedForTheLaboratory()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        GridLedger& acc = screen.ledgerAcc();
        const int row = acc.appendRow();
        acc.table().setValue(row, QStringLiteral("Wit"), 25);
        acc.table().setValue(row, QStringLiteral("Date"), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        QVERIFY(acc.commit(row));
        // After a successful commit the ledger row carries the ID the database gave it. The
        // queries below use it to read exactly this row and not one of the fixture's.
        const qint64 id = acc.keyOf(row);
        QVERIFY(id >= 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select PatID From Accounts Where ID=?"), {id}).toLongLong(), m_labA);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select MainID From Accounts Where ID=?"), {id}).toInt(), 10);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DrID From Accounts Where ID=?"), {id}).toInt(), 3);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select AccName From Accounts Where ID=?"), {id}).toString(), QStringLiteral("Lab A"));

        GridLedger& works = screen.ledgerWork();
        const int w = works.appendRow();
        works.table().setValue(w, QStringLiteral("LabPrice"), 12);
        works.table().setValue(w, QStringLiteral("Date"), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        works.table().setValue(w, QStringLiteral("Name"), QStringLiteral("Lina Haddad"));
        QVERIFY(works.commit(w));
        const qint64 workId = works.keyOf(w);
        QVERIFY(workId >= 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select LabID From Works Where ID=?"), {workId}).toLongLong(), m_labA);
        // A second save updates the same row.
        works.table().setValue(w, QStringLiteral("LabPrice"), 13);
        QVERIFY(works.commit(w));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where Name='Lina Haddad'")).toInt(), 1);
        // The reload shows that the saved rows are really found again for Lab A in March: 150 + 13
        // = 163 for the works, with the second price and not 12 + 13, and 40 + 25 = 65 for the
        // payments.
        screen.DoSum();
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("163"));
        QCOMPARE(screen.txtTotDep->text(), QStringLiteral("65"));
    }

    // Deleting from the account screen removes the laboratory, its works and its prices, but both
    // of its payments stay in Accounts. The name must be entered in the prompt; the second
    // argument of queueInput says whether the prompt was accepted or cancelled.
    void deletingALaboratoryKeepsItsMoney()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        QVERIFY(screen.selectLab(m_labA));
        m_prompter.queueInput(QStringLiteral("Lab A"), true);
        screen.cmdDeleteClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Labs Where ID=?"), {m_labA}).toInt(), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where LabID=?"), {m_labA}).toInt(), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From LabEdit Where LabID=?"), {m_labA}).toInt(), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where PatID=?"), {m_labA}).toInt(), 2);
        QCOMPARE(screen.cmbLab->count(), 1);

        // A cancelled prompt deletes nothing.
        m_prompter.queueInput(QStringLiteral("Lab B"), false);
        screen.cmdDeleteClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Labs")).toInt(), 1);
    }

    // Rows typed for a laboratory being deleted go with it: none is saved after it is gone. With
    // the last laboratory gone, the lists and boxes are empty, not those of a laboratory no
    // longer there.
    void deletingALaboratoryLeavesNothingOfIt()
    {
        // With Lab B gone beforehand, deleting Lab A leaves no laboratory for the screen to move
        // to.
        exec(*m_f, QStringLiteral("Delete From Labs Where ID=?"), {m_labB});
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        GridLedger& works = screen.ledgerWork();
        // The new row is deliberately left uncommitted, so it exists only in the grid when the
        // deletion starts. A screen that saved pending rows while changing laboratory could write
        // it after the other works were deleted.
        const int w = works.appendRow();
        works.table().setValue(w, QStringLiteral("LabPrice"), 12);
        works.table().setValue(w, QStringLiteral("Name"), QStringLiteral("typed for A"));
        m_prompter.queueInput(QStringLiteral("Lab A"), true);
        screen.cmdDeleteClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where LabID=?"), {m_labA}).toInt(), 0);
        // Searched by name as well as by laboratory, so the row is also found if it was saved with
        // another LabID or none.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where Name='typed for A'")).toInt(), 0);
        QCOMPARE(screen.cmbLab->count(), 0);
        QCOMPARE(screen.ledgerWork().table().recordCount(), 0);
        // Lab A's payments are still in the Accounts table, so an empty list here means that the
        // screen cleared it and not that there was nothing left to read.
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 0);
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("0"));
    }

    // Covers the three outcomes of the name prompt: accepted with a name, cancelled, and accepted
    // with nothing but spaces. Only the first may add a row, so the count goes from 2 to 3 and
    // stays there.
    void addingALaboratory()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        m_prompter.queueInput(QStringLiteral("Lab C"), true);
        screen.CmdNewClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Labs Where LabName='Lab C'")).toInt(), 1);
        QCOMPARE(screen.cmbLab->count(), 3);
        m_prompter.queueInput(QStringLiteral("Labrotary2"), false);
        screen.CmdNewClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Labs")).toInt(), 3);
        // An emptied name is refused with a word.
        m_prompter.queueInput(QStringLiteral("  "), true);
        screen.CmdNewClick();
        QCOMPARE(m_prompter.shown().last().kind, ScriptedPrompter::Kind::Warning);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Labs")).toInt(), 3);
    }

    // The account is printed with 4002.fr3 when the folder has it, and otherwise with Labs.fr3.
    // The second row leaves 4002.fr3 out to reach that fallback.
    void printShowsTheShownRows_data()
    {
        QTest::addColumn<bool>("withOwnTemplate");
        QTest::newRow("4002") << true;
        QTest::newRow("Labs stands in") << false;
    }

    void printShowsTheShownRows()
    {
        QFETCH(bool, withOwnTemplate);
        // Removed first so that the case without its own template really has none, whatever the
        // test folder was created with.
        QFile::remove(m_f->filePath(QStringLiteral("Rep/4002.fr3")));
        QVERIFY(m_f->addReports(withOwnTemplate ? QStringList{"4002.fr3", "Labs.fr3", "ClinicHeader.fr3"}
                                                : QStringList{"Labs.fr3", "ClinicHeader.fr3"}));
        // The fixture's works have no name, so one is given to the work of 100. This has to happen
        // before the screen loads its rows, because the report is checked for what the screen
        // lists.
        exec(*m_f, QStringLiteral("Update Works Set Name='Lina Haddad' Where LabPrice=100"));
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        QStringList texts;
        bool pdf = false;
        const QString pdfPath = m_f->filePath(QStringLiteral("labs.pdf"));
        // The presenter takes the place of the preview window and receives the finished report.
        // pdf starts as false and is set last, so QVERIFY(pdf) below also fails if the presenter
        // was never called.
        screen.setReportPresenter([&](ReportEngine& report, ReportUse use, const QString&) {
            QCOMPARE(use, ReportUse::Preview);
            texts = report.prepare().texts();
            pdf = report.exportPdf(pdfPath);
        });
        screen.cmdPrintClick();
        QVERIFY(pdf);
        QVERIFY2(texts.contains(QStringLiteral("Lina Haddad")), qPrintable(texts.join(QLatin1Char('|'))));
        // QStringList::contains compares whole strings, so the two titles tell the templates apart
        // even though the longer one contains the shorter.
        QVERIFY(texts.contains(withOwnTemplate ? QStringLiteral("كشف حساب المخبر") : QStringLiteral("حساب المخبر")));
    }

    // The report prints the laboratory's totals and balance as the screen shows them: the first
    // row those of the rows it lists, the second the old ones.
    void printShowsTheTotalsAsTheScreen_data()
    {
        QTest::addColumn<bool>("oldRows");
        QTest::newRow("new works") << false;
        QTest::newRow("old works") << true;
    }
    // Compares the figures at three places: the boxes on screen, the report's text objects of the
    // same names, and the text of the exported PDF. With old works chosen the first row repeats
    // the old figures, so both rows read 30, 10, 0, 20.
    void printShowsTheTotalsAsTheScreen()
    {
        QFETCH(bool, oldRows);
        // The PDF can only be read back with this external tool. Without it the test is skipped
        // and not failed.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY(m_f->addReports({"4002.fr3", "ClinicHeader.fr3"}));
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        if (oldRows) {
            screen.Opt1->setChecked(true);
            screen.DoSum();
        }
        QStringList printed;
        const QString pdf = m_f->filePath(QStringLiteral("labs.pdf"));
        screen.setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            for (const char* name : {"txtTotEditNew", "txtTotDep", "txtTotDel", "txtBalance", "txtTotEditOld",
                                     "txtTotDepOld", "txtTotDelOld", "txtOldBalance"})
                printed << report.text(QLatin1String(name));
            QVERIFY(report.exportPdf(pdf));
        });
        screen.cmdPrintClick();
        const QStringList onScreen{screen.txtTotEditNew->text(), screen.txtTotDep->text(), screen.txtTotDel->text(),
                                   screen.txtBalance->text(),    screen.txtTotEditOld->text(), screen.txtTotDepOld->text(),
                                   screen.txtTotDelOld->text(),  screen.txtOldBalance->text()};
        QCOMPARE(printed, onScreen);
        // Equal lists alone would also pass if screen and report were wrong in the same way, so
        // the figures are checked against fixed values too.
        QCOMPARE(printed, oldRows ? (QStringList{"30", "10", "0", "20", "30", "10", "0", "20"})
                                  : (QStringList{"150", "40", "5", "105", "30", "10", "0", "20"}));
        QProcess convert;
        // The final "-" makes pdftotext write to standard output, where the text is read from;
        // -layout keeps the words in their place on the page.
        convert.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(convert.waitForFinished(20000));
        const QString text = QString::fromUtf8(convert.readAllStandardOutput());
        // 105 is the new balance and is not printed when the old works are listed, so for those
        // only the old balance of 20 is looked for.
        for (const char* figure : {"105", "20"})
            if (!oldRows || QLatin1String(figure) == QLatin1String("20"))
                QVERIFY2(text.contains(QLatin1String(figure)), qPrintable(QLatin1String(figure) + QLatin1Char('\n') + text));
        QVERIFY2(text.contains(QStringLiteral("Lab A")), qPrintable(text));
    }

    // A payment or a work saved in the grid shows in the totals at once.
    void theTotalsFollowASavedRow()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        GridLedger& acc = screen.ledgerAcc();
        const int row = acc.appendRow();
        acc.table().setValue(row, QStringLiteral("Wit"), 25);
        acc.table().setValue(row, QStringLiteral("Date"), QDateTime(QDate(2026, 3, 10), QTime(0, 0)));
        QVERIFY(acc.commit(row));
        QCOMPARE(screen.txtTotDep->text(), QStringLiteral("65"));
        QCOMPARE(screen.txtBalance->text(), QStringLiteral("80"));
        GridLedger& works = screen.ledgerWork();
        // Row 0 must be the work of 100 for this to give 110 + 50 = 160. Were the work of 50
        // listed first, the total would be 210.
        works.table().setValue(0, QStringLiteral("LabPrice"), 110);
        // Leaving the cell is what saves the row here, as it does for someone typing in the grid;
        // there is no commit call.
        works.cellLeft(0, QStringLiteral("LabPrice"));
        QCOMPARE(screen.txtTotEditNew->text(), QStringLiteral("160"));
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        acc.table().setCurrentRow(row);
        QVERIFY(acc.deleteRow(row));
        QCOMPARE(screen.txtTotDep->text(), QStringLiteral("40"));
    }

    // A work the database refuses is shown and kept as typed; posting waits for it, and closing
    // the screen asks first.
    void aRefusedWorkIsShownAndBlocksPosting()
    {
        RefusingTrigger refuse(*m_f, QStringLiteral("Works"), QStringLiteral("LabPrice"), 1000);
        TfrmLabAcc screen(nullptr, m_globals.get());
        // The screen lives on the stack, so Qt must not delete it if it closes.
        screen.setAttribute(Qt::WA_DeleteOnClose, false);
        showRange(screen);
        GridLedger& works = screen.ledgerWork();
        // Cleared so that the refusal below is the only message counted.
        m_prompter.clear();
        works.table().setValue(0, QStringLiteral("LabPrice"), 5000);
        QVERIFY(!works.commit(0));
        QCOMPARE(m_prompter.shown().size(), 1);
        QCOMPARE(m_prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdPostClick();
        // One posted work and one posted payment are what the fixture began with. Had posting gone
        // ahead for the payments alone, the second count would be 2.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where Posted=1")).toInt(), 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Accounts Where Posted=1 And MainID=10")).toInt(), 1);
        QVERIFY2(m_prompter.lastText().contains(QStringLiteral("الاعمال")), qPrintable(m_prompter.lastText()));
        // The refused 5000 must still be in the grid, neither reloaded from the database nor lost
        // through the attempt to post.
        QCOMPARE(works.table().value(0, QStringLiteral("LabPrice")).toDouble(), 5000.0);
        screen.show();
        // The window has to be on screen before it is closed, so that isVisible() afterwards shows
        // whether the answer No stopped the closing.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        m_prompter.clear();
        m_prompter.queueAnswer(Prompter::Answer::No);
        screen.close();
        QCOMPARE(m_prompter.shown().size(), 1);
        QVERIFY(screen.isVisible());
    }

    // A row typed for one laboratory and not yet saved is saved under it before another
    // laboratory is shown; a row that cannot be saved keeps the laboratory on screen.
    void typedRowsStayWithTheirLaboratory_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("saveable");
        QTest::newRow("account payment") << "account" << true;
        QTest::newRow("account payment that cannot be saved") << "account" << false;
        QTest::newRow("price row") << "prices" << true;
        QTest::newRow("price row that cannot be saved") << "prices" << false;
    }
    // Runs the same steps on both screens through a common combo box and ledger. A payment goes to
    // Accounts with its owner in PatID, a price to LabEdit with its owner in LabID; the table and
    // column names are put into the queries accordingly.
    void typedRowsStayWithTheirLaboratory()
    {
        QFETCH(QString, screen);
        QFETCH(bool, saveable);
        const bool account = screen == QLatin1String("account");
        TfrmLabAcc labAcc(nullptr, m_globals.get());
        TfrmLabEdit prices(nullptr, m_globals.get());
        QComboBox* box = account ? labAcc.cmbLab : prices.cmbLab;
        GridLedger& ledger = account ? labAcc.ledgerAcc() : prices.ledger();
        if (account)
            showRange(labAcc);
        else
            QVERIFY(prices.selectLab(m_labA));
        const int row = ledger.appendRow();
        const QString field = account ? QStringLiteral("Wit") : QStringLiteral("Price");
        // "twelve" cannot be stored in a number column, so the save fails without any trigger in
        // the database.
        ledger.table().setValue(row, field, saveable ? QVariant(12) : QVariant(QStringLiteral("twelve")));
        if (account)
            ledger.table().setValue(row, QStringLiteral("Note"), QStringLiteral("typed for A"));
        const QString table = account ? QStringLiteral("Accounts") : QStringLiteral("LabEdit");
        const QString owner = account ? QStringLiteral("PatID") : QStringLiteral("LabID");
        const int beforeA = scalar(*m_f, QStringLiteral("Select Count(*) From %1 Where %2=?").arg(table, owner), {m_labA}).toInt();

        // Changing the box is the only trigger. It must save the pending row under Lab A first,
        // and go back to Lab A if that save fails.
        box->setCurrentIndex(box->findData(m_labB));

        const int afterA = scalar(*m_f, QStringLiteral("Select Count(*) From %1 Where %2=?").arg(table, owner), {m_labA}).toInt();
        const int ofB = scalar(*m_f, QStringLiteral("Select Count(*) From %1 Where %2=? And %3=12")
                                         .arg(table, owner, field), {m_labB}).toInt();
        QCOMPARE(ofB, 0); // never under the next laboratory
        if (saveable) {
            QCOMPARE(afterA, beforeA + 1);
            QCOMPARE(box->currentData().toLongLong(), m_labB);
            if (account)
                QCOMPARE(scalar(*m_f, "Select MainID From Accounts Where PatID=? And Wit=12", {m_labA}).toInt(), 10);
            // The ledger now lists Lab B's rows, so a 12 found here would be Lab A's row left on
            // screen.
            for (int r = 0; r < ledger.table().recordCount(); ++r)
                QVERIFY(ledger.table().value(r, field).toString() != QLatin1String("12"));
        } else {
            QCOMPARE(afterA, beforeA);
            QCOMPARE(box->currentData().toLongLong(), m_labA); // the laboratory stays shown
            bool kept = false;
            for (int r = 0; r < ledger.table().recordCount(); ++r)
                kept = kept || (ledger.table().value(r, field).toString() == QLatin1String("twelve")
                                && ledger.rowState(r) == GridLedger::RowState::Failed);
            QVERIFY(kept);
        }
    }

    // Posting updates Accounts and Works together. The trigger refuses only the Works update, so a
    // payment found posted afterwards would mean the two were not in one transaction. Once the
    // trigger is dropped, the same click must post everything.
    void postingIsAllOrNothing()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        // The two engines raise an error from a trigger differently: MySQL with Signal and SQLite
        // with Raise(Abort).
        if (m_f->isMySql())
            exec(*m_f, QStringLiteral("Create Trigger RefuseWork Before Update On Works For Each Row "
                                      "Signal SqlState '45000' Set Message_Text = 'refused'"));
        else
            exec(*m_f, QStringLiteral("Create Trigger RefuseWork Before Update On Works "
                                      "Begin Select Raise(Abort, 'refused'); End"));
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdPostClick();
        QCOMPARE(m_prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(scalar(*m_f, "Select Count(*) From Accounts Where PatID=? And Posted=1", {m_labA}).toInt(), 1);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 1); // reloaded, still new
        exec(*m_f, QStringLiteral("Drop Trigger RefuseWork"));
        m_prompter.queueAnswer(Prompter::Answer::Yes);
        screen.CmdPostClick();
        QCOMPARE(scalar(*m_f, "Select Count(*) From Accounts Where PatID=? And Posted=1", {m_labA}).toInt(), 2);
        // The work of 30 that was already posted, plus those of 100 and 50 from the range. The
        // April work stays new.
        QCOMPARE(scalar(*m_f, "Select Count(*) From Works Where LabID=? And Posted=1", {m_labA}).toInt(), 3);
        QCOMPARE(screen.ledgerAcc().table().recordCount(), 0);
    }

    // Changes only the note of the 6 March payment. The date column must come back as 09:00 of
    // that day and not as midnight.
    void editingAPaymentKeepsItsTimeOfDay()
    {
        TfrmLabAcc screen(nullptr, m_globals.get());
        showRange(screen);
        MemTable& rows = screen.ledgerAcc().table();
        QCOMPARE(rows.recordCount(), 1);
        rows.setValue(0, QStringLiteral("Note"), QStringLiteral("changed"));
        QVERIFY(screen.ledgerAcc().commit(0));
        QCOMPARE(SqlDates::fromDb(scalar(*m_f, "Select Date From Accounts Where Note='changed'")),
                 QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    }

    // The printed price must be Lab A's own 20 for Crown - Zircon, from LabEdit, and not a
    // catalogue price such as the 90 for Crown - Metal.
    void priceListPrintShowsTheLaboratoryPrices()
    {
        QVERIFY(m_f->addReports({"MainEdit.fr3"}));
        TfrmLabEdit screen(nullptr, m_globals.get());
        QVERIFY(screen.selectLab(m_labA));
        ReportEngine report;
        screen.preparePriceListReport(report);
        const QString texts = report.prepare().texts().join(QLatin1Char('|'));
        QVERIFY2(texts.contains(QStringLiteral("Crown - Zircon")) && texts.contains(QStringLiteral("سعر المعمل 20")),
                 qPrintable(texts));
    }

    // Copies a catalogue row into a laboratory's price list, where it is saved at once without a
    // commit from the test. The screen opens with no laboratory chosen, which the first part uses
    // to check the refusal.
    void priceRowsFromTheCatalogue()
    {
        TfrmLabEdit screen(nullptr, m_globals.get());
        // The expected number is read from the table and not written as 1, so catalogue rows that
        // came with the test folder do no harm.
        const int lab = scalar(*m_f, QStringLiteral("Select Count(*) From MainEdit Where Posted=1")).toInt();
        QCOMPARE(screen.catalogue().recordCount(), lab);
        int metal = -1;
        for (int r = 0; r < screen.catalogue().recordCount(); ++r)
            if (screen.catalogue().value(r, QStringLiteral("sub1")).toString() == QLatin1String("Metal"))
                metal = r;
        QVERIFY(metal >= 0);
        QCOMPARE(screen.ledger().table().recordCount(), 0);

        // No laboratory chosen: a warning and no row.
        screen.addPriceRowFromCatalogue(metal);
        QCOMPARE(m_prompter.lastText(), QStringLiteral("يجب اختيار مخبر  "));
        QCOMPARE(screen.ledger().table().recordCount(), 0);

        QVERIFY(screen.selectLab(m_labB));
        screen.addPriceRowFromCatalogue(metal);
        QCOMPARE(screen.ledger().table().recordCount(), 1);
        // Lab B has no prices in the fixture, so row 0 can only be the row just added.
        const qint64 id = screen.ledger().keyOf(0);
        QVERIFY(id >= 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Days From LabEdit Where ID=?"), {id}).toInt(), 3);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Color From LabEdit Where ID=?"), {id}).toInt(), 255);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select THclr From LabEdit Where ID=?"), {id}).toInt(), 255);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Units From LabEdit Where ID=?"), {id}).toDouble(), 0.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select sub1 From LabEdit Where ID=?"), {id}).toString(), QStringLiteral("Metal"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select LabID From LabEdit Where ID=?"), {id}).toLongLong(), m_labB);

        // A later edit updates the same row.
        screen.ledger().table().setValue(0, QStringLiteral("Price"), 45);
        QVERIFY(screen.ledger().commit(0));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From LabEdit Where LabID=?"), {m_labB}).toInt(), 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Price From LabEdit Where ID=?"), {id}).toDouble(), 45.0);

        QVERIFY(screen.selectLab(m_labA));
        QCOMPARE(screen.ledger().table().recordCount(), 1);
        QCOMPARE(screen.ledger().table().value(0, QStringLiteral("sub1")).toString(), QStringLiteral("Zircon"));
    }

    // Checks the catalogue grid's columns, their captions and order, and its read-only state.
    void catalogueGridShowsItsFiveColumns()
    {
        TfrmLabEdit screen(nullptr, m_globals.get());
        DataGrid* grid = screen.grdNumbers;
        QCOMPARE(grid->visibleFields(), (QStringList{QStringLiteral("Posted"), QStringLiteral("Code"), QStringLiteral("Price"),
                                                     QStringLiteral("sub1"), QStringLiteral("Main")}));
        QAbstractItemModel* model = grid->model();
        // Every other catalogue column is hidden, colours included.
        int shown = 0;
        for (int c = 0; c < model->columnCount(); ++c)
            shown += grid->isColumnHidden(c) ? 0 : 1;
        QCOMPARE(shown, 5);
        QStringList captions; // in the order the header shows them, from the right edge
        QCOMPARE(grid->layoutDirection(), Qt::RightToLeft);
        // Columns are walked by visual position and translated to logical ones, because the header
        // can show them in another order than the model holds them. In a right-to-left grid visual
        // position 0 is at the right edge.
        QHeaderView* header = grid->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int c = header->logicalIndex(visual);
            if (!grid->isColumnHidden(c))
                captions << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("معمل"), QStringLiteral("الرمز"), QStringLiteral("السعر"),
                                        QStringLiteral("النوع"), QStringLiteral("المعالجة")}));
        // A column that is not in the grid at all counts as hidden too; columnOf gives a negative
        // number for it.
        QVERIFY(grid->columnOf(QStringLiteral("Clr")) < 0 || grid->isColumnHidden(grid->columnOf(QStringLiteral("Clr"))));
        // The laboratory flag is a tick box, and nothing in the grid can be changed.
        QVERIFY(screen.catalogue().recordCount() > 0);
        const QModelIndex posted = model->index(0, grid->columnOf(QStringLiteral("Posted")));
        QCOMPARE(model->data(posted, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The value must not also appear as text beside the tick box. Row 0 is always ticked,
        // since the catalogue lists only rows with Posted set.
        QVERIFY(model->data(posted, Qt::DisplayRole).toString().isEmpty());
        QVERIFY(!(model->flags(posted) & Qt::ItemIsEditable));
        QVERIFY(grid->isIndicatorVisible());
        QVERIFY(screen.CmdSaveGrd && screen.cmdGrdSetup);
    }

    // Unlike the deletion on the account screen, this one removes the laboratory and its prices
    // but leaves all four of its works, posted or not and in or out of March.
    void deletingALaboratoryFromThePriceLists()
    {
        TfrmLabEdit screen(nullptr, m_globals.get());
        QVERIFY(screen.selectLab(m_labA));
        m_prompter.queueInput(QStringLiteral("Lab A"), true);
        screen.cmdDeltePriceListClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From LabEdit Where LabID=?"), {m_labA}).toInt(), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Labs Where ID=?"), {m_labA}).toInt(), 0);
        // Its works remain.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where LabID=?"), {m_labA}).toInt(), 4);
    }
};

QTEST_MAIN(tst_Labs)
#include "tst_labs.moc"
