#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The external picture viewer of the login values: the program GExePath + GViewer. It is started
// directly with one argument (no shell, so nothing in the argument is interpreted), and only when
// that path is an executable file.
//     QString error;
//     if (!ExternalViewer::open(folder, &error))
//         Prompter::instance().warning(this, error);
namespace ExternalViewer {
QString program();
// False with `error` (Arabic, with the program's path) when there is no executable viewer or it
// cannot be started.
bool open(const QString& argument, QString* error = nullptr);

// What starts the program; tests install their own (an empty function restores the default,
// QProcess::startDetached).
using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
void setLauncher(Launcher launcher);
} // namespace ExternalViewer
