// CUSPWELL_BOTH_ENGINES
// The keys and the "+" of every ledger, pressed as a user presses them: one Ctrl+Delete asks once
// and removes one row; "+" shows and focuses one new row and stores nothing until it is typed in;
// an amount typed into a new row keeps its decimals.
#include "accounts/TfrmClinicAcc.h"
#include "accounts/TfrmLabAcc.h"
#include "accounts/TfrmLabEdit.h"
#include "accounts/TfrmMatAcc.h"
#include "accounts/TfrmPatAcc.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"
#include "tests/support/TypedKeys.h"

#include <QTest>
#include <QToolButton>
#include <QScrollBar>
#include <QHeaderView>

#include <functional>
#include <memory>

namespace {

constexpr int kRows = 25; // more than a grid shows, so that a new row must be scrolled to
// init() writes this id as the literal 700 in its SQL, so the two have to change together.
constexpr qint64 kLab = 700;
// init() writes this id as the literal 7 in its SQL for Orders, Accounts and Mat.
constexpr qint64 kDistributor = 7;

// One ledger of one screen, open and shown.
struct Ledger
{
    // Owns the window. The three pointers below point at parts of that window and must not be used
    // once it is gone.
    std::unique_ptr<QWidget> screen;
    DataGrid* grid = nullptr;
    GridLedger* ledger = nullptr;
    GridNavigator* navigator = nullptr; // none: the grid's own keys
    // Asks the database itself, so a test can tell a row that merely shows in the grid's table
    // from one that was saved. It holds a reference to the test folder and must not be called
    // after cleanup().
    std::function<int()> stored;        // the ledger's rows in the database
};

// Counts the destructive questions since the prompter was last cleared; messages of other kinds
// are passed over. The delete test clears the prompter before each press, so the result belongs to
// that press alone.
int questions(const ScriptedPrompter& prompter)
{
    int n = 0;
    for (const ScriptedPrompter::Shown& shown : prompter.shown())
        if (shown.kind == ScriptedPrompter::Kind::DestructiveQuestion)
            ++n;
    return n;
}

} // namespace

// The tests are data-driven: a row names a ledger, open() builds the screen that holds it, and one
// test body then serves them all through the Ledger struct. A new kind of ledger needs a name in
// ledgers(), a branch in open() and rows in init().
class TestLedgerKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Declared after the folder whose database it connects to, so that it is also destroyed before
    // it.
    std::unique_ptr<TfrmGlobals> m_globals;
    // The id the database gave the patient in init(). The patient branch of open() needs it to
    // place the patients query and to count that patient's rows.
    qint64 m_patient = 0;

    // The start of the name picks the screen, and the ending "payments" picks between its two
    // ledgers. A name that matches no branch opens the cash book, so a new branch has to stand
    // before the last else.
    Ledger open(const QString& which)
    {
        Ledger l;
        TestProgramFolder& f = *m_f;
        if (which.startsWith(QLatin1String("patient"))) {
            // The patient screen is handed no id here, just the globals. The shared patients query
            // is therefore put on the test's patient before the screen is built.
            m_globals->FDQueryPatients->refresh();
            m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_patient);
            auto* s = new TfrmPatAcc(nullptr, m_globals.get());
            l.screen.reset(s);
            const bool payments = which.endsWith(QLatin1String("payments"));
            l.grid = payments ? s->grdAcc : s->grdEdit;
            l.ledger = payments ? &s->ledgerAcc() : &s->ledgerEdit();
            l.navigator = payments ? s->navAcc : s->navEdit;
            // Copied to a local so that the counters below carry the number itself and not a
            // pointer to the test object.
            const qint64 id = m_patient;
            // The two lambdas have different types, and the conditional operator needs one common
            // type, hence the explicit std::function on both sides. Accounts holds several kinds
            // of payment: with MainID 0 its PatID is a patient, with 10 a laboratory, with 20 a
            // distributor. Both columns are needed to count one ledger.
            l.stored = payments ? std::function<int()>([&f, id] {
                return count(f, QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=0"), {id});
            })
                                : std::function<int()>([&f, id] {
                                      return count(f, QStringLiteral("Select Count(*) From Edit Where PatID=?"), {id});
                                  });
        } else if (which.startsWith(QLatin1String("laboratory"))) {
            auto* s = new TfrmLabAcc(nullptr, m_globals.get());
            l.screen.reset(s);
            s->selectLab(kLab);
            const bool payments = which.endsWith(QLatin1String("payments"));
            l.grid = payments ? s->grdAcc : s->grdWorks;
            l.ledger = payments ? &s->ledgerAcc() : &s->ledgerWork();
            l.navigator = payments ? s->navAcc : s->navWorks;
            l.stored = payments ? std::function<int()>([&f] {
                return count(f, QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=10"), {kLab});
            })
                                : std::function<int()>([&f] {
                                      return count(f, QStringLiteral("Select Count(*) From Works Where LabID=?"), {kLab});
                                  });
        } else if (which == QLatin1String("price list")) {
            auto* s = new TfrmLabEdit(nullptr, m_globals.get());
            l.screen.reset(s);
            s->selectLab(kLab);
            l.grid = s->cxGrid2;
            l.ledger = &s->ledger();
            l.navigator = s->navPrices;
            l.stored = [&f] { return count(f, QStringLiteral("Select Count(*) From LabEdit Where LabID=?"), {kLab}); };
        } else if (which.startsWith(QLatin1String("materials"))) {
            auto* s = new TfrmMatAcc(nullptr, m_globals.get());
            l.screen.reset(s);
            s->selectDistributor(kDistributor);
            const bool payments = which.endsWith(QLatin1String("payments"));
            l.grid = payments ? s->cxGrid1 : s->cxGrid2;
            l.ledger = payments ? &s->ledgerAcc() : &s->ledgerMat();
            l.navigator = payments ? s->navAcc : s->navMat;
            l.stored = payments ? std::function<int()>([&f] {
                return count(f, QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=20"),
                             {kDistributor});
            })
                                : std::function<int()>([&f] {
                                      return count(f, QStringLiteral("Select Count(*) From Mat Where OrdID=?"),
                                                   {kDistributor});
                                  });
        } else {
            // The cash book leaves navigator null, which sends the tests to the grid's own keys.
            // Its counter takes the whole of Accounts, where init() puts 25 patient, 25 laboratory
            // and 25 distributor payments, 75 in all.
            auto* s = new TfrmClinicAcc(nullptr, m_globals.get());
            l.screen.reset(s);
            l.grid = s->cxGrid1;
            l.ledger = &s->ledger();
            l.stored = [&f] { return count(f, QStringLiteral("Select Count(*) From Accounts")); };
        }
        // The unique_ptr deletes the screen. If closing the window deleted it as well, it would be
        // destroyed twice.
        l.screen->setAttribute(Qt::WA_DeleteOnClose, false);
        l.screen->resize(1280, 720);
        l.screen->show();
        // QVERIFY returns without a value and so cannot be used in a function that returns a
        // Ledger. A window that does not appear in time gives a warning here, and the checks of
        // the calling test decide.
        if (!QTest::qWaitForWindowExposed(l.screen.get()))
            qWarning("the screen was not shown");
        return l;
    }

    // Shared by the two tests that run over the whole set of ledgers. The text is both the row's
    // name in the test output and the key that open() reads.
    static void ledgers()
    {
        QTest::addColumn<QString>("which");
        for (const char* name : {"patient payments", "patient treatments", "laboratory payments", "laboratory works",
                                 "price list", "materials", "materials payments", "cash book"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

private slots:
    // Qt Test runs this before every data row, so a deletion made for one ledger is not seen by
    // the next. The folder is made first, then the rows, and the globals last, because the
    // patients query opened at the end has to find the patient already stored.
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));
        TestProgramFolder& f = *m_f;
        m_patient = insertRow(f, QStringLiteral("Patients"),
                              {{"PatNo", 1}, {"FirstName", QStringLiteral("Lina")}, {"LastName", QStringLiteral("Haddad")},
                               {"Date", SqlDates::toDb(QDateTime::currentDateTime())}});
        // Labs is emptied first, which leaves laboratory 700 as its one row.
        exec(f, QStringLiteral("Delete From Labs"));
        exec(f, QStringLiteral("Insert Into Labs (ID, LabName, FullName) Values (700, 'Lab A', 'Lab A Ltd')"));
        exec(f, QStringLiteral("Insert Into Orders (ID, OrderName, FullName) Values (7, 'Dental Supply', 'Dental Supply Co')"));
        // open() sets no date range, so the rows carry today's date to fall within what the
        // screens list on opening. The delete test checks this by asking for at least kRows rows
        // shown.
        const QVariant today = SqlDates::toDb(QDateTime(QDate::currentDate(), QTime(9, 0)));
        // One pass adds a row to each of the seven ledgers that have rows of their own. Three of
        // the seven go to Accounts and differ in MainID, and the cash book shows payments from
        // that same table.
        for (int i = 0; i < kRows; ++i) {
            const QString note = QStringLiteral("row %1").arg(i + 1);
            exec(f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, Note) "
                                   "Values (?, 0, ?, 10, 0, 0, 0, 'Dr Sami', ?)"),
                 {m_patient, today, note});
            exec(f, QStringLiteral("Insert Into Edit (PatID, PatNo, Date, Plan, clrndx, Checked, Price, DentCount, Del, "
                                   "TotalPrice, TotalUnits, Main, Posted) Values (?, 1, ?, 'Dr Sami', 0, 1, 10, 1, 0, 10, 10, ?, 0)"),
                 {m_patient, today, note});
            exec(f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, Note) "
                                   "Values (700, 10, ?, 0, 20, 0, 0, 'Lab A', ?)"),
                 {today, note});
            exec(f, QStringLiteral("Insert Into Works (LabID, LabName, LabPrice, Date, Posted, Don, Note) "
                                   "Values (700, 'Lab A', 30, ?, 0, 0, ?)"),
                 {today, note});
            exec(f, QStringLiteral("Insert Into LabEdit (LabID, LabName, Main, sub1, Price, Days) Values (700, 'Lab A', ?, 'Zircon', 20, 4)"),
                 {note});
            exec(f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, Note) "
                                   "Values (7, 20, ?, 0, 40, 0, 0, 'Dental Supply', ?)"),
                 {today, note});
            exec(f, QStringLiteral("Insert Into Mat (OrdID, OrderName, MatName, totIn, UnitPrice, TotPrice, Date, Posted, Del) "
                                   "Values (7, 'Dental Supply', ?, 1, 5, 5, ?, 0, 0)"),
                 {note, today});
        }
        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        m_globals->FDQueryPatients->open();
    }

    // The globals are released before the folder that holds their database. The program folder and
    // the login values are process-wide settings, and they are put back so that the next test
    // starts without them.
    void cleanup()
    {
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    void oneCtrlDeleteAsksOnceAndRemovesOneRow_data() { ledgers(); }
    // Presses the key twice, answering No and then Yes, and compares both the table in memory and
    // the database after each press. With a navigator its button is pressed too: the patient
    // payments go from 25 stored rows to 24 and then 23.
    void oneCtrlDeleteAsksOnceAndRemovesOneRow()
    {
        QFETCH(QString, which);
        // Declared before the ledger, so it is destroyed after the screen that asks through it.
        ScriptedPrompter prompter;
        Ledger l = open(which);
        QVERIFY(l.grid && l.ledger);
        // The two counts are taken separately because a screen need not list every row its counter
        // finds. What follows checks how far each one moves, not that they are equal.
        const int shown = l.ledger->table().recordCount();
        const int stored = l.stored();
        QVERIFY(shown >= kRows);
        l.grid->setFocus();
        // The second row is chosen so that a deletion cannot pass by acting on the first row by
        // default. The next check makes sure that moving the grid's cell has moved the table's
        // current row with it.
        l.grid->setCurrentIndex(l.grid->model()->index(1, l.grid->columnOf(l.grid->visibleFields().first())));
        QCOMPARE(l.ledger->table().currentRow(), 1);

        // No (the default answer) removes nothing.
        prompter.clear();
        prompter.queueAnswer(Prompter::Answer::No);
        QTest::keyClick(l.grid, Qt::Key_Delete, Qt::ControlModifier);
        // A key handled in two places would ask twice and give 2 here.
        QCOMPARE(questions(prompter), 1);
        QCOMPARE(l.ledger->table().recordCount(), shown);
        QCOMPARE(l.stored(), stored);

        prompter.clear();
        prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::keyClick(l.grid, Qt::Key_Delete, Qt::ControlModifier);
        // Runs whatever the deletion has queued, so that a late second question or a late second
        // removal is still counted.
        QCoreApplication::processEvents();
        QCOMPARE(questions(prompter), 1);
        QCOMPARE(l.ledger->table().recordCount(), shown - 1);
        QCOMPARE(l.stored(), stored - 1);
        // The navigator's button does the same, once.
        if (l.navigator) {
            prompter.clear();
            prompter.queueAnswer(Prompter::Answer::Yes);
            l.navigator->button(GridNavigator::Delete)->click();
            QCOMPARE(questions(prompter), 1);
            QCOMPARE(l.stored(), stored - 2);
        }
    }

    void anAppendedRowIsShownFocusedAndNotStoredEmpty_data() { ledgers(); }
    void anAppendedRowIsShownFocusedAndNotStoredEmpty()
    {
        QFETCH(QString, which);
        ScriptedPrompter prompter;
        Ledger l = open(which);
        QVERIFY(l.grid && l.ledger);
        const int shown = l.ledger->table().recordCount();
        const int stored = l.stored();
        l.grid->setFocus();
        // Starts from the first row, so that finding the last one current afterwards proves that
        // "+" moved there and scrolled to it.
        l.grid->setCurrentIndex(l.grid->model()->index(0, l.grid->columnOf(l.grid->visibleFields().first())));
        // The button gets a real mouse press instead of click(), because a press can take the
        // keyboard focus away from the grid and click() does not. The focus check further down
        // depends on that difference.
        const auto plus = [&] {
            if (l.navigator)
                QTest::mouseClick(l.navigator->button(GridNavigator::Insert), Qt::LeftButton);
            else
                QTest::keyClick(l.grid, Qt::Key_Insert);
            // Lets the event loop run, so that scrolling and layout posted by the insert are
            // finished before positions are measured.
            QTest::qWait(20);
        };
        plus();
        QCOMPARE(l.ledger->table().recordCount(), shown + 1);
        const int added = l.ledger->table().recordCount() - 1;
        QCOMPARE(l.ledger->table().currentRow(), added);
        QCOMPARE(l.grid->currentIndex().row(), added);
        QVERIFY(l.grid->hasFocus());
        // The new row is in sight, not under the footer or below the grid.
        const QRect cell = l.grid->visualRect(l.grid->currentIndex());
        QVERIFY2(l.grid->viewport()->rect().contains(cell),
                 qPrintable(QStringLiteral("cell %1,%2 %3x%4 outside the rows' area %5x%6")
                                .arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())
                                .arg(l.grid->viewport()->width()).arg(l.grid->viewport()->height())));
        // A second "+" on the empty row stores nothing and adds no second row.
        plus();
        QCOMPARE(l.ledger->table().recordCount(), shown + 1);
        QCOMPARE(l.stored(), stored);
        // Moving through its cells or away from it stores nothing either.
        const QStringList fields = l.grid->visibleFields();
        // Going from the first cell to the second stays within the new row; the jump to row 0 then
        // leaves it. Leaving it untouched must drop it, so the table is back at its first count
        // while the database has not changed at any point.
        l.grid->setCurrentIndex(l.grid->model()->index(added, l.grid->columnOf(fields.at(1))));
        l.grid->setCurrentIndex(l.grid->model()->index(0, l.grid->columnOf(fields.first())));
        QCoreApplication::processEvents();
        QCOMPARE(l.stored(), stored);
        QCOMPARE(l.ledger->table().recordCount(), shown);
        // Dropping an empty row is silent: no question and no warning.
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    }

    // An amount typed into a new row is the amount typed: "150.25" is not 15025 because the row
    // was added with a whole 0.
    void anAmountTypedInANewRowKeepsItsDecimals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("patient payments") << "patient payments" << "Dep" << "150.25";
        // The same 150.25 in Arabic-Indic digits, with U+066B as the decimal separator. It must
        // give the same number as the Latin digits.
        QTest::newRow("patient payments, Arabic-Indic") << "patient payments" << "Dep"
                                                       << QStringLiteral("\u0661\u0665\u0660\u066B\u0662\u0665");
        QTest::newRow("patient treatments") << "patient treatments" << "Price" << "150.25";
        QTest::newRow("laboratory payments") << "laboratory payments" << "Wit" << "150.25";
        QTest::newRow("laboratory works") << "laboratory works" << "LabPrice" << "150.25";
        QTest::newRow("price list") << "price list" << "Price" << "150.25";
        QTest::newRow("materials") << "materials" << "UnitPrice" << "150.25";
        QTest::newRow("materials payments") << "materials payments" << "Wit" << "150.25";
        QTest::newRow("cash book") << "cash book" << "Dep" << "150.25";
    }
    // Goes through the real editor of the cell instead of setting the table's value, since the
    // decimals could be lost between the keys and the table.
    void anAmountTypedInANewRowKeepsItsDecimals()
    {
        QFETCH(QString, which);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        ScriptedPrompter prompter;
        Ledger l = open(which);
        QVERIFY(l.grid && l.ledger);
        // A field that is not visible has no cell to type in. The message then lists the fields
        // the grid does show.
        QVERIFY2(l.grid->visibleFields().contains(field), qPrintable(l.grid->visibleFields().join(u',')));
        l.grid->setFocus();
        if (l.navigator)
            QTest::mouseClick(l.navigator->button(GridNavigator::Insert), Qt::LeftButton);
        else
            QTest::keyClick(l.grid, Qt::Key_Insert);
        const int added = l.ledger->table().recordCount() - 1;
        const QModelIndex cell = l.grid->model()->index(added, l.grid->columnOf(field));
        l.grid->setCurrentIndex(cell);
        l.grid->edit(cell);
        // Opening an editor moves the focus into it. If the grid still has the focus, no editor
        // was opened and the keys would go to the wrong widget.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != l.grid);
        // Selects what the new row already holds, so that the typed amount replaces it instead of
        // being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        typeKeys(editor, typed);
        // The value reaches the table when the editor is committed, so this has to come before the
        // table is read.
        l.grid->commitEditor();
        QCOMPARE(l.ledger->table().value(added, field).toDouble(), 150.25);
    }
};

// Supplies the main() with the QApplication that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLedgerKeys)
#include "tst_ledgerkeys.moc"
