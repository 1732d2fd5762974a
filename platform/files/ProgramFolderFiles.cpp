/*
 * Lists the files of a program folder that hold its data and hands each existing one to
 * FilePrivacy. existingDataFiles builds candidates from the fixed names, the database names and a
 * walk through Backup, then keeps those that are files; tightenAll adds the backup folders and
 * collects the failures.
 */
#include "platform/files/ProgramFolderFiles.h"

#include "platform/files/FilePrivacy.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace ProgramFolderFiles {

QStringList settingsFileNames()
{
    return {QStringLiteral("Main.ini"), QStringLiteral("FDConnectionDefs.ini"), QStringLiteral("ServerPassword.ini")};
}

QStringList backupFolderNames()
{
    return {QStringLiteral("Backup"), QStringLiteral("Backup/Hour"), QStringLiteral("Backup/Month")};
}

QStringList databaseFiles(const QString& database)
{
    return {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
            database + QStringLiteral("-shm")};
}

QStringList existingDataFiles(const QString& folder, const QString& database)
{
    const QDir root(folder);
    QStringList candidates;
    for (const QString& name : settingsFileNames())
        candidates << root.filePath(name);
    candidates << databaseFiles(root.filePath(QStringLiteral("Data.db")));
    // A relative path is not looked up, since it would be resolved against the process's working
    // directory rather than `folder`.
    if (!database.isEmpty() && QFileInfo(database).isAbsolute())
        candidates << databaseFiles(database);
    // Every copy under Backup: the rotating ones, the copies before an import, leftovers.
    QDirIterator backups(root.filePath(QStringLiteral("Backup")), QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (backups.hasNext())
        candidates << backups.next();

    QStringList found;
    for (const QString& path : candidates) {
        // The cleaned path is the one compared, so a database given as /p/x/../Data.db is listed
        // once with the Data.db of /p.
        const QString clean = QDir::cleanPath(path);
        if (QFileInfo(clean).isFile() && !found.contains(clean))
            found << clean;
    }
    return found;
}

QStringList tightenAll(const QString& folder, const QString& database)
{
    QStringList failures;
    QStringList paths = existingDataFiles(folder, database);
    for (const QString& name : backupFolderNames()) {
        const QString sub = QDir(folder).filePath(name);
        if (QFileInfo(sub).isDir())
            paths << sub;
    }
    for (const QString& path : paths) {
        QString error;
        // One failure does not stop the loop; the remaining paths are still tightened.
        if (!FilePrivacy::tighten(path, &error))
            failures << error;
    }
    return failures;
}

} // namespace ProgramFolderFiles
