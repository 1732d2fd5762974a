/*
 * Starts an external program with a single argument, after checking that the configured path names
 * an executable file. The call goes through a replaceable function held in one static variable;
 * while that is empty, QProcess starts the program detached.
 */
#include "data/ExternalViewer.h"

#include "data/LoginValues.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace ExternalViewer {
namespace {
Launcher& launcher()
{
    static Launcher current;
    return current;
}
} // namespace

// QDir::filePath joins a relative GViewer to GExePath but returns an absolute one unchanged.
QString program()
{
    const LoginValues& g = G();
    if (g.GViewer.isEmpty())
        return {};
    return QDir(g.GExePath).filePath(g.GViewer);
}

bool open(const QString& argument, QString* error)
{
    const QString viewer = program();
    const QFileInfo file(viewer);
    if (viewer.isEmpty() || !file.isFile() || !file.isExecutable()) {
        if (error)
            *error = QStringLiteral("برنامج عرض الصور غير موجود: ") + QDir::toNativeSeparators(viewer);
        return false;
    }
    // An empty std::function tests false, which selects startDetached; that call does not wait for
    // the program to end.
    const bool started = launcher() ? launcher()(file.absoluteFilePath(), {argument})
                                    : QProcess::startDetached(file.absoluteFilePath(), {argument});
    if (!started && error)
        *error = QStringLiteral("تعذر تشغيل برنامج عرض الصور: ") + QDir::toNativeSeparators(viewer);
    return started;
}

void setLauncher(Launcher replacement)
{
    launcher() = std::move(replacement);
}
} // namespace ExternalViewer
