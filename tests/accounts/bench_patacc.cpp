// Opening the account of a patient with 5,000 treatment rows and 5,000 payment rows: from creating
// the screen (settings, catalogue, the whole-history view, the status-0 view and every total) to
// the painted window.
#include "accounts/TfrmPatAcc.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDates.h"
#include "tests/support/BenchServer.h"
#include "tests/support/TestProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>

#include <memory>

namespace {

constexpr int kRows = 5000;

void openAccount(benchmark::State& state)
{
    TestProgramFolder folder(benchEngine());
    if (!folder.isReady() || !folder.writeConnectionDefs()) {
        state.SkipWithError("no program folder");
        return;
    }
    setProgramFolder(folder.folder());
    G().GDatabase = folder.databaseName();
    G().GDriverID = folder.driverId();
    G().GServer = folder.server();
    G().GExePath = folder.folder() + QLatin1Char('/');

    QSqlQuery q(folder.database());
    q.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, Sub2, Date) Values "
                          "(1, 'Bench', 'Patient', '', '2030-01-01 00:00:00')"));
    folder.database().transaction();
    q.prepare(QStringLiteral("Insert Into Edit (PatID, PatNo, Date, Plan, clrndx, Checked, Price, DentCount, Del, "
                             "TotalPrice, TotalUnits, Units, Main, Sub1, DentName, verNo, Posted) "
                             "Values (1, 1, ?, 'Dr Bench', ?, ?, 10, 1, 0, 10, 10, 0, 'Filling', 'Composite', '11', 0, 0)"));
    const QDate first(2020, 1, 1);
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(SqlDates::toDb(QDateTime(first.addDays(i % 2000), QTime(9, 0))));
        q.addBindValue(i % 6);
        q.addBindValue(i % 2);
        q.exec();
    }
    q.prepare(QStringLiteral("Insert Into Accounts (PatID, Date, Dep, Del, Wit, Posted, Checked, MainID, DrNo, No, Note, "
                             "verNo) Values (1, ?, 5, 0, 0, ?, 0, 0, 'Dr Bench', 'R', 'payment', 0)"));
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(SqlDates::toDb(QDateTime(first.addDays(i % 2000), QTime(10, 0))));
        q.addBindValue(i % 3 == 0 ? 1 : 0);
        q.exec();
    }
    folder.database().commit();

    TfrmGlobals globals;
    globals.ensureConnected();
    globals.FDQueryPatients->open();
    for (auto _ : state) {
        auto account = std::make_unique<TfrmPatAcc>(nullptr, &globals);
        account->setAttribute(Qt::WA_DeleteOnClose, false);
        account->resize(1400, 800);
        account->show();
        benchmark::DoNotOptimize(account->grab());
    }
    setProgramFolder({});
}

} // namespace

BENCHMARK(openAccount)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!prepareBenchEngine())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
