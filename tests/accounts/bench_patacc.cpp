// Opening the account of a patient with 5,000 treatment rows and 5,000 payment rows, among 50,000
// money rows of other parties (a laboratory and a distributor with the patient's id, and other
// patients): from creating the screen (settings, catalogue, the whole-history view, the status-0
// view and every total) to the painted window. The engine follows CUSPWELL_TEST_ENGINE
// (BenchServer.h); the test command runs it on both (CUSPWELL_BOTH_ENGINES).
#include "accounts/TfrmPatAcc.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDates.h"
#include "tests/support/BenchRun.h"
#include "tests/support/BenchServer.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>

#include <memory>

namespace {

const int kRows = Bench::size(5000, 50);
const int kOtherParties = Bench::size(50000, 500);

void openAccount(benchmark::State& state)
{
    TestProgramFolder folder(benchEngine());
    state.SetLabel(folder.isMySql() ? "MariaDB" : "SQLite");
    if (!folder.isReady() || !useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn)) {
        state.SkipWithError("no program folder");
        return;
    }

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
    // Other parties: the laboratory and the distributor with the patient's id, and other patients.
    q.prepare(QStringLiteral("Insert Into Accounts (PatID, Date, Dep, Del, Wit, Posted, Checked, MainID, DrNo, No, Note, "
                             "verNo) Values (?, ?, 7, 0, 7, ?, 0, ?, 'Dr Bench', 'R', 'other', 0)"));
    const int others = qEnvironmentVariableIsSet("CUSPWELL_BENCH_OTHER_ROWS")
                           ? qEnvironmentVariableIntValue("CUSPWELL_BENCH_OTHER_ROWS")
                           : kOtherParties;
    for (int i = 0; i < others; ++i) {
        const int kind = i % 5 == 0 ? 10 : i % 5 == 1 ? 20 : 0;
        q.addBindValue(kind == 0 ? 2 + i % 3000 : 1);
        q.addBindValue(SqlDates::toDb(QDateTime(first.addDays(i % 2000), QTime(11, 0))));
        q.addBindValue(i % 2);
        q.addBindValue(kind);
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

BENCHMARK(openAccount)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(10));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::FollowEnvironment);
}
