// The materials screen's totals (DoSum) for a distributor with 50,000 material rows and 20,000
// payments, among other parties' rows of the same id, over a range that holds them all.
#include "accounts/TfrmMatAcc.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/SqlDates.h"
#include "tests/support/BenchRun.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSqlQuery>

#include <memory>

namespace {

// Fills a SQLite program folder with purchases and payments of distributor 1 and rows of other
// parties, opens the materials screen on it once and times repeated runs of its totals. Filling,
// connecting and building the screen happen before the timed loop, so their cost stays out of the
// figure. The date fields are set before the loop as well, since the totals are taken over the
// range they hold.
const int kMaterials = Bench::size(50000, 500);
const int kPayments = Bench::size(20000, 200);
const int kOtherRows = Bench::size(10000, 100); // of other parties, in each table
const QDate kFirst(2020, 1, 1);

void fill(TestProgramFolder& folder)
{
    QSqlQuery q(folder.database());
    q.exec(QStringLiteral("Insert Into Orders (ID, OrderName, FullName) Values (1, 'Bench Supply', 'Bench Supply Co')"));
    q.exec(QStringLiteral("Insert Into Orders (ID, OrderName, FullName) Values (2, 'Other Supply', 'Other Supply Co')"));
    // One transaction spans both insert loops, so the 90,000 rows of the larger sizes are not
    // committed one by one, which would make the filling far slower in SQLite.
    folder.database().transaction();
    q.prepare(QStringLiteral("Insert Into Mat (OrdID, OrderName, MatNo, MatName, totIn, totout, Qnty, unit, UnitPrice, TotPrice,"
                             " Date, ExpDate, Posted, Checked, Del) Values (?, 'Bench Supply', 'C1', 'Composite', 2, 0, 1,"
                             " 'box', 5, 10, ?, ?, ?, 0, 0)"));
    for (int i = 0; i < kMaterials + kOtherRows; ++i) {
        // Days repeat after 1800 rows: row 1799 falls on kFirst plus 1799 days and row 1800 is
        // back on kFirst, so the range set on the screen, kFirst to kFirst plus 1800, covers every
        // row.
        const QVariant day = SqlDates::toDb(QDateTime(kFirst.addDays(i % 1800), QTime(10, 0)));
        q.addBindValue(i < kMaterials ? 1 : 2);
        q.addBindValue(day);
        q.addBindValue(day);
        q.addBindValue(i % 3 == 0 ? 1 : 0);
        q.exec();
    }
    q.prepare(QStringLiteral("Insert Into Accounts (PatID, MainID, Date, Date1, Dep, Wit, Del, Posted, Checked, DrNo, No, Note)"
                             " Values (1, ?, ?, ?, 0, 7, 1, ?, 0, 'Bench Supply', 'R', 'payment')"));
    for (int i = 0; i < kPayments + kOtherRows; ++i) {
        const QVariant day = SqlDates::toDb(QDateTime(kFirst.addDays(i % 1800), QTime(11, 0)));
        // beside the distributor's payments, a patient and a laboratory whose id is also 1
        q.addBindValue(i < kPayments ? 20 : (i % 2 ? 0 : 10));
        q.addBindValue(day);
        q.addBindValue(day);
        q.addBindValue(i % 4 == 0 ? 1 : 0);
        q.exec();
    }
    folder.database().commit();
}

void doSum(benchmark::State& state)
{
    TestProgramFolder folder(TestProgramFolder::Engine::SQLite);
    if (!folder.isReady() || !useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn)) {
        state.SkipWithError("no program folder");
        return;
    }
    fill(folder);

    // Declared before the screen, which is given a pointer to it: locals are destroyed in reverse
    // order, so the screen goes first.
    TfrmGlobals globals;
    globals.ensureConnected();
    TfrmMatAcc screen(nullptr, &globals); // opens on the last 30 days: nothing to load
    screen.CmbFDate->setDate(kFirst);
    screen.CmbLDate->setDate(kFirst.addDays(1800));
    for (auto _ : state) {
        screen.DoSum();
        benchmark::DoNotOptimize(screen.txtBalance->text());
    }
    state.counters["purchases"] = screen.txtTotEditNew->text().toDouble() + screen.txtTotEditOld->text().toDouble();
    setProgramFolder({});
}

} // namespace

BENCHMARK(doSum)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
