/*
 * Copies pictures into a hidden staging folder while an import is still undecided, and moves them
 * into the library once it is settled. Callers stage() pictures one by one, then end with either
 * place() or discard(); the destructor removes a staging folder that is still there. The list of
 * staged patients and the list of their picture names tie the two phases together, since place()
 * works from these lists and not from what lies on disk.
 */
#include "import/PhotoStaging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Digits and a hyphen only, as a colon is not allowed in Windows file names; the names also sort
// in order of time.
QString stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A folder moved to `to` (whose parent exists): renamed where the two lie on one file system,
// else copied file by file and then removed.
bool moveFolder(const QString& from, const QString& to)
{
    if (QDir().rename(from, to))
        return true;
    if (!QDir().mkpath(to))
        return false;
    const QDir source(from);
    // Hidden entries are listed too: one left out would be lost uncopied when the source folder is
    // removed at the end.
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        // A file is removed only after its copy succeeded, so a failure part way leaves each file
        // in at least one of the two places. QFile::copy refuses an existing target.
        const bool moved = entry.isDir() ? moveFolder(entry.filePath(), target)
                                         : QFile::copy(entry.filePath(), target) && QFile::remove(entry.filePath());
        if (!moved)
            return false;
    }
    return QDir(from).removeRecursively();
}

// The next free "<id>_<n>.<suffix>" in `folder`, counting on from the files already there.
QString freeName(const QDir& folder, const QString& id, const QString& suffix, int& next)
{
    // `next` belongs to the caller and ends one past the number used. With `next` at 4 and
    // "7_4.jpg" present, the result is "7_5.jpg" and `next` becomes 6.
    QString name;
    do {
        name = id + QLatin1Char('_') + QString::number(next++) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    } while (QFileInfo::exists(folder.filePath(name)));
    return name;
}

} // namespace

// Only works out the paths; no folder is created until stage() or place() needs it.
PhotoStaging::PhotoStaging(const QString& libPath, const QString& asideRoot, const QDateTime& started)
    : m_lib(QDir(libPath).filePath(QStringLiteral("Lib")))
    , m_staging(QDir(m_lib).filePath(QStringLiteral(".import-") + stamp(started)))
    , m_aside(QDir(asideRoot).filePath(QStringLiteral("BeforeImport-") + stamp(started) + QStringLiteral("-Lib")))
{
}

PhotoStaging::~PhotoStaging()
{
    // Whatever was neither placed nor discarded is not left in the library.
    if (QFileInfo::exists(m_staging))
        QDir(m_staging).removeRecursively();
}

QString PhotoStaging::libraryFolder(qint64 patId) const
{
    return QDir(m_lib).filePath(QString::number(patId));
}

bool PhotoStaging::stage(qint64 patId, const QString& sourceFile, QString* error)
{
    const QString id = QString::number(patId);
    const QString folder = QDir(m_staging).filePath(id);
    QStringList& names = m_names[patId];
    // A patient whose first copy failed has a folder but no names yet; the look into `m_staged`
    // keeps such a patient from being listed twice.
    if (names.isEmpty() && !m_staged.contains(patId)) {
        if (!QDir().mkpath(folder)) {
            *error = QStringLiteral("لا يمكن إنشاء المجلد: ") + folder;
            return false;
        }
        m_staged.append(patId);
    }
    const QString suffix = QFileInfo(sourceFile).suffix();
    // The number counts successful copies: after two pictures patient 7 gets "7_3.jpg", and a
    // failed copy leaves its number to the next picture.
    const QString name = id + QLatin1Char('_') + QString::number(names.size() + 1)
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    // Copied straight into its new name, which nothing holds yet (a staging folder is new).
    QFile from(sourceFile);
    QFile to(QDir(folder).filePath(name));
    // Tells failed() whether the target is this call's own. If opening it failed because the file
    // exists, that file must not be removed.
    bool created = false;
    const auto failed = [&](const QFile& file) {
        *error = file.errorString() + QLatin1Char('\n') + QFileInfo(sourceFile).fileName();
        if (created)
            to.remove();
        return false;
    };
    if (!from.open(QIODevice::ReadOnly))
        return failed(from);
    if (!to.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(to);
    created = true;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = from.read(buffer, sizeof buffer);
        // A negative count is a read error, zero is the end of the file; taking one for the other
        // would pass a cut-off picture as complete.
        if (read < 0)
            return failed(from);
        if (read == 0)
            break;
        if (to.write(buffer, read) != read)
            return failed(to);
    }
    // QFile buffers writes, so a full disk may show only here, while it can still be reported.
    if (!to.flush())
        return failed(to);
    names.append(name);
    return true;
}

void PhotoStaging::discard()
{
    QDir(m_staging).removeRecursively();
    m_staged.clear();
    m_names.clear();
}

QStringList PhotoStaging::place(const QList<qint64>& replacedPatients)
{
    QStringList problems;
    // The replaced patients' folders first, so that no new patient finds an old one's pictures.
    for (const qint64 id : replacedPatients) {
        const QString folder = libraryFolder(id);
        if (!QFileInfo(folder).isDir())
            continue;
        if (!QDir().mkpath(m_aside)) {
            problems.append(QStringLiteral("لا يمكن إنشاء المجلد: ") + m_aside);
            break;
        }
        // The folder holds patients' pictures, so its permissions are limited to the owner.
        QFile::setPermissions(m_aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!moveFolder(folder, QDir(m_aside).filePath(QString::number(id))))
            problems.append(QStringLiteral("لم ينقل مجلد الصور: ") + folder);
    }
    for (const qint64 id : std::as_const(m_staged)) {
        const QString staged = QDir(m_staging).filePath(QString::number(id));
        const QString target = libraryFolder(id);
        // The usual case: the whole folder moves in one rename and the pictures keep their staged
        // names.
        if (!QFileInfo::exists(target) && QDir().rename(staged, target))
            continue;
        // A folder of that id is there already: the pictures join it under free names.
        if (!QDir().mkpath(target)) {
            problems.append(QStringLiteral("لا يمكن إنشاء المجلد: ") + target);
            continue;
        }
        const QDir into(target);
        const QDir from(staged);
        // Only a starting guess. With "7_1.jpg" and "7_3.jpg" there, counting starts at 3, and
        // freeName() goes on to "7_4.jpg" for a jpg picture.
        int next = int(into.entryList(QDir::Files).size()) + 1;
        for (const QString& picture : m_names.value(id)) {
            const QString name = freeName(into, QString::number(id), QFileInfo(picture).suffix(), next);
            if (!QFile::rename(from.filePath(picture), into.filePath(name))
                && !(QFile::copy(from.filePath(picture), into.filePath(name)) && QFile::remove(from.filePath(picture))))
                problems.append(QStringLiteral("لم تنقل الصورة: ") + from.filePath(picture));
        }
    }
    QDir(m_staging).removeRecursively();
    m_staged.clear();
    m_names.clear();
    return problems;
}
