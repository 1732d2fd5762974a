// CUSPWELL_BOTH_ENGINES
// A patient, a laboratory and a distributor with the same id, each with money rows of its own,
// seen from every screen that reads or writes a party's rows of Accounts.
#include "accounts/TfrmAddPayment.h"
#include "accounts/TfrmClinicAcc.h"
#include "accounts/TfrmDayAcc.h"
#include "accounts/TfrmLabAcc.h"
#include "accounts/TfrmPatAcc.h"
#include "accounts/TfrmSumAcc.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

#include <memory>

namespace {

// Every seeded row falls on this one day, so a screen whose first and last dates are both kDay
// covers all of them.
const QDate kDay(2026, 4, 14);

// Gives a moment on kDay in the form the database stores. The hour must be 0 to 23, since QTime is
// invalid outside that range.
QVariant at(int hour)
{
    return SqlDates::toDb(QDateTime(kDay, QTime(hour, 0)));
}

} // namespace

// One data-driven test. init() builds the same rows for each screen, and the test picks a branch
// by the screen's name. In Accounts, PatID alone does not identify a party here: MainID 0 marks
// the patient, 10 the laboratory and 20 the distributor. The amounts differ, so a row counted for
// the wrong party changes a total.
class TestParties : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    std::unique_ptr<TfrmGlobals> m_globals;
    qint64 m_id = 0; // the patient's PatID, the laboratory's and the distributor's ID

    // The single ? in sql is bound to m_id. A result that is no number reads as 0.0.
    double value(const QString& sql) { return scalar(*m_f, sql, {m_id}).toDouble(); }

private slots:
    // Qt Test runs this before each data row, so rows posted, numbered or edited for one screen do
    // not reach the next.
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));

        // The patient's generated id is reused below as the explicit ID of the laboratory and the
        // distributor, which makes the three collide on purpose.
        m_id = insertRow(*m_f, QStringLiteral("Patients"),
                         {{"PatNo", 1}, {"FirstName", QStringLiteral("Lina")}, {"LastName", QStringLiteral("Haddad")}, {"Date", at(8)}});
        // Empties Labs first, so that the explicit ID cannot clash with a laboratory already
        // there.
        exec(*m_f, QStringLiteral("Delete From Labs"));
        exec(*m_f, QStringLiteral("Insert Into Labs (ID, LabName, FullName) Values (?, 'Lab A', 'Lab A Ltd')"), {m_id});
        exec(*m_f, QStringLiteral("Insert Into Orders (ID, OrderName) Values (?, 'Dist A')"), {m_id});
        // Values are bound by position: PatID, MainID, Date, Dep, Wit, Del, Posted, AccName.
        // Posted 0 is what the test calls new, 1 old.
        const QString money = QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, AccName)"
                                             " Values (?, ?, ?, ?, ?, ?, ?, 'Dr Sami', ?)");
        // the patient: 100 received (new), 30 received (old)
        exec(*m_f, money, {m_id, 0, at(9), 100, 0, 0, 0, QStringLiteral("Lina")});
        exec(*m_f, money, {m_id, 0, at(10), 30, 0, 0, 1, QStringLiteral("Lina")});
        // the laboratory: 200 paid to it, 7 received from it
        exec(*m_f, money, {m_id, 10, at(11), 0, 200, 0, 0, QStringLiteral("Lab A")});
        exec(*m_f, money, {m_id, 10, at(12), 7, 0, 0, 0, QStringLiteral("Lab A")});
        // the distributor: 300 paid to it, 11 received from it
        exec(*m_f, money, {m_id, 20, at(13), 0, 300, 0, 0, QStringLiteral("Dist A")});
        exec(*m_f, money, {m_id, 20, at(14), 11, 0, 0, 0, QStringLiteral("Dist A")});
        // 400 of treatment for the patient to owe: 400 - 100 new money gives the balance of 300,
        // and 400 - 130 of all money gives 270.
        exec(*m_f, QStringLiteral("Insert Into Edit (PatID, PatNo, Date, Plan, ClrNDX, Checked, TotalPrice, TotalUnits, Price,"
                                  " DentCount, Del, Posted, verNo) Values (?, 1, ?, 'Dr Sami', 0, 1, 400, 400, 400, 1, 0, 0, 0)"),
             {m_id, at(9)});
        // 500 of laboratory work. With the 200 paid to the laboratory, it leaves the 300 expected
        // as its balance.
        exec(*m_f, QStringLiteral("Insert Into Works (LabID, LabName, LabPrice, Date, Posted) Values (?, 'Lab A', 500, ?, 0)"),
             {m_id, at(9)});

        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        m_globals->FDQueryPatients->open();
        // The patient account is given m_globals but no patient id, so the patient has to be the
        // current record here.
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_id));
    }

    void cleanup()
    {
        // The globals go before the folder whose database they are connected to. The program
        // folder and login values are then reset because they outlive the test object's members.
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    // Each row: a screen and what it must show of the three parties' rows.
    void eachScreenSeesItsOwnParty_data()
    {
        // The string selects the branch. The prefixes "patient" and "lab" share a setup, and a
        // string that matches nothing runs the cash book branch.
        QTest::addColumn<QString>("screen");
        QTest::newRow("patient account: views and totals") << "patient view";
        QTest::newRow("patient account: posting") << "patient post";
        QTest::newRow("patient account: invoice numbering") << "patient invoice";
        QTest::newRow("payment dialog: list and update") << "payment dialog";
        QTest::newRow("balances view") << "balances";
        QTest::newRow("laboratory account: lists and totals") << "lab view";
        QTest::newRow("laboratory account: posting") << "lab post";
        QTest::newRow("summary account: money aggregates") << "summary";
        QTest::newRow("daily account: every party once") << "daily";
        QTest::newRow("cash book: every party once, kinds kept") << "cash book";
    }
    void eachScreenSeesItsOwnParty()
    {
        QFETCH(QString, screen);
        ScriptedPrompter prompter;
        // The laboratory's and the distributor's four rows. The trailing space lets a further And
        // condition be appended.
        const QString others = QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID<>0 ");

        if (screen.startsWith(QLatin1String("patient"))) {
            TfrmPatAcc account(nullptr, m_globals.get());
            // The form lives on the stack, so Qt must not delete it when it closes. The other
            // forms below need the same.
            account.setAttribute(Qt::WA_DeleteOnClose, false);
            account.CmbFDate->setDate(kDay);
            account.CmbLDate->setDate(kDay);
            account.DoView();
            if (screen == QLatin1String("patient view")) {
                // Only the new 100 is listed, yet the totals still show the old 30 separately.
                // ViewAll() lists both rows and leaves the totals as they were.
                QCOMPARE(account.FDMemTableAcc->recordCount(), 1);
                QCOMPARE(account.txtTotDep->text(), QStringLiteral("100"));
                QCOMPARE(account.txtTotDepOld->text(), QStringLiteral("30"));
                QCOMPARE(account.txtBalance->text(), QStringLiteral("300"));
                account.ViewAll();
                QCOMPARE(account.FDMemTableAcc->recordCount(), 2);
                QCOMPARE(account.txtTotDep->text(), QStringLiteral("100"));
                QCOMPARE(account.txtTotDepOld->text(), QStringLiteral("30"));
            } else if (screen == QLatin1String("patient post")) {
                // The answer is queued before the click that asks for it.
                prompter.queueAnswer(Prompter::Answer::Yes);
                account.CmdPostClick();
                // Two, because the 30 was posted from the start and the 100 is posted now.
                QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=0 And Posted=1")), 2.0);
                QCOMPARE(value(others + QStringLiteral("And Posted=1")), 0.0);
            } else {
                // An empty presenter keeps the report from being shown, while the numbering still
                // takes place.
                account.setReportPresenter([](ReportEngine&, ReportUse, const QString&) {});
                prompter.queueAnswer(Prompter::Answer::Yes);
                account.CmdPrintListClick();
                // Just one of the patient's two rows takes number 1.
                QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=0 And verNo=1")), 1.0);
                QCOMPARE(value(others + QStringLiteral("And verNo>0")), 0.0);
            }
        } else if (screen == QLatin1String("payment dialog")) {
            auto db = m_f->openConnection();
            TfrmAddPayment dialog(*db, RecordPatient{m_id, 1, QStringLiteral("Lina"), QStringLiteral("Haddad"), true, true});
            dialog.FormShow(false);
            // Both patient rows, old and new. Matching on PatID alone would give 6.
            QCOMPARE(dialog.rowList()->recordCount(), 2);
            // A laboratory row's id typed into the dialog is not turned into a patient payment.
            const qint64 labRow = scalar(*m_f, QStringLiteral("Select ID From Accounts Where PatID=? And MainID=10 And Wit=200"),
                                          {m_id}).toLongLong();
            dialog.txtDep->setText(QStringLiteral("5"));
            QVERIFY(!dialog.SaveRecord(labRow));
            // Dep=0 is part of the check: had the 5 been written to this row, the query would no
            // longer find it and would give 0 instead of 200.
            QCOMPARE(value(QStringLiteral("Select Wit From Accounts Where PatID=? And MainID=10 And Dep=0")), 200.0);
        } else if (screen == QLatin1String("balances")) {
            QCOMPARE(value(QStringLiteral("Select sumnetnew From PatSumBal Where PatID=?")), 100.0);
            QCOMPARE(value(QStringLiteral("Select netold From PatSumBal Where PatID=?")), 30.0);
            QCOMPARE(value(QStringLiteral("Select balall From PatSumBal Where PatID=?")), 270.0);
        } else if (screen.startsWith(QLatin1String("lab"))) {
            TfrmLabAcc lab(nullptr, m_globals.get());
            lab.setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(lab.selectLab(m_id));
            lab.CmbFDate->setDate(kDay);
            lab.CmbLDate->setDate(kDay);
            lab.DoSum();
            if (screen == QLatin1String("lab view")) {
                QCOMPARE(lab.ledgerAcc().table().recordCount(), 2);
                // Money paid to the laboratory is stored in Wit but shown here as its deposit. The
                // 7 received from it enters neither this total nor the balance, 500 - 200 = 300.
                QCOMPARE(lab.txtTotDep->text(), QStringLiteral("200"));
                QCOMPARE(lab.txtTotEditNew->text(), QStringLiteral("500"));
                QCOMPARE(lab.txtBalance->text(), QStringLiteral("300"));
            } else {
                prompter.queueAnswer(Prompter::Answer::Yes);
                lab.CmdPostClick();
                QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=10 And Posted=1")), 2.0);
                // The one is the patient's 30, posted since init(). A higher count would mean
                // posting had reached another party.
                QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID<>10 And Posted=1")), 1.0);
            }
        } else if (screen == QLatin1String("summary")) {
            TfrmSumAcc summary(nullptr, m_globals.get());
            summary.setAttribute(Qt::WA_DeleteOnClose, false);
            summary.DoSum();
            using A = SummaryAccount::Aggregate;
            const Dataset* labs = summary.aggregateDataset(A::LabMoney);
            // Fields are looked up by name, so the spelling has to match the aggregate's own.
            QCOMPARE(labs->value(0, QStringLiteral("Labrotary_Withdraw")).toDouble(), 200.0);
            QCOMPARE(labs->value(0, QStringLiteral("Labrotary_Deposit")).toDouble(), 7.0);
            const Dataset* dist = summary.aggregateDataset(A::DistributorMoney);
            QCOMPARE(dist->value(0, QStringLiteral("Detributor_Withdraw")).toDouble(), 300.0);
            QCOMPARE(dist->value(0, QStringLiteral("Detributor_Deposit")).toDouble(), 11.0);
        } else if (screen == QLatin1String("daily")) {
            TfrmDayAcc day(nullptr, m_globals.get());
            day.setAttribute(Qt::WA_DeleteOnClose, false);
            day.MonthCalendar1Click(kDay);
            day.OptAllClick();
            // Three parties share the id, so a lookup by id alone could repeat rows. Six rows mean
            // each appears once: 100 + 30 + 7 + 11 = 148 in, and 200 + 300 = 500 out.
            QCOMPARE(day.FDQueryDep->recordCount(), 6);
            QCOMPARE(day.txtTotDep->text(), QStringLiteral("148"));
            QCOMPARE(day.txtTotWit->text(), QStringLiteral("500"));
        } else {
            TfrmClinicAcc book(nullptr, m_globals.get());
            book.setAttribute(Qt::WA_DeleteOnClose, false);
            book.MonthCalendar1Click(kDay);
            QCOMPARE(book.FDMemTableAcc->recordCount(), 6);
            // Changes and commits every row, to show that saving from this mixed list keeps each
            // row's MainID and Posted.
            for (int r = 0; r < book.FDMemTableAcc->recordCount(); ++r) {
                book.FDMemTableAcc->setValue(r, QStringLiteral("No"), QStringLiteral("edited"));
                QVERIFY(book.ledger().commit(r));
            }
            QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=10")), 2.0);
            QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And MainID=20")), 2.0);
            QCOMPARE(value(QStringLiteral("Select Count(*) From Accounts Where PatID=? And Posted=1")), 1.0);
        }
    }
};

// Supplies main() with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestParties)
#include "tst_parties.moc"
