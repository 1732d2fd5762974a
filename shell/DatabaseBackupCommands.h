#pragma once

#include "shell/DatabaseBackup.h"

class QWidget;

// The main window's backup commands, on the data module's connection and the program folder.
namespace BackupCommands {

// The manual copy is allowed to users who may view this screen (the materials).
constexpr int kGuardFormId = 4001;

// The menu command "النسخ الاحتياطي": refuses with "No Permission To view This Form " unless the
// logged-in user has CanView of FormID 4001, then asks for the file, copies and confirms (or shows
// why the copy failed). `chooser` replaces the save dialog (tests).
void Backup(QWidget* parent, const ManualBackup::FileChooser& chooser = {});

// The timer's hourly copy. A failure is shown once; further failures in a row stay silent until a
// copy succeeds again, so that a lasting fault does not stack a message every hour. A damaged
// database (Outcome::Damaged) is shown every time.
BackupResult BackupHour(QWidget* parent);
// BackupHour's rule: whether to show this result, given (and updating) whether the failure in a
// row before it was shown.
bool hourlyFailureToShow(const BackupResult& result, bool& failureShown);

// The toolbar close command's daily copy, made before its question; a failure is shown.
BackupResult BackupDaily(QWidget* parent);

// The copy the legacy import takes before it empties the first table: on SQLite
// Backup/BeforeImport-<yyyyMMdd-HHmmss>.db under the program folder (a failure is shown and the
// import does not go on); on a server database no copy can be made, which is said, and the user
// chooses whether to go on. Returns whether the import may go on.
bool BackupBeforeImport(QWidget* parent);
QString beforeImportFileName(const QDateTime& now);

// The one-second timer's hourly step on GHourCounter: makes the hourly copy when it is due.
void HourlyTick(QWidget* parent);

} // namespace BackupCommands
