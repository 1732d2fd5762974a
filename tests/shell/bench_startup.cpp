// Start-up time: from the moment the process is started to the login window shown with its clinic
// list (the database opened and the patients read), on a database with 100,000 patients.
// The benchmark starts itself as a child process ("--child <program folder>") for each iteration.
// The engine follows CUSPWELL_TEST_ENGINE (BenchServer.h); the test command runs it on both
// (CUSPWELL_BOTH_ENGINES).
#include "data/LoginValues.h"
#include "data/TfrmGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/db/Dataset.h"
#include "shell/TMainForm.h"
#include "shell/TfrmLogin.h"
#include "tests/support/BenchRun.h"
#include "tests/support/BenchServer.h"
#include "tests/support/TestProgramFolder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {
// Used twice: for the rows put in, and for the number the child must report.
const int patientCount = Bench::size(100000, 300);

// Tells the parent when the login window is first on the screen.
class ShowWatcher final : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window can be shown more than once and each time prints a line; the parent takes its
        // time from the first.
        if (event->type() == QEvent::Show) {
            std::printf("visible\n");
            // Output to a pipe is held back in a buffer, and _exit() does not flush it, so each
            // line is pushed out at once.
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }
};

int runChild(int argc, char** argv, const char* folder)
{
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    setProgramFolder(QString::fromLocal8Bit(folder));
    TMainForm mainForm;
    TfrmLogin login(&mainForm);
    auto* dataModule = new TfrmGlobals;
    mainForm.setLoginWindow(&login);
    mainForm.setDataModule(dataModule);
    ShowWatcher watcher;
    // The filter and the signal below are set up before the main window is shown, so that nothing
    // that happens on showing is missed.
    login.installEventFilter(&watcher);
    QObject::connect(&login, &TfrmLogin::clinicListOpened, [&] {
        std::printf("ready %d\n", dataModule->FDQueryPatients->recordCount());
        std::fflush(stdout);
        // Ends the process on the spot, without closing windows or running destructors. If the
        // signal does not come, the child stays in its event loop and the parent gives up waiting.
        _exit(0);
    });
    mainForm.showMaximized();
    return app.exec();
}

// The program folder with its patients.
struct BigDatabase
{
    BigDatabase();
    TestProgramFolder folder{benchEngine()};
    // Set only by a successful commit; each early return of the constructor leaves it false.
    bool ready = false;
};

BigDatabase::BigDatabase()
{
    if (!folder.isReady() || !folder.writeConnectionDefs())
        return;
    QSqlDatabase db = folder.database();
    // One transaction for all the rows: a commit for each of 100,000 would take far longer.
    db.transaction();
    QSqlQuery insert(db);
    // Prepared once and run for each patient. The 14 values are bound by position, so their order
    // below must follow the column list.
    insert.prepare(QStringLiteral(
        "Insert Into Patients (PatNo, FirstName, LastName, FatherName, MatherName, PatName, Phone, Address, "
        "Sex, Sub2, BirthDay, FirstVisit, Date, Notes) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 1; i <= patientCount; ++i) {
        // The number makes names and telephone differ from row to row: patient 7 gets the
        // telephone 09337.
        const QString n = QString::number(i);
        insert.addBindValue(i);
        insert.addBindValue(QStringLiteral("سامر ") + n);
        insert.addBindValue(QStringLiteral("الحداد ") + n);
        insert.addBindValue(QStringLiteral("محمد"));
        insert.addBindValue(QStringLiteral("فاطمة"));
        insert.addBindValue(QStringLiteral("سامر الحداد ") + n);
        insert.addBindValue(QStringLiteral("0933") + n);
        insert.addBindValue(QStringLiteral("دمشق - المزة"));
        insert.addBindValue(QStringLiteral("ذكر"));
        insert.addBindValue(QStringLiteral(" "));
        insert.addBindValue(QStringLiteral("1980-01-01 00:00:00"));
        insert.addBindValue(QStringLiteral("2020-01-01 00:00:00"));
        insert.addBindValue(QStringLiteral("2024-01-01 10:00:00"));
        insert.addBindValue(QStringLiteral("ملاحظات المريض"));
        // The rows so far stay uncommitted, and `ready` tells the benchmark not to measure.
        if (!insert.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
            return;
        }
    }
    ready = db.commit();
}

void BM_StartupToLoginShown(benchmark::State& state)
{
    BigDatabase& data = Bench::fixture<BigDatabase>();
    TestProgramFolder* fixture = &data.folder;
    if (!data.ready) {
        state.SkipWithError("the database could not be made");
        return;
    }
    // With a remembered user the login window also asks the keyring for his password.
    {
        // Opening with Truncate empties the file, so the run without a remembered user does not
        // find the one from an earlier run. The block closes the file before a child reads it.
        QFile mainIni(QDir(fixture->folder()).filePath(QStringLiteral("Main.ini")));
        if (!mainIni.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("Main.ini could not be written");
            return;
        }
        if (state.range(0) == 1)
            mainIni.write("[Login]\nUserName=admin\nChkSave=1\nClinicID=1\n");
    }
    const QString self = QCoreApplication::applicationFilePath();
    double visibleTotal = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A platform chosen by the caller is kept, so the same benchmark can also measure on a
        // real screen.
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        QElapsedTimer timer;
        // Started before the process is, so its creation and loading count.
        timer.start();
        child.start(self, {QStringLiteral("--child"), fixture->folder()});
        double visible = -1;
        bool ready = false;
        QByteArray output;
        // Each wait lasts up to 30 s and also ends when the child does. The output is gathered,
        // since a read may bring only part of a word; both words may also come in one read, and
        // then both times are nearly the same.
        while (!ready && child.waitForReadyRead(30000)) {
            output += child.readAllStandardOutput();
            if (visible < 0 && output.contains("visible"))
                visible = double(timer.nsecsElapsed()) / 1e9;
            ready = output.contains("ready");
        }
        // Taken before waiting for the child's end, which is not part of the start-up.
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        child.waitForFinished(30000);
        // The number is checked too: a window shown with only some of the patients is a failure,
        // not a fast run.
        if (!ready || !output.contains("ready " + QByteArray::number(patientCount))) {
            state.SkipWithError(qPrintable(QStringLiteral("the login window was not shown: ")
                                           + QString::fromLocal8Bit(output + child.readAllStandardError())));
            return;
        }
        visibleTotal += visible;
        // In seconds, as the library expects for manual time, although the report is in
        // milliseconds.
        state.SetIterationTime(seconds);
    }
    // The library divides the total by the number of iterations: 2.5 s over five runs is shown as
    // 0.5.
    state.counters["login_visible_s"] = benchmark::Counter(visibleTotal, benchmark::Counter::kAvgIterations);
}
// Argument: 0 = no remembered user, 1 = a remembered user.
BENCHMARK(BM_StartupToLoginShown)->Arg(0)->Arg(1)->UseManualTime()->Iterations(Bench::iterations(5))->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Decided before an application object is made, since a process can have only one and the
    // child needs a QApplication.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    return Bench::run(argc, argv, Bench::Engines::FollowEnvironment);
}
