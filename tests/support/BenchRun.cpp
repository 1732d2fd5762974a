/*
 * Runs a benchmark program from start to finish: it brings up the engine, adds the smoke-run flag,
 * lets Google Benchmark run, then tears down. Fixtures register their release through atEnd() in
 * one shared list, and run() empties it before it stops the server, because a fixture may still
 * need its database. The reporter passes results on to the library's display and counts the
 * errors, which decide the exit code.
 */
#include "tests/support/BenchRun.h"

#include "tests/support/BenchServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Bench {

namespace {

// A function-local static exists from its first use, so a fixture may register at any moment, even
// before main().
std::vector<std::function<void()>>& releases()
{
    static std::vector<std::function<void()>> list;
    return list;
}

void releaseAll()
{
    std::vector<std::function<void()>>& list = releases();
    while (!list.empty()) {
        // Taken off the list before it is called, so a release that itself calls atEnd() leaves
        // the loop intact and its addition runs next.
        const std::function<void()> release = std::move(list.back());
        list.pop_back();
        release();
    }
}

// The library's own display, counting the runs that reported an error.
class CountingReporter final : public benchmark::BenchmarkReporter
{
public:
    CountingReporter() : m_display(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            ++m_runs;
            if (run.error_occurred)
                ++m_errors;
        }
        m_display->ReportRuns(runs);
    }
    void Finalize() override { m_display->Finalize(); }

    int runs() const { return m_runs; }
    int errors() const { return m_errors; }

private:
    benchmark::BenchmarkReporter* m_display; // the library's
    int m_runs = 0;
    int m_errors = 0;
};

constexpr int kSkipped = 77;

} // namespace

bool smokeRun()
{
    // Read once, so sizes and iteration counts cannot disagree within a process; unset, empty and
    // "0" all mean a normal run.
    static const bool smoke = [] {
        const char* value = std::getenv("CUSPWELL_BENCH_SMOKE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return smoke;
}

int size(int full, int smoke)
{
    return smokeRun() ? smoke : full;
}

int iterations(int full)
{
    return smokeRun() ? 1 : full;
}

double minTime(double seconds)
{
    // The library takes 0 as "not set"; one iteration takes longer than this.
    return smokeRun() ? 1e-9 : seconds;
}

void atEnd(std::function<void()> release)
{
    releases().push_back(std::move(release));
}

int run(int argc, char** argv, Engines engines)
{
    if (engines == Engines::FollowEnvironment && benchEngine() == TestProgramFolder::Engine::MySql) {
        if (smokeRun() && !TestProgramFolder::skipReason().isEmpty()) {
            std::printf("%s\n", qPrintable(TestProgramFolder::skipReason()));
            return kSkipped;
        }
        if (!prepareBenchEngine())
            return 1;
    }
    // A smoke run takes one iteration of each benchmark that does not fix its own; the command
    // line, read after, can still ask for more.
    std::vector<char*> arguments(argv, argv + argc);
    // A named string, not a temporary, since the argument list holds a pointer into it.
    std::string minTimeFlag = "--benchmark_min_time=1e-9";
    if (smokeRun())
        arguments.insert(arguments.begin() + 1, minTimeFlag.data());
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        releaseAll();
        stopBenchServer();
        return 1;
    }
    CountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    releaseAll();
    stopBenchServer();
    if (reporter.errors() > 0) {
        std::fprintf(stderr, "%d of %d benchmarks reported an error\n", reporter.errors(), reporter.runs());
        return 1;
    }
    // A filter that matches nothing fails too, so a misspelt name does not pass as success.
    if (reporter.runs() == 0) {
        std::fprintf(stderr, "no benchmark ran\n");
        return 1;
    }
    return 0;
}

} // namespace Bench
