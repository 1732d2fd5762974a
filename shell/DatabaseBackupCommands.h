#pragma once

#include "shell/DatabaseBackup.h"

#include <functional>

class QWidget;

// The main window's backup commands, on the data module's connection and the program folder.
// Every copy runs on the one backup runner (a thread of its own, one copy after another): the
// commands return at once and the screens stay responsive while a copy is made and checked.
namespace BackupCommands {

// The manual copy is allowed to users who may view this screen (the materials).
constexpr int kGuardFormId = 4001;

// The runner the commands use (made on first use, owned by the application object).
BackupRunner& runner();
// Stops what the runner is doing and waits for it (the program is ending).
void finish();

// The menu command "النسخ الاحتياطي": refuses with "No Permission To view This Form " unless the
// logged-in user has CanView of FormID 4001, then asks for the file and starts the copy with its
// progress shown; its end is confirmed (or why it failed shown). `chooser` replaces the save
// dialog (tests); `done` gets the result after the message.
void Backup(QWidget* parent, const ManualBackup::FileChooser& chooser = {}, BackupRunner::Done done = {});

// The timer's hourly copy, in the background without a window. A failure is shown once; further
// failures in a row stay silent until a copy succeeds again, so that a lasting fault does not
// stack a message every hour. A damaged database (Outcome::Damaged) is shown every time.
void BackupHour(QWidget* parent, BackupRunner::Done done = {});
// BackupHour's rule: whether to show this result, given (and updating) whether the failure in a
// row before it was shown.
bool hourlyFailureToShow(const BackupResult& result, bool& failureShown);

// The toolbar close command's daily copy, made before its question, with its progress shown; a
// failure is shown. `then` runs once the copy has ended (also when none could be made).
void BackupDaily(QWidget* parent, std::function<void(const BackupResult&)> then = {});

// The copy the legacy import takes before it empties the first table: on SQLite
// Backup/BeforeImport-<yyyyMMdd-HHmmss>.db under the program folder, made on the runner while its
// progress is shown (a failure is shown and the import does not go on); on a server database no
// copy can be made, which is said, and the user chooses whether to go on. Returns whether the
// import may go on. It waits for the copy in a local event loop: call it outside transactions.
bool BackupBeforeImport(QWidget* parent);
QString beforeImportFileName(const QDateTime& now);

// The one-second timer's hourly step on GHourCounter: starts the hourly copy when it is due.
void HourlyTick(QWidget* parent);

} // namespace BackupCommands
