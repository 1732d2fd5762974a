/*
 * Owns a database connection with the datasets that read through it, and runs login, clinic choice
 * and change of database on them. Opening the connection triggers two hooks: the first builds the
 * settings from the login values and the definitions file, the second checks that the database is
 * the program's own and opens the datasets. FDQueryUsers is left out there, because it depends on
 * who logs in: checkLogin narrows it to one row and gives the same ID to FDQueryUser, which also
 * serves as the logged-in rights. The chosen database name lives in the shared login values, so it
 * has to be set there before the connection opens.
 */
#include "data/TfrmGlobals.h"

#include "data/DataLog.h"
#include "data/LoginValues.h"
#include "data/ScreenRights.h"
#include "data/SettingsFiles.h"
#include "platform/credentials/PasswordHash.h"
#include "platform/credentials/ServerPasswordStore.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/ini/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QPointer>

namespace {
QPointer<TfrmGlobals>& current()
{
    // QPointer turns null by itself when the object is destroyed, so instance() then returns null
    // instead of a dangling pointer.
    static QPointer<TfrmGlobals> instance;
    return instance;
}

QString uniqueConnectionName()
{
    // Qt knows SQL connections by name, and adding one under a name in use replaces the former.
    // Counting up gives each object its own: FDMyCN_1, then FDMyCN_2.
    static int counter = 0;
    return QStringLiteral("FDMyCN_%1").arg(++counter);
}

// Newest date first: a patient stamped by stampPatientDate with the present time moves to the top
// when the list is next opened.
const char* const patientsSql = "Select * From Patients Order By Date Desc ";
} // namespace

TfrmGlobals::TfrmGlobals(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("frmGlobals"));
    FDMyCN = new DbConnection(uniqueConnectionName(), this);
    // Defaults before the first opening; the steps before connecting set what matters.
    ConnectionSettings defaults;
    defaults.driverId = QStringLiteral("MySQL");
    FDMyCN->setSettings(defaults);

    FDQueryPatients = new Dataset(FDMyCN, QStringLiteral("FDQueryPatients"), this);
    FDQueryPatients->setSql(QString::fromLatin1(patientsSql));
    FDQueryPatients->setKeyField(QStringLiteral("PatID"));

    FDQueryUsers = new Dataset(FDMyCN, QStringLiteral("FDQueryUsers"), this);
    FDQueryUsers->setSql(QStringLiteral("Select * From TblUsers"));

    FDQueryUser = new Dataset(FDMyCN, QStringLiteral("FDQueryUser"), this);
    FDQueryUser->setSql(QStringLiteral("Select * From TblUser Where UserID=:ID"));
    // Null until someone logs in. A comparison with NULL is never true in SQL, so the dataset can
    // be opened before login and simply has no rows.
    FDQueryUser->setParam(QStringLiteral("ID"), QVariant());
    FDQueryUser->setMaster(FDQueryUsers, {{QStringLiteral("ID"), QStringLiteral("ID")}});

    FDQueryClinic = new Dataset(FDMyCN, QStringLiteral("FDQueryClinic"), this);
    FDQueryClinic->setSql(QStringLiteral("Select * From Clinic"));

    FDQuerySchool = new Dataset(FDMyCN, QStringLiteral("FDQuerySchool"), this);
    FDQuerySchool->setSql(QStringLiteral("Select * From TableSchool"));

    connect(FDMyCN, &DbConnection::beforeConnect, this, &TfrmGlobals::FDMyCNBeforeConnect);
    connect(FDMyCN, &DbConnection::afterConnect, this, &TfrmGlobals::FDMyCNAfterConnect);
    connect(FDQueryPatients, &AbstractDataset::currentRowChanged, this,
            [this](int) { FDQueryPatientsAfterRowRequest(); });

    current() = this;
    setLoggedInRights(FDQueryUser);
}

TfrmGlobals::~TfrmGlobals()
{
    // Both registrations are withdrawn only if they still point here; an object created later has
    // put itself in their place and must keep it.
    if (loggedInRights() == FDQueryUser)
        setLoggedInRights(nullptr);
    if (current() == this)
        current() = nullptr;
}

TfrmGlobals* TfrmGlobals::instance()
{
    return current().data();
}

void TfrmGlobals::ensureConnected()
{
    if (!FDMyCN->isOpen())
        FDMyCN->open();
}

// Runs before each opening, so a changed login value takes effect at the next one. The settings
// are built in a local object and handed over in one piece; an exception on the way leaves the
// connection's earlier settings in place.
void TfrmGlobals::FDMyCNBeforeConnect()
{
    // Errors here are swallowed: the opening itself reports what went wrong.
    try {
        const LoginValues& g = G();
        ConnectionSettings settings;
        settings.driverId = QStringLiteral("MySQL");
        settings.database = g.GDatabase;
        IniFile defs(SettingsFiles::connectionDefs());
        const QString section = SettingsFiles::connectionSection();
        if (g.GDriverID == QLatin1String("SQLite")) {
            settings.driverId = QStringLiteral("SQLite");
        } else if (g.GDriverID == QLatin1String("MySQL")) {
            settings.userName = defs.readString(section, QStringLiteral("User_Name"), QStringLiteral("root"));
            settings.server = g.GServer;
            // Server, user and database must be filled in by now, because serverPassword builds
            // the account from them.
            settings.password = serverPassword(defs, settings);
        } else if (g.GDriverID == QLatin1String("MSSQL")) {
            settings.driverId = QStringLiteral("MSSQL");
            settings.userName = defs.readString(section, QStringLiteral("User_Name"), QStringLiteral("sa"));
            settings.server = g.GServer;
            settings.password = serverPassword(defs, settings);
        }
        // Any other driver text (compared exactly) keeps the default MySQL driver.
        FDMyCN->setSettings(settings);
    } catch (const std::exception& error) {
        qCInfo(lcData) << "connection settings not set:" << error.what();
    }
}

QString TfrmGlobals::serverPassword(IniFile& defs, const ConnectionSettings& settings)
{
    // Asked of the keyring once per account and run: a reconnection does not wait for it again.
    const ServerAccount account{settings.server, settings.userName, settings.database};
    // The remembered password counts only for the same account key and only while the definitions
    // file holds no Password entry. With such an entry the store is asked again and gets the file
    // to read.
    if (m_serverPassword && m_serverPassword->first == account.key()
        && !defs.hasKey(SettingsFiles::connectionSection(), QStringLiteral("Password")))
        return m_serverPassword->second;
    ServerPasswordStore store(SettingsFiles::serverKeyring(), programFolder());
    const QString password = store.passwordFor(defs, SettingsFiles::connectionSection(), account);
    m_serverPassword = std::make_pair(account.key(), password);
    return password;
}

void TfrmGlobals::FDMyCNAfterConnect()
{
    // Comes before any query. On a foreign database it closes the connection and throws, so none
    // of the datasets below is opened on it.
    requireOwnDatabase();
    try {
        FDQueryPatients->close();
        // Puts the full patient list back, so a query text changed since the last opening does not
        // outlive a reconnection.
        FDQueryPatients->setSql(QString::fromLatin1(patientsSql));
        FDQueryPatients->open();
        FDQuerySchool->open();
        FDQueryClinic->open();
        FDQueryUser->open();
    } catch (...) {
        // The connection closes on this failure; no dataset keeps rows of it.
        for (Dataset* dataset : {FDQueryPatients, FDQuerySchool, FDQueryClinic, FDQueryUser})
            dataset->close();
        throw;
    }
}

QString TfrmGlobals::notOurDatabaseMessage(const QString& name)
{
    // The sentence runs right to left; the isolate characters around the name stop the parts of a
    // path from being reordered on screen.
    return QStringLiteral("الملف أو قاعدة البيانات \"%1\" ليست قاعدة بيانات Cuspwell (not a Cuspwell database): "
                          "لا تحوي جداول البرنامج. اختر قاعدة بيانات البرنامج أو أنشئها بأداة الإعداد.")
        .arg(QChar(0x2066) + QDir::toNativeSeparators(name) + QChar(0x2069)); // kept left to right
}

void TfrmGlobals::requireOwnDatabase()
{
    // An empty file, a fresh SQLite file or another program's database opens without an error;
    // say so here rather than with the first query's "no such table".
    const QStringList tables = FDMyCN->database().tables(QSql::Tables);
    // This one table is the mark of an own database. Case is ignored because some servers report
    // table names in lower case, so "tblusers" passes too.
    for (const QString& table : tables) {
        if (table.compare(QLatin1String("TblUsers"), Qt::CaseInsensitive) == 0)
            return;
    }
    const QString name = FDMyCN->settings().database;
    FDMyCN->close();
    throw DbError(notOurDatabaseMessage(name));
}

void TfrmGlobals::FDQueryPatientsAfterRowRequest()
{
    // An empty or closed list has no current row; the caption then stays as it was.
    if (FDQueryPatients->currentRow() < 0)
        return;
    emit captionChanged(patientCaption());
}

QString TfrmGlobals::patientCaption() const
{
    return QStringLiteral("Cuspwell Ver ") + FDQueryPatients->asString(QStringLiteral("FirstName"))
        + QLatin1Char(' ') + FDQueryPatients->asString(QStringLiteral("LastName"));
}

// Returns the user's ID, or 0 when no row matches both name and password. Either way the user
// datasets are set to the outcome, so a refused login also replaces the user who was there before.
int TfrmGlobals::checkLogin(const QString& userName, const QString& password)
{
    // The engine's comparison narrows the rows; the exact comparison is made here, because a
    // MariaDB collation ignores case and trailing blanks.
    Dataset candidates(FDMyCN, QStringLiteral("LoginCandidates"));
    candidates.setSql(QStringLiteral("Select ID, UserName, PassWord From TblUsers Where UserName=:P1 Order By ID"));
    candidates.setParam(QStringLiteral("P1"), userName);
    candidates.open();

    qint64 matchedId = 0;
    QString storedPassword;
    // For the typed name "Sam" the server may return "sam" and "Sam"; the first is skipped here.
    // Among exact matches the lowest ID whose password fits wins.
    for (int row = 0; row < candidates.recordCount(); ++row) {
        if (candidates.value(row, QStringLiteral("UserName")).toString() != userName)
            continue;
        const QString stored = candidates.value(row, QStringLiteral("PassWord")).toString();
        if (PasswordHash::verify(stored, password)) {
            matchedId = candidates.value(row, QStringLiteral("ID")).toLongLong();
            storedPassword = stored;
            break;
        }
    }

    FDQueryUsers->close();
    FDQueryUsers->setSql(QStringLiteral("Select * From TblUsers Where ID=:ID"));
    // Only IDs above zero count as a match, so -1 stands for nobody: the dataset is open but has
    // no user row.
    FDQueryUsers->setParam(QStringLiteral("ID"), matchedId > 0 ? matchedId : qint64(-1));
    FDQueryUsers->open();
    FDQueryUser->setParam(QStringLiteral("ID"), matchedId > 0 ? QVariant(matchedId) : QVariant());
    if (!FDQueryUser->isOpen())
        FDQueryUser->open();

    if (matchedId > 0 && !PasswordHash::isHash(storedPassword)) {
        // A password kept in clear by an older database: store its hash from now on. The login
        // stands even if this write fails; the value is upgraded at a later login.
        const QString hashed = PasswordHash::hash(password);
        // An empty hash must not be written, as it would overwrite the only stored form of the
        // password.
        if (!hashed.isEmpty()) {
            try {
                FDMyCN->exec(QStringLiteral("Update TblUsers Set PassWord=:P1 Where ID=:P2"),
                             {{QStringLiteral("P1"), hashed}, {QStringLiteral("P2"), matchedId}});
            } catch (const DbError& error) {
                qCInfo(lcData) << "password hash not stored:" << error.what();
            }
        }
    }
    return static_cast<int>(matchedId);
}

// The narrowed query stays in the dataset, so FDMyCNAfterConnect reopens it with this choice after
// a reconnection, unlike the patient list, which is reset there.
void TfrmGlobals::selectClinic(int clinicId)
{
    FDQueryClinic->close();
    FDQueryClinic->setSql(QStringLiteral(" Select * from Clinic  where ID = :ID "));
    FDQueryClinic->setParam(QStringLiteral("ID"), clinicId);
    FDQueryClinic->open();
}

bool TfrmGlobals::stampPatientDate(qint64 patId)
{
    return stampPatientDate(*FDMyCN, patId);
}

// True when the database reports a changed row; an unknown patId gives false. FDQueryPatients is
// not reopened here, so its loaded rows keep their order until the caller does so.
bool TfrmGlobals::stampPatientDate(DbConnection& connection, qint64 patId)
{
    return connection
               .exec(QStringLiteral("Update Patients Set Date=:P1 Where PatID=:P2 "),
                     {{QStringLiteral("P1"), SqlDates::toDb(QDateTime::currentDateTime())},
                      {QStringLiteral("P2"), patId}})
               .rowsAffected
           > 0;
}

qint64 TfrmGlobals::currentPatientId() const
{
    if (!FDQueryPatients->isOpen() || FDQueryPatients->currentRow() < 0)
        return 0;
    return FDQueryPatients->asInt(QStringLiteral("PatID"));
}

// Clearing the ID matters as much as closing: FDMyCNAfterConnect opens FDQueryUser at each
// connection and would otherwise look up the former user again.
void TfrmGlobals::closeUsers()
{
    FDQueryUsers->close();
    FDQueryUser->close();
    FDQueryUser->setParam(QStringLiteral("ID"), QVariant());
}

void TfrmGlobals::reconnect()
{
    FDMyCN->close();
    FDMyCN->open();
    // The hook does not reopen this dataset, so it is run again here with the ID it still holds;
    // if nobody had logged in it stays closed.
    if (FDQueryUsers->isOpen()) {
        FDQueryUsers->close();
        FDQueryUsers->open();
    }
    // The hook has already opened this one, but before its master FDQueryUsers was read again; it
    // is therefore read once more after it.
    FDQueryUser->close();
    FDQueryUser->open();
}

// On success nobody is logged in and checkLogin must follow. Going from A to a database B without
// TblUsers, the opening throws, the name returns to A, A is opened, the user is restored, and the
// result is false with B's message.
bool TfrmGlobals::switchDatabase(const QString& database, QString* error)
{
    const QString previous = G().GDatabase;
    // The logged-in user, to be logged in again on the previous database if the new one fails.
    const bool loggedIn = FDQueryUsers->isOpen();
    const QVariant userId = FDQueryUsers->param(QStringLiteral("ID"));
    // Done before the new opening, so an ID from the old database is not looked up among the new
    // one's users.
    closeUsers();
    FDMyCN->close();
    G().GDatabase = database;
    try {
        FDMyCN->open();
    } catch (const DbError& failure) {
        QString message = failure.message();
        FDMyCN->close();
        G().GDatabase = previous;
        try {
            FDMyCN->open();
            if (loggedIn) {
                FDQueryUsers->setParam(QStringLiteral("ID"), userId);
                FDQueryUsers->open();
                FDQueryUser->setParam(QStringLiteral("ID"), userId);
                FDQueryUser->open();
            }
        } catch (const DbError& second) {
            // The way back failed as well: the user stays logged out and the caller gets both
            // messages, one per line.
            closeUsers();
            message += QLatin1Char('\n') + second.message();
        }
        if (error)
            *error = message;
        return false;
    }
    closeUsers();
    return true;
}

// switchDatabase changes the name in memory only; this writes the current one to the definitions
// file, so it belongs after a successful switch. The error text is set only on failure, and the
// pointer may be null.
bool TfrmGlobals::saveDatabaseChoice(QString* error)
{
    IniFile defs(SettingsFiles::connectionDefs());
    if (defs.writeString(SettingsFiles::connectionSection(), QStringLiteral("Database"), G().GDatabase))
        return true;
    if (error)
        *error = defs.lastError();
    return false;
}
