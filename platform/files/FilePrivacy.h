#pragma once

#include <QByteArray>
#include <QString>

// Who may read the program's data files (databases, backups, settings): their owner only, or on a
// computer whose staff share one group, the owner and that group. Never every account.
//
// The mode is set on each file as it is made (a process umask would miss the files other tools
// and the database engine create), and older files are tightened to it. Nothing here ever adds
// access a file does not have.
namespace FilePrivacy {

enum class Sharing {
    OwnerOnly, // rw-------
    Group      // rw-rw----: the program folder is shared with a group
};

// The process-wide choice, OwnerOnly until set.
void setSharing(Sharing sharing);
Sharing sharing();
// A program folder that its group may write to (as the setup makes it for a group) is shared with
// that group; any other folder is its owner's alone.
Sharing sharingOfFolder(const QString& folder);

// The permission bits of a data file under the current choice (0600 or 0660).
unsigned fileMode();
// The permission bits of a folder of data files (0700 or 2770: its files keep the folder's group).
unsigned folderMode();

// Takes away the access `path` has beyond fileMode() (or folderMode() for a folder): the group's
// (when owner only) and every other account's. A missing file is no error. False with `error`
// when the permissions could not be changed (a file of another account, for instance).
bool tighten(const QString& path, QString* error = nullptr);

// Creates `path` as a new, empty file with fileMode(); fails when it already exists.
bool createEmpty(const QString& path, QString* error = nullptr);

// Replaces the content of `path` (following a symbolic link to its target) in one step: the bytes
// go to a new file beside it with fileMode(), are synced to the disk, and are renamed over it. A
// failure (a full disk) leaves the previous file as it was and says why in `error`.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The reason of a failed file operation (an errno value) in the screens' language: a full disk or
// a file over its size limit says that the disk is full.
QString errorText(int errnum);
bool isDiskFull(int errnum);

} // namespace FilePrivacy
