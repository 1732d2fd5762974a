#include "shell/DatabaseBackup.h"

#include "platform/db/DbConnection.h"
#include "platform/dialogs/Prompter.h"
#include "platform/files/FilePrivacy.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>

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

bool isBusyCode(int rc)
{
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

// What the page copy ended with: `reason` empty when done; `damaged` when the source itself
// could not be read as a database (a truncated or overwritten file).
struct CopyResult
{
    QString reason;
    bool damaged = false;
    bool cancelled = false;
};

bool isDamageCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || rc == SQLITE_IOERR_SHORT_READ;
}

// The online backup of the database file `sourcePath`, through a read-only connection of its own,
// into the new file `destination`. The copy steps through the pages, releasing the source between
// steps (other connections' saves go in then); when another connection changes the source
// meanwhile the engine restarts the copy, so it always ends as one consistent snapshot.
CopyResult copyDatabase(const QString& sourcePath, const QString& destination, const DatabaseBackup::Progress& progress,
                        const std::atomic<bool>* cancel)
{
    CopyResult out;
    sqlite3* source = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        out.reason = source ? text(sqlite3_errmsg(source)) : text(sqlite3_errstr(rc));
        out.damaged = isDamageCode(rc);
        sqlite3_close(source);
        return out;
    }
    sqlite3_busy_timeout(source, kLockWaitMs);
    sqlite3* target = nullptr;
    rc = sqlite3_open_v2(QFile::encodeName(destination).constData(), &target, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        out.reason = target ? text(sqlite3_errmsg(target)) : text(sqlite3_errstr(rc));
        sqlite3_close(target);
        sqlite3_close(source);
        return out;
    }
    sqlite3_busy_timeout(target, kLockWaitMs);
    // The copy is a file of our own until it is checked and synced: it needs no journal, and
    // syncing it while the source is held would keep other workstations waiting.
    sqlite3_exec(target, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);

    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        out.reason = text(sqlite3_errmsg(target));
    } else {
        QDeadlineTimer busyDeadline(kLockWaitMs);
        const QDeadlineTimer restartBudget(kRestartBudgetMs);
        int pages = kPagesPerStep;
        for (;;) {
            if (cancel && cancel->load()) {
                out.cancelled = true;
                break;
            }
            rc = sqlite3_backup_step(backup, pages);
            if (progress && rc != SQLITE_DONE && !isBusyCode(rc)) {
                const int total = sqlite3_backup_pagecount(backup);
                progress({total - sqlite3_backup_remaining(backup), total, false});
            }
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
        if (out.cancelled) {
            // the caller removes the partial copy
        } else if ((stepRc & 0xff) == SQLITE_FULL) {
            out.reason = FilePrivacy::errorText(ENOSPC) + QStringLiteral(" (database or disk is full)");
        } else if (isDamageCode(stepRc)) {
            out.reason = text(sqlite3_errstr(stepRc));
            out.damaged = true;
        } else if (stepRc != SQLITE_DONE) {
            out.reason = text(sqlite3_errstr(stepRc));
        } else if (rc != SQLITE_OK) {
            out.reason = text(sqlite3_errmsg(target));
        }
    }
    if (sqlite3_close(target) != SQLITE_OK && out.reason.isEmpty() && !out.cancelled)
        out.reason = text(sqlite3_errmsg(target));
    sqlite3_close(source);
    return out;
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
    // The full check, whatever the size: a quick check does not compare the indexes with their
    // tables, and a copy with a damaged index must not replace a sound one.
    const char* sql = "PRAGMA integrity_check(20)";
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

// The message of a damaged database: which file, and whether a previous copy is still there.
QString damagedText(const QString& liveFile, const QString& destination, const QString& finding)
{
    const QString kept = QFileInfo::exists(destination)
        ? QStringLiteral("وبقيت النسخة السابقة %1 كما هي").arg(isolatedPath(destination))
        : QStringLiteral("ولا توجد نسخة سابقة في %1").arg(isolatedPath(destination));
    return QStringLiteral("قاعدة البيانات %1 تالفة، فلم تحفظ منها نسخة احتياطية %2. "
                          "أوقف العمل على البرنامج واطلب الدعم الفني. (%3)")
        .arg(isolatedPath(liveFile), kept, isolatedPath(finding));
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

std::unique_ptr<BackupResult> DatabaseBackup::prepare(const QString& destination, BackupJob* job) const
{
    using Outcome = BackupResult::Outcome;
    const auto refuse = [](Outcome outcome, const QString& path, const QString& error = {}) {
        return std::make_unique<BackupResult>(result(outcome, path, error));
    };
    if (!canCopy())
        return refuse(Outcome::NotSqlite, destination);
    if (destination.trimmed().isEmpty())
        return refuse(Outcome::Failed, destination, failureText(QStringLiteral("لم يحدد اسم الملف")));

    const QString path = QFileInfo(destination).absoluteFilePath();
    const QString liveFile = text(sqlite3_db_filename(m_connection.sqliteHandle(), "main"));
    if (liveFile.isEmpty())
        return refuse(Outcome::NotSqlite, path);
    if (sameFile(path, liveFile))
        return refuse(Outcome::Refused, path,
                      QStringLiteral("لا يمكن حفظ النسخة الاحتياطية فوق ملف قاعدة البيانات المفتوحة: ")
                          + QDir::toNativeSeparators(path));

    const QString folder = QFileInfo(path).absolutePath();
    const bool folderExisted = QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return refuse(Outcome::Failed, path,
                      failureText(QStringLiteral("تعذر إنشاء المجلد ") + QDir::toNativeSeparators(folder)));
    if (!folderExisted)
        FilePrivacy::tighten(folder); // a folder of copies is no more open than the copies
    if (QFileInfo(path).isDir())
        return refuse(Outcome::Failed, path,
                      failureText(QStringLiteral("المسار مجلد وليس ملفاً: ") + QDir::toNativeSeparators(path)));
    job->source = liveFile;
    job->destination = path;
    return nullptr;
}

BackupResult DatabaseBackup::backupTo(const QString& destination) const
{
    BackupJob job;
    if (const std::unique_ptr<BackupResult> refused = prepare(destination, &job))
        return *refused;
    return copy(job);
}

BackupResult DatabaseBackup::copy(const BackupJob& job, const Progress& progress, const std::atomic<bool>* cancel)
{
    using Outcome = BackupResult::Outcome;
    const QString& path = job.destination;
    const QString& liveFile = job.source;
    // The copy goes to a file beside the destination and replaces the previous copy only once it
    // is complete and checked: a failed, interrupted or damaged copy never costs the last good one.
    // It is made readable by its owner only before the engine writes into it.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-journal"));
    QString createError;
    if (!FilePrivacy::createEmpty(partial, &createError))
        return result(Outcome::Failed, path, failureText(createError));
    const CopyResult copied = copyDatabase(liveFile, partial, progress, cancel);
    if (copied.cancelled || !copied.reason.isEmpty()) {
        // A full disk leaves a partial file: remove it, so that the live database can still grow.
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        if (copied.cancelled)
            return result(Outcome::Cancelled, path);
        if (copied.damaged)
            return result(Outcome::Damaged, path, damagedText(liveFile, path, copied.reason));
        return result(Outcome::Failed, path, failureText(copied.reason));
    }
    if (const QString unsynced = syncFile(partial); !unsynced.isEmpty()) {
        QFile::remove(partial);
        return result(Outcome::Failed, path, failureText(unsynced));
    }
    if (progress) {
        BackupProgress checking;
        checking.checking = true;
        progress(checking);
    }
    const CheckResult check = checkCopy(partial);
    if (!check.failure.isEmpty()) {
        QFile::remove(partial);
        return result(Outcome::Failed, path, failureText(QStringLiteral("تعذر فحص النسخة: ") + check.failure));
    }
    if (!check.damage.isEmpty()) {
        QFile::remove(partial);
        return result(Outcome::Damaged, path, damagedText(liveFile, path, check.damage));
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

bool ManualBackup::ask(QWidget* parent, const QString& startFolder, QString* chosen, BackupResult* refusal) const
{
    if (!m_backup.canCopy()) {
        Prompter::instance().information(parent,
            QStringLiteral("النسخ الاحتياطي من البرنامج متاح لقاعدة بيانات SQLite فقط"));
        refusal->outcome = BackupResult::Outcome::NotSqlite;
        return false;
    }
    const QString suggested = QDir(startFolder).filePath(DatabaseBackup::suggestedFileName());
    *chosen = m_chooser(parent, suggested);
    return !chosen->isEmpty(); // cancelled: no copy, no message
}

namespace {
void confirm(QWidget* parent, const BackupResult& r)
{
    if (r.copied())
        Prompter::instance().information(parent, ManualBackup::successMessage(r.destination));
    else
        showBackupFailure(parent, r);
}
} // namespace

BackupResult ManualBackup::run(QWidget* parent, const QString& startFolder) const
{
    QString chosen;
    BackupResult refusal;
    if (!ask(parent, startFolder, &chosen, &refusal))
        return refusal;
    const BackupResult r = m_backup.backupTo(chosen);
    confirm(parent, r);
    return r;
}

bool ManualBackup::start(QWidget* parent, const QString& startFolder, BackupRunner& runner,
                         BackupRunner::Done done) const
{
    QString chosen;
    BackupResult refusal;
    if (!ask(parent, startFolder, &chosen, &refusal))
        return false;
    BackupJob job;
    if (const std::unique_ptr<BackupResult> refused = m_backup.prepare(chosen, &job)) {
        confirm(parent, *refused);
        if (done)
            done(*refused);
        return false;
    }
    QPointer<QWidget> owner(parent);
    showBackupProgress(parent, runner, job.destination);
    runner.start(job, [owner, parent, done](const BackupResult& r) {
        // The window that asked may have gone meanwhile: the message then stands on its own.
        confirm(owner ? parent : nullptr, r);
        if (done)
            done(r);
    });
    return true;
}

void showBackupFailure(QWidget* parent, const BackupResult& result)
{
    if (result.isError())
        Prompter::instance().error(parent, result.error);
}

BackupRunner::BackupRunner(QObject* parent)
    : QObject(parent)
{
}

BackupRunner::~BackupRunner()
{
    m_queue.clear();
    m_cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void BackupRunner::start(const BackupJob& job, Done done)
{
    m_queue.append({job, std::move(done)});
    if (!m_thread)
        startNext();
}

void BackupRunner::cancelAll()
{
    const QList<Pending> dropped = std::exchange(m_queue, {});
    if (m_thread)
        m_cancel = true;
    for (const Pending& pending : dropped) {
        BackupResult cancelled;
        cancelled.outcome = BackupResult::Outcome::Cancelled;
        cancelled.destination = pending.job.destination;
        if (pending.done)
            pending.done(cancelled);
        emit finished(cancelled);
    }
}

void BackupRunner::startNext()
{
    if (m_queue.isEmpty())
        return;
    m_running = m_queue.takeFirst();
    m_cancel = false;
    const BackupJob job = m_running.job;
    // Progress goes back to the runner's thread; a runner gone meanwhile drops it.
    const DatabaseBackup::Progress report = [this, destination = job.destination](const BackupProgress& step) {
        QMetaObject::invokeMethod(
            this, [this, destination, step] { emit progress(destination, step); }, Qt::QueuedConnection);
    };
    m_thread = QThread::create([this, job, report] { m_result = DatabaseBackup::copy(job, report, &m_cancel); });
    m_thread->setObjectName(QStringLiteral("DatabaseBackup"));
    connect(m_thread, &QThread::finished, this, &BackupRunner::threadEnded, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void BackupRunner::threadEnded()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    const Pending ended = std::exchange(m_running, {});
    const BackupResult result = m_result;
    startNext();
    if (ended.done)
        ended.done(result);
    emit finished(result);
}

QWidget* showBackupProgress(QWidget* parent, BackupRunner& runner, const QString& destination)
{
    auto* dialog = new QProgressDialog(parent);
    dialog->setObjectName(QStringLiteral("dlgBackupProgress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("النسخ الاحتياطي"));
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setCancelButton(nullptr);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setRange(0, 0);
    dialog->setLabelText(QStringLiteral("جار حفظ نسخة احتياطية عن البيانات في\n") + isolatedPath(destination));
    QObject::connect(&runner, &BackupRunner::progress, dialog,
                     [dialog, destination](const QString& copying, const BackupProgress& step) {
                         if (copying != destination)
                             return;
                         if (step.checking) {
                             dialog->setRange(0, 0);
                             dialog->setLabelText(QStringLiteral("جار فحص النسخة الاحتياطية كاملة قبل حفظها في\n")
                                                  + isolatedPath(destination));
                         } else if (step.pagesTotal > 0) {
                             dialog->setRange(0, step.pagesTotal);
                             dialog->setValue(step.pagesDone);
                         }
                     });
    QObject::connect(&runner, &BackupRunner::finished, dialog, [dialog, destination](const BackupResult& r) {
        if (r.destination == destination)
            dialog->close();
    });
    dialog->show();
    return dialog;
}
