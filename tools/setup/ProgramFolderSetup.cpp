/*
 * Builds a program folder or refreshes one, with every step reporting through a bool and leaving
 * its reason in m_error. A new installation checks its preconditions, makes and protects the
 * folders, builds the database under a temporary name, renames it and then copies the program's
 * files. A refresh runs the same folder, protection and copy steps without the database part.
 * Folders have to exist before protection runs, because protection skips missing ones, and the
 * shared group has to be set before either run starts.
 */
#include "tools/setup/ProgramFolderSetup.h"

#include "tools/setup/AdminAccount.h"
#include "tools/setup/SchemaInstaller.h"
#include "tools/setup/ScopedConnection.h"

#include "platform/files/FilePrivacy.h"
#include "platform/files/ProgramFolderFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#ifndef CUSPWELL_PROGRAM_EXECUTABLE
#define CUSPWELL_PROGRAM_EXECUTABLE ""
#endif
#ifndef CUSPWELL_REPORTS_FOLDER
#define CUSPWELL_REPORTS_FOLDER ""
#endif
#ifndef CUSPWELL_CHART_TEMPLATE
#define CUSPWELL_CHART_TEMPLATE ""
#endif

namespace {

// Relative to the program folder. "Backup" itself is not listed: mkpath() makes it on the way to
// Backup/Hour, and protect() has to add it by hand. A folder added here is both created and
// protected.
const QStringList subfolders = {
    QStringLiteral("Backup/Hour"), QStringLiteral("Backup/Month"), QStringLiteral("Archive"),
    QStringLiteral("Archive/Doc"), QStringLiteral("Lib"),          QStringLiteral("Rep"),
};

} // namespace

ProgramFiles ProgramFiles::fromBuild()
{
    return {QStringLiteral(CUSPWELL_PROGRAM_EXECUTABLE), QStringLiteral(CUSPWELL_REPORTS_FOLDER),
            QStringLiteral(CUSPWELL_CHART_TEMPLATE)};
}

// The path is made absolute once, so a later change of the working directory does not move the
// target. Started in /srv, "data/../clinic" becomes /srv/clinic.
ProgramFolderSetup::ProgramFolderSetup(const QString& folder, ProgramFiles files)
    : m_folder(QDir::cleanPath(QDir(folder).absolutePath())), m_files(std::move(files))
{
}

QString ProgramFolderSetup::databasePath() const
{
    return QDir(m_folder).filePath(QLatin1String(databaseFileName));
}

// The checks come first and change nothing on disk. From mkpath() on, a failure can leave folders
// behind, which a second run accepts because only an existing Data.db makes it refuse.
bool ProgramFolderSetup::create(const QString& adminPassword)
{
    m_error.clear();
    m_copied.clear();
    if (adminPassword.isEmpty()) {
        m_error = QStringLiteral("the administrator's password is empty");
        return false;
    }
    const QFileInfo folderInfo(m_folder);
    if (folderInfo.exists() && !folderInfo.isDir()) {
        m_error = QStringLiteral("%1 is not a folder").arg(m_folder);
        return false;
    }
    if (QFileInfo::exists(databasePath())) {
        m_error = QStringLiteral("%1 already exists and is left as it is; use --update-files to "
                                 "refresh only the program files")
                      .arg(databasePath());
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create the folder %1").arg(m_folder);
        return false;
    }
    // In this order, because protect() passes over folders that are not there yet. It also selects
    // the sharing mode before the database file is created below.
    if (!makeFolders() || !protect())
        return false;

    // Built under another name and renamed at the end, so that a failed run leaves no
    // half-made Data.db that would stop the next run.
    const QString partial = databasePath() + QStringLiteral(".part");
    // A run that was killed can leave this file behind, and building on it would mix old content
    // with new.
    QFile::remove(partial);
    // Made private before the engine writes a byte: its journal takes the same permissions.
    QString reason;
    if (!FilePrivacy::createEmpty(partial, &reason) || !shareWithGroup(partial)) {
        // A filled reason comes from createEmpty(). When it is empty, the text that
        // shareWithGroup() put into m_error is kept.
        m_error = reason.isEmpty() ? m_error : QStringLiteral("cannot create %1: %2").arg(partial, reason);
        return false;
    }
    if (!createDatabase(partial, adminPassword)) {
        QFile::remove(partial);
        return false;
    }
    // QFile::rename() does not overwrite, so a Data.db that appeared since the check above makes
    // this fail instead of being replaced.
    if (!QFile::rename(partial, databasePath())) {
        QFile::remove(partial);
        m_error = QStringLiteral("cannot write %1").arg(databasePath());
        return false;
    }
    return copyProgramFiles();
}

bool ProgramFolderSetup::updateFiles()
{
    m_error.clear();
    m_copied.clear();
    if (!QFileInfo(m_folder).isDir()) {
        m_error = QStringLiteral("the program folder %1 does not exist").arg(m_folder);
        return false;
    }
    return makeFolders() && protect() && copyProgramFiles();
}

// Can be repeated at will: it sets group and mode again on whatever exists and stops at the first
// failure, leaving the entries before it already changed.
bool ProgramFolderSetup::protect()
{
    // Has to come before folderMode() and fileMode() are asked, since they take no argument and
    // answer for the sharing chosen here.
    FilePrivacy::setSharing(m_group.isEmpty() ? FilePrivacy::Sharing::OwnerOnly : FilePrivacy::Sharing::Group);
    QStringList folders{m_folder};
    for (const QString& sub : subfolders)
        folders << QDir(m_folder).filePath(sub);
    // Made only as the parent of Backup/Hour and Backup/Month, so the list above lacks it.
    folders << QDir(m_folder).filePath(QStringLiteral("Backup"));
    for (const QString& folder : folders) {
        // A folder that only names a server database may have none of the subfolders, and that is
        // no error.
        if (!QFileInfo(folder).isDir())
            continue;
        // The group changes before the mode. The other way round, the group bits would for a
        // moment open the folder to its former group.
        if (!shareWithGroup(folder))
            return false;
        // Only its owner (and group) may enter; a group folder's new files take its group.
#ifdef Q_OS_UNIX
        if (::chmod(QFile::encodeName(folder).constData(), mode_t(FilePrivacy::folderMode())) != 0) {
            m_error = QStringLiteral("cannot make %1 private: %2").arg(folder, FilePrivacy::errorText(errno));
            return false;
        }
#endif
    }
    // Data files an older setup left open to every account; with a group, the group's too.
    for (const QString& file : ProgramFolderFiles::existingDataFiles(m_folder)) {
        if (!shareWithGroup(file))
            return false;
#ifdef Q_OS_UNIX
        if (::chmod(QFile::encodeName(file).constData(), mode_t(FilePrivacy::fileMode())) != 0) {
            m_error = QStringLiteral("cannot make %1 private: %2").arg(file, FilePrivacy::errorText(errno));
            return false;
        }
#endif
    }
    return true;
}

// Without a group this does nothing and succeeds, so callers need not ask first. It changes the
// group only; the permission bits are the caller's task.
bool ProgramFolderSetup::shareWithGroup(const QString& path)
{
    if (m_group.isEmpty())
        return true;
#ifdef Q_OS_UNIX
    // The entry belongs to the C library and is not freed here; a later group lookup may overwrite
    // it, so it is used at once.
    const struct group* entry = ::getgrnam(m_group.toLocal8Bit().constData());
    if (!entry) {
        m_error = QStringLiteral("there is no group %1").arg(m_group);
        return false;
    }
    // uid_t(-1) leaves the owner as it is. An ordinary account can usually give its files only to
    // a group it belongs to, so this can fail although the group exists.
    if (::chown(QFile::encodeName(path).constData(), uid_t(-1), entry->gr_gid) != 0) {
        m_error = QStringLiteral("cannot give %1 to the group %2: %3")
                      .arg(path, m_group, FilePrivacy::errorText(errno));
        return false;
    }
    return true;
#else
    // Reached only when a group was asked for; failing is better than leaving the folder unshared
    // without a word.
    m_error = QStringLiteral("sharing with a group is not available here");
    return false;
#endif
}

bool ProgramFolderSetup::makeFolders()
{
    const QDir root(m_folder);
    for (const QString& sub : subfolders) {
        if (!root.mkpath(sub)) {
            m_error = QStringLiteral("cannot create the folder %1").arg(root.filePath(sub));
            return false;
        }
    }
    return true;
}

bool ProgramFolderSetup::createDatabase(const QString& path, const QString& adminPassword)
{
    // Declared before the installer, so it is destroyed after it. The connection ends with this
    // method, and create() renames or removes the file only after that.
    ScopedConnection connection(QStringLiteral("QSQLITE"), QStringLiteral("cuspwell-setup"));
    QSqlDatabase& database = connection.database();
    database.setDatabaseName(path);
    if (!database.open()) {
        m_error = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    SchemaInstaller installer(database);
    if (!installer.install()) {
        m_error = QStringLiteral("cannot make the database: %1").arg(installer.errorText());
        return false;
    }
    QString error;
    // A negative result means failure; any other value counts as success.
    if (AdminAccount::create(database, QLatin1String(AdminAccount::defaultUserName), adminPassword,
                             &error)
        < 0) {
        m_error = QStringLiteral("cannot create the user admin: %1").arg(error);
        return false;
    }
    return true;
}

// A source that is not named or not found is skipped without an error, but a copy that fails ends
// the run. Files copied before that stay in place.
bool ProgramFolderSetup::copyProgramFiles()
{
    const QDir root(m_folder);
    if (!m_files.executable.isEmpty() && QFileInfo(m_files.executable).isFile()
        && !copyFile(m_files.executable, root.filePath(QStringLiteral("cuspwell"))))
        return false;
    if (!m_files.chartTemplate.isEmpty() && QFileInfo(m_files.chartTemplate).isFile()
        && !copyFile(m_files.chartTemplate, root.filePath(QStringLiteral("Data.idx"))))
        return false;
    if (!m_files.reportsFolder.isEmpty()) {
        const QDir reports(m_files.reportsFolder);
        // The names come without a path and sorted, and a missing folder gives an empty list. A
        // template a.fr3 ends up as Rep/a.fr3.
        const QStringList templates =
            reports.entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
        for (const QString& name : templates) {
            if (!copyFile(reports.filePath(name), root.filePath(QStringLiteral("Rep/") + name)))
                return false;
        }
    }
    return true;
}

bool ProgramFolderSetup::copyFile(const QString& from, const QString& to)
{
    // Write beside the target and swap it in, so a failure keeps the old file.
    const QString partial = to + QStringLiteral(".part");
    // QFile::copy() refuses an existing target, so a leftover from a broken run has to go first.
    QFile::remove(partial);
    if (!QFile::copy(from, partial)) {
        m_error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
        return false;
    }
    QFile::setPermissions(partial, QFileInfo(from).permissions());
    // QFile::rename() does not replace a file either, so the old one is removed, but not before
    // the new copy is complete.
    if (QFileInfo::exists(to) && !QFile::remove(to)) {
        QFile::remove(partial);
        m_error = QStringLiteral("cannot replace %1").arg(to);
        return false;
    }
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        m_error = QStringLiteral("cannot write %1").arg(to);
        return false;
    }
    // Noted only after the rename, so copiedFiles() lists just the files that reached their final
    // name.
    m_copied << to;
    return true;
}
