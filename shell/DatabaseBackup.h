#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class DbConnection;
class QWidget;

// What one backup attempt did. Only a Copied result has written the destination.
struct BackupResult
{
    enum class Outcome {
        Copied,    // the destination now holds a consistent copy of the open database
        NotSqlite, // the connection is not an SQLite database: nothing to copy
        Refused,   // the destination is the open database file itself
        Failed,    // the copy could not be made; `error` says why
        Damaged    // the open database failed its check: the previous copy was kept; `error` names both
    };

    Outcome outcome = Outcome::Failed;
    QString destination; // full path of the destination file
    QString error;       // the reason, in the screen's language, for Refused and Failed

    bool copied() const { return outcome == Outcome::Copied; }
    // Refused, Failed and Damaged are worth telling the user about; NotSqlite is not.
    bool isError() const { return outcome == Outcome::Refused || outcome == Outcome::Failed || outcome == Outcome::Damaged; }
};

// Copies the open SQLite database, while it stays open and in use, into another file with the
// engine's online backup (page by page, a consistent snapshot). The copy is made beside the
// destination ("<name>.part"), checked, and only then renamed over the previous copy; a damaged
// database (it fails the check) or a failed copy (a full disk) leaves the previous copy as it was.
//  - backupTo():    a file the caller chose (the manual copy).
//  - backupHour():  <program folder>/Backup/Hour/Data<HH>.db, 24 rotating files.
//  - backupDaily(): <program folder>/Backup/Month/Data<dd>.db, up to 31 rotating files.
// The rotating names are built from fixed numeric formats, whatever the user's locale.
// Missing destination folders are created. Nothing is copied from a MariaDB connection.
class DatabaseBackup
{
public:
    using Clock = std::function<QDateTime()>;

    // `programFolder` is where the Backup folder lies; `clock` gives "now" (the system clock when
    // empty).
    DatabaseBackup(DbConnection& connection, QString programFolder, Clock clock = {});

    static QString hourlyFileName(const QTime& time); // "Data14.db" at 14:05
    static QString dailyFileName(const QDate& day);   // "Data05.db" on the 5th
    // The name the save dialog proposes for a manual copy.
    static QString suggestedFileName() { return QStringLiteral("Data.bk"); }

    // Whether the connection is an open SQLite database that can be copied.
    bool canCopy() const;

    QString hourlyPath() const; // for the clock's current time
    QString dailyPath() const;  // for the clock's current day

    BackupResult backupTo(const QString& destination) const;
    BackupResult backupHour() const { return backupTo(hourlyPath()); }
    BackupResult backupDaily() const { return backupTo(dailyPath()); }

    // The one-second timer's hourly step: counts a second in `hourCounter` and answers whether the
    // hourly copy is due (more than 3600 seconds counted), resetting the counter when it is.
    static bool countSecond(int& hourCounter);

private:
    DbConnection& m_connection;
    QString m_programFolder;
    Clock m_clock;
};

// The menu command's manual copy, once the caller has checked the user's right to it:
// asks for a file (default name "Data.bk"), copies, and confirms or reports the failure through
// the prompter. Cancelling the file question copies nothing and shows nothing.
class ManualBackup
{
public:
    // Returns the chosen file name, or an empty text when the user cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& suggestedPath)>;

    explicit ManualBackup(const DatabaseBackup& backup, FileChooser chooser = {});

    // Runs the whole command; returns what the copy did (Failed with an empty error when cancelled).
    BackupResult run(QWidget* parent, const QString& startFolder) const;

    // The save dialog of the real program.
    static QString askForFile(QWidget* parent, const QString& suggestedPath);

    static QString successMessage(const QString& destination);

private:
    const DatabaseBackup& m_backup;
    FileChooser m_chooser;
};

// Shows a backup failure through the prompter (nothing for a copied or NotSqlite result).
void showBackupFailure(QWidget* parent, const BackupResult& result);
