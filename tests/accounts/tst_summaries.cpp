// CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmSumAcc.h"
#include "accounts/TfrmSumPat.h"
#include "accounts/rules/CashBook.h"
#include "accounts/rules/PartyAccount.h"

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridSearchPanel.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/RenderedReport.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Gives a moment in the form the database stores, at nine o'clock unless told otherwise. The hour
// matters for rows on the last day of a range: a payment at 15:00 on 10 March must still count
// when the range ends on 10 March.
QVariant at(int year, int month, int day, int hour = 9)
{
    return SqlDates::toDb(QDateTime(QDate(year, month, day), QTime(hour, 0)));
}

// Returns the new row's key, which the money and treatment rows refer to. The phone number is 0999
// followed by patNo, so patient 3 gets 09993, the number the search test types. All patients share
// one last name, so only the first name or the number tells them apart.
qint64 addPatient(const TestProgramFolder& f, const QString& first, int patNo)
{
    return insertRow(f, QStringLiteral("Patients"),
                     {{"PatNo", patNo}, {"FirstName", first}, {"LastName", QStringLiteral("Haddad")},
                      {"Phone", QStringLiteral("0999%1").arg(patNo)}, {"Date", at(2026, 1, 1)}});
}

// The values are bound by position, so their order must follow the column list and not the order
// of the parameters. The status goes to ClrNDX: the fixture uses 0 for new work, 3 for finished
// work and 1 for a planned treatment that no total includes.
void addTreatment(const TestProgramFolder& f, qint64 patId, const QVariant& date, int status, bool posted,
                  double total, const QString& plan)
{
    exec(f, QStringLiteral("Insert Into Edit (PatID, Date, Plan, ClrNDX, TotalPrice, Posted, Del) Values (?, ?, ?, ?, ?, ?, 0)"),
         {patId, date, plan, status, total, posted ? 1 : 0});
}

// The party is identified by partyId together with mainId: 0 for patients, 10 for laboratories and
// 20 for distributors. The same id can therefore occur under several kinds. Mind the order dep,
// wit, del when adding rows, since all three are plain doubles and a swap compiles.
void addMoney(const TestProgramFolder& f, qint64 partyId, const QVariant& date, double dep, double wit, double del,
              bool posted, const QVariant& doctor, const QVariant& flg = 0, int mainId = 0)
{
    exec(f, QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Dep, Wit, Del, Posted, DrNo, Flg) "
                           "Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {partyId, mainId, date, dep, wit, del, posted ? 1 : 0, doctor, flg});
}

// Adds one column over all rows, so a grouped result can be compared with the ungrouped figure. A
// null cell converts to 0 and an empty dataset gives 0, so a group without money doesn't disturb
// the sum.
double sumOf(const Dataset* dataset, const QString& field)
{
    double total = 0;
    for (int row = 0; row < dataset->recordCount(); ++row)
        total += dataset->value(row, field).toDouble();
    return total;
}

} // namespace

// Checks two summary screens against one small set of rows whose totals can be worked out by hand.
// Before each test, init builds a database folder, fills it and connects the shared globals;
// cleanup takes all of it down again. The first tests cover the balance per patient, with its
// search, double-click and printing. The rest cover the summary account: aggregates over all
// money, totals for a date range and doctor, posting, error display and printing.
class TestSummaries : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Uses the database inside m_f, so it is created after the folder and destroyed before it.
    std::unique_ptr<TfrmGlobals> m_globals;
    // Keys of the three patients, assigned anew by init for each test and each data row.
    qint64 m_lina = 0;
    qint64 m_omar = 0;
    qint64 m_nour = 0;

    // Opens the summary for 1 to 10 March 2026 and all doctors, already computed. Tests that need
    // the state before the first computation have to construct the screen themselves.
    std::unique_ptr<TfrmSumAcc> openSummary()
    {
        auto screen = std::make_unique<TfrmSumAcc>(nullptr, m_globals.get());
        // The unique_ptr owns the screen. If closing also deleted it, it would be destroyed twice.
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->CmbFDate->setDate(QDate(2026, 3, 1));
        screen->CmbLDate->setDate(QDate(2026, 3, 10));
        screen->CmbPlan->setEditText(QString());
        // The window isn't shown here, and showing is what normally starts the first computation,
        // so it is asked for directly.
        screen->DoSum();
        return screen;
    }

    // The balances can be read straight after construction, so the tests neither show the window
    // nor ask for a computation.
    std::unique_ptr<TfrmSumPat> openBalances()
    {
        auto screen = std::make_unique<TfrmSumPat>(nullptr, m_globals.get());
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        return screen;
    }

    // Searches the rows the dataset currently exposes, so a patient hidden by a search is not
    // found. Returns -1 then, which callers must check before reading a value.
    int rowOf(const TfrmSumPat& screen, qint64 patId)
    {
        for (int row = 0; row < screen.FDQueryBal->recordCount(); ++row)
            if (screen.FDQueryBal->value(row, QStringLiteral("PatID")).toLongLong() == patId)
                return row;
        return -1;
    }

private slots:
    // The order matters: first the folder, then making it the program folder, then the rows, and
    // the globals last, so that they connect to this database and read the finished data.
    void init()
    {
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f));

        m_lina = addPatient(*m_f, QStringLiteral("Lina"), 1);
        m_omar = addPatient(*m_f, QStringLiteral("Omar"), 2);
        m_nour = addPatient(*m_f, QStringLiteral("Nour"), 3);
        // Lina: new and old rows; a planned treatment that counts nowhere.
        addTreatment(*m_f, m_lina, at(2026, 3, 5), 0, false, 100, QStringLiteral("Dr Sami"));
        // Lina's old side: 300 treated less the 70 paid below leaves 230. Her new side is 100 less
        // 50 paid and 5 discount, which leaves 45.
        addTreatment(*m_f, m_lina, at(2026, 3, 4), 3, true, 300, QStringLiteral("Dr Sami"));
        addTreatment(*m_f, m_lina, at(2026, 3, 3), 1, false, 7, QStringLiteral("Dr Sami"));
        // Dated in the afternoon of the range's last day. The totals include it when the range
        // ends on the 10th and lose it when the range ends on the 9th.
        addMoney(*m_f, m_lina, at(2026, 3, 10, 15), 50, 0, 5, false, QStringLiteral("Dr Sami"));
        addMoney(*m_f, m_lina, at(2026, 3, 4), 70, 0, 0, true, QStringLiteral("Dr Sami"));
        // Omar: everything posted.
        addTreatment(*m_f, m_omar, at(2026, 3, 3), 3, true, 80, QStringLiteral("Dr Rana"));
        addMoney(*m_f, m_omar, at(2026, 3, 3), 20, 0, 0, true, QStringLiteral("Dr Rana"));
        // Nour: paid without treatments.
        addMoney(*m_f, m_nour, at(2026, 3, 6), 40, 0, 0, false, QStringLiteral("Dr Rana"));
        // A cash-book row of the clinic (no patient) with Flg set: neither in the patients' totals
        // nor in the payments aggregate.
        addMoney(*m_f, 0, at(2026, 3, 2), 1000, 0, 0, false, QStringLiteral("Dr Sami"), 1);
        // One laboratory and two distributors (one without money), with keys no patient has.
        exec(*m_f, QStringLiteral("Delete From Labs"));
        exec(*m_f, QStringLiteral("Insert Into Labs (ID, LabName) Values (900, 'Lab A')"));
        exec(*m_f, QStringLiteral("Insert Into Orders (ID, OrderName) Values (901, 'Dist A')"));
        exec(*m_f, QStringLiteral("Insert Into Orders (ID, OrderName) Values (902, 'Dist B')"));
        // The only money from 2025. It gives the yearly grouping its second year and the monthly
        // grouping its third month.
        addMoney(*m_f, 900, at(2025, 6, 1), 0, 25, 0, false, QVariant(), 0, 10);
        // Distributor money from January 2026: outside the screen's range, but part of the
        // payments aggregate.
        addMoney(*m_f, 901, at(2026, 1, 15), 3, 33, 0, false, QStringLiteral("Dr Sami"), 0, 20);
        exec(*m_f, QStringLiteral("Insert Into Works (LabID, LabPrice, Date) Values (900, 15, ?)"), {at(2025, 6, 1)});
        exec(*m_f, QStringLiteral("Insert Into Mat (OrdID, TotPrice, Date) Values (901, 12, ?)"), {at(2026, 3, 1)});

        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        // The double-click test checks that this dataset then holds just the chosen patient.
        m_globals->FDQueryPatients->open();
    }

    // Also runs after a failed test. A failed check returns at once, so the registered screen and
    // the rights table may still refer to that test's local variables and are dropped first. The
    // globals then go before the folder that holds their database.
    void cleanup()
    {
        ScreenRegistry::instance().remove(QStringLiteral("TfrmPatientCard"));
        ScreenOpener::instance().setRightsDataset(nullptr);
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
        resetLoginValues();
    }

    // Patients' balance summary ---------------------------------------------------------------

    void balancesPerPatient_data()
    {
        // Qt Test calls this function before init, when the patients have no keys yet. The rows
        // therefore carry names, and the test looks up the key.
        QTest::addColumn<QString>("who");
        QTest::addColumn<double>("balnew");
        QTest::addColumn<double>("balold");
        QTest::addColumn<double>("balall");
        QTest::addColumn<double>("netall");
        // New 100 - 55 = 45, old 300 - 70 = 230, together 275. The net is what was paid, discount
        // included: 55 + 70 = 125.
        QTest::newRow("new and old rows") << "Lina" << 45.0 << 230.0 << 275.0 << 125.0;
        QTest::newRow("all posted") << "Omar" << 0.0 << 60.0 << 60.0 << 20.0;
        // With nothing treated, the 40 paid gives a negative balance, which must not be cut off at
        // zero.
        QTest::newRow("paid more than treated") << "Nour" << -40.0 << 0.0 << -40.0 << 40.0;
    }

    void balancesPerPatient()
    {
        QFETCH(QString, who);
        QFETCH(double, balnew);
        QFETCH(double, balold);
        QFETCH(double, balall);
        QFETCH(double, netall);
        auto screen = openBalances();
        const qint64 patId = who == QLatin1String("Lina") ? m_lina : who == QLatin1String("Omar") ? m_omar : m_nour;
        const int row = rowOf(*screen, patId);
        // Stops here if the patient is missing, as -1 is no valid row for the reads below.
        QVERIFY(row >= 0);
        QCOMPARE(screen->FDQueryBal->value(row, QStringLiteral("balnew")).toDouble(), balnew);
        QCOMPARE(screen->FDQueryBal->value(row, QStringLiteral("balold")).toDouble(), balold);
        QCOMPARE(screen->FDQueryBal->value(row, QStringLiteral("balall")).toDouble(), balall);
        QCOMPARE(screen->FDQueryBal->value(row, QStringLiteral("netall")).toDouble(), netall);
    }

    void gridShowsColumnsAndFooterSums()
    {
        auto screen = openBalances();
        QCOMPARE(screen->windowTitle(), QStringLiteral("Patients Summary Accounts"));
        QCOMPARE(screen->txtSearch->placeholderText(), QStringLiteral("اكتب كلمة للبحث"));
        const QStringList shown = screen->cxGrid1->visibleFields();
        // Right-to-left: the number at the right edge, the overall balance at the left.
        QCOMPARE(screen->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(shown.first(), QStringLiteral("PatNo"));
        QCOMPARE(shown.last(), QStringLiteral("balall"));
        QCOMPARE(shown.size(), 16);
        QVERIFY(!shown.contains(QStringLiteral("PatID")));
        QCOMPARE(screen->cxGrid1->columnCaption(QStringLiteral("MainID")), QStringLiteral("حـ العائلة"));
        // Goes through the screen's own list of money fields, so a field added there without a
        // footer sum fails by name.
        for (const QString& field : TfrmSumPat::moneyFields())
            QVERIFY2(screen->cxGrid1->hasFooterSum(field), qPrintable(field));
        QCOMPARE(screen->cxGrid1->footerSum(QStringLiteral("balall")), 275.0 + 60.0 - 40.0);
        // 100 + 300 + 80. Lina's planned treatment of 7 is left out.
        QCOMPARE(screen->cxGrid1->footerSum(QStringLiteral("sumeditall")), 480.0);
    }

    void searchNarrowsRowsAndSums()
    {
        auto screen = openBalances();
        QCOMPARE(screen->FDQueryBal->recordCount(), 3);
        // Part of a name in lower case must be enough. The search narrows the dataset itself, and
        // the footer sums have to follow the remaining rows.
        screen->txtSearch->setText(QStringLiteral("oma"));
        QCOMPARE(screen->FDQueryBal->recordCount(), 1);
        QCOMPARE(screen->FDQueryBal->value(0, QStringLiteral("FirstName")).toString(), QStringLiteral("Omar"));
        QCOMPARE(screen->cxGrid1->footerSum(QStringLiteral("balall")), 60.0);
        screen->setSearchText(QStringLiteral("09993")); // a telephone number
        QCOMPARE(screen->FDQueryBal->recordCount(), 1);
        // Only Nour has this number, so the footer shows her balance alone.
        QCOMPARE(screen->cxGrid1->footerSum(QStringLiteral("balall")), -40.0);
        screen->setSearchText(QString());
        QCOMPARE(screen->FDQueryBal->recordCount(), 3);
        // The filter row narrows by one column, whatever the case typed.
        QLineEdit* byFirstName = screen->searchPanel->filterBox(QStringLiteral("FirstName"));
        QVERIFY(byFirstName);
        byFirstName->setText(QStringLiteral("OMAR"));
        QCOMPARE(screen->FDQueryBal->recordCount(), 1);
        QCOMPARE(screen->cxGrid1->footerSum(QStringLiteral("balall")), 60.0);
        QVERIFY(!screen->searchPanel->filterBox(QStringLiteral("PatID"))); // hidden key: no filter box
        byFirstName->clear();
        QCOMPARE(screen->FDQueryBal->recordCount(), 3);
    }

    void doubleClickMakesTheCurrentPatientAndOpensTheFile_data()
    {
        QTest::addColumn<bool>("canView");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }

    // Checks what happens with and without the right to view. In both cases the patient becomes
    // the current one and the screen is created once; the right decides only whether the window
    // appears or a message does.
    void doubleClickMakesTheCurrentPatientAndOpensTheFile()
    {
        QFETCH(bool, canView);
        MemTable rights(QStringLiteral("FDQueryUser"));
        rights.setFields({QStringLiteral("ID"), QStringLiteral("UserID"), QStringLiteral("FormID"),
                          QStringLiteral("CanView"), QStringLiteral("CanAdd"), QStringLiteral("CanEdit"),
                          QStringLiteral("CanDelete"), QStringLiteral("CanPrint")});
        // Everything except CanView is granted in both runs, so a refusal can only come from that
        // right.
        rights.appendRow({{QStringLiteral("UserID"), 3}, {QStringLiteral("FormID"), 1001},
                          {QStringLiteral("CanView"), canView}, {QStringLiteral("CanAdd"), true},
                          {QStringLiteral("CanEdit"), true}, {QStringLiteral("CanDelete"), true},
                          {QStringLiteral("CanPrint"), true}});
        // The opener is given the address of a local table, so it must be cleared before this
        // function ends.
        ScreenOpener::instance().setRightsDataset(&rights);
        // Turns null when the window is destroyed. The refused case can thus accept a window that
        // was deleted as well as one that was just not shown.
        QPointer<QWidget> card;
        int made = 0;
        // The factory refers to local variables by reference and must not outlive the test;
        // cleanup removes it from the registry.
        ScreenRegistry::instance().add(QStringLiteral("TfrmPatientCard"), [&](const ScreenContext& context) {
            ++made;
            auto* window = new QWidget(context.parent);
            card = window;
            return window;
        });
        ScriptedPrompter prompter;
        auto screen = openBalances();
        // With only Omar left, row 0 of the grid is sure to be his.
        screen->setSearchText(QStringLiteral("Omar"));
        QCOMPARE(screen->FDQueryBal->recordCount(), 1);
        // The signal is emitted directly, so the test needs no visible window and no mouse
        // position.
        emit screen->cxGrid1->doubleClicked(screen->cxGrid1->model()->index(0, 1));
        QCOMPARE(made, 1);
        Dataset* current = m_globals->FDQueryPatients;
        QCOMPARE(current->recordCount(), 1);
        QCOMPARE(current->asInt(QStringLiteral("PatID")), m_omar);
        if (canView) {
            QVERIFY(card);
            QVERIFY(card->isVisible());
            QVERIFY(prompter.shown().isEmpty());
            // Removes the shown window here, so that it doesn't remain open after the test.
            delete card.data();
        } else {
            QVERIFY(!card || !card->isVisible());
            QCOMPARE(prompter.lastText(), QStringLiteral("No Permission To view This Form "));
        }
        ScreenOpener::instance().setRightsDataset(nullptr);
    }

    // Follows a printout from the stored logo path and the rows to the finished pages. The
    // presenter stands in for the preview window, so the report can be inspected and exported
    // without a user.
    void printUsesTheTemplateAndTheRows()
    {
        QVERIFY(m_f->addReports({"SumPats.fr3", "ClinicHeader.fr3"}));
        QImage logo(60, 40, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        const QString logoFile = m_f->filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(logoFile));
        exec(*m_f, QStringLiteral("Update TableSchool Set SchoolLogo=?"), {logoFile});
        // The logo path was changed by SQL behind the dataset's back, so it is reopened to pick up
        // the new value.
        m_globals->FDQuerySchool->close();
        m_globals->FDQuerySchool->open();
        ScriptedPrompter prompter;
        auto screen = openBalances();
        bool logoShown = false;
        QString usedPath;
        QStringList texts;
        bool pdf = false;
        const QString pdfPath = m_f->filePath(QStringLiteral("sumpats.pdf"));
        screen->setReportPresenter([&](ReportEngine& report, ReportUse use, const QString& path) {
            // A failed comparison inside the lambda leaves only the lambda. The test is marked as
            // failed, but its remaining lines still run.
            QCOMPARE(use, ReportUse::Preview);
            usedPath = path;
            const RenderedReport prepared = report.prepare();
            texts = prepared.texts();
            // The picture must carry image data: the item alone would also be there if the logo
            // had not been loaded.
            for (const RenderedItem& item : prepared.pages.value(0).items)
                if (item.name == QLatin1String("Picture1") && !item.image.isNull())
                    logoShown = true;
            pdf = report.exportPdf(pdfPath);
        });
        screen->cmdPrintClick();
        QVERIFY(logoShown);
        QCOMPARE(usedPath, TfrmSumPat::templatePath());
        QVERIFY(usedPath.endsWith(QStringLiteral("Rep/SumPats.fr3")));
        QVERIFY(pdf);
        QVERIFY(QFile(pdfPath).size() > 0);
        // The printed name has two spaces between its parts, and the comparison is exact.
        QVERIFY2(texts.contains(QStringLiteral("Omar  Haddad")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("295"))); // the sum of every balance
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    }

    // Summary account -------------------------------------------------------------------------

    void wholePeriodAggregates()
    {
        // The screen's range is 1 to 10 March, yet these aggregates also take in the money of June
        // 2025 and January 2026. Only the total boxes follow the range.
        auto screen = openSummary();
        using A = SummaryAccount::Aggregate;
        const Dataset* dep = screen->aggregateDataset(A::Payments);
        QCOMPARE(dep->recordCount(), 1);
        // The cash-book row with Flg set stays out.
        QCOMPARE(dep->value(0, QStringLiteral("Deposit")).toDouble(), 183.0);
        // Laboratory 25 and distributor 33. The deposits above are 50 + 70 + 20 + 40 from patients
        // and 3 from the distributor, 183 in all.
        QCOMPARE(dep->value(0, QStringLiteral("Withdraw")).toDouble(), 58.0);
        QCOMPARE(dep->value(0, QStringLiteral("Descount")).toDouble(), 5.0);
        QCOMPARE(screen->aggregateDataset(A::Treatments)->value(0, QStringLiteral("Treatments")).toDouble(), 480.0);
        QCOMPARE(screen->aggregateDataset(A::LabWorks)->value(0, QStringLiteral("Labrotary_Works")).toDouble(), 15.0);
        QCOMPARE(screen->aggregateDataset(A::Materials)->value(0, QStringLiteral("Mat_Sales")).toDouble(), 12.0);
        QCOMPARE(screen->aggregateDataset(A::LabMoney)->value(0, QStringLiteral("Labrotary_Withdraw")).toDouble(), 25.0);
        const Dataset* dist = screen->aggregateDataset(A::DistributorMoney);
        // Without grouping both distributors fall into a single row, including the one that has no
        // money.
        QCOMPARE(dist->recordCount(), 1);
        QCOMPARE(dist->value(0, QStringLiteral("Detributor_Deposit")).toDouble(), 3.0);
        QCOMPARE(dist->value(0, QStringLiteral("Detributor_Withdraw")).toDouble(), 33.0);
        QCOMPARE(screen->aggregateGrid(A::Payments)->columnCaption(QStringLiteral("Deposit")), QStringLiteral("المقبوض"));
        // Year means nothing without grouping, so its column stays hidden.
        QVERIFY(!screen->aggregateGrid(A::Payments)->isColumnVisible(QStringLiteral("Year")));
    }

    void groupedAggregates()
    {
        auto screen = openSummary();
        using A = SummaryAccount::Aggregate;
        // Clicking the option must recompute by itself, as no DoSum follows.
        screen->Opt1->click();
        QCOMPARE(screen->grouping(), SummaryAccount::Grouping::Yearly);
        const Dataset* dep = screen->aggregateDataset(A::Payments);
        QCOMPARE(dep->recordCount(), 2);
        QCOMPARE(dep->value(0, QStringLiteral("Year")).toInt(), 2025);
        // 2025 holds just the laboratory's 25. The other 33 of the 58 belongs to 2026.
        QCOMPARE(dep->value(0, QStringLiteral("Withdraw")).toDouble(), 25.0);
        QCOMPARE(dep->value(1, QStringLiteral("Year")).toInt(), 2026);
        QCOMPARE(dep->value(1, QStringLiteral("Deposit")).toDouble(), 183.0);
        // The distributor without money adds a group with no year and no sums.
        const Dataset* dist = screen->aggregateDataset(A::DistributorMoney);
        QCOMPARE(dist->recordCount(), 2);
        // The group without a year comes first, so the real year is in row 1.
        QVERIFY(dist->value(0, QStringLiteral("Year")).isNull());
        QVERIFY(dist->value(0, QStringLiteral("Detributor_Deposit")).isNull());
        QCOMPARE(dist->value(1, QStringLiteral("Year")).toInt(), 2026);
        QCOMPARE(screen->aggregateGrid(A::Payments)->columnCaption(QStringLiteral("Year")), QStringLiteral("سنة"));

        screen->Opt2->click();
        const Dataset* monthly = screen->aggregateDataset(A::Payments);
        QCOMPARE(monthly->recordCount(), 3); // 2025-06, 2026-01, 2026-03
        QCOMPARE(monthly->value(1, QStringLiteral("Month")).toInt(), 1);
        QCOMPARE(monthly->value(2, QStringLiteral("Month")).toInt(), 3);
        // 183 less the distributor's 3, which falls in January.
        QCOMPARE(monthly->value(2, QStringLiteral("Deposit")).toDouble(), 180.0);
        // Splitting by month must not lose or repeat a treatment, so the groups add up to the
        // ungrouped 480.
        QCOMPARE(sumOf(screen->aggregateDataset(A::Treatments), QStringLiteral("Treatments")), 480.0);
        QVERIFY(screen->aggregateGrid(A::Treatments)->isColumnVisible(QStringLiteral("Month")));
    }

    void totals_data()
    {
        // The option is an index into the radio buttons: 0 whole period, 1 yearly, 2 monthly.
        // toDay is the day in March 2026 on which the range ends.
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<int>("toDay");
        QTest::addColumn<QStringList>("expected"); // edit, dep, del, balance, editOld, depOld, delOld, oldBalance
        // New: 100 treated, 50 + 40 paid and 5 discount leave 5. Old: 300 + 80 treated and 70 + 20
        // paid leave 290.
        QTest::newRow("whole period, every doctor")
            << 0 << QString() << 10 << QStringList{"100", "90", "5", "5", "380", "90", "0", "290"};
        // Part of the doctor's name is enough: "Sami" finds "Dr Sami" and leaves only Lina's rows,
        // 100 - 50 - 5 = 45 and 300 - 70 = 230.
        QTest::newRow("yearly, one doctor")
            << 1 << QStringLiteral("Sami") << 10 << QStringList{"100", "50", "5", "45", "300", "70", "0", "230"};
        // Ending on the 9th drops Lina's payment of the 10th with its discount, so 100 - 40 = 60.
        // The old figures don't change.
        QTest::newRow("the To day's payment left out")
            << 0 << QString() << 9 << QStringList{"100", "40", "0", "60", "380", "90", "0", "290"};
        QTest::newRow("monthly reads new rows as the others do")
            << 2 << QString() << 10 << QStringList{"100", "90", "5", "5", "380", "90", "0", "290"};
        // With no matching row the boxes must read "0" and not be empty.
        QTest::newRow("no doctor matches")
            << 0 << QStringLiteral("Nobody") << 10 << QStringList{"0", "0", "0", "0", "0", "0", "0", "0"};
    }

    void totals()
    {
        QFETCH(int, option);
        QFETCH(QString, doctor);
        QFETCH(int, toDay);
        QFETCH(QStringList, expected);
        ScriptedPrompter prompter;
        auto screen = openSummary();
        QRadioButton* options[] = {screen->Opt0, screen->Opt1, screen->Opt2};
        options[option]->click();
        // The doctor and the end date are changed after the first computation, and the boxes are
        // read with no further DoSum, so each change has to refresh the totals.
        screen->CmbPlan->setEditText(doctor);
        screen->CmbLDate->setDate(QDate(2026, 3, toDay));
        // The order must match the lists in the data function, as the two are compared item by
        // item.
        const QStringList actual = {screen->txtTotEditNew->text(), screen->txtTotDep->text(),
                                    screen->txtTotDel->text(), screen->txtBalance->text(),
                                    screen->txtTotEditOld->text(), screen->txtTotDepOld->text(),
                                    screen->txtTotDelOld->text(), screen->txtOldBalance->text()};
        QCOMPARE(actual, expected);
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    }

    // Lina's new treatment (100) and payment (50 + 5) are posted as the patient account posts
    // them: the treatment becomes status 3 with Edit.Posted left 0. Worked by hand over 1-10 March:
    // before, new 100 against 90 + 5 and old 380 against 90; after, new 0 against 40 and old
    // 480 against 140 + 5. Every grouping gives the same figures.
    void totalsBeforeAndAfterAPosting_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("afterPosting");
        QTest::addColumn<QStringList>("expected"); // edit, dep, del, balance, editOld, depOld, delOld, oldBalance
        const QStringList before{"100", "90", "5", "5", "380", "90", "0", "290"};
        // Only Nour's payment of 40 stays new, hence the balance of -40. The old balance is 480 -
        // 140 - 5 = 335.
        const QStringList after{"0", "40", "0", "-40", "480", "140", "5", "335"};
        const char* names[] = {"whole period", "yearly", "monthly"};
        for (int option = 0; option < 3; ++option) {
            // The format string gives each of the six rows a name of its own, so a failure shows
            // the grouping and the stage.
            QTest::addRow("%s, before", names[option]) << option << false << before;
            QTest::addRow("%s, after", names[option]) << option << true << after;
        }
    }
    void totalsBeforeAndAfterAPosting()
    {
        QFETCH(int, option);
        QFETCH(bool, afterPosting);
        QFETCH(QStringList, expected);
        ScriptedPrompter prompter;
        // Posting happens before the screen opens, so its first computation already sees the
        // posted rows.
        if (afterPosting) {
            auto db = m_f->openConnection();
            QList<qint64> money;
            QList<qint64> treatments;
            QSqlQuery q(m_f->database());
            // All of Lina's rows are handed over, including those posted earlier and the planned
            // treatment. The expected figures require that the posted 70 and 300 count once and
            // the 7 stays out.
            QVERIFY(q.exec(QStringLiteral("Select ID From Accounts Where PatID=%1").arg(m_lina)));
            while (q.next())
                money << q.value(0).toLongLong();
            QVERIFY(q.exec(QStringLiteral("Select ID From Edit Where PatID=%1").arg(m_lina)));
            while (q.next())
                treatments << q.value(0).toLongLong();
            PartyAccount::post(*db, {PartyAccount::Kind::Patient, m_lina}, money, treatments);
        }
        auto screen = openSummary();
        QRadioButton* options[] = {screen->Opt0, screen->Opt1, screen->Opt2};
        options[option]->click();
        const QStringList actual = {screen->txtTotEditNew->text(), screen->txtTotDep->text(),
                                    screen->txtTotDel->text(), screen->txtBalance->text(),
                                    screen->txtTotEditOld->text(), screen->txtTotDepOld->text(),
                                    screen->txtTotDelOld->text(), screen->txtOldBalance->text()};
        QCOMPARE(actual, expected);
    }

    // The summary's totals count the patients' payments only: an owner's deposit written by the
    // cash book is the clinic's. Over the whole history they agree with the patients' balance
    // summary of the same data.
    void totalsAgreeWithThePatientsBalances()
    {
        ScriptedPrompter prompter;
        {
            auto db = m_f->openConnection();
            // A clinic deposit dated inside the range and far larger than the other amounts, so it
            // would show at once if it slipped into a patient total.
            CashBook::save(*db, 0,
                           {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 5), QTime(10, 0))},
                            {QStringLiteral("Dep"), 5000.0},
                            {QStringLiteral("Wit"), 0.0},
                            {QStringLiteral("AccName"), QStringLiteral("Owner deposit")},
                            {QStringLiteral("DrNo"), QStringLiteral("Dr Sami")}},
                           {}, {});
        }
        auto screen = openSummary();
        // The balance view has no date range, so the screen's range is widened until it covers all
        // the rows.
        screen->CmbFDate->setDate(QDate(2000, 1, 1));
        screen->CmbLDate->setDate(QDate(2100, 1, 1));
        QSqlQuery q(m_f->database());
        QVERIFY(q.exec(QStringLiteral("Select Sum(sumeditnew), Sum(sumnetnew), Sum(balnew), Sum(sumeditold), Sum(netold),"
                                      " Sum(balold) From PatSumBal")));
        QVERIFY(q.next());
        // The boxes hold text, so they are compared as numbers and their formatting plays no part.
        const auto n = [](const QLineEdit* box) { return box->text().toDouble(); };
        QCOMPARE(n(screen->txtTotEditNew), q.value(0).toDouble());
        // The view's net includes the discount, while the screen shows deposits and discounts in
        // separate boxes, so the two are added: 90 + 5 = 95.
        QCOMPARE(n(screen->txtTotDep) + n(screen->txtTotDel), q.value(1).toDouble());
        QCOMPARE(n(screen->txtBalance), q.value(2).toDouble());
        QCOMPARE(n(screen->txtTotEditOld), q.value(3).toDouble());
        QCOMPARE(n(screen->txtTotDepOld) + n(screen->txtTotDelOld), q.value(4).toDouble());
        QCOMPARE(n(screen->txtOldBalance), q.value(5).toDouble());
        // The deposit counts in every party's money, where it belongs.
        const Dataset* dep = screen->aggregateDataset(SummaryAccount::Aggregate::Payments);
        // The former 183 plus the 5000 just saved. The fixture's 1000 with Flg set still stays
        // out.
        QCOMPARE(dep->value(0, QStringLiteral("Deposit")).toDouble(), 5183.0);
    }

    // A patient whose id equals the laboratory's, and a laboratory row whose id equals a
    // distributor's, count only with their own party.
    void moneyAggregatesTakeTheirOwnKind()
    {
        ScriptedPrompter prompter;
        // Shares id 900 with the laboratory but is a patient's row. Matching by id alone would
        // raise the laboratory's withdrawals from 25 to 32 and its deposits from 0 to 7.
        addMoney(*m_f, 900, at(2025, 6, 1), 7, 7, 0, false, QStringLiteral("x"), 0, 0);
        // Shares id 901 with the distributor but is of the laboratory kind. Counted wrongly, it
        // would turn the distributor's 33 into 44.
        addMoney(*m_f, 901, at(2025, 6, 1), 0, 11, 0, false, QStringLiteral("x"), 0, 10);
        auto screen = openSummary();
        using A = SummaryAccount::Aggregate;
        const Dataset* labs = screen->aggregateDataset(A::LabMoney);
        QCOMPARE(sumOf(labs, QStringLiteral("Labrotary_Withdraw")), 25.0);
        QCOMPARE(sumOf(labs, QStringLiteral("Labrotary_Deposit")), 0.0);
        const Dataset* dist = screen->aggregateDataset(A::DistributorMoney);
        QCOMPARE(sumOf(dist, QStringLiteral("Detributor_Withdraw")), 33.0);
    }

    void firstRecomputeWhenShown()
    {
        // Built here and not through openSummary, which would already have computed the totals.
        auto screen = std::make_unique<TfrmSumAcc>(nullptr, m_globals.get());
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(screen->Opt0->isChecked());
        QCOMPARE(screen->txtTotDep->text(), QStringLiteral("0"));
        // Nothing has been queried yet: the boxes show their initial zeros and the aggregates are
        // closed.
        QVERIFY(!screen->aggregateDataset(SummaryAccount::Aggregate::Payments)->isOpen());
        // The range starts on the first of this year and ends today.
        QCOMPARE(screen->CmbFDate->date(), QDate(QDate::currentDate().year(), 1, 1));
        QCOMPARE(screen->CmbLDate->date(), QDate::currentDate());
        screen->CmbFDate->setDate(QDate(2026, 1, 1)); // the fixture's year, whatever today is
        screen->CmbLDate->setDate(QDate(2026, 12, 31));
        // Added after the screen was built, so the old deposits reach 70 + 20 + 10 = 100 only if
        // the rows are read when the window is shown.
        addMoney(*m_f, m_omar, at(2026, 3, 8), 10, 0, 0, true, QStringLiteral("Dr Rana"));
        screen->show();
        // Some platforms don't report a window as exposed, so being visible is accepted too.
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()) || screen->isVisible());
        QCOMPARE(screen->txtTotDepOld->text(), QStringLiteral("100")); // read again on showing
        QCOMPARE(screen->aggregateDataset(SummaryAccount::Aggregate::Treatments)
                     ->value(0, QStringLiteral("Treatments")).toDouble(), 480.0);
    }

    void recomputeErrorIsShown()
    {
        ScriptedPrompter prompter;
        auto screen = openSummary();
        // A value other than zero has to stand here first, or the zero at the end would not prove
        // that the boxes were reset.
        QCOMPARE(screen->txtTotDepOld->text(), QStringLiteral("90"));
        // The laboratory aggregate reads this table, so the next computation fails partway.
        exec(*m_f, QStringLiteral("Drop Table Works"));
        screen->DoSum();
        // One failure must give one error message, not one for each aggregate that could not be
        // read.
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QVERIFY(!prompter.lastText().isEmpty());
        // The boxes were reset before the failing statement.
        QCOMPARE(screen->txtTotDepOld->text(), QStringLiteral("0"));
    }

    void printLoadsTheArchiveAndDesignKeepsIt()
    {
        QVERIFY(m_f->addReports({"Archive.fr3", "ClinicHeader.fr3"}));
        ScriptedPrompter prompter;
        auto screen = openSummary();
        // Before any printing, the screen holds the patient account template. Printing replaces it
        // with the archive template, and the designer then opens whatever is held.
        QCOMPARE(screen->heldTemplatePath(), TfrmSumAcc::patAccTemplatePath());
        QList<std::pair<ReportUse, QString>> uses;
        QStringList texts;
        bool pdf = false;
        const QString pdfPath = m_f->filePath(QStringLiteral("archive.pdf"));
        screen->setReportPresenter([&](ReportEngine& report, ReportUse use, const QString& path) {
            uses.append({use, path});
            // Only the preview produces pages. For the design call, recording the use and the path
            // is enough.
            if (use == ReportUse::Preview) {
                texts = report.prepare().texts();
                pdf = report.exportPdf(pdfPath);
            }
        });
        screen->cmdPrintClick();
        // Must come after printing, as the test is about the template that printing leaves behind.
        screen->CmdDesignClick();
        QCOMPARE(uses.size(), 2);
        QCOMPARE(uses.at(0).first, ReportUse::Preview);
        QCOMPARE(uses.at(0).second, TfrmSumAcc::archiveTemplatePath());
        QCOMPARE(uses.at(1).first, ReportUse::Design);
        QCOMPARE(uses.at(1).second, TfrmSumAcc::archiveTemplatePath());
        QVERIFY(pdf);
        // The whole-period deposits and, below, the treatments: the printout must contain the same
        // sums as the aggregates on the screen.
        QVERIFY2(texts.contains(QStringLiteral("183")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("480")));
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    }
};

QTEST_MAIN(TestSummaries)
#include "tst_summaries.moc"
