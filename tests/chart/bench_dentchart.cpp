// Opening the dental chart of a patient with 300 treatment rows: from creating the screen to the
// painted chart (tooth states, every treatment redrawn, the grid filled).
#include "chart/ChartSession.h"
#include "chart/TfrmDent.h"
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDates.h"
#include "tests/support/BenchRun.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlQuery>

#include <memory>

namespace {

// Codes and teeth cycle with the row index over 5 codes and 26 teeth, so a pair repeats after 130
// rows: row 0 is c0 on tooth 11, row 26 is a0 on tooth 11.
const int kRows = Bench::size(300, 30);

void openChart(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the globals and the query that use it.
    TestProgramFolder folder(TestProgramFolder::Engine::SQLite);
    if (!folder.isReady() || !useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn)
        || !folder.addChartTemplate()) {
        state.SkipWithError("no program folder");
        return;
    }

    QSqlQuery q(folder.database());
    q.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, Sub2, BirthDay, Date) Values "
                          "(1, 'Bench', 'Patient', '', '1980-01-01 00:00:00', '2030-01-01 00:00:00')"));
    const QList<int> teeth{11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33, 34, 35, 36, 41, 42, 43, 44, 45, 46};
    const QStringList codes{"c0", "a0", "x1", "b0", "f0"};
    // One transaction around all inserts spares SQLite a commit for every row.
    folder.database().transaction();
    q.prepare(QStringLiteral("Insert Into Edit (PatID, Code, Date, DentName, DentCount, QurtOfCircle, Clr, TFClr, ClrNDX, "
                             "Sub1, Price, TotalPrice) Values (1, ?, '2026-03-01 00:00:00', ?, 1, 5, 255, 255, 0, 'x', 10, 10)"));
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(codes.at(i % codes.size()));
        q.addBindValue(QString::number(teeth.at(i % teeth.size())) + QLatin1Char('-'));
        q.exec();
    }
    folder.database().commit();

    TfrmGlobals globals;
    globals.ensureConnected();
    globals.FDQueryPatients->open();
    // Connection and patient query are opened once, outside the timing. The loop body is timed
    // whole, including the chart's destruction at its end.
    for (auto _ : state) {
        ChartSession::reset();
        auto chart = std::make_unique<TfrmDent>(nullptr, &globals);
        chart->resize(1200, 700);
        chart->show();
        // grab() renders the widget at once, so the painting falls inside the measured time
        // without an event loop.
        benchmark::DoNotOptimize(chart->grab());
    }
    setProgramFolder({});
}

} // namespace

BENCHMARK(openChart)->Unit(benchmark::kMillisecond)->Iterations(Bench::iterations(20));

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::SqliteOnly);
}
