/*
 * Opens a folder either in a configured program or through a replaceable desktop opener. open()
 * takes the route from program(): an empty path leads to the folder opener, any other path is
 * checked and then started with the folder as its argument. The replacements sit in function-local
 * statics, so one that is set holds for later calls until it is set again.
 */
#include "data/ExternalViewer.h"

#include "data/LoginValues.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace ExternalViewer {
namespace {
Launcher& launcher()
{
    static Launcher current;
    return current;
}

// Gives a reference to the pointer itself, so that setFolderOpener can assign through it. The
// object must stay alive for as long as it is installed.
FolderOpener*& installedOpener()
{
    static FolderOpener* current = nullptr;
    return current;
}

FolderOpener& folderOpener()
{
    static DesktopFolderOpener desktop;
    return installedOpener() ? *installedOpener() : desktop;
}
} // namespace

QString program()
{
    const LoginValues& g = G();
    if (g.GViewer.isEmpty())
        return {};
    // filePath joins a relative name to the folder, so "D:/App" and "view.exe" give
    // "D:/App/view.exe", but returns an absolute GViewer unchanged.
    return QDir(g.GExePath).filePath(g.GViewer);
}

bool open(const QString& folder, QString* error)
{
    const QString viewer = program();
    if (viewer.isEmpty()) {
        const bool opened = folderOpener().openFolder(folder);
        if (!opened && error)
            *error = QStringLiteral("تعذر فتح مجلد الصور: ") + QDir::toNativeSeparators(folder);
        return opened;
    }
    const QFileInfo file(viewer);
    if (!file.isFile() || !file.isExecutable()) {
        if (error)
            *error = QStringLiteral("برنامج عرض الصور غير موجود: ") + QDir::toNativeSeparators(viewer);
        return false;
    }
    // An empty std::function tests false, which selects QProcess.
    const bool started = launcher() ? launcher()(file.absoluteFilePath(), {folder})
                                    : QProcess::startDetached(file.absoluteFilePath(), {folder});
    if (!started && error)
        *error = QStringLiteral("تعذر تشغيل برنامج عرض الصور: ") + QDir::toNativeSeparators(viewer);
    return started;
}

void setLauncher(Launcher replacement)
{
    launcher() = std::move(replacement);
}

bool DesktopFolderOpener::openFolder(const QString& folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(folder)));
}

void setFolderOpener(FolderOpener* opener)
{
    installedOpener() = opener;
}
} // namespace ExternalViewer
