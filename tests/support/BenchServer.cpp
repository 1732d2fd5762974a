#include "tests/support/BenchServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

QString serverScript()
{
    return QDir(QStringLiteral(CUSPWELL_SOURCE_DIR)).filePath(QStringLiteral("scripts/mariadb-test-server.sh"));
}

std::unique_ptr<QTemporaryDir>& serverFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

void stopServerIn(const QString& folder)
{
    QProcess::execute(serverScript(), {QStringLiteral("stop"), folder});
}

// One start of the script in a fresh folder; its exports, or an empty list. A failed start is
// stopped, so that a server still coming up after the script gave up does not stay behind.
QByteArray startServerIn(QTemporaryDir& folder, QByteArray* error)
{
    QProcess start;
    start.start(serverScript(), {QStringLiteral("start"), folder.path()});
    const bool finished = start.waitForFinished(120000);
    if (finished && start.exitStatus() == QProcess::NormalExit && start.exitCode() == 0)
        return start.readAllStandardOutput();
    if (!finished)
        start.kill();
    *error = start.readAllStandardError();
    stopServerIn(folder.path());
    return {};
}

void stopAtExit()
{
    stopBenchServer();
}

} // namespace

TestProgramFolder::Engine benchEngine()
{
    return TestProgramFolder::engineFromEnvironment();
}

bool prepareBenchEngine()
{
    if (benchEngine() != TestProgramFolder::Engine::MySql || TestProgramFolder::skipReason().isEmpty())
        return true;
    // A start can still fail on a busy machine (a port taken between the script's check and the
    // server's bind, a slow first start): a failed start is tried again.
    constexpr int kAttempts = 3;
    QByteArray exports;
    QByteArray error;
    for (int attempt = 0; attempt < kAttempts && exports.isEmpty(); ++attempt) {
        auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("cuspwell-bench-XXXXXX")));
        if (!folder->isValid()) {
            std::fprintf(stderr, "no folder for the benchmark's MariaDB server\n");
            return false;
        }
        exports = startServerIn(*folder, &error);
        if (!exports.isEmpty()) {
            serverFolder() = std::move(folder);
            static const bool registered = std::atexit(stopAtExit) == 0;
            Q_UNUSED(registered);
        }
    }
    if (exports.isEmpty()) {
        std::fprintf(stderr, "the MariaDB server did not start: %s\n", error.constData());
        return false;
    }
    // "export NAME=value" lines.
    for (const QByteArray& line : exports.split('\n')) {
        const QByteArray assignment = line.trimmed().startsWith("export ") ? line.trimmed().mid(7) : QByteArray();
        const int equals = assignment.indexOf('=');
        if (equals > 0)
            qputenv(assignment.left(equals).constData(), assignment.mid(equals + 1));
    }
    if (!TestProgramFolder::skipReason().isEmpty()) {
        std::fprintf(stderr, "the MariaDB server gave no login\n");
        stopBenchServer();
        return false;
    }
    return true;
}

void stopBenchServer()
{
    std::unique_ptr<QTemporaryDir>& folder = serverFolder();
    if (!folder)
        return;
    TestProgramFolder::dropKeptDatabases();
    stopServerIn(folder->path());
    folder.reset();
    for (const char* name : {"CUSPWELL_TEST_MYSQL_HOST", "CUSPWELL_TEST_MYSQL_PORT", "CUSPWELL_TEST_MYSQL_USER",
                             "CUSPWELL_TEST_MYSQL_PASSWORD"})
        qunsetenv(name);
}
