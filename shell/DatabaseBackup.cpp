#include "shell/DatabaseBackup.h"

#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

// How long a copy waits for another connection's write lock before it gives up.
constexpr int kLockWaitMs = 5000;

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8 ? utf8 : "");
}

// A file name inside an Arabic sentence, isolated left to right so that its slashes stay in place.
QString isolatedPath(const QString& path)
{
    return QChar(0x2066) + QDir::toNativeSeparators(path) + QChar(0x2069);
}

QString failureText(const QString& reason)
{
    return QStringLiteral("تعذر حفظ النسخة الاحتياطية: ") + reason;
}

BackupResult result(BackupResult::Outcome outcome, const QString& destination, const QString& error = {})
{
    BackupResult r;
    r.outcome = outcome;
    r.destination = destination;
    r.error = error;
    return r;
}

// Both names denote the same file (also through links), or the same path when neither exists.
bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists()) {
        if (fa.canonicalFilePath() == fb.canonicalFilePath())
            return true;
#ifdef Q_OS_UNIX
        struct stat sa {};
        struct stat sb {};
        if (::stat(QFile::encodeName(a).constData(), &sa) == 0
            && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
        return false;
    }
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// The pages one backup step copies under the source's read lock (16 MB of 4 KB pages), and the
// pause after it, in which another workstation's waiting save takes the write lock.
constexpr int kPagesPerStep = 4096;
constexpr int kPauseMs = 60;
// How long the copy restarts from the beginning while other programs keep changing the source;
// after that the rest is copied in one step, which writers wait for (a fraction of a second per
// 100 MB: the copy is not synced to disk under the source's lock).
constexpr int kRestartBudgetMs = 3000;
// Copies up to this size are checked in full (integrity_check), larger ones quickly (quick_check).
constexpr qint64 kFullCheckBytes = 64LL * 1024 * 1024;

bool isBusyCode(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// The online backup of `source`'s main database into the new file `destination`. The copy steps
// through the pages, releasing the source between steps; when another program changes the source
// meanwhile the engine restarts the copy, so it always ends as one consistent snapshot.
QString copyDatabase(sqlite3* source, const QString& destination)
{
    sqlite3* target = nullptr;
    const QByteArray name = QFile::encodeName(destination);
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = target ? text(sqlite3_errmsg(target)) : text(sqlite3_errstr(rc));
        sqlite3_close(target);
        return reason;
    }
    sqlite3_busy_timeout(target, kLockWaitMs);
    // The copy is a file of our own until it is checked and synced: it needs no journal, and
    // syncing it while the source is held would keep other workstations waiting.
    sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);

    QString reason;
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        reason = text(sqlite3_errmsg(target));
    } else {
        QDeadlineTimer busyDeadline(kLockWaitMs);
        const QDeadlineTimer restartBudget(kRestartBudgetMs);
        int pages = kPagesPerStep;
        for (;;) {
            rc = sqlite3_backup_step(backup, pages);
            if (rc == SQLITE_DONE)
                break;
            if (isBusyCode(rc)) {
                // A writer holds the source: wait for it, but not for ever.
                if (busyDeadline.hasExpired())
                    break;
                sqlite3_sleep(20);
                continue;
            }
            if (rc != SQLITE_OK)
                break;
            busyDeadline.setRemainingTime(kLockWaitMs);
            if (restartBudget.hasExpired())
                pages = -1; // the source never stays still long enough: finish under one lock
            sqlite3_sleep(kPauseMs);
        }
        const int stepRc = rc;
        rc = sqlite3_backup_finish(backup);
        if (stepRc == SQLITE_FULL)
            reason = QStringLiteral("لا توجد مساحة كافية على القرص (database or disk is full)");
        else if (stepRc != SQLITE_DONE)
            reason = text(sqlite3_errstr(stepRc));
        else if (rc != SQLITE_OK)
            reason = text(sqlite3_errmsg(target));
    }
    if (sqlite3_close(target) != SQLITE_OK && reason.isEmpty())
        reason = text(sqlite3_errmsg(target));
    return reason;
}

// Writes the finished copy through to the disk before it may replace the previous one.
QString syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return reason;
    }
    ::close(fd);
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.flush())
        return file.errorString();
#endif
    return {};
}

// Checks a finished copy: `damage` is empty when it is sound, else what the check found; `failure`
// says why the check could not run at all.
struct CheckResult
{
    QString damage;
    QString failure;
};

CheckResult checkCopy(const QString& path)
{
    CheckResult check;
    sqlite3* copy = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        check.failure = copy ? text(sqlite3_errmsg(copy)) : QStringLiteral("cannot open the copy");
        sqlite3_close(copy);
        return check;
    }
    const char* sql = QFileInfo(path).size() <= kFullCheckBytes ? "PRAGMA integrity_check(20)" : "PRAGMA quick_check(20)";
    sqlite3_stmt* statement = nullptr;
    QStringList findings;
    int rc = sqlite3_prepare_v2(copy, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            findings << text(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    const int code = rc;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        check.damage = text(sqlite3_errmsg(copy)); // too damaged for the check to finish
    else if (code != SQLITE_DONE)
        check.failure = text(sqlite3_errmsg(copy));
    else if (findings != QStringList{QStringLiteral("ok")})
        check.damage = findings.join(QLatin1String("; "));
    sqlite3_finalize(statement);
    sqlite3_close(copy);
    return check;
}

// Puts the checked copy in place of the previous one in one step (the rename replaces it).
bool replaceFile(const QString& from, const QString& to, QString* reason)
{
    const auto native = [](const QString& name) {
#ifdef Q_OS_WIN
        return std::filesystem::path(name.toStdWString());
#else
        return std::filesystem::path(QFile::encodeName(name).toStdString());
#endif
    };
    std::error_code error;
    std::filesystem::rename(native(from), native(to), error);
    if (error)
        *reason = QString::fromLocal8Bit(error.message().c_str());
    return !error;
}

} // namespace

DatabaseBackup::DatabaseBackup(DbConnection& connection, QString programFolder, Clock clock)
    : m_connection(connection)
    , m_programFolder(std::move(programFolder))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
}

QString DatabaseBackup::hourlyFileName(const QTime& time)
{
    return QStringLiteral("Data%1.db").arg(time.hour(), 2, 10, QLatin1Char('0'));
}

QString DatabaseBackup::dailyFileName(const QDate& day)
{
    return QStringLiteral("Data%1.db").arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString DatabaseBackup::hourlyPath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("Backup/Hour/") + hourlyFileName(m_clock().time()));
}

QString DatabaseBackup::dailyPath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("Backup/Month/") + dailyFileName(m_clock().date()));
}

bool DatabaseBackup::canCopy() const
{
    return m_connection.isOpen() && m_connection.isSQLite() && m_connection.sqliteHandle() != nullptr;
}

BackupResult DatabaseBackup::backupTo(const QString& destination) const
{
    using Outcome = BackupResult::Outcome;
    if (!canCopy())
        return result(Outcome::NotSqlite, destination);
    if (destination.trimmed().isEmpty())
        return result(Outcome::Failed, destination, failureText(QStringLiteral("لم يحدد اسم الملف")));

    const QString path = QFileInfo(destination).absoluteFilePath();
    sqlite3* source = m_connection.sqliteHandle();
    const QString liveFile = text(sqlite3_db_filename(source, "main"));
    if (!liveFile.isEmpty() && sameFile(path, liveFile))
        return result(Outcome::Refused, path,
                      QStringLiteral("لا يمكن حفظ النسخة الاحتياطية فوق ملف قاعدة البيانات المفتوحة: ")
                          + QDir::toNativeSeparators(path));

    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return result(Outcome::Failed, path,
                      failureText(QStringLiteral("تعذر إنشاء المجلد ") + QDir::toNativeSeparators(folder)));
    if (QFileInfo(path).isDir())
        return result(Outcome::Failed, path,
                      failureText(QStringLiteral("المسار مجلد وليس ملفاً: ") + QDir::toNativeSeparators(path)));
    // The copy goes to a file beside the destination and replaces the previous copy only once it
    // is complete and checked: a failed, interrupted or damaged copy never costs the last good one.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    const QString reason = copyDatabase(source, partial);
    if (!reason.isEmpty()) {
        // A full disk leaves a partial file: remove it, so that the live database can still grow.
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        return result(Outcome::Failed, path, failureText(reason));
    }
    if (const QString unsynced = syncFile(partial); !unsynced.isEmpty()) {
        QFile::remove(partial);
        return result(Outcome::Failed, path, failureText(unsynced));
    }
    const CheckResult check = checkCopy(partial);
    if (!check.failure.isEmpty()) {
        QFile::remove(partial);
        return result(Outcome::Failed, path, failureText(QStringLiteral("تعذر فحص النسخة: ") + check.failure));
    }
    if (!check.damage.isEmpty()) {
        QFile::remove(partial);
        const QString kept = QFileInfo::exists(path)
            ? QStringLiteral("وبقيت النسخة السابقة %1 كما هي").arg(isolatedPath(path))
            : QStringLiteral("ولا توجد نسخة سابقة في %1").arg(isolatedPath(path));
        return result(Outcome::Damaged, path,
                      QStringLiteral("قاعدة البيانات %1 تالفة، فلم تحفظ منها نسخة احتياطية %2. "
                                     "أوقف العمل على البرنامج واطلب الدعم الفني. (%3)")
                          .arg(isolatedPath(liveFile), kept, isolatedPath(check.damage)));
    }
    QString renameError;
    if (!replaceFile(partial, path, &renameError)) {
        QFile::remove(partial);
        return result(Outcome::Failed, path,
                      failureText(QStringLiteral("تعذر استبدال الملف ") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
                                  + renameError));
    }
    return result(Outcome::Copied, path);
}

bool DatabaseBackup::countSecond(int& hourCounter)
{
    ++hourCounter;
    if (hourCounter > 3600) {
        hourCounter = 0;
        return true;
    }
    return false;
}

ManualBackup::ManualBackup(const DatabaseBackup& backup, FileChooser chooser)
    : m_backup(backup)
    , m_chooser(chooser ? std::move(chooser) : FileChooser(&ManualBackup::askForFile))
{
}

QString ManualBackup::askForFile(QWidget* parent, const QString& suggestedPath)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLayoutDirection(Qt::RightToLeft);
    const QString allFiles = QStringLiteral("All files (*.*)");
    dialog.setNameFilters({QStringLiteral("HTML files (*.htm)"), allFiles});
    // The proposed name keeps its own extension.
    dialog.selectNameFilter(allFiles);
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString ManualBackup::successMessage(const QString& destination)
{
    return QStringLiteral("تم حفظ نسخة احتياطية عن البيانات في المسار ") + QDir::toNativeSeparators(destination);
}

BackupResult ManualBackup::run(QWidget* parent, const QString& startFolder) const
{
    if (!m_backup.canCopy()) {
        Prompter::instance().information(parent,
            QStringLiteral("النسخ الاحتياطي من البرنامج متاح لقاعدة بيانات SQLite فقط"));
        BackupResult r;
        r.outcome = BackupResult::Outcome::NotSqlite;
        return r;
    }
    const QString suggested = QDir(startFolder).filePath(DatabaseBackup::suggestedFileName());
    const QString chosen = m_chooser(parent, suggested);
    if (chosen.isEmpty())
        return {}; // cancelled: no copy, no message
    const BackupResult r = m_backup.backupTo(chosen);
    if (r.copied())
        Prompter::instance().information(parent, successMessage(r.destination));
    else
        showBackupFailure(parent, r);
    return r;
}

void showBackupFailure(QWidget* parent, const BackupResult& result)
{
    if (result.isError())
        Prompter::instance().error(parent, result.error);
}
