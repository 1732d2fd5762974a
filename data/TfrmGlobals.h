#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class DbConnection;
class Dataset;
class IniFile;
struct ConnectionSettings;

// The data module: the one database connection and the datasets every screen shares (the current
// patient, the logged-in user and his rights, the chosen clinic, the clinic header row).
// Created once at start-up. Screens reach it through the context they are made with
// (ScreenContext); `frmGlobals()` reaches the instance for the windows made before any screen (the
// main window, the login) and the backups it carries.
class TfrmGlobals : public QObject
{
    Q_OBJECT
public:
    explicit TfrmGlobals(QObject* parent = nullptr);
    ~TfrmGlobals() override;

    static TfrmGlobals* instance();

    DbConnection* FDMyCN = nullptr;
    Dataset* FDQueryPatients = nullptr; // current row = the program's current patient
    Dataset* FDQueryUsers = nullptr;    // after login: the logged-in user's row
    Dataset* FDQueryUser = nullptr;     // rights rows of FDQueryUsers' current user (detail on ID)
    Dataset* FDQueryClinic = nullptr;   // after login: the chosen clinic
    Dataset* FDQuerySchool = nullptr;   // the clinic header row

    // Opens the connection when it is closed (both connection steps run). Throws DbError.
    void ensureConnected();

    // The login check: re-opens FDQueryUsers on the users whose UserName equals `userName`
    // exactly (case and blanks included, on every engine) and keeps the first whose password
    // verifies; FDQueryUser then holds his rights. A legacy plain password is replaced by its
    // hash. Returns the user's ID, or 0 when none matched (FDQueryUsers then holds no row).
    // Throws DbError on a database error.
    int checkLogin(const QString& userName, const QString& password);

    // Re-opens FDQueryClinic on the clinic with this ID. Throws DbError.
    void selectClinic(int clinicId);

    // Stamps the patient's Patients.Date with now (the day and the time of day), so the patient
    // opened last is the current patient after the next re-opening of FDQueryPatients. Every screen
    // that opens a patient calls this (the static form on its own connection, e.g. inside the
    // transaction of a new prescription). False when the patient's row no longer exists.
    // Throws DbError.
    bool stampPatientDate(qint64 patId);
    static bool stampPatientDate(DbConnection& connection, qint64 patId);

    // The current patient's PatID (0 without a current patient).
    qint64 currentPatientId() const;

    // Chooses another database file: closes the connection and opens it on `database`. On success
    // GDatabase keeps it and the users dataset stays closed: rights are refused until a user logs
    // in there. FDConnectionDefs.ini is not written: saveDatabaseChoice() does that once a login on
    // the new database succeeded, so that a cancelled login never locks anyone out. On failure
    // the previous database is opened again with the logged-in user and his rights, GDatabase
    // restored, and the error text returned in `error`.
    bool switchDatabase(const QString& database, QString* error = nullptr);
    // Writes GDatabase into FDConnectionDefs.ini [ConnectionDef1] Database (the next start opens it).
    bool saveDatabaseChoice(QString* error = nullptr);

    // Closes and re-opens the connection (its steps re-read the patients dataset, so the current
    // patient is refreshed) and re-reads the logged-in user's row and rights, so that rights checks
    // go on working. Throws DbError.
    void reconnect();

    // "Cuspwell Ver " + FirstName + " " + LastName of the current patient.
    QString patientCaption() const;

    // Connection steps (run by FDMyCN each time it opens). After connecting, a database without
    // the program's tables (an empty file, a fresh SQLite file, another program's database) is
    // closed again and refused with notOurDatabaseMessage(its name) as a DbError.
    void FDMyCNBeforeConnect();
    void FDMyCNAfterConnect();
    static QString notOurDatabaseMessage(const QString& name);
    // The current patient's row was (re-)read: announces the main window's caption.
    void FDQueryPatientsAfterRowRequest();

signals:
    void captionChanged(const QString& caption);

private:
    void closeUsers();
    void requireOwnDatabase();
    // The server's password: moved out of an older FDConnectionDefs.ini into the keyring (or the
    // private file), else read from there.
    QString serverPassword(IniFile& defs, const ConnectionSettings& settings);
    std::optional<std::pair<QString, QString>> m_serverPassword; // account key, password
};

inline TfrmGlobals* frmGlobals()
{
    return TfrmGlobals::instance();
}
