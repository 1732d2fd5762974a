#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Opens a patient's photograph folder. With a viewer set in Main.ini (the login value GViewer),
// the program GExePath + GViewer is started directly with one argument (no shell, so nothing in
// the argument is interpreted), and only when that path is an executable file. With no viewer
// set, the folder opens in the desktop's default application for folders (the platform's own
// "open").
//     QString error;
//     if (!ExternalViewer::open(folder, &error))
//         Prompter::instance().warning(this, error);
namespace ExternalViewer {
// The viewer of Main.ini as a path under the program folder; empty when none is set.
QString program();
// False with `error` (Arabic, with the path) when the viewer set is not an executable file, or
// when the viewer or the desktop could not open the folder.
bool open(const QString& folder, QString* error = nullptr);

// What starts the viewer program; tests install their own (an empty function restores the
// default, QProcess::startDetached).
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
void setLauncher(Launcher launcher);

// What opens a folder on the desktop when no viewer is set.
class FolderOpener
{
public:
    virtual ~FolderOpener() = default;
    virtual bool openFolder(const QString& folder) = 0;
};
// The desktop's own: QDesktopServices with the folder's file URL.
class DesktopFolderOpener final : public FolderOpener
{
public:
    bool openFolder(const QString& folder) override;
};
// Installs `opener` (not owned) in place of the desktop's; nullptr restores it.
void setFolderOpener(FolderOpener* opener);
} // namespace ExternalViewer
