/*
 * Derives the permission bits of data files and folders from one process-wide setting and applies
 * them when a file is created, replaced or tightened. The file operations read the setting at the
 * time of the call, so it has to be set before the first file is made. On Unix the errno of a
 * failed step is turned into text with the path; elsewhere no mode bits are set and QFile supplies
 * the error.
 */
#include "platform/files/FilePrivacy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FilePrivacy {

namespace {

// Atomic, so threads may read it while another sets it; a change does not touch files that exist
// already.
std::atomic<Sharing> g_sharing{Sharing::OwnerOnly};

QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}

QString withPath(const QString& reason, const QString& path)
{
    return QStringLiteral("%1 (%2)").arg(reason, QDir::toNativeSeparators(path));
}

#ifdef Q_OS_UNIX
// Writes all of `bytes`, going on after a partial write; errno is kept on failure.
bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes no bytes sets no errno, so one is given here; otherwise the caller
        // would report a stale reason.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}
#endif

} // namespace

void setSharing(Sharing sharing)
{
    g_sharing = sharing;
}

Sharing sharing()
{
    return g_sharing;
}

Sharing sharingOfFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    // The group's write bit decides: a folder of 0775 gives Group, one of 0755 OwnerOnly, and so
    // does a path that is missing or is no folder.
    if (::stat(nativeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IWGRP))
        return Sharing::Group;
#else
    Q_UNUSED(folder)
#endif
    return Sharing::OwnerOnly;
}

unsigned fileMode()
{
    return sharing() == Sharing::Group ? 0660u : 0600u;
}

unsigned folderMode()
{
    return sharing() == Sharing::Group ? 02770u : 0700u;
}

bool isDiskFull(int errnum)
{
    return errnum == ENOSPC || errnum == EFBIG
#ifdef EDQUOT
        || errnum == EDQUOT
#endif
        ;
}

QString errorText(int errnum)
{
    if (isDiskFull(errnum))
        return QStringLiteral("القرص ممتلئ: لا توجد مساحة كافية لحفظ الملف");
    if (errnum == EACCES || errnum == EPERM)
        return QStringLiteral("لا يملك المستخدم صلاحية الكتابة في هذا المكان");
    if (errnum == EROFS)
        return QStringLiteral("القرص للقراءة فقط");
    return QString::fromLocal8Bit(std::strerror(errnum));
}

bool tighten(const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    const QByteArray name = nativeName(path);
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT;
    const bool folder = S_ISDIR(info.st_mode);
    // A folder keeps its owner's search right; files keep what they have within the mode.
    const mode_t allowed = folder ? mode_t(folderMode() | 0700u) : mode_t(fileMode() | S_IXUSR);
    const mode_t current = info.st_mode & 07777;
    // Masking can only take bits away: under OwnerOnly a file of 0644 becomes 0600, and a folder
    // of 0755 becomes 0700.
    mode_t wanted = current & allowed;
    // A shared folder of 0775 is masked to 0770 and then set to 02770. A folder without any group
    // access is left without the bit.
    if (folder && sharing() == Sharing::Group && (current & S_IRWXG))
        wanted |= S_ISGID; // new files of a shared folder keep its group
    if (wanted == current)
        return true;
    if (::chmod(name.constData(), wanted) != 0) {
        if (error)
            *error = withPath(errorText(errno), path);
        return false;
    }
    return true;
#else
    Q_UNUSED(path)
    Q_UNUSED(error)
    return true;
#endif
}

bool createEmpty(const QString& path, QString* error)
{
#ifdef Q_OS_UNIX
    // O_EXCL makes the call fail on an existing file, so the check and the creation are one step.
    const int fd = ::open(nativeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(fileMode()));
    if (fd < 0) {
        if (error)
            *error = withPath(errorText(errno), path);
        return false;
    }
    // The umask may have taken bits the mode asks for (the group's); the mode is what counts.
    const int rc = ::fchmod(fd, mode_t(fileMode()));
    // close and unlink may overwrite errno, so the reason is kept first.
    const int saved = errno;
    ::close(fd);
    if (rc != 0) {
        ::unlink(nativeName(path).constData());
        if (error)
            *error = withPath(errorText(saved), path);
        return false;
    }
    return true;
#else
    QFile file(path);
    if (file.exists() || !file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#endif
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QString target = path;
    const QFileInfo info(path);
    // A rename over the link would replace the link itself and leave its target unchanged, so the
    // target is what gets written.
    if (info.isSymLink()) {
        const QString resolved = info.symLinkTarget();
        if (!resolved.isEmpty())
            target = resolved;
    }
#ifdef Q_OS_UNIX
    const QString folder = QFileInfo(target).absolutePath();
    const QString base = QFileInfo(target).fileName();
    QString temporary;
    int fd = -1;
    // Main.ini in process 4321 first tries .Main.ini.4321.0.new. A name already taken moves on to
    // the next number, up to 99; another error ends the search at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = QDir(folder).filePath(QStringLiteral(".%1.%2.%3.new").arg(base).arg(::getpid()).arg(attempt));
        fd = ::open(nativeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(fileMode()));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = withPath(errorText(errno), target);
        return false;
    }
    const QByteArray tempName = nativeName(temporary);
    // The steps stop at the first that fails, and the data is synced before the rename, so that
    // the target's name does not come to stand for bytes still unwritten.
    bool ok = ::fchmod(fd, mode_t(fileMode())) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    int saved = errno;
    // close can report a late write error, which counts as a failure; after an earlier failure its
    // own errno is not taken.
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(tempName.constData(), nativeName(target).constData()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(tempName.constData());
        if (error)
            *error = withPath(errorText(saved), target);
        return false;
    }
    return true;
#else
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
#endif
}

} // namespace FilePrivacy
