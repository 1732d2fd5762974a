// The appointment book over 2,000 appointments in a week and three clinics, a tenth of them
// weekly series (started weeks before, on one to three weekdays): opening and painting the week
// view and the five-day book, and one appointment moved, stored, read again and painted. The
// engine follows CUSPWELL_TEST_ENGINE (BenchServer.h); the test command runs it on both
// (CUSPWELL_BOTH_ENGINES).
#include "data/LoginValues.h"
#include "patients/AppointmentRules.h"
#include "patients/TfrmAppointment.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "tests/support/BenchRun.h"
#include "tests/support/BenchServer.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"

#include <QApplication>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
const int kAppointments = Bench::size(2000, 100);
constexpr int kSeriesEvery = 10; // every tenth appointment is a weekly series
const char* const kWeekdayKeys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

struct Fixture
{
    TestProgramFolder folder{benchEngine()};
    std::unique_ptr<DbConnection> connection;
    QDate firstDay = QDate::currentDate();

    Fixture()
    {
        if (!folder.isReady() || !useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn))
            qFatal("%s", qPrintable(folder.errorText()));
        connection = folder.openConnection();
        connection->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'العيادة 2', 1)"));
        connection->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (3, 'العيادة 3', 1)"));
        connection->beginTransaction();
        QSqlQuery insert(connection->database());
        insert.prepare(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID, "
                                      "PatID, Type, RecurrenceInfo) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < kAppointments; ++i) {
            const bool series = i % kSeriesEvery == 0;
            // A series started four weeks before the days shown; the others in those days.
            const QDate day = firstDay.addDays(i % 7 - (series ? 28 : 0));
            const int minute = 8 * 60 + (i * 37) % (12 * 60);
            const QDateTime start(day, QTime(minute / 60, minute % 60));
            const QDateTime finish = start.addSecs(60 * (15 + 15 * (i % 3)));
            QByteArray pattern;
            QVariant actualFinish = SqlDates::toDb(finish);
            if (series) {
                QByteArray days = kWeekdayKeys[day.dayOfWeek() - 1];
                for (int extra = 1; extra <= i / kSeriesEvery % 3; ++extra)
                    days += QByteArray(",") + kWeekdayKeys[(day.dayOfWeek() - 1 + 2 * extra) % 7];
                const bool endless = i / kSeriesEvery % 2 == 0;
                pattern = "v=1;repeat=weekly;every=1;days=" + days + (endless ? ";end=never" : ";end=count:40");
                actualFinish = endless ? QVariant(QStringLiteral("9999-12-31 00:00:00"))
                                       : SqlDates::toDb(finish.addDays(7 * 14));
            }
            insert.addBindValue(SqlDates::toDb(start));
            insert.addBindValue(SqlDates::toDb(finish));
            insert.addBindValue(SqlDates::toDb(start));
            insert.addBindValue(actualFinish);
            insert.addBindValue(QStringLiteral("مريض رقم %1").arg(i));
            insert.addBindValue(1 + (i / 7) % 3);
            insert.addBindValue(i + 1);
            insert.addBindValue(series ? 1 : 0);
            insert.addBindValue(series ? QVariant(pattern) : QVariant(QMetaType::fromType<QByteArray>()));
            if (!insert.exec())
                qFatal("insert failed");
        }
        connection->commit();
    }
};

void showView(SchedulerView& view, const Fixture& f, int days = 5)
{
    view.resize(1180, 620);
    view.setResources(AppointmentClinics::read(*f.connection));
    view.setDayCount(days);
    view.setFirstDay(f.firstDay);
}
} // namespace

// The week view from nothing to painted: resources read, storage bound, the week and its series'
// occurrences read, laid out and painted.
static void BM_OpenAndPaintTheWeek(benchmark::State& state)
{
    Fixture& f = Bench::fixture<Fixture>();
    int rows = 0;
    int shown = 0;
    for (auto _ : state) {
        SchedulerDbStorage storage(f.connection.get(), QStringLiteral("Tasks"), tasksFieldMap());
        SchedulerView view;
        view.setLayoutDirection(Qt::RightToLeft);
        showView(view, f, 7);
        view.setStorage(&storage);
        view.scrollToTime(QTime(8, 0));
        view.show();
        view.repaint();
        rows = storage.events().size();
        shown = int(view.layoutModel().eventBoxes().size());
    }
    state.counters["rows"] = rows;
    state.counters["drawn"] = shown;
}
BENCHMARK(BM_OpenAndPaintTheWeek)->Unit(benchmark::kMillisecond);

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
