/*
 * Runs the backup commands on the global data module's connection: the manual copy, the hourly and
 * daily ones, and the one before an import. Each command builds a short-lived DatabaseBackup and
 * does nothing when the data module or its connection is missing. HourlyTick() counts seconds and
 * starts BackupHour(), which uses a flag kept between calls to avoid repeating the same failure
 * message.
 */
#include "shell/DatabaseBackupCommands.h"

#include "data/LoginValues.h"
#include "platform/db/AbstractDataset.h" // before ScreenOpener.h, whose QPointers need the full types
#include <QWidget>
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/dialogs/Prompter.h"

#include <QDateTime>
#include <QDir>

namespace {

QString backupFolder()
{
    return G().GExePath.isEmpty() ? programFolder() : G().GExePath;
}

// Lasts for the whole run of the program; a successful hourly copy clears it.
bool g_hourlyFailureShown = false;

} // namespace

namespace BackupCommands {

void Backup(QWidget* parent, const ManualBackup::FileChooser& chooser)
{
    // The right is checked first, so a refused user never sees the file question.
    if (!ScreenOpener::instance().rightsFor(kGuardFormId).canView) {
        Prompter::instance().warning(parent, ScreenOpener::refusalMessage());
        return;
    }
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN)
        return;
    const DatabaseBackup backup(*globals->FDMyCN, backupFolder());
    ManualBackup(backup, chooser).run(parent, backupFolder());
}

BackupResult BackupHour(QWidget* parent)
{
    TfrmGlobals* globals = frmGlobals();
    // The default result is Failed with an empty error, and no message is shown for it here.
    if (!globals || !globals->FDMyCN)
        return {};
    const BackupResult result = DatabaseBackup(*globals->FDMyCN, backupFolder()).backupHour();
    if (hourlyFailureToShow(result, g_hourlyFailureShown))
        showBackupFailure(parent, result);
    return result;
}

BackupResult BackupDaily(QWidget* parent)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN)
        return {};
    const BackupResult result = DatabaseBackup(*globals->FDMyCN, backupFolder()).backupDaily();
    showBackupFailure(parent, result);
    return result;
}

// The time is part of the name, so imports in different seconds keep separate copies: at 14:07:09
// it ends in "-140709.db".
QString beforeImportFileName(const QDateTime& now)
{
    return QStringLiteral("BeforeImport-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".db");
}

// True means the import may go ahead: either the copy succeeded or the user agreed to continue
// without one.
bool BackupBeforeImport(QWidget* parent)
{
    TfrmGlobals* globals = frmGlobals();
    if (!globals || !globals->FDMyCN)
        return false;
    const DatabaseBackup backup(*globals->FDMyCN, backupFolder());
    if (!backup.canCopy())
        return Prompter::instance().question(
                   parent, QStringLiteral("قاعدة البيانات على خادم ولم تؤخذ نسخة احتياطية منها قبل الاستيراد. "
                                          "سيستبدل الاستيراد محتوى الجداول المحددة. هل تريد المتابعة؟"))
            == Prompter::Answer::Yes;
    const QString destination = QDir(backupFolder()).filePath(
        QStringLiteral("Backup/") + beforeImportFileName(QDateTime::currentDateTime()));
    const BackupResult result = backup.backupTo(destination);
    showBackupFailure(parent, result);
    return result.copied();
}

// Failed, Failed, Copied, Failed shows the first and the last failure. A NotSqlite result leaves
// the flag unchanged.
bool hourlyFailureToShow(const BackupResult& result, bool& failureShown)
{
    if (result.copied()) {
        failureShown = false;
        return false;
    }
    if (!result.isError())
        return false;
    // A damaged database is told every hour: each hour without a good copy matters.
    const bool show = !failureShown || result.outcome == BackupResult::Outcome::Damaged;
    failureShown = true;
    return show;
}

// Expects one call per second. From a counter of 0, the 3601st call resets it and makes the copy.
void HourlyTick(QWidget* parent)
{
    if (DatabaseBackup::countSecond(G().GHourCounter))
        BackupHour(parent);
}

} // namespace BackupCommands
