#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class DbConnection;
class QThread;
class QWidget;

// What one backup attempt did. Only a Copied result has written the destination.
struct BackupResult
{
    enum class Outcome {
        Copied,    // the destination now holds a consistent copy of the open database
        NotSqlite, // the connection is not an SQLite database: nothing to copy
        Refused,   // the destination is the open database file itself
        Failed,    // the copy could not be made; `error` says why
        Damaged,   // the open database is damaged (it fails the check, or cannot be read to its
                   // end): the previous copy was kept; `error` names both
        Cancelled  // the program ended while the copy ran: the previous copy was kept
    };

    Outcome outcome = Outcome::Failed;
    QString destination; // full path of the destination file
    QString error;       // the reason, in the screen's language, for Refused, Failed and Damaged

    bool copied() const { return outcome == Outcome::Copied; }
    // Refused, Failed and Damaged are worth telling the user about; NotSqlite and Cancelled are not.
    bool isError() const { return outcome == Outcome::Refused || outcome == Outcome::Failed || outcome == Outcome::Damaged; }
};

// One copy to make: the database file and the file that is to hold its copy.
struct BackupJob
{
    QString source;
    QString destination;
};

// How far a running copy is: pages copied of the database's pages, then the check of the copy.
struct BackupProgress
{
    int pagesDone = 0;
    int pagesTotal = 0;
    bool checking = false;
};

// Copies the open SQLite database, while it stays open and in use, into another file with the
// engine's online backup (page by page, a consistent snapshot), through a connection of its own
// so that the copy can run on another thread than the screens'. The copy is made beside the
// destination ("<name>.part", readable by its owner only), checked in full (integrity_check),
// and only then renamed over the previous copy; a damaged database (it fails the check) or a
// failed copy (a full disk) leaves the previous copy as it was.
//  - backupTo():    a file the caller chose (the manual copy).
//  - backupHour():  <program folder>/Backup/Hour/Data<HH>.db, 24 rotating files.
//  - backupDaily(): <program folder>/Backup/Month/Data<dd>.db, up to 31 rotating files.
// The rotating names are built from fixed numeric formats, whatever the user's locale.
// Missing destination folders are created. Nothing is copied from a MariaDB connection.
class DatabaseBackup
{
public:
    using Clock = std::function<QDateTime()>;
    // Called on the copying thread as the copy goes on.
    using Progress = std::function<void(const BackupProgress&)>;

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

    // What can be decided at once, on the connection's thread: a result when no copy can be made
    // (NotSqlite, Refused, no name), else the job to run (`job` filled, nothing returned).
    std::unique_ptr<BackupResult> prepare(const QString& destination, BackupJob* job) const;

    // The whole copy on the calling thread.
    BackupResult backupTo(const QString& destination) const;
    BackupResult backupHour() const { return backupTo(hourlyPath()); }
    BackupResult backupDaily() const { return backupTo(dailyPath()); }

    // The copy of a prepared job, on any thread: opens the source on a connection of its own,
    // copies it, checks the copy in full and puts it in place. `cancel`, when set, stops it between
    // two steps (Cancelled; the previous copy is kept).
    static BackupResult copy(const BackupJob& job, const Progress& progress = {},
                             const std::atomic<bool>* cancel = nullptr);

    // The one-second timer's hourly step: counts a second in `hourCounter` and answers whether the
    // hourly copy is due (more than 3600 seconds counted), resetting the counter when it is.
    static bool countSecond(int& hourCounter);

private:
    DbConnection& m_connection;
    QString m_programFolder;
    Clock m_clock;
};

// Runs backup copies one after another on a thread of their own, so that the screens keep
// answering while a large database is copied and checked; a save made meanwhile waits for the
// copy's page step (or is refused with the busy message after the connection's wait), and is
// never lost. Results and progress come back on the thread that owns the runner.
class BackupRunner : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const BackupResult&)>;

    explicit BackupRunner(QObject* parent = nullptr);
    // Stops the running copy (its previous copy is kept) and waits for its thread.
    ~BackupRunner() override;

    // Queues the copy; `done` runs on the runner's thread once it has ended.
    void start(const BackupJob& job, Done done = {});
    // A copy is running or waiting.
    bool isBusy() const { return m_thread != nullptr || !m_queue.isEmpty(); }
    // Stops the running copy and drops the waiting ones (their `done` gets Cancelled).
    void cancelAll();

signals:
    void progress(const QString& destination, const BackupProgress& progress);
    void finished(const BackupResult& result);

private:
    struct Pending
    {
        BackupJob job;
        Done done;
    };
    void startNext();
    void threadEnded();

    QList<Pending> m_queue;
    QThread* m_thread = nullptr;
    Pending m_running;
    BackupResult m_result;
    std::atomic<bool> m_cancel{false};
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

    // Runs the whole command on the calling thread; returns what the copy did (Failed with an
    // empty error when cancelled).
    BackupResult run(QWidget* parent, const QString& startFolder) const;
    // The same on `runner`, with its progress shown: returns at once; `done` (when given) gets
    // the result after the message. Returns false when nothing was started (cancelled, refused).
    bool start(QWidget* parent, const QString& startFolder, BackupRunner& runner,
               BackupRunner::Done done = {}) const;

    // The save dialog of the real program.
    static QString askForFile(QWidget* parent, const QString& suggestedPath);

    static QString successMessage(const QString& destination);

private:
    // Whether a copy can be asked for at all (a message says why not); the chosen file, if any.
    bool ask(QWidget* parent, const QString& startFolder, QString* chosen, BackupResult* refusal) const;

    const DatabaseBackup& m_backup;
    FileChooser m_chooser;
};

// Shows a backup failure through the prompter (nothing for a copied, NotSqlite or Cancelled result).
void showBackupFailure(QWidget* parent, const BackupResult& result);

// A window-modal progress window over `parent` for the copies `runner` makes into `destination`;
// it closes itself when that copy has ended. The screens stay painted and the clock goes on.
QWidget* showBackupProgress(QWidget* parent, BackupRunner& runner, const QString& destination);
