/*
 * Runs SQL with named parameters over one Qt connection, to an SQLite file or a MySQL server, and
 * turns driver errors into DbError. A statement passes the hold check, opens the connection if
 * needed, goes to the statement hook, and is then bound and executed in run(), on which exec() and
 * scalar() build. Transactions nest through a depth counter and a rollback-only flag, both reset
 * by open() and close(). On a server a named lock is taken before the transaction starts and given
 * back after it ends; SQLite gets the same turn-taking from BEGIN IMMEDIATE.
 */
#include "platform/db/DbConnection.h"

#include "platform/db/ColumnTypes.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cstring>

namespace {

const QString kSQLite = QStringLiteral("SQLite");
const QString kMySql = QStringLiteral("MySQL");
const QString kMSSql = QStringLiteral("MSSQL");

// MSSql is told apart just so that open() can refuse it by name instead of falling back to MySQL.
enum class Engine { SQLite, MySql, MSSql };

// The comparison is exact, case included; any unknown text falls back to the MySQL driver.
Engine engineOf(const QString& driverId)
{
    if (driverId == kSQLite)
        return Engine::SQLite;
    if (driverId == kMSSql)
        return Engine::MSSql;
    return Engine::MySql;
}

// Year(x) / Month(x) for SQLite: the part of a stored date text, NULL when null or unreadable.
void sqlDatePart(sqlite3_context* context, int argc, sqlite3_value** argv, bool year)
{
    // Numbers and blobs give NULL as well: dates are read from text values alone.
    if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // The byte count is asked for after the text, so that it is the length of the UTF-8 form just
    // fetched.
    const int size = sqlite3_value_bytes(argv[0]);
    QDate day;
    QTime time;
    if (!SqlDates::parseText(QString::fromUtf8(text, size), day, time)) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, year ? day.year() : day.month());
}

void sqlYear(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    sqlDatePart(context, argc, argv, true);
}

void sqlMonth(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    sqlDatePart(context, argc, argv, false);
}

// Prefers the database's own message, then the driver's, then a fixed text, so a DbError built
// from it is not blank.
QString errorText(const QSqlError& error)
{
    QString text = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (text.isEmpty())
        return driver.isEmpty() ? QStringLiteral("Unknown database error") : driver;
    return text;
}

// SQLite's "database is locked" (SQLITE_BUSY, extended codes included) or a locked table.
bool isBusy(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. This holds for SQLite codes alone, so callers make sure of the
    // engine first.
    if (ok && ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED))
        return true;
    return error.databaseText().contains(QLatin1String("database is locked"), Qt::CaseInsensitive);
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Matches a whole leading word: "select*" and " SELECT 1" start with "select", "selection" does
// not. The size test comes before at(), which would otherwise read past the end when the text is
// just the word.
bool startsWithWord(const QString& sql, QLatin1StringView word)
{
    const QString trimmed = sql.trimmed();
    return trimmed.startsWith(word, Qt::CaseInsensitive)
        && (trimmed.size() == word.size() || !isIdentifierChar(trimmed.at(word.size())));
}

} // namespace

QVariant plainValue(const QVariant& value)
{
    // Small integer columns (TINYINT flags) arrive as characters: hand them over as numbers.
    const QMetaType type = ColumnTypes::storedType(value.metaType());
    if (type == value.metaType())
        return value;
    // A null stays a null of the mapped type; toInt() alone would turn it into 0.
    return value.isNull() ? QVariant(type) : QVariant(value.toInt());
}

namespace {

// Calls `found(start, end, name)` for every ":name" placeholder of a statement, in order (quoted
// text skipped, "::" no placeholder: the way Qt finds them).
template<typename Found>
void scanPlaceholders(const QString& sql, Found found)
{
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a text ('it''s') closes the quote and opens it again at the
            // next character, so the scan still ends up in the right state.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char(':')) {
            ++i; // "::" is not a placeholder
            continue;
        }
        int end = i + 1;
        while (end < sql.size() && isIdentifierChar(sql.at(end)))
            ++end;
        if (end > i + 1)
            found(i, end, sql.mid(i + 1, end - i - 1));
        // Steps back one because the loop adds one. In "a=:P1,b" the colon is at 2 and end is 5,
        // so the scan goes on at the comma. A lone ':' leaves i where it was and reports nothing.
        i = end - 1;
    }
}

} // namespace

QStringList placeholderNames(const QString& sql)
{
    QStringList names;
    // Names are compared exactly here, so ":P1" and ":p1" are listed as two.
    scanPlaceholders(sql, [&](int, int, const QString& name) {
        if (!names.contains(name))
            names << name;
    });
    return names;
}

PositionalStatement positionalStatement(const QString& sql)
{
    PositionalStatement out;
    // Index of the first character of `sql` not yet copied to the output. For "a=:x or b=:x" the
    // first call appends "a=" and "?", the second " or b=" and "?", and the names become x, x.
    int copied = 0;
    scanPlaceholders(sql, [&](int start, int end, const QString& name) {
        out.sql += QStringView(sql).mid(copied, start - copied);
        out.sql += QLatin1Char('?');
        out.names << name;
        copied = end;
    });
    // The text after the last placeholder, or the whole statement when it has none.
    out.sql += QStringView(sql).mid(copied);
    return out;
}

void bindNamedParams(QSqlQuery& query, const QString& sql, const QVariantMap& params)
{
    const QStringList names = placeholderNames(sql);
    for (const QString& name : names) {
        // A parameter nobody set is NULL, as it always was. Date-times go in the one stored
        // text form (the driver's own form differs between engines).
        const QVariant value = SqlDates::paramValue(SqlValues::namedParam(params, name));
        // Bound by the spelling in the statement, which is the one the prepared query knows; the
        // lookup above deals with how the caller spelled it.
        query.bindValue(QLatin1Char(':') + name, value);
    }
}

DbConnection::DbConnection(const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connectionName(connectionName)
{
}

DbConnection::~DbConnection()
{
    // Closing first undoes a transaction still in progress before the connection is dropped from
    // Qt's registry.
    close();
    if (QSqlDatabase::contains(m_connectionName))
        QSqlDatabase::removeDatabase(m_connectionName);
}

bool DbConnection::isSQLite() const
{
    return engineOf(m_settings.driverId) == Engine::SQLite;
}

// Also true for unknown or empty driver text, which falls back to MySQL; for "MSSQL" both this and
// isSQLite() are false.
bool DbConnection::isMySql() const
{
    return engineOf(m_settings.driverId) == Engine::MySql;
}

QSqlDatabase DbConnection::database() const
{
    // The false keeps Qt from opening the connection as a side effect; otherwise isOpen() could
    // itself open it, past the settings and handlers of open().
    return QSqlDatabase::database(m_connectionName, false);
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && database().isOpen();
}

void DbConnection::open()
{
    if (isOpen())
        return;
    try {
        emit beforeConnect();
    } catch (const std::exception& error) {
        // Errors while preparing the settings do not stop the opening; the opening reports.
        qCInfo(lcDb) << "before-connect handler failed:" << error.what();
    }
    // Read after beforeConnect, since its handlers may have changed the settings.
    const Engine engine = engineOf(m_settings.driverId);
    if (engine == Engine::MSSql)
        throw DbError(QStringLiteral("The database driver \"MSSQL\" is not available in this program."));

    const QString driverName = engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QMYSQL");
    // A connection registered by an earlier open() is used again, unless the settings now name
    // another driver: Qt fixes the driver when the connection is added.
    if (QSqlDatabase::contains(m_connectionName)) {
        if (database().driverName() != driverName)
            QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (!QSqlDatabase::contains(m_connectionName)) {
        if (!QSqlDatabase::isDriverAvailable(driverName))
            throw DbError(QStringLiteral("The database driver \"%1\" is not available.").arg(driverName));
        QSqlDatabase::addDatabase(driverName, m_connectionName);
    }
    QSqlDatabase db = database();

    if (engine == Engine::SQLite) {
        const QString path = m_settings.database;
        if (path.trimmed().isEmpty())
            throw DbError(QStringLiteral("No database file is set."));
        // SQLite would create a missing file on opening, so a mistyped path would pass for an
        // empty database.
        const QFileInfo info(path);
        if (!info.exists())
            throw DbError(QStringLiteral("The database file \"%1\" does not exist.").arg(path));
        if (!info.isFile())
            throw DbError(QStringLiteral("\"%1\" is not a database file.").arg(path));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (!db.open())
            throw DbError(QStringLiteral("The database file \"%1\" cannot be opened: %2")
                              .arg(path, errorText(db.lastError())));
        sqlite3* handle = sqliteHandle();
        if (!handle) {
            db.close();
            throw DbError(QStringLiteral("The database file \"%1\" cannot be opened: no SQLite handle.").arg(path));
        }
        // SQL functions belong to one SQLite connection, so they are registered at each opening.
        // Deterministic promises the same result for the same input, which lets SQLite reuse
        // results.
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        if (sqlite3_create_function_v2(handle, "Year", 1, flags, nullptr, &sqlYear, nullptr, nullptr, nullptr)
                != SQLITE_OK
            || sqlite3_create_function_v2(handle, "Month", 1, flags, nullptr, &sqlMonth, nullptr, nullptr, nullptr)
                != SQLITE_OK) {
            db.close();
            throw DbError(QStringLiteral("The database file \"%1\" cannot be opened: %2")
                              .arg(path, QString::fromUtf8(sqlite3_errmsg(handle))));
        }
    } else {
        QString host = m_settings.server.trimmed();
        int port = 3306;
        // "db1:3307" gives host "db1" and port 3307; ":3307" gives localhost and 3307; "db1:" is
        // refused, because an empty port is no number.
        const int colon = host.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            bool ok = false;
            const int given = host.mid(colon + 1).trimmed().toInt(&ok);
            if (!ok || given <= 0 || given > 65535)
                throw DbError(QStringLiteral("The server \"%1\" has an invalid port.").arg(m_settings.server));
            port = given;
            host = host.left(colon).trimmed();
        }
        if (host.isEmpty())
            host = QStringLiteral("localhost");
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(m_settings.database);
        db.setUserName(m_settings.userName);
        db.setPassword(m_settings.password);
        // Reconnects by itself (unless told not to); counts matched (not only changed) rows, as
        // SQLite does.
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_RECONNECT=%1;MYSQL_OPT_CONNECT_TIMEOUT=10;CLIENT_FOUND_ROWS=1")
                                 .arg(m_reconnects ? 1 : 0));
        if (!db.open()) {
            const QString reason = errorText(db.lastError());
            throw DbError(QStringLiteral("Cannot connect to the database \"%1\" on the server \"%2:%3\": %4")
                              .arg(m_settings.database, host, QString::number(port), reason));
        }
        QSqlQuery names(db);
        if (!names.exec(QStringLiteral("SET NAMES utf8mb4"))) {
            const QString reason = errorText(names.lastError());
            db.close();
            throw DbError(QStringLiteral("The server \"%1:%2\" does not accept the character set utf8mb4: %3")
                              .arg(host, QString::number(port), reason));
        }
    }
    // Reset before afterConnect, so that its handlers can already run statements and transactions:
    // isOpen() is true by now, and ensureOpen() does not come back here.
    m_transactionDepth = 0;
    m_rollbackOnly = false;
    try {
        emit afterConnect();
    } catch (...) {
        // Nobody works on a half-prepared database: the next use opens it again and fails again.
        close();
        throw;
    }
}

void DbConnection::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = database();
        if (db.isOpen()) {
            // One rollback is enough at any depth, as nested levels share a single database
            // transaction.
            if (m_transactionDepth > 0)
                db.rollback();
            db.close();
        }
    }
    // With the depth at 0, a commit() still to come from an interrupted caller throws, and its
    // rollback() does nothing.
    m_transactionDepth = 0;
    m_rollbackOnly = false;
}

// The pointer belongs to the Qt driver and is valid only while the connection stays open.
sqlite3* DbConnection::sqliteHandle() const
{
    if (!isOpen() || !isSQLite())
        return nullptr;
    const QVariant handle = database().driver()->handle();
    // The variant holds the pointer under its type name; checking the name keeps the cast below
    // from reading something else.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void DbConnection::ensureOpen()
{
    if (!isOpen())
        open();
}

QSqlQuery DbConnection::run(const QString& sql, const QVariantMap& params, bool announced)
{
    // Checked before opening, so a refused write does not even connect. Statements are told apart
    // by their first word; one that starts with anything but these three counts as a write.
    if (isHeld() && !startsWithWord(sql, QLatin1StringView("select")) && !startsWithWord(sql, QLatin1StringView("with"))
        && !startsWithWord(sql, QLatin1StringView("show")))
        throw DbError(m_holdReason);
    ensureOpen();
    if (!announced)
        aboutToRun(sql);
    QSqlQuery query(database());
    // Rows can be read once, in order, with next(), and the driver need not keep those already
    // passed.
    query.setForwardOnly(true);
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const QStringList names = placeholderNames(sql);
    bool ok = false;
    // Without placeholders the statement runs directly, unprepared, and `params` is ignored.
    if (names.isEmpty()) {
        ok = query.exec(sql);
    } else {
        if (!query.prepare(sql))
            throw failure(query.lastError());
        bindNamedParams(query, sql, params);
        ok = query.exec();
    }
    if (!ok)
        throw failure(query.lastError());
    return query;
}

ExecResult DbConnection::exec(const QString& sql, const QVariantMap& params)
{
    QSqlQuery query = run(sql, params);
    ExecResult result;
    result.rowsAffected = query.numRowsAffected();
    // SQLite reports the connection's last insert id after any statement: only an insert's counts.
    if (startsWithWord(sql, QLatin1StringView("insert")) || startsWithWord(sql, QLatin1StringView("replace")))
        result.lastInsertId = query.lastInsertId();
    return result;
}

QVariant DbConnection::scalar(const QString& sql, const QVariantMap& params)
{
    QSqlQuery query = run(sql, params);
    // A statement that yields no rows gives an invalid QVariant, as an empty result does.
    if (!query.isSelect())
        return {};
    if (query.next())
        return plainValue(query.value(0));
    // next() gives false both at the end of the rows and on a read error; without this check a
    // failed read would look like "no row".
    checkFetched(query);
    return {};
}

void DbConnection::checkFetched(const QSqlQuery& query) const
{
    if (query.lastError().isValid())
        throw failure(query.lastError());
}

bool DbConnection::beginTransaction()
{
    if (isHeld())
        throw DbError(m_holdReason);
    // Comes before the depth test: if the connection has been closed, open() sets the depth to 0,
    // and a new transaction starts instead of joining one that is gone.
    ensureOpen();
    // Outer begin 0 to 1 (true), inner begin 1 to 2 (false), inner commit 2 to 1 with nothing
    // sent, outer commit 1 to 0 with COMMIT sent.
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        return false;
    }
    QSqlDatabase db = database();
    if (isSQLite()) {
        // Every SQLite transaction begins as a writer: a deferred one that has read would fail at
        // once with "database is locked" when it then writes while another connection writes (the
        // busy time-out does not apply to that lock upgrade). BEGIN IMMEDIATE waits its turn.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            const QSqlError error = begin.lastError();
            if (isBusy(error))
                throw DbError(busyMessage());
            throw DbError(QStringLiteral("A transaction cannot be started: %1").arg(errorText(error)));
        }
    } else {
        // On a server, the transactions of every workstation take one named lock in turn, so that
        // "read the highest number, write the next" steps never interleave (row locks alone let
        // two of them read the same number and then deadlock on the insert).
        takeWriteLock();
        if (!db.transaction()) {
            const QString reason = errorText(db.lastError());
            // No transaction follows, so the lock goes back at once; other workstations would
            // otherwise wait for it in vain.
            releaseWriteLock();
            throw DbError(QStringLiteral("A transaction cannot be started: %1").arg(reason));
        }
    }
    // Set only after the database has accepted the start, so a failed begin leaves no level that
    // someone would have to end.
    m_transactionDepth = 1;
    m_rollbackOnly = false;
    return true;
}

void DbConnection::commit()
{
    if (m_transactionDepth <= 0)
        throw DbError(QStringLiteral("There is no transaction to commit."));
    // Lowered before anything can fail: whether the outermost commit succeeds or throws, the
    // transaction is over, and a rollback() called afterwards returns without effect.
    if (--m_transactionDepth > 0)
        return;
    QSqlDatabase db = database();
    // An inner rollback() has marked the transaction. The caller gets an exception, because a
    // normal return would mean that its changes were saved.
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        db.rollback();
        releaseWriteLock();
        throw DbError(QStringLiteral("The changes were undone because a part of them failed."));
    }
    try {
        aboutToRun(QStringLiteral("COMMIT"));
    } catch (...) {
        db.rollback();
        releaseWriteLock();
        throw;
    }
    if (!db.commit()) {
        // Copied before the rollback, which may replace the connection's last error.
        const QSqlError error = db.lastError();
        // SQLite keeps a transaction open when its COMMIT finds the database busy; left so, the
        // next BEGIN IMMEDIATE would fail inside it.
        db.rollback();
        releaseWriteLock();
        if (isSQLite() && isBusy(error))
            throw DbError(busyMessage());
        throw DbError(QStringLiteral("The changes could not be saved: %1").arg(errorText(error)));
    }
    // Given back after the commit, so that the next workstation to get the lock reads the numbers
    // just saved.
    releaseWriteLock();
}

// Does nothing without a transaction, so error paths may call it after a commit() that threw.
void DbConnection::rollback()
{
    if (m_transactionDepth <= 0)
        return;
    if (--m_transactionDepth > 0) {
        // An inner step failed: the whole transaction is undone when the outermost one ends.
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    // After a lost or closed connection there is nothing left to undo here, but the lock flag
    // below must still be cleared.
    if (isOpen())
        database().rollback();
    releaseWriteLock();
}

QString DbConnection::busyMessage()
{
    // Whole seconds by integer division: 5000 / 1000 puts 5 into the text.
    return QStringLiteral("لم يحفظ التغيير: قاعدة البيانات مشغولة بحفظ من جهاز آخر منذ أكثر من %1 ثوان. "
                          "أعد المحاولة بعد قليل. (database is locked)")
        .arg(kBusyTimeoutMs / 1000);
}

DbError DbConnection::failure(const QSqlError& error) const
{
    if (isSQLite() && isBusy(error))
        return DbError(busyMessage());
    return DbError(errorText(error));
}

// Named locks are server-wide, so the database name keeps two databases on one server from waiting
// for each other. Taking and releasing both build the name from the current settings, which must
// therefore stay the same in between.
QString DbConnection::writeLockName() const
{
    return QStringLiteral("cuspwell_write_") + m_settings.database;
}

void DbConnection::takeWriteLock()
{
    QSqlQuery lock(database());
    lock.prepare(QStringLiteral("SELECT GET_LOCK(?, 30)"));
    lock.addBindValue(writeLockName());
    // GET_LOCK gives 1 when the lock was obtained, 0 after waiting 30 seconds and NULL on an
    // error; toInt() makes NULL 0, so anything but 1 is refused.
    if (!lock.exec() || !lock.next() || lock.value(0).toInt() != 1)
        throw DbError(QStringLiteral("Another workstation is saving; please try again."));
    m_holdsWriteLock = true;
}

// Returns at once when no lock is held, so commit() and rollback() can call it on SQLite too,
// where none is taken.
void DbConnection::releaseWriteLock()
{
    if (!m_holdsWriteLock)
        return;
    // Cleared before the open test: the server frees a session's named locks when the session
    // ends, so a closed connection holds none.
    m_holdsWriteLock = false;
    if (!isOpen())
        return;
    QSqlQuery unlock(database());
    unlock.prepare(QStringLiteral("SELECT RELEASE_LOCK(?)"));
    unlock.addBindValue(writeLockName());
    unlock.exec();
}
