#pragma once

#include <functional>

// What the benchmarks' main() functions share.
//
// A smoke run (CUSPWELL_BENCH_SMOKE=1, as the test command runs every benchmark) runs each
// benchmark once on a little data, to show that it still runs: its figures mean nothing, and it
// fails when a benchmark reports an error.
//
//     BENCHMARK(openChart)->Iterations(Bench::iterations(20));
//     int main(int argc, char** argv)
//     {
//         QApplication app(argc, argv);
//         return Bench::run(argc, argv, Bench::Engines::FollowEnvironment);
//     }
namespace Bench {

bool smokeRun();
// `full` normally, `smoke` in a smoke run: how many rows, files or shapes a fixture makes.
int size(int full, int smoke);
// For ->Iterations(): `full` normally, 1 in a smoke run.
int iterations(int full);
// For ->MinTime(): `seconds` normally, the least in a smoke run.
double minTime(double seconds);

// Called when run() ends, before main() returns, in the reverse order of adding.
void atEnd(std::function<void()> release);

// A fixture made on first use and destroyed when run() ends, while the application, QtSql and the
// benchmark's MariaDB server are all still there.
template <class T>
T& fixture()
{
    static T* instance = nullptr;
    if (!instance) {
        instance = new T;
        atEnd([] {
            delete instance;
            instance = nullptr;
        });
    }
    return *instance;
}

enum class Engines {
    SqliteOnly,        // the benchmark makes its own SQLite database, or none
    FollowEnvironment, // CUSPWELL_TEST_ENGINE, as the tests (BenchServer.h)
};

// Runs the benchmarks the command line picks, then releases the fixtures and stops the MariaDB
// server it started. Returns 0 when every benchmark ran without an error, 1 otherwise, and 77
// (a skip to the test runner) for a smoke run asked on MariaDB without a server.
int run(int argc, char** argv, Engines engines);

} // namespace Bench
