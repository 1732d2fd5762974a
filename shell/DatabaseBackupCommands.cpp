/*
 * Turns each backup command into a destination path plus a way of reporting, and leaves the
 * copying to one shared runner. The automatic copies and the one before an import go through
 * startCopy, which answers at once when no copy can be made and otherwise queues a job, so a
 * callback may run before the command returns or long after. Two pieces of state outlive a
 * command: the pointer to the runner, and the flag that keeps repeated hourly failures quiet.
 */
#include "shell/DatabaseBackupCommands.h"

#include "data/LoginValues.h"
#include "platform/db/AbstractDataset.h" // before ScreenOpener.h, whose QPointers need the full types
#include <QWidget>
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/dialogs/Prompter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QPointer>

namespace {

QString backupFolder()
{
    // QDir takes an empty folder name as the current directory, so an unset GExePath falls back to
    // programFolder().
    return G().GExePath.isEmpty() ? programFolder() : G().GExePath;
}

bool g_hourlyFailureShown = false;

QPointer<BackupRunner>& runnerInstance()
{
    // The QPointer turns null when the runner is deleted, by finish() or along with the
    // application object, so nobody is handed a dangling runner.
    static QPointer<BackupRunner> instance;
    return instance;
}

// Starts the copy of the open database into `destination` on the runner; `done` gets the result
// (at once when no copy can be made). Nothing when there is no data module.
void startCopy(const QString& destination, bool showProgress, QWidget* parent, const BackupRunner::Done& done)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN) {
        if (done)
            done(BackupResult{BackupResult::Outcome::NotSqlite, destination, {}});
        return;
    }
    // Needed only to decide and to fill `job`: the queued job carries two paths and no reference
    // to this local object.
    const DatabaseBackup backup(*globals->FDMyCN, backupFolder());
    BackupJob job;
    if (const std::unique_ptr<BackupResult> refused = backup.prepare(destination, &job)) {
        if (done)
            done(*refused);
        return;
    }
    // The window goes up before the job is queued, so it is there when the copy's first signals
    // arrive.
    if (showProgress)
        showBackupProgress(parent, BackupCommands::runner(), job.destination);
    BackupCommands::runner().start(job, done);
}

DatabaseBackup backupOnDataModule(TfrmGlobals& globals)
{
    return DatabaseBackup(*globals.FDMyCN, backupFolder());
}

} // namespace

namespace BackupCommands {

BackupRunner& runner()
{
    QPointer<BackupRunner>& instance = runnerInstance();
    if (!instance)
        instance = new BackupRunner(QCoreApplication::instance());
    return *instance;
}

void finish()
{
    // Reads the pointer directly, because runner() would create a runner only to delete it.
    if (BackupRunner* running = runnerInstance().data()) {
        running->cancelAll();
        delete running; // waits for the copy's thread
    }
}

void Backup(QWidget* parent, const ManualBackup::FileChooser& chooser, BackupRunner::Done done)
{
    if (!ScreenOpener::instance().rightsFor(kGuardFormId).canView) {
        Prompter::instance().warning(parent, ScreenOpener::refusalMessage());
        return;
    }
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN)
        return;
    const DatabaseBackup backup = backupOnDataModule(*globals);
    ManualBackup(backup, chooser).start(parent, backupFolder(), runner(), std::move(done));
}

void BackupHour(QWidget* parent, BackupRunner::Done done)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN)
        return;
    // The copy can outlast the window: `owner` is then null and the message is shown without a
    // parent.
    QPointer<QWidget> owner(parent);
    startCopy(backupOnDataModule(*globals).hourlyPath(), false, parent, [owner, parent, done](const BackupResult& result) {
        if (hourlyFailureToShow(result, g_hourlyFailureShown))
            showBackupFailure(owner ? parent : nullptr, result);
        if (done)
            done(result);
    });
}

void BackupDaily(QWidget* parent, std::function<void(const BackupResult&)> then)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN) {
        // `then` must run here too, or a caller that continues its work from it would stall.
        if (then)
            then(BackupResult{BackupResult::Outcome::NotSqlite, {}, {}});
        return;
    }
    QPointer<QWidget> owner(parent);
    startCopy(backupOnDataModule(*globals).dailyPath(), true, parent, [owner, parent, then](const BackupResult& result) {
        showBackupFailure(owner ? parent : nullptr, result);
        if (then)
            then(result);
    });
}

QString beforeImportFileName(const QDateTime& now)
{
    // Precise to the second: a copy made at 14:07:09 ends in "-140709.db", so imports started at
    // different seconds keep separate files instead of rotating.
    return QStringLiteral("BeforeImport-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
}

bool BackupBeforeImport(QWidget* parent)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN)
        return false;
    const DatabaseBackup backup = backupOnDataModule(*globals);
    if (!backup.canCopy())
        return Prompter::instance().question(
                   parent, QStringLiteral("قاعدة البيانات على خادم ولم تؤخذ نسخة احتياطية منها قبل الاستيراد. "
                                          "سيستبدل الاستيراد محتوى الجداول المحددة. هل تريد المتابعة؟"))
            == Prompter::Answer::Yes;
    const QString destination = QDir(backupFolder()).filePath(
        QStringLiteral("Backup/") + beforeImportFileName(QDateTime::currentDateTime()));
    // The import waits for its copy; the screens are painted meanwhile.
    QEventLoop loop;
    bool ended = false;
    // Starts out as Failed, so the import is held back unless the callback delivers a Copied
    // result.
    BackupResult result;
    startCopy(destination, true, parent, [&](const BackupResult& r) {
        result = r;
        ended = true;
        loop.quit();
    });
    // startCopy may already have called back, and quit() does nothing to a loop that is not
    // running, so exec() would then wait without end. Clicks and keys are held back while it runs,
    // so no other command can be started from the screens.
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    showBackupFailure(parent, result);
    return result.copied();
}

// For Failed, Failed, Copied, Failed the answers are true, false, false, true. Damaged sets the
// flag as well, so a Failed right after it stays silent.
bool hourlyFailureToShow(const BackupResult& result, bool& failureShown)
{
    if (result.copied()) {
        failureShown = false;
        return false;
    }
    // NotSqlite and Cancelled leave the flag as it is: they neither begin nor end a row of
    // failures.
    if (!result.isError())
        return false;
    // A damaged database is told every hour: each hour without a good copy matters.
    const bool show = !failureShown || result.outcome == BackupResult::Outcome::Damaged;
    failureShown = true;
    return show;
}

void HourlyTick(QWidget* parent)
{
    // Each call counts as one second, so call this once per tick. From a counter of 0, the 3601st
    // tick starts the copy.
    if (DatabaseBackup::countSecond(G().GHourCounter))
        BackupHour(parent);
}

} // namespace BackupCommands
