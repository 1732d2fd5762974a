// The patient search over 100,000 patients: from the search to the grid filled and drawn. The
// engine follows CUSPWELL_TEST_ENGINE (BenchServer.h); the test command runs it on both
// (CUSPWELL_BOTH_ENGINES).
#include "patients/PatientSearch.h"
#include "patients/PatientSearchGrid.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/BenchRun.h"
#include "tests/support/BenchServer.h"
#include "tests/support/TestProgramFolder.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Times a patient search from the query to the drawn grid. The fixture fills one database in a
// single transaction with patients whose values follow from their number, so that a search finds
// the same patients in each run. Each benchmark passes a field and a text to searchToGrid, which
// sets up the dataset and the grid outside the timed loop and repeats only the search and the
// drawing.
const int kPatients = Bench::size(100000, 500);

struct Fixture
{
    TestProgramFolder folder{benchEngine()};
    std::unique_ptr<DbConnection> connection;

    Fixture()
    {
        if (!folder.isReady())
            qFatal("%s", qPrintable(folder.errorText()));
        connection = folder.openConnection();
        const QStringList first{QStringLiteral("محمد"), QStringLiteral("أحمد"), QStringLiteral("سارة"),
                                QStringLiteral("ليلى"), QStringLiteral("خالد"), QStringLiteral("رنا")};
        const QStringList last{QStringLiteral("الحسن"), QStringLiteral("يوسف"), QStringLiteral("العلي"),
                               QStringLiteral("خليل"), QStringLiteral("حداد")};
        connection->beginTransaction();
        QSqlQuery insert(connection->database());
        insert.prepare(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, FatherName, Fax, Phone, "
                                      "Address, Notes, BirthDay, Date) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime base(QDate(1960, 1, 1), QTime(0, 0));
        for (int i = 1; i <= kPatients; ++i) {
            insert.addBindValue(i);
            // The first name follows i % 6 and its number i % 97. Patient 494 is سارة9, since 494
            // % 6 = 2 and 494 % 97 = 9; the same pair comes back every 582 patients, which is what
            // the rare name search looks for.
            insert.addBindValue(first.at(i % first.size()) + QString::number(i % 97));
            insert.addBindValue(last.at(i % last.size()));
            insert.addBindValue(first.at((i / 7) % first.size()));
            // Both numbers are padded with zeros to a fixed width: patient 12 gets 0900000012 here
            // and 0110000084 as the phone.
            insert.addBindValue(QStringLiteral("09%1").arg(i, 8, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("011%1").arg(i * 7, 7, 10, QLatin1Char('0')));
            insert.addBindValue(QStringLiteral("حي %1، شارع %2").arg(i % 50).arg(i % 300));
            insert.addBindValue(i % 5 == 0 ? QStringLiteral("حساسية بنسلين") : QString());
            insert.addBindValue(SqlDates::toDb(base.addDays(i % 20000)));
            // Birthdays cover days 0 to 19999 after the base date and this date starts at day
            // 20000, so it falls after the birthday in each row.
            insert.addBindValue(SqlDates::toDb(base.addDays(20000 + i % 2000)));
            if (!insert.exec())
                qFatal("insert failed");
        }
        connection->commit();
    }
};


void searchToGrid(benchmark::State& state, const QString& field, const QString& text)
{
    Fixture& f = Bench::fixture<Fixture>();
    // Declared before the grid, so that the grid, which keeps a pointer to it, is destroyed first.
    Dataset patients(f.connection.get(), QStringLiteral("FDQueryPatients"));
    patients.setKeyField(QStringLiteral("PatID"));
    DataGrid grid;
    setUpPatientSearchGrid(&grid);
    grid.setDataset(&patients);
    grid.resize(1200, 700);
    grid.show();
    // The first showing and its events are dealt with here, so that they are not counted in the
    // first timed search.
    QApplication::processEvents();
    // Only the first of the four conditions is filled; the others stay blank, as in a search by
    // one field.
    const QList<PatientSearch::Condition> conditions{{field, text}, {}, {}, {}};
    int found = 0;
    for (auto _ : state) {
        PatientSearch::run(patients, conditions);
        grid.repaint(); // the rows in view drawn
        QApplication::processEvents();
        found = patients.recordCount();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}
} // namespace

static void BM_SearchNumber12(benchmark::State& state)
{
    searchToGrid(state, QStringLiteral("الرقم"), QStringLiteral("12"));
}
BENCHMARK(BM_SearchNumber12)->Unit(benchmark::kMillisecond);

static void BM_SearchNameRare(benchmark::State& state)
{
    searchToGrid(state, QStringLiteral("الاسم"), QStringLiteral("سارة9"));
}
BENCHMARK(BM_SearchNameRare)->Unit(benchmark::kMillisecond);

static void BM_SearchNoHit(benchmark::State& state)
{
    searchToGrid(state, QStringLiteral("الكنية"), QStringLiteral("zzz"));
}
BENCHMARK(BM_SearchNoHit)->Unit(benchmark::kMillisecond);

static void BM_SearchEveryPatient(benchmark::State& state)
{
    searchToGrid(state, QStringLiteral("الرقم"), QString());
}
BENCHMARK(BM_SearchEveryPatient)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    return Bench::run(argc, argv, Bench::Engines::FollowEnvironment);
}
