// The appointment book over 2,000 appointments in five days and three clinics: opening and
// painting the view, and one appointment moved, stored and painted again. The engine follows
// CUSPWELL_TEST_ENGINE (BenchServer.h); the test command runs it on both (CUSPWELL_BOTH_ENGINES).
#include "data/LoginValues.h"
#include "patients/AppointmentRules.h"
#include "patients/TfrmAppointment.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "tests/support/BenchRun.h"
#include "tests/support/BenchServer.h"
#include "tests/support/TestProgramFolder.h"

#include <QApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
const int kAppointments = Bench::size(2000, 100);

struct Fixture
{
    TestProgramFolder folder{benchEngine()};
    std::unique_ptr<DbConnection> connection;
    QDate firstDay = QDate::currentDate();

    Fixture()
    {
        if (!folder.isReady())
            qFatal("%s", qPrintable(folder.errorText()));
        setProgramFolder(folder.folder());
        connection = folder.openConnection();
        connection->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'العيادة 2', 1)"));
        connection->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (3, 'العيادة 3', 1)"));
        connection->beginTransaction();
        QSqlQuery insert(connection->database());
        insert.prepare(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID, "
                                      "PatID, Type) Values (?, ?, ?, ?, ?, ?, ?, 0)"));
        for (int i = 0; i < kAppointments; ++i) {
            const QDate day = firstDay.addDays(i % 5);
            const int minute = 8 * 60 + (i * 37) % (12 * 60);
            const QDateTime start(day, QTime(minute / 60, minute % 60));
            const QDateTime finish = start.addSecs(60 * (15 + 15 * (i % 3)));
            insert.addBindValue(SqlDates::toDb(start));
            insert.addBindValue(SqlDates::toDb(finish));
            insert.addBindValue(SqlDates::toDb(start));
            insert.addBindValue(SqlDates::toDb(finish));
            insert.addBindValue(QStringLiteral("مريض رقم %1").arg(i));
            insert.addBindValue(1 + (i / 5) % 3);
            insert.addBindValue(i + 1);
            if (!insert.exec())
                qFatal("insert failed");
        }
        connection->commit();
    }
};

void showView(SchedulerView& view, const Fixture& f)
{
    view.resize(1180, 620);
    view.setResources(AppointmentClinics::read(*f.connection));
    view.setDayCount(5);
    view.setFirstDay(f.firstDay);
}
} // namespace

// The scheduler widget: resources read, storage bound and loaded, laid out and painted.
static void BM_OpenAndPaintFiveDays(benchmark::State& state)
{
    Fixture& f = Bench::fixture<Fixture>();
    int shown = 0;
    for (auto _ : state) {
        SchedulerDbStorage storage(f.connection.get(), QStringLiteral("Tasks"), tasksFieldMap());
        SchedulerView view;
        view.setLayoutDirection(Qt::RightToLeft);
        showView(view, f);
        view.setStorage(&storage);
        view.scrollToTime(QTime(8, 0));
        view.show();
        view.repaint();
        shown = storage.events().size();
    }
    state.counters["appointments"] = shown;
}
BENCHMARK(BM_OpenAndPaintFiveDays)->Unit(benchmark::kMillisecond);

// The whole screen as the toolbar command opens it (settings, date navigator, scheduler).
static void BM_OpenAndPaintTheBook(benchmark::State& state)
{
    Fixture& f = Bench::fixture<Fixture>();
    for (auto _ : state) {
        TfrmAppointment book(*f.connection);
        book.resize(1366, 700);
        book.show();
        book.repaint();
    }
}
BENCHMARK(BM_OpenAndPaintTheBook)->Unit(benchmark::kMillisecond);

// One appointment moved by a slot: stored by key and the view painted again.
static void BM_MoveOneAppointment(benchmark::State& state)
{
    Fixture& f = Bench::fixture<Fixture>();
    SchedulerDbStorage storage(f.connection.get(), QStringLiteral("Tasks"), tasksFieldMap());
    SchedulerView view;
    view.setLayoutDirection(Qt::RightToLeft);
    showView(view, f);
    view.setStorage(&storage);
    view.scrollToTime(QTime(8, 0));
    view.show();
    view.repaint();
    const QVariant id = storage.events().at(10).id;
    int step = 15;
    for (auto _ : state) {
        SchedulerEvent moved = *storage.find(id);
        moved.start = moved.start.addSecs(step * 60);
        moved.finish = moved.finish.addSecs(step * 60);
        storage.updateEvent(moved);
        view.repaint();
        step = -step;
    }
}
BENCHMARK(BM_MoveOneAppointment)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    return Bench::run(argc, argv, Bench::Engines::FollowEnvironment);
}
