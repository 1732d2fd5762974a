// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmPatAcc.h"

#include "data/GridLedger.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportEngine.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/RefusingTrigger.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QDateTimeEdit>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Rows default to 9:00, one hour later than the 8:00 that setPeriod puts in both date boxes. A row
// on the last day of a period is therefore kept only if the filter goes by day and ignores the
// time. Hour 15 is passed for the rows that test this most plainly.
QVariant at(int day, int hour = 9)
{
    return SqlDates::toDb(QDateTime(QDate(2026, 3, day), QTime(hour, 0)));
}

// The stamp age also makes the patient number, so ages 1, 2 and 3 give 41, 42 and 43. Two patients
// with the same age would share a number.
qint64 addPatient(const TestProgramFolder& f, const QString& first, int stampDaysAgo)
{
    exec(f, QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, Sub2, Date) Values (?, ?, ?, ?, ?)"),
         {40 + stampDaysAgo, first, QStringLiteral("Haddad"), QString(),
          SqlDates::toDb(QDateTime::currentDateTime().addDays(-stampDaysAgo))});
    // The new key is found again by first name, so each patient of a test needs a first name of
    // its own.
    return scalar(f, QStringLiteral("Select PatID From Patients Where FirstName=?"), {first}).toLongLong();
}

// Stores one treatment with tooth count 1 and no discount, so Price, TotalPrice and TotalUnits all
// start at the same total. A later difference between TotalUnits and TotalPrice can then come only
// from the tax of an invoice. The status goes into clrndx, and Checked is 1 for cash and 0 for
// insurance.
qint64 addTreatment(const TestProgramFolder& f, qint64 patId, const QVariant& date, int status, bool cash,
                    double total, const QString& plan, const QString& main = QStringLiteral("Filling"))
{
    // The values bind by position. PatNo, DentCount, Del, Units, Sub1, DentName, verNo and Posted
    // are written as constants, so a new column has to be added at the same place in the column
    // list, the value list and the bound list.
    exec(f, QStringLiteral("Insert Into Edit (PatID, PatNo, Date, Plan, clrndx, Checked, Price, DentCount, Del, TotalPrice, "
                           "TotalUnits, Units, Main, Sub1, DentName, verNo, Posted) Values (?, 1, ?, ?, ?, ?, ?, 1, 0, ?, ?, 0, ?, "
                           "'Composite', '11', 0, 0)"),
         {patId, date, plan, status, cash ? 1 : 0, total, total, total, main});
    // The highest ID is taken as the row just inserted, which holds as long as IDs grow and
    // nothing else inserts between the two statements.
    return scalar(f, QStringLiteral("Select Max(ID) From Edit")).toLongLong();
}

// Dep is the sum received and Del the discount; both lower the balance. PatName is left out of the
// insert, so a test that finds a name in the row knows that the screen's save wrote it.
qint64 addPayment(const TestProgramFolder& f, qint64 patId, const QVariant& date, double dep, double del, bool posted,
                  const QString& doctor)
{
    exec(f, QStringLiteral("Insert Into Accounts (PatID, Date, Dep, Del, Wit, Posted, Checked, MainID, DrNo, No, Note, verNo) "
                           "Values (?, ?, ?, ?, 0, ?, 0, 0, ?, 'R1', 'cash', 0)"),
         {patId, date, dep, del, posted ? 1 : 0, doctor});
    return scalar(f, QStringLiteral("Select Max(ID) From Accounts")).toLongLong();
}

// Stands in for the payment dialog: stores a payment of the patient when shown, then closes.
class StoringDialog : public QDialog
{
public:
    // Building the dialog stores nothing, because the callback runs only when it is shown. A test
    // can thus tell a dialog that was merely created from one that the user got to see.
    StoringDialog(QWidget* parent, std::function<void()> store)
        : QDialog(parent)
        , m_store(std::move(store))
    {
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // The payment is stored before the dialog closes, so it is already in the database when
        // the caller goes on and reloads its lists.
        m_store();
        // The zero timer puts the accept off until control is back in an event loop. The show
        // event can then finish before the dialog closes, and a modal loop started after showing
        // is the one that ends.
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    std::function<void()> m_store;
};

// Text that is no number, an empty box included, reads as 0 here. Where a box must really show a
// zero, the tests compare its text with "0" instead.
double number(const QLineEdit* box)
{
    return box->text().toDouble();
}

// The text of a PDF, or empty when pdftotext is missing.
QString pdfText(const QString& pdf)
{
    QProcess convert;
    // The last argument, a lone dash, sends the text to standard output, and -layout keeps the
    // columns of a printed line side by side.
    convert.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A program that can't be started and one that runs longer than 20 seconds both end here with
    // an empty text. Tests that need the text look for the program first and skip themselves
    // without it.
    if (!convert.waitForFinished(20000))
        return {};
    return QString::fromUtf8(convert.readAllStandardOutput());
}

// Finds the row by its key, since a row's position depends on the filter and order of the current
// view. The result is good only until the next reload, and -1 means the view doesn't list that ID.
int rowOf(const MemTable& t, qint64 id)
{
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.value(r, QStringLiteral("ID")).toLongLong() == id)
            return r;
    return -1;
}

} // namespace

// Tests the account screen against a real database in a folder of its own. Each test gets the same
// three patients, opens the screen on one of them, drives its controls and slots directly, then
// checks the boxes, the in-memory tables and the stored rows. Questions are answered by a
// ScriptedPrompter and printing is caught by a report presenter, so no test waits for a user.
class TestPatAcc : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Every screen gets a plain pointer to this object, so it must outlive them. It does, because
    // a test's screen is a local that is gone before cleanup runs.
    std::unique_ptr<TfrmGlobals> m_globals;
    qint64 m_a = 0;
    qint64 m_b = 0;
    // A patient without treatments or payments, for the case where every total is 0 and there are
    // no dates to take a period from.
    qint64 m_empty = 0;
    // Maps a short name for each fixture row to its database ID. The names ending in 0 are
    // status-0 treatments, and those starting with dep are payments of patient A.
    QHash<QString, qint64> m_ids;

    // Moves the shared patient dataset to the given patient. A screen that is already open follows
    // this move, so the same call both picks the patient for a new screen and switches an open
    // one. A failed check here returns only from this helper, though the test is still marked as
    // failed.
    void choose(qint64 patId)
    {
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), patId));
    }

    // The period of the fixture: 1 to 10 March, the 10th holding rows at 15:00.
    void setPeriod(TfrmPatAcc& screen, int fromDay = 1, int toDay = 10)
    {
        // Both boxes get 8:00, before every fixture row of the same day. The default period takes
        // in cash0, insu0 and late0 with 100 + 200 + 40 = 340, and leaves out before0 and after0.
        screen.CmbFDate->setDateTime(QDateTime(QDate(2026, 3, fromDay), QTime(8, 0)));
        screen.CmbLDate->setDateTime(QDateTime(QDate(2026, 3, toDay), QTime(8, 0)));
    }

    // The patient has to be chosen before the screen is built, because the screen fills itself
    // from the current patient while it is being created. The caller owns the result.
    std::unique_ptr<TfrmPatAcc> openAccount(qint64 patId)
    {
        choose(patId);
        auto screen = std::make_unique<TfrmPatAcc>(nullptr, m_globals.get());
        // The unique_ptr owns the screen. If closing deleted it as well, the tests that close it
        // would read a dead object afterwards and it would be freed twice.
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        return screen;
    }

    // Reads the stored status, not the one on screen. The key must be in m_ids: an unknown one
    // gives ID 0, and the empty result could pass for status 0.
    int status(const QString& key)
    {
        return scalar(*m_f, QStringLiteral("Select clrndx From Edit Where ID=?"), {m_ids.value(key)}).toInt();
    }
    int posted(const QString& key)
    {
        return scalar(*m_f, QStringLiteral("Select Posted From Accounts Where ID=?"), {m_ids.value(key)}).toInt();
    }
    // The column name is pasted into the SQL text because a column can't be a bound value, so pass
    // only fixed names. The ID is bound as usual.
    QVariant editValue(const QString& key, const QString& column)
    {
        return scalar(*m_f, QStringLiteral("Select %1 From Edit Where ID=?").arg(column), {m_ids.value(key)});
    }

private slots:
    void init()
    {
        // The order matters: the folder must exist before it becomes the program folder, and that
        // must be set before TfrmGlobals connects. The rows go in before the patient dataset is
        // opened, so it sees them from the start.
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));
        QVERIFY(m_f->addReports({"1002.fr3", "10021.fr3", "ClinicHeader.fr3"}));

        m_a = addPatient(*m_f, QStringLiteral("Lina"), 1);
        m_b = addPatient(*m_f, QStringLiteral("Omar"), 2);
        m_empty = addPatient(*m_f, QStringLiteral("Nour"), 3);
        m_ids.clear();
        // Patient A: statuses 0 to 5, cash and insurance, rows before, on and after the period.
        m_ids["cash0"] = addTreatment(*m_f, m_a, at(1), 0, true, 100, QStringLiteral("Dr Sami"), QStringLiteral("Crown"));
        // The only status-0 insurance treatment within the default period. Its round 200 is the
        // base of the price and tax tests: 5 % makes it 210.
        m_ids["insu0"] = addTreatment(*m_f, m_a, at(5), 0, false, 200, QStringLiteral("Dr Rana"), QStringLiteral("Bridge"));
        // Lies on the last day at 15:00, so it drops out if the end of the period is taken as a
        // point in time.
        m_ids["late0"] = addTreatment(*m_f, m_a, at(10, 15), 0, true, 40, QStringLiteral("Dr Sami"), QStringLiteral("Scaling"));
        // The amounts outside the period are large, 1000 here and 5000 for the row before it, so
        // one that slips into a total is obvious.
        m_ids["after0"] = addTreatment(*m_f, m_a, at(11), 0, true, 1000, QStringLiteral("Dr Sami"));
        m_ids["before0"] = addTreatment(*m_f, m_a, SqlDates::toDb(QDateTime(QDate(2026, 2, 28), QTime(9, 0))), 0, false,
                                        5000, QStringLiteral("Dr Rana"));
        // The small amounts 7, 11, 13 and 17 belong to statuses that count as neither new nor old.
        // Since no total expects them, any sum they leak into comes out odd.
        m_ids["other1"] = addTreatment(*m_f, m_a, at(3), 1, true, 7, QStringLiteral("Dr Sami"));
        m_ids["plan2"] = addTreatment(*m_f, m_a, at(3), 2, true, 11, QStringLiteral("Dr Sami"));
        m_ids["old3"] = addTreatment(*m_f, m_a, at(4), 3, true, 300, QStringLiteral("Dr Sami"));
        m_ids["plan4"] = addTreatment(*m_f, m_a, at(3), 4, false, 13, QStringLiteral("Dr Rana"));
        m_ids["plan5"] = addTreatment(*m_f, m_a, at(3), 5, false, 17, QStringLiteral("Dr Rana"));
        m_ids["dep1"] = addPayment(*m_f, m_a, at(2), 50, 5, false, QStringLiteral("Dr Sami"));
        m_ids["dep2"] = addPayment(*m_f, m_a, at(10, 15), 30, 0, false, QStringLiteral("Dr Rana"));
        m_ids["depOld"] = addPayment(*m_f, m_a, at(4), 70, 0, true, QStringLiteral("Dr Sami"));
        m_ids["depAfter"] = addPayment(*m_f, m_a, at(12), 999, 0, false, QStringLiteral("Dr Sami"));
        // Patient B
        m_ids["b0"] = addTreatment(*m_f, m_b, at(5), 0, true, 77, QStringLiteral("Dr Sami"));
        // Patient B's rows fall inside patient A's period and share a doctor with him, so only the
        // patient ID keeps them apart.
        m_ids["bDep"] = addPayment(*m_f, m_b, at(5), 11, 0, false, QStringLiteral("Dr Sami"));

        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        m_globals->FDQueryPatients->open();
    }

    void cleanup()
    {
        // The globals hold the database connection and go first, before the folder with the test's
        // files is dropped. The program folder and login values are process-wide and are reset so
        // that the next test starts without them.
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    void opensOnTheCurrentPatient()
    {
        auto screen = openAccount(m_a);
        QCOMPARE(screen->windowTitle(), QStringLiteral("حساب المريض:Lina Haddad"));
        QVERIFY(screen->Opt0->isChecked());
        QVERIFY(screen->chkCash->isChecked());
        QVERIFY(screen->ChkInsu->isChecked());
        // The first view spans the whole history: status-0 treatments and unposted payments.
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 5);
        // The three unposted payments are dep1, dep2 and depAfter; depOld is posted and stays out.
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 3);
        // The start date comes from the oldest treatment, before0, and the end has to reach at
        // least the newest payment on 12 March. Without this the first view would hide part of the
        // account.
        QCOMPARE(screen->CmbFDate->date(), QDate(2026, 2, 28));
        QCOMPARE(screen->CmbLDate->date() >= QDate(2026, 3, 12), true);
        QCOMPARE(screen->CmbTax->currentText(), QStringLiteral("0"));
        QCOMPARE(screen->txtExcange->text(), QStringLiteral("1"));
        QCOMPARE(screen->CmbListNo->currentText(), QString());
        // Setting this variable to a file name saves a picture of the screen for a look by eye.
        // Without it nothing is shown.
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_SHOT"); !keep.isEmpty()) {
            screen->resize(1400, 800);
            screen->show();
            screen->grab().save(keep);
        }
    }

    void totalsFollowCashAndInsurance_data()
    {
        QTest::addColumn<bool>("cash");
        QTest::addColumn<bool>("insurance");
        QTest::addColumn<double>("editNew");
        QTest::addColumn<int>("treatmentRows");
        // The sums are those of the status-0 rows in the period: 340 = 100 + 200 + 40 for both
        // kinds, 140 for the two cash rows, 200 for the one insurance row.
        QTest::newRow("both") << true << true << 340.0 << 3;
        QTest::newRow("cash") << true << false << 140.0 << 2;
        QTest::newRow("insurance") << false << true << 200.0 << 1;
        QTest::newRow("neither") << false << false << 0.0 << 0;
    }
    void totalsFollowCashAndInsurance()
    {
        QFETCH(bool, cash);
        QFETCH(bool, insurance);
        QFETCH(double, editNew);
        QFETCH(int, treatmentRows);
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        if (!cash)
            screen->chkCash->click();
        if (!insurance)
            screen->ChkInsu->click();
        // The expected row counts need a view after the period was set, because changing a date
        // doesn't reload the lists.
        screen->DoView();
        QCOMPARE(screen->FDMemTableEdit->recordCount(), treatmentRows);
        QCOMPARE(number(screen->txtTotEditNew), editNew);
        // The two totals agree because the fixture stores TotalUnits equal to TotalPrice and no
        // invoice has added tax yet.
        QCOMPARE(number(screen->txtTotEditTax), editNew);
        // Payments are neither cash nor insurance here, so the sums 50 + 30 = 80 and the discount
        // 5 are the same in every row of the data.
        QCOMPARE(number(screen->txtTotDep), 80.0);
        QCOMPARE(number(screen->txtTotDel), 5.0);
        // The balance is treatments less received less discount, so 340 - 80 - 5 = 255 with both
        // kinds. With neither kind it is -85, so a balance below zero must not be cut off at 0.
        QCOMPARE(number(screen->txtBalance), editNew - 85);
        QCOMPARE(number(screen->txtBalanceTax), editNew - 85);
        // The old totals count every old row, whatever the boxes say.
        QCOMPARE(number(screen->txtTotEditOld), 300.0);
        QCOMPARE(number(screen->txtTotDepOld), 70.0);
        // The old balance is 300 - 70 = 230, made from old3 and depOld alone. It doesn't enter the
        // new balance.
        QCOMPARE(number(screen->txtOldBalance), 230.0);
    }

    void dateRangeIsInclusiveByDay()
    {
        auto screen = openAccount(m_a);
        // Changing a date updates the totals at once; the grids wait for the next view.
        const int shown = screen->FDMemTableEdit->recordCount();
        // One day as both start and end. Both boxes hold 8:00, so comparing raw times would find
        // nothing, while by day the rows at 15:00 are found.
        setPeriod(*screen, 10, 10);
        QCOMPARE(screen->FDMemTableEdit->recordCount(), shown);
        QCOMPARE(number(screen->txtTotEditNew), 40.0);
        QCOMPARE(number(screen->txtTotDep), 30.0);
        screen->DoView();
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 1);
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 1);
        // The day after holds only after0, so the total jumps to 1000 and late0 is gone. Each row
        // belongs to exactly one of two neighbouring days.
        setPeriod(*screen, 11, 11);
        QCOMPARE(number(screen->txtTotEditNew), 1000.0);
    }

    void doctorFilterMatchesAPart()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        // Part of a name is enough, and unlike a date change the new text reloads the lists at
        // once, so no DoView is needed. The filter works on the treatment's Plan and on the
        // payment's DrNo.
        screen->CmbPlan->setEditText(QStringLiteral("Sami"));
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 2);
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 1);
        QCOMPARE(number(screen->txtTotEditNew), 140.0);
        QCOMPARE(number(screen->txtTotDep), 50.0);
        // The doctor filter also applies to the old totals, unlike the cash and insurance boxes:
        // old3 belongs to this doctor and not to the next one, where the old total is 0.
        QCOMPARE(number(screen->txtTotEditOld), 300.0);
        screen->CmbPlan->setEditText(QStringLiteral("Rana"));
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 1);
        QCOMPARE(number(screen->txtTotEditNew), 200.0);
        QCOMPARE(number(screen->txtTotEditOld), 0.0);
    }

    void statusOptionsChooseTheRows()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        // Checking an option reloads both lists by itself. In the old view the treatments are
        // those with status 3 and the payments are the posted ones.
        screen->Opt3->setChecked(true);
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 1);
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 1); // the posted payment
        screen->Opt4->setChecked(true);
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 1);
        // Only the old view turns to posted payments. Here the list holds the unposted ones of the
        // period, dep1 and dep2.
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 2);
        screen->OptAll->setChecked(true);
        // Show all drops the period as well as the status, so all ten treatments and four payments
        // of patient A appear, those before and after the period among them.
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 10);
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 4);
        // Whole history: new are status 0, old status 3.
        QCOMPARE(number(screen->txtTotEditNew), 6340.0);
        QCOMPARE(number(screen->txtTotEditOld), 300.0);
        // The whole history gives 50 + 30 + 999 = 1079 received, and the treatments 340 + 1000 +
        // 5000 = 6340.
        QCOMPARE(number(screen->txtTotDep), 1079.0);
        QCOMPARE(number(screen->txtTotDepOld), 70.0);
    }

    void postingAnsweredNoChangesNothing()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        ScriptedPrompter prompter;
        // The answer has to be queued before the slot runs, because the slot asks and goes on
        // within the same call.
        prompter.queueAnswer(Prompter::Answer::No);
        screen->CmdPostClick();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().text, QStringLiteral(" هذا الامر سيحول الاعمال الى أعمال قديمة  ...\r\n"));
        QCOMPARE(status("cash0"), 0);
        QCOMPARE(posted("dep1"), 0);
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 3);
    }

    void postingTwiceIsHarmless()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        ScriptedPrompter prompter;
        // No answer is queued, and the prompter's fallback lets the posting go on. A test for a
        // refusal must therefore queue No itself.
        screen->CmdPostClick();
        for (const char* key : {"cash0", "insu0", "late0"})
            QCOMPARE(status(QLatin1String(key)), 3);
        // Posting goes by the period of the view, so new work on other days stays new.
        QCOMPARE(status("after0"), 0);
        QCOMPARE(status("before0"), 0);
        QCOMPARE(posted("dep1"), 1);
        QCOMPARE(posted("dep2"), 1);
        QCOMPARE(posted("depAfter"), 0);
        // The posted rows leave the new view and enter the old totals.
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 0);
        // The posted 340 joins the old 300 to make 640, and the posted payments of 80 join the 70
        // to make 150.
        QCOMPARE(number(screen->txtTotEditOld), 640.0);
        QCOMPARE(number(screen->txtTotDepOld), 150.0);
        // The second call finds no status-0 row and no unposted payment in the view. The unchanged
        // 640 shows that nothing is counted twice.
        screen->CmdPostClick();
        QCOMPARE(status("cash0"), 3);
        QCOMPARE(posted("dep1"), 1);
        QCOMPARE(number(screen->txtTotEditOld), 640.0);
    }

    void postingInShowAllPostsOnlyNewWork()
    {
        auto screen = openAccount(m_a);
        // This view lists every status, so the posting can't simply take all the rows on screen.
        // It has to pick status 0 itself, or planned work would be turned into old work.
        screen->OptAll->setChecked(true);
        ScriptedPrompter prompter;
        screen->CmdPostClick();
        for (const char* key : {"cash0", "insu0", "late0", "after0", "before0"})
            QCOMPARE(status(QLatin1String(key)), 3);
        QCOMPARE(status("other1"), 1);
        QCOMPARE(status("plan2"), 2);
        QCOMPARE(status("plan4"), 4);
        QCOMPARE(status("plan5"), 5);
        QCOMPARE(posted("depAfter"), 1);
        // The widest view still ends at the patient: neither the treatment nor the payment of
        // patient B may change.
        QCOMPARE(scalar(*m_f, "Select clrndx From Edit Where ID=?", {m_ids.value("b0")}).toInt(), 0);
        QCOMPARE(scalar(*m_f, "Select Posted From Accounts Where ID=?", {m_ids.value("bDep")}).toInt(), 0);
    }

    void switchingPatientsResetsEveryBox()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        QVERIFY(number(screen->txtTotEditNew) > 0);
        // The screen stays open while the dataset moves. It has to load the new patient by itself,
        // widening the period and clearing what the last one left behind.
        choose(m_b);
        QCOMPARE(screen->patientId(), m_b);
        QCOMPARE(screen->windowTitle(), QStringLiteral("حساب المريض:Omar Haddad"));
        QCOMPARE(number(screen->txtTotEditNew), 77.0);
        QCOMPARE(number(screen->txtTotDep), 11.0);
        QCOMPARE(number(screen->txtTotEditOld), 0.0);
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 1);
        choose(m_empty);
        QCOMPARE(screen->patientId(), m_empty);
        // Compared as text, because an empty box would also count as 0 when read as a number.
        for (QLineEdit* box : {screen->txtTotEditNew, screen->txtTotDep, screen->txtTotDel, screen->txtBalance,
                               screen->txtTotEditOld, screen->txtTotDepOld, screen->txtTotDelOld, screen->txtOldBalance,
                               screen->txtTotEditTax, screen->txtBalanceTax})
            QCOMPARE(box->text(), QStringLiteral("0"));
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 0);
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 0);
        QCOMPARE(screen->CmbListNo->count(), 0);
        // With no rows there is no first or last date to use, so both boxes fall back to today and
        // don't keep the last patient's dates.
        QCOMPARE(screen->CmbFDate->date(), QDate::currentDate());
        QCOMPARE(screen->CmbLDate->date(), QDate::currentDate());
    }

    void anEditLeftOpenIsSavedForItsOwnPatient()
    {
        auto screen = openAccount(m_a);
        MemTable& t = *screen->FDMemTableAcc;
        int row = -1;
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.value(r, "ID").toLongLong() == m_ids.value("dep1"))
                row = r;
        QVERIFY(row >= 0);
        // The value sits only in the in-memory table. Moving to another patient must write it
        // before the lists are replaced, or the typed payment would be lost.
        t.setValue(row, "Dep", 55); // not committed yet
        choose(m_b);
        QCOMPARE(screen->patientId(), m_b);
        QCOMPARE(scalar(*m_f, "Select Dep From Accounts Where ID=?", {m_ids.value("dep1")}).toDouble(), 55.0);
        // The save happens while the dataset already stands on the other patient. Taking the ID
        // and name from there would hand the payment to the wrong person, so both are checked
        // against patient A.
        QCOMPARE(scalar(*m_f, "Select PatID From Accounts Where ID=?", {m_ids.value("dep1")}).toLongLong(), m_a);
        QCOMPARE(scalar(*m_f, "Select PatName From Accounts Where ID=?", {m_ids.value("dep1")}).toString(),
                 QStringLiteral("Lina Haddad"));
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 1);
    }

    void priceArithmeticOnCellLeave_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("price");
        QTest::addColumn<QVariant>("count");
        QTest::addColumn<QVariant>("del");
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<double>("storedTotal");
        // The total is price times count less discount, so the price is (300 + 20) / 2 = 160.
        // Leaving the total cell works the price out.
        QTest::newRow("total gives price") << "TotalPrice" << QVariant() << QVariant(2) << QVariant(20) << QVariant(300)
                                           << 160.0 << 300.0;
        // The same numbers the other way round: 160 * 2 - 20 = 300. Leaving the price cell fills
        // in the total.
        QTest::newRow("price gives total") << "Price" << QVariant(160) << QVariant(2) << QVariant(20) << QVariant()
                                           << 160.0 << 300.0;
        // A count of 0 is treated as 1, which avoids a division by zero: (300 + 20) / 1 = 320.
        QTest::newRow("count 0 counts 1") << "TotalPrice" << QVariant() << QVariant(0) << QVariant(20) << QVariant(300)
                                          << 320.0 << 300.0;
        // An empty discount counts as 0, so 50 * 3 = 150. Leaving the count cell works out the
        // total, as leaving the price cell does.
        QTest::newRow("empty discount") << "DentCount" << QVariant(50) << QVariant(3) << QVariant() << QVariant()
                                        << 50.0 << 150.0;
    }
    void priceArithmeticOnCellLeave()
    {
        QFETCH(QString, cell);
        QFETCH(QVariant, price);
        QFETCH(QVariant, count);
        QFETCH(QVariant, del);
        QFETCH(QVariant, total);
        QFETCH(double, storedPrice);
        QFETCH(double, storedTotal);
        auto screen = openAccount(m_a);
        MemTable& t = *screen->FDMemTableEdit;
        int row = -1;
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.value(r, "ID").toLongLong() == m_ids.value("insu0"))
                row = r;
        QVERIFY(row >= 0);
        t.setValue(row, "Price", price);
        t.setValue(row, "DentCount", count);
        t.setValue(row, "Del", del);
        t.setValue(row, "TotalPrice", total);
        // The name of the cell decides which value is worked out from the others, so all four are
        // set first and the cell is reported last. The call also saves the row, which is why the
        // next lines can read the database.
        screen->ledgerEdit().cellLeft(row, cell);
        QCOMPARE(editValue("insu0", "Price").toDouble(), storedPrice);
        QCOMPARE(editValue("insu0", "TotalPrice").toDouble(), storedTotal);
        // The row keeps its own date and doctor.
        QCOMPARE(editValue("insu0", "Plan").toString(), QStringLiteral("Dr Rana"));
        QCOMPARE(SqlDates::fromDb(editValue("insu0", "Date")).date(), QDate(2026, 3, 5));
        // The screen still shows the whole history, so the sum is 100 + 40 for the cash rows, the
        // new total of this row, and the 1000 and 5000 outside the period.
        QCOMPARE(number(screen->txtTotEditNew), 140.0 + storedTotal + 1000 + 5000);
    }

    void leavingAPriceCellInTheGridSavesTheRow()
    {
        auto screen = openAccount(m_a);
        screen->resize(1400, 800);
        screen->show();
        // The grid test goes through real current-cell changes, so the window has to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        DataGrid* grid = screen->grdEdit;
        MemTable& t = *screen->FDMemTableEdit;
        int row = -1;
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.value(r, "ID").toLongLong() == m_ids.value("insu0"))
                row = r;
        QVERIFY(row >= 0);
        QAbstractItemModel* model = grid->model();
        // Each step makes a cell current and then sets its value. Moving on to the next cell is
        // what counts as leaving it, so the order here is that of a user typing along the row.
        grid->setCurrentIndex(model->index(row, grid->columnOf("Del")));
        QVERIFY(model->setData(model->index(row, grid->columnOf("Del")), 20));
        grid->setCurrentIndex(model->index(row, grid->columnOf("DentCount")));
        QVERIFY(model->setData(model->index(row, grid->columnOf("DentCount")), 2));
        grid->setCurrentIndex(model->index(row, grid->columnOf("TotalPrice")));
        QVERIFY(model->setData(model->index(row, grid->columnOf("TotalPrice")), 300));
        // The total was typed last and is the cell being left, so it stays and the price follows
        // from it: (300 + 20) / 2 = 160.
        grid->setCurrentIndex(model->index(row, grid->columnOf("verNo"))); // leaves TotalPrice
        QCOMPARE(t.value(row, "Price").toDouble(), 160.0);
        QCOMPARE(editValue("insu0", "Price").toDouble(), 160.0);
        QCOMPARE(editValue("insu0", "TotalPrice").toDouble(), 300.0);
        QCOMPARE(editValue("insu0", "Del").toDouble(), 20.0);
        // The footer adds up the rows of the grid, with 300 in place of this row's first 200.
        QCOMPARE(grid->footerSum("TotalPrice"), 100.0 + 300 + 40 + 1000 + 5000);
    }

    void newPaymentRowIsInsertedThenUpdated()
    {
        auto screen = openAccount(m_a);
        ScriptedPrompter prompter;
        // The doctor chosen here is also the default for a new row, which the stored DrNo shows
        // further down.
        screen->CmbPlan->setEditText(QStringLiteral("Dr Sami"));
        GridLedger& ledger = screen->ledgerAcc();
        const int row = ledger.appendRow();
        screen->FDMemTableAcc->setValue(row, "Dep", 25);
        QVERIFY(ledger.commit(row));
        // After the first commit the ledger knows the key the database gave the row. Without it
        // the second commit couldn't tell an update from another insert.
        const qint64 id = ledger.keyOf(row);
        QVERIFY(id >= 1);
        QCOMPARE(scalar(*m_f, "Select DrNo From Accounts Where ID=?", {id}).toString(), QStringLiteral("Dr Sami"));
        QCOMPARE(scalar(*m_f, "Select PatName From Accounts Where ID=?", {id}).toString(), QStringLiteral("Lina Haddad"));
        QCOMPARE(scalar(*m_f, "Select DrID From Accounts Where ID=?", {id}).toInt(), 3);
        QCOMPARE(SqlDates::fromDb(scalar(*m_f, "Select Date From Accounts Where ID=?", {id})).date(), QDate::currentDate());
        screen->FDMemTableAcc->setValue(row, "Dep", 26);
        QVERIFY(ledger.commit(row));
        // Patient A had four payments, so 5 after two commits means one insert and one update.
        QCOMPARE(scalar(*m_f, "Select Count(*) From Accounts Where PatID=?", {m_a}).toInt(), 5);
        QCOMPARE(scalar(*m_f, "Select Dep From Accounts Where ID=?", {id}).toDouble(), 26.0);
        QVERIFY(prompter.shown().isEmpty());
    }

    void deletingARowAsksFirstThenRecomputesTheTotals()
    {
        ScriptedPrompter prompter;
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        QCOMPARE(number(screen->txtTotEditNew), 340.0);
        MemTable& t = *screen->FDMemTableEdit;
        int row = -1;
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.value(r, "ID").toLongLong() == m_ids.value("insu0"))
                row = r;
        // No (the default) deletes nothing
        prompter.queueAnswer(Prompter::Answer::No);
        // A refused delete has to leave the row in place, since the same row number is used again
        // for the delete that is confirmed.
        QVERIFY(!screen->ledgerEdit().deleteRow(row));
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QCOMPARE(scalar(*m_f, "Select Count(*) From Edit Where ID=?", {m_ids.value("insu0")}).toInt(), 1);
        prompter.queueAnswer(Prompter::Answer::Yes);
        QVERIFY(screen->ledgerEdit().deleteRow(row));
        QCOMPARE(scalar(*m_f, "Select Count(*) From Edit Where ID=?", {m_ids.value("insu0")}).toInt(), 0);
        // The total is worked out anew without a DoView: 340 - 200 = 140.
        QCOMPARE(number(screen->txtTotEditNew), 140.0);
    }

    void aPaymentAddedInTheDialogIsShownAfterwards_data()
    {
        QTest::addColumn<bool>("canView");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }
    void aPaymentAddedInTheDialogIsShownAfterwards()
    {
        QFETCH(bool, canView);
        MemTable rights{QStringLiteral("FDQueryUser")};
        rights.setFields({"ID", "UserID", "FormID", "CanView", "CanAdd", "CanEdit", "CanDelete", "CanPrint"});
        // Only CanView differs between the two cases, so a difference in the result can come from
        // nothing but that right.
        rights.appendRow({{"ID", 1}, {"UserID", 3}, {"FormID", 1004}, {"CanView", canView}, {"CanAdd", true},
                          {"CanEdit", true}, {"CanDelete", true}, {"CanPrint", true}});
        ScreenOpener::instance().setRightsDataset(&rights);
        int opened = 0;
        bool newRecord = false;
        ScreenRegistry::instance().add("TfrmAddPayment", [&](const ScreenContext& context) -> QWidget* {
            ++opened;
            // The flag is read while the screen is being made, since it is set only for the
            // opening and is expected to be false again after the slot returns.
            newRecord = G().GNewRecord;
            return new StoringDialog(context.parent, [&] { addPayment(*m_f, m_a, at(6), 12, 0, false, QStringLiteral("Dr Sami")); });
        });
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        QCOMPARE(screen->FDMemTableAcc->recordCount(), 2);
        ScriptedPrompter prompter;
        screen->CmdAddPaymentsClick();
        // Both are undone before the results are checked. A failed check returns from the test at
        // once, and the registry and the opener would be left pointing to locals of this function.
        ScreenRegistry::instance().remove("TfrmAddPayment");
        ScreenOpener::instance().setRightsDataset(nullptr);
        // The dialog is built in both cases. When viewing is refused it is never shown, so its
        // callback doesn't run and no payment is stored.
        QCOMPARE(opened, 1);
        QVERIFY(newRecord); // opened for a new payment
        QCOMPARE(screen->FDMemTableAcc->recordCount(), canView ? 3 : 2);
        // The new payment lies on 6 March, within the period, so the sum goes from 80 to 80 + 12 =
        // 92 and the list from two rows to three.
        QCOMPARE(number(screen->txtTotDep), canView ? 92.0 : 80.0);
        if (!canView)
            QCOMPARE(prompter.lastText(), ScreenOpener::refusalMessage());
        QVERIFY(!G().GNewRecord);
    }

    // A payment the database refuses stays as typed and marked; posting is refused while it is
    // unsaved, saying which row, and closing the screen asks first.
    void aRefusedEditBlocksPostingAndClosingAsks()
    {
        // The trigger is given 1000 for the column Dep, so the 5000 typed below is turned down by
        // the database itself and not by a check on the screen.
        RefusingTrigger refuse(*m_f, QStringLiteral("Accounts"), QStringLiteral("Dep"), 1000);
        ScriptedPrompter prompter;
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        const int row = rowOf(*screen->FDMemTableAcc, m_ids.value("dep1"));
        QVERIFY(row >= 0);
        screen->FDMemTableAcc->setValue(row, "Dep", 5000);
        QVERIFY(!screen->ledgerAcc().commit(row));
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        QVERIFY2(prompter.lastText().contains(QLatin1String("refused by the server")), qPrintable(prompter.lastText()));
        QCOMPARE(screen->ledgerAcc().rowState(row), GridLedger::RowState::Failed);

        prompter.clear();
        // The Yes is queued so that the posting can't stop for lack of consent. What holds it back
        // must be the unsaved row.
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPostClick();
        QCOMPARE(posted("dep1"), 0);
        // One unsaved payment blocks everything, the other payment and the treatments included, so
        // a posting is never done in part.
        QCOMPARE(posted("dep2"), 0);
        QCOMPARE(status("cash0"), 0);
        const QString refusal = prompter.lastText();
        QVERIFY2(refusal.startsWith(QStringLiteral("لم يرحل شيء")), qPrintable(refusal));
        // The message names the payments list, the row counted from 1 as the user sees it, and the
        // database's own reason.
        QVERIFY2(refusal.contains(QStringLiteral("الدفعات")) && refusal.contains(QStringLiteral("السطر %1").arg(row + 1))
                     && refusal.contains(QLatin1String("refused by the server")),
                 qPrintable(refusal));
        // The typed value is kept; the stored one is unchanged.
        QCOMPARE(screen->FDMemTableAcc->value(row, "Dep").toDouble(), 5000.0);
        QCOMPARE(scalar(*m_f, "Select Dep From Accounts Where ID=?", {m_ids.value("dep1")}).toDouble(), 50.0);

        // The screen is shown first, because being visible is how the test tells a refused close
        // from a completed one.
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        prompter.clear();
        prompter.queueAnswer(Prompter::Answer::No);
        screen->close();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QVERIFY(screen->isVisible());
        // The row is still unsaved, so the second close asks again, and this Yes gives up the
        // typed value.
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->close();
        QVERIFY(!screen->isVisible());
    }

    void settingsAreReadAtCreationAndWrittenOnClose()
    {
        IniFile ini(SettingsFiles::mainIni());
        // The settings must be in the file before the screen is built, since it reads them only
        // while being created.
        QVERIFY(ini.writeString("PatAcc", "Tax", "5"));
        QVERIFY(ini.writeString("PatAcc", "Ext", "1.5"));
        auto screen = openAccount(m_a);
        QCOMPARE(screen->CmbTax->currentText(), QStringLiteral("5"));
        QCOMPARE(screen->txtExcange->text(), QStringLiteral("1.5"));
        screen->CmbTax->setEditText(QStringLiteral("0"));
        screen->txtExcange->setText(QStringLiteral("2"));
        screen->CmdCloseClick();
        QCOMPARE(ini.readString("PatAcc", "Tax"), QStringLiteral("0"));
        QCOMPARE(ini.readString("PatAcc", "Ext"), QStringLiteral("2"));
    }

    // Invoices ------------------------------------------------------------------------------------

    void firstInvoiceIsNumberOneWithTax()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->CmbTax->setEditText(QStringLiteral("5"));
        QString printedNumber;
        // The presenter takes the place of the preview window and reads the finished report. A
        // failed check inside it leaves only the lambda, so the number is copied out and compared
        // in the test itself.
        screen->setReportPresenter([&](ReportEngine& report, ReportUse use, const QString&) {
            QCOMPARE(use, ReportUse::Preview);
            printedNumber = report.text("MemListNo");
        });
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPrintListClick();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().text, QStringLiteral("  هل تريد اضافة رقم الفاتورة للمريض وحساب الضريبة   ...\r\n"));
        QCOMPARE(printedNumber, QStringLiteral("1"));
        // The invoice takes in the unposted rows of the view and no others: after0 lies outside
        // the period and depOld is already posted, so both keep number 0.
        for (const char* key : {"cash0", "insu0", "late0"})
            QCOMPARE(editValue(QLatin1String(key), "verNo").toInt(), 1);
        QCOMPARE(editValue("after0", "verNo").toInt(), 0);
        // Numbering stores the taxed amount in TotalUnits: 200 * 1.05 = 210. TotalPrice keeps the
        // amount before tax.
        QCOMPARE(editValue("insu0", "TotalUnits").toDouble(), 210.0);
        QCOMPARE(editValue("insu0", "Units").toDouble(), 1.0);
        QCOMPARE(scalar(*m_f, "Select verNo From Accounts Where ID=?", {m_ids.value("dep1")}).toInt(), 1);
        QCOMPARE(scalar(*m_f, "Select verNo From Accounts Where ID=?", {m_ids.value("depOld")}).toInt(), 0);
        // The view shows the stored values and the chooser offers the new number.
        QCOMPARE(number(screen->txtTotEditTax), 357.0);
        QVERIFY(screen->CmbListNo->findText("1") >= 0);
        // The new number is offered but not selected. If it were, the screen would now show this
        // invoice and the next print would be a reprint.
        QCOMPARE(screen->CmbListNo->currentText(), QString());
    }

    // Numbered, then posted: the invoice reprinted from the old rows prints its own totals.
    void anInvoicePrintedAfterPostingShowsItsTotals()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->CmbTax->setEditText(QStringLiteral("5"));
        QStringList printed;
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            printed.clear();
            for (const char* name : {"MemListNo", "MemoTotEdit", "MemoTotDep", "MemoTotDel", "MemoBalance",
                                     "MemoTotEditTax", "MemoBalanceTax"})
                printed << report.text(QLatin1String(name));
        });
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPrintListClick();
        // From 340 and a tax of 5 % come 357, the balance 340 - 80 - 5 = 255 and the taxed balance
        // 357 - 85 = 272.
        const QStringList expected{"1", "340", "80", "5", "255", "357", "272"};
        QCOMPARE(printed, expected);
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPostClick();
        screen->Opt3->setChecked(true);
        // The old view also holds old3 and depOld. Choosing number 1 narrows it to the rows of
        // that invoice; otherwise 300 and 70 would be added to the totals.
        screen->CmbListNo->setEditText(QStringLiteral("1"));
        screen->CmdPrintListClick();
        QCOMPARE(printed, expected);
        QCOMPARE(screen->txtTotEditNew->text(), QStringLiteral("0")); // the screen's new boxes are empty now
    }

    // An invoice reprinted from the default view lists every row of its number, posted or not, with
    // the tax its rows were numbered with, whatever the tax box says now.
    void aReprintedInvoiceListsItsOwnRowsAndRate_data()
    {
        QTest::addColumn<QString>("posting");
        // The text goes into the doctor filter before posting. An empty one posts the whole
        // invoice, and "Sami" posts cash0, late0 and dep1 but leaves insu0 and dep2 new. The dash
        // is only a mark for no posting at all.
        QTest::newRow("all posted") << QStringLiteral("");
        QTest::newRow("posted in part") << QStringLiteral("Sami");
        QTest::newRow("none posted") << QStringLiteral("-");
    }
    void aReprintedInvoiceListsItsOwnRowsAndRate()
    {
        QFETCH(QString, posting);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->CmbTax->setEditText(QStringLiteral("5"));
        QStringList printed;
        const QString pdf = m_f->filePath("invoice.pdf");
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            printed.clear();
            for (const char* name : {"MemListNo", "MemoTotEdit", "MemoTotDep", "MemoTotDel", "MemoBalance", "MemTax",
                                     "MemoTotEditTax", "MemoBalanceTax"})
                printed << report.text(QLatin1String(name));
            QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));
        });
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPrintListClick();
        // The sixth value is the tax rate on the paper. It must still be 5 after the box was set
        // to 0, which works because the rows hold it: 210 against 200.
        const QStringList expected{"1", "340", "80", "5", "255", "5", "357", "272"};
        QCOMPARE(printed, expected);
        if (posting != QLatin1String("-")) {
            screen->CmbPlan->setEditText(posting); // a doctor: only his rows are posted
            prompter.queueAnswer(Prompter::Answer::Yes);
            screen->CmdPostClick();
            // The filter is emptied again, or the reprint would leave out the rows of the other
            // doctor.
            screen->CmbPlan->setEditText(QString());
        }
        // Back to the default view, the tax box at 0, and the invoice chosen again.
        screen->Opt0->setChecked(true);
        screen->CmbTax->setEditText(QStringLiteral("0"));
        screen->CmbListNo->setEditText(QStringLiteral("1"));
        // Without this, a second print that never reached the presenter would pass on the values
        // of the first.
        printed.clear();
        screen->CmdPrintListClick();
        QCOMPARE(printed, expected);
        const QString text = pdfText(pdf);
        for (const char* line : {"Crown", "Bridge", "Scaling", "357", "272", "255"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + text));
        // Rows outside the invoice have the default name Filling, while its three rows have names
        // of their own. One search thus shows that no other treatment was printed.
        QVERIFY2(!text.contains(QLatin1String("Filling")), qPrintable(text));
    }

    // When the numbering fails the invoice is not printed: no preview opens and nothing is numbered.
    void aFailedNumberingPrintsNothing_data()
    {
        QTest::addColumn<QString>("tax");
        QTest::addColumn<bool>("refused");
        // The two cases fail at different points: here the tax is fine and the database refuses
        // the number, in the other the tax can't be read as a number.
        QTest::newRow("database refuses") << QStringLiteral("5") << true;
        QTest::newRow("tax is no number") << QStringLiteral("five") << false;
    }
    void aFailedNumberingPrintsNothing()
    {
        QFETCH(QString, tax);
        QFETCH(bool, refused);
        std::unique_ptr<RefusingTrigger> refuse;
        // The limit 0 on verNo lets the fixture's zeros stand and refuses the first real number,
        // 1.
        if (refused)
            refuse = std::make_unique<RefusingTrigger>(*m_f, QStringLiteral("Edit"), QStringLiteral("verNo"), 0);
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->CmbTax->setEditText(tax);
        int previews = 0;
        screen->setReportPresenter([&](ReportEngine&, ReportUse, const QString&) { ++previews; });
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPrintListClick();
        QCOMPARE(previews, 0);
        // The question comes first and is answered with Yes, so the error is the last thing shown.
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
        // Every fixture row starts with number 0, so the counts cover the whole database and also
        // show that no part of the numbering was kept.
        QCOMPARE(scalar(*m_f, "Select Count(*) From Edit Where verNo<>0").toInt(), 0);
        QCOMPARE(scalar(*m_f, "Select Count(*) From Accounts Where verNo<>0").toInt(), 0);
    }

    // A statement prints the totals of the rows it lists: printed from the old rows, the old
    // totals; after only a date box changed, those of the rows still listed.
    void aStatementTotalsWhatItLists_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("totals"); // treatments, received, discount, balance
        QTest::newRow("old rows") << QStringLiteral("old") << QStringList{"300", "70", "0", "230"};
        // With the end date moved to 4 March, the boxes cover only cash0 and dep1, with 100, 50
        // and 5. The lists still hold the earlier three treatments and two payments, and the paper
        // must add up to those: 340 - 80 - 5 = 255.
        QTest::newRow("a date changed since") << QStringLiteral("date") << QStringList{"340", "80", "5", "255"};
    }
    void aStatementTotalsWhatItLists()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, totals);
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->DoView();
        if (view == QLatin1String("old"))
            screen->Opt3->setChecked(true);
        else
            screen->CmbLDate->setDate(QDate(2026, 3, 4)); // the boxes follow, the lists stay
        QStringList printed;
        const QString pdf = m_f->filePath("statement.pdf");
        // The list isn't cleared between calls, so the comparison below would also fail if the
        // report were presented twice.
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            for (const char* name : {"MemoTotEdit", "MemoTotDep", "MemoTotDel", "MemoBalance"})
                printed << report.text(QLatin1String(name));
            QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));
        });
        ScriptedPrompter prompter;
        screen->cmdPrintClick();
        QCOMPARE(printed, totals);
        const QString text = pdfText(pdf);
        for (const QString& figure : totals)
            QVERIFY2(text.contains(figure), qPrintable(figure + QLatin1Char('\n') + text));
    }

    // Moving the focus through the price cells of an invoiced row keeps its taxed total.
    void anInvoicedRowKeepsItsTaxedTotal()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->CmbTax->setEditText(QStringLiteral("5"));
        ScriptedPrompter prompter;
        screen->setReportPresenter([](ReportEngine&, ReportUse, const QString&) {});
        prompter.queueAnswer(Prompter::Answer::Yes);
        screen->CmdPrintListClick();
        MemTable& t = *screen->FDMemTableEdit;
        int row = -1;
        for (int r = 0; r < t.recordCount(); ++r)
            if (t.value(r, "ID").toLongLong() == m_ids.value("insu0"))
                row = r;
        QVERIFY(row >= 0);
        // Nothing is changed in these cells; they are only left. Working the row out again must
        // not put the plain 200 in place of the stored 210.
        for (const char* cell : {"Price", "DentCount", "Del", "TotalPrice"})
            screen->ledgerEdit().cellLeft(row, QLatin1String(cell));
        screen->ledgerEdit().commit(row);
        QCOMPARE(editValue("insu0", "TotalUnits").toDouble(), 210.0);
        // a real change of the total keeps the invoice's 5 %
        t.setValue(row, "TotalPrice", 400);
        screen->ledgerEdit().cellLeft(row, QStringLiteral("TotalPrice"));
        // The rate is kept and the amount follows: 400 * 1.05 = 420.
        QCOMPARE(editValue("insu0", "TotalUnits").toDouble(), 420.0);
        // The row's taxed amount went from 210 to 420, so the sum grows by 210 to 567.
        QCOMPARE(number(screen->txtTotEditTax), 357.0 + 210.0);
    }

    void reprintingAnInvoiceNumbersNothing()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        QString printedNumber;
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            printedNumber = report.text("MemListNo");
        });
        ScriptedPrompter prompter;
        screen->CmdPrintListClick();
        QCOMPARE(printedNumber, QStringLiteral("1"));
        // A new treatment in the period, then the reprint of number 1.
        m_ids["new0"] = addTreatment(*m_f, m_a, at(6), 0, true, 9, QStringLiteral("Dr Sami"));
        // The questions of the first print are dropped, so the empty list further down shows that
        // the reprint asked nothing.
        prompter.clear();
        screen->CmbListNo->setEditText(QStringLiteral("1"));
        // The new treatment lies in the period and is of the right status, but has number 0, so
        // the invoice still lists three rows and not four.
        QCOMPARE(screen->FDMemTableEdit->recordCount(), 3);
        screen->CmdPrintListClick();
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(printedNumber, QStringLiteral("1"));
        QCOMPARE(editValue("new0", "verNo").toInt(), 0);
        QCOMPARE(scalar(*m_f, "Select Max(verNo) From Edit").toInt(), 1);
    }

    void answeringNoStoresNothing()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        QString printedNumber;
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            printedNumber = report.text("MemListNo");
        });
        ScriptedPrompter prompter;
        prompter.queueAnswer(Prompter::Answer::No);
        screen->CmdPrintListClick();
        // The answer No doesn't cancel the print. The paper comes out with number 0, and no row is
        // numbered.
        QCOMPARE(printedNumber, QStringLiteral("0"));
        QCOMPARE(scalar(*m_f, "Select Count(*) From Edit Where verNo<>0").toInt(), 0);
        QCOMPARE(scalar(*m_f, "Select Count(*) From Accounts Where verNo<>0").toInt(), 0);
    }

    void secondPatientGetsTheNextNumber()
    {
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        QString printedNumber;
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString&) {
            printedNumber = report.text("MemListNo");
        });
        ScriptedPrompter prompter;
        screen->CmdPrintListClick();
        QCOMPARE(printedNumber, QStringLiteral("1"));
        choose(m_b);
        screen->CmdPrintListClick();
        // Numbers run across all patients. This is the first invoice of patient B, yet it gets 2
        // because number 1 is taken.
        QCOMPARE(printedNumber, QStringLiteral("2"));
        QCOMPARE(editValue("b0", "verNo").toInt(), 2);
        QCOMPARE(scalar(*m_f, "Select verNo From Accounts Where ID=?", {m_ids.value("bDep")}).toInt(), 2);
    }

    void invoicePdfShowsLinesAndTotals()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        // A clinic header with its logo, as the clinic information screen stores it.
        QImage logo(120, 80, QImage::Format_RGB32);
        logo.fill(QColor(30, 110, 170));
        const QString logoFile = m_f->filePath("Archive/logo.png");
        QVERIFY(logo.save(logoFile));
        exec(*m_f, "Update TableSchool Set SchoolName=?, SchoolManager=?, Address=?, City=?, Phone=?, Mobile=?, SchoolLogo=?",
             {QStringLiteral("عيادة الابتسامة"), QStringLiteral("د. سامي حداد"), QStringLiteral("شارع بغداد"),
              QStringLiteral("دمشق"), QStringLiteral("0112233445"), QStringLiteral("0944556677"), logoFile});
        // The header row was changed directly in the database, so the dataset has to be read again
        // before the report uses it.
        m_globals->FDQuerySchool->refresh();
        auto screen = openAccount(m_a);
        setPeriod(*screen);
        screen->CmbTax->setEditText(QStringLiteral("5"));
        const QString pdf = m_f->filePath("invoice.pdf");
        screen->setReportPresenter([&](ReportEngine& report, ReportUse, const QString& path) {
            // Checks that the invoice template is used, and not the one for statements.
            QCOMPARE(path, TfrmPatAcc::invoiceTemplatePath());
            QVERIFY2(report.exportPdf(pdf), qPrintable(report.errorString()));
        });
        ScriptedPrompter prompter;
        screen->CmdPrintListClick();
        // CUSPWELL_KEEP_PDF=<file> keeps the invoice for a look at it.
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_PDF"); !keep.isEmpty()) {
            // QFile::copy doesn't overwrite, so a file kept from an earlier run would stay and be
            // taken for the new one.
            QFile::remove(keep);
            QFile::copy(pdf, keep);
        }
        QProcess convert;
        convert.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(convert.waitForFinished(20000));
        const QString text = QString::fromUtf8(convert.readAllStandardOutput());
        for (const char* line : {"Crown", "Bridge", "Scaling"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String("Filling")), qPrintable(text)); // rows outside the view
        QVERIFY2(text.contains(QLatin1String("2026/03/10")), qPrintable(text)); // dates by the day
        // late0 is stored at 15:00, so a date printed with its time would show up here.
        QVERIFY2(!text.contains(QLatin1String("15:00")), qPrintable(text));
        // 210 is the taxed price of the insurance row; the others are the taxed and plain totals,
        // the payments and the two balances.
        for (const char* figure : {"210", "357", "340", "80", "255", "272"})
            QVERIFY2(text.contains(QLatin1String(figure)), qPrintable(QLatin1String(figure) + QLatin1Char('\n') + text));
    }

    void statementUsesItsOwnTemplate()
    {
        auto screen = openAccount(m_a);
        QString used;
        QString balance;
        screen->setReportPresenter([&](ReportEngine& report, ReportUse use, const QString& path) {
            used = path + (use == ReportUse::Design ? "|design" : "|preview");
            balance = report.text("MemoBalance");
            // Only a preview is kept as a PDF, because the design calls below would otherwise
            // write over it.
            if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_PDF"); !keep.isEmpty() && use == ReportUse::Preview)
                report.exportPdf(keep);
        });
        screen->cmdPrintClick();
        QCOMPARE(used, TfrmPatAcc::statementTemplatePath() + "|preview");
        // Right after opening, the lists and the boxes cover the same whole history, so the
        // printed balance equals the box: 6340 - 1079 - 5 = 5256. Once a date is changed without a
        // new view the two can differ.
        QCOMPARE(balance, screen->txtBalance->text());
        screen->CmdDesignClick();
        QCOMPARE(used, TfrmPatAcc::statementTemplatePath() + "|design");
        screen->cxButton1Click();
        QCOMPARE(used, TfrmPatAcc::invoiceTemplatePath() + "|design");
        QVERIFY(TfrmPatAcc::statementTemplatePath().endsWith("Rep/1002.fr3"));
        QVERIFY(TfrmPatAcc::invoiceTemplatePath().endsWith("Rep/10021.fr3"));
    }
};

QTEST_MAIN(TestPatAcc)
#include "tst_patacc.moc"
