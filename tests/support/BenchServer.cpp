/*
 * Prepares the database engine for a benchmark process, starting a MariaDB server by script when
 * MySql is chosen and no login is available. The script's printed variables go into the process
 * environment, where TestProgramFolder then finds the login. serverFolder() passes the server's
 * folder from the start to the exit handler.
 */
#include "tests/support/BenchServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QString serverScript()
{
    return QDir(QStringLiteral(CUSPWELL_SOURCE_DIR)).filePath(QStringLiteral("scripts/mariadb-test-server.sh"));
}

// Returns a reference so callers can set and clear it. A plain pointer has no static destructor
// that could remove the folder too early.
QTemporaryDir*& serverFolder()
{
    static QTemporaryDir* folder = nullptr;
    return folder;
}

void stopServer()
{
    QTemporaryDir* folder = serverFolder();
    if (!folder)
        return;
    QProcess::execute(serverScript(), {QStringLiteral("stop"), folder->path()});
    delete folder;
    serverFolder() = nullptr;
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
    auto* folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("cuspwell-bench-XXXXXX")));
    if (!folder->isValid()) {
        delete folder;
        std::fprintf(stderr, "no folder for the benchmark's MariaDB server\n");
        return false;
    }
    QProcess start;
    start.start(serverScript(), {QStringLiteral("start"), folder->path()});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        std::fprintf(stderr, "the MariaDB server did not start: %s\n", start.readAllStandardError().constData());
        delete folder;
        return false;
    }
    // Recorded before the login check, so a server that printed no login is still stopped at exit.
    serverFolder() = folder;
    std::atexit(stopServer);
    // "export NAME=value" lines.
    for (const QByteArray& line : start.readAllStandardOutput().split('\n')) {
        const QByteArray assignment = line.trimmed().startsWith("export ") ? line.trimmed().mid(7) : QByteArray();
        // Splits at the first '=': "export A=b=c" sets A to "b=c".
        const int equals = assignment.indexOf('=');
        if (equals > 0)
            qputenv(assignment.left(equals).constData(), assignment.mid(equals + 1));
    }
    if (!TestProgramFolder::skipReason().isEmpty()) {
        std::fprintf(stderr, "the MariaDB server gave no login\n");
        return false;
    }
    return true;
}
