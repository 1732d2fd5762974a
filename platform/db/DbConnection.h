#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

struct sqlite3;
class DbError;
class QSqlError;

// What FDConnectionDefs.ini says about the database.
struct ConnectionSettings
{
    QString driverId;  // "SQLite", "MySQL"; "MSSQL" is not carried; compared exactly
    QString database;  // SQLite: file path; MySQL: database name
    QString server;    // "host" or "host:port" (port 3306 when not given)
    QString userName;  // server databases only
    QString password;  // server databases only
};

// The result of a statement that returns no rows.
struct ExecResult
{
    int rowsAffected = 0;
    QVariant lastInsertId; // the key the insert gave its row, when it was an insert
};

// The program's one database connection (and the test fixtures' connections): opens the driver the
// settings name, runs statements with named parameters (":P1"), raises DbError on any failure.
// On SQLite it also provides Year(x) and Month(x) as SQL functions (null for a null or unreadable date).
class DbConnection : public QObject
{
    Q_OBJECT
public:
    // `connectionName` is the Qt connection name; it must be unique in the process.
    explicit DbConnection(const QString& connectionName, QObject* parent = nullptr);
    ~DbConnection() override;

    void setSettings(const ConnectionSettings& settings) { m_settings = settings; }
    const ConnectionSettings& settings() const { return m_settings; }

    // Emits beforeConnect (whose handlers may still change the settings), opens the driver that
    // settings().driverId names ("SQLite" -> SQLite; "MySQL" -> MariaDB/MySQL, utf8mb4, reconnecting
    // by itself; "MSSQL" -> DbError saying that driver is not available; any other text -> the MySQL
    // driver, as the program always did), then emits afterConnect. Throws DbError when the database
    // cannot be opened; an exception from an afterConnect handler closes the connection again and
    // propagates to the caller.
    // Opening an SQLite file that does not exist does NOT create it: DbError instead.
    // Does nothing when the connection is already open (close() first to re-open).
    void open();
    void close();
    bool isOpen() const;

    bool isSQLite() const;
    bool isMySql() const;
    QSqlDatabase database() const;
    QString connectionName() const { return m_connectionName; }

    // Statements open the connection first when it is closed (as the first use always did).
    // Runs a statement that returns no rows. Only the parameters that the statement names are bound.
    ExecResult exec(const QString& sql, const QVariantMap& params = {});
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});

    // Transactions nest: only the outermost begin/commit reach the database. beginTransaction()
    // returns true when it started the transaction, false when it joined an enclosing one; an
    // inner rollback() undoes the whole transaction when the outermost one ends (its commit()
    // then throws DbError). Failures throw DbError. Code takes them through WriteTransaction.
    // Every transaction begins as a writer, so that a "read the next number, then write it" step
    // cannot interleave with another workstation's: on SQLite it takes the database's write lock
    // at once (BEGIN IMMEDIATE), waiting up to kBusyTimeoutMs for another workstation's (a longer
    // wait throws DbError(busyMessage())); on MariaDB it takes a named lock shared by all
    // workstations.
    bool beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // How long an SQLite statement waits for another connection's lock before it fails.
    static constexpr int kBusyTimeoutMs = 5000;
    // The message of a write that waited longer than that.
    static QString busyMessage();

    // The native handle of an open SQLite connection (online backup), else nullptr.
    sqlite3* sqliteHandle() const;

    // Fault injection for tests: the hook sees the text of every statement this connection runs
    // (reads included) and "COMMIT" before the outermost commit; a DbError it throws is that
    // statement's failure (a failed commit rolls the transaction back). An empty hook removes it.
    using StatementHook = std::function<void(const QString& sql)>;
    void setStatementHook(StatementHook hook) { m_statementHook = std::move(hook); }
    // Runs the hook for a statement about to run (the row readers call it for their own paths).
    void aboutToRun(const QString& sql)
    {
        if (m_statementHook)
            m_statementHook(sql);
    }

    // While held, every statement that writes and every transaction on this connection is refused
    // at once with DbError(reason), and reads go on: another connection has the database to itself
    // (the legacy import), and a save here must neither join nor wait for it.
    void hold(const QString& reason) { m_holdReason = reason; }
    void release() { m_holdReason.clear(); }
    bool isHeld() const { return !m_holdReason.isEmpty(); }

    // Whether a server connection that was lost reconnects by itself (the default). A connection
    // whose long transaction must not go on after a reconnect, statement by statement, turns it
    // off before open().
    void setReconnects(bool reconnects) { m_reconnects = reconnects; }

signals:
    void beforeConnect();
    void afterConnect();

public:
    // Opens the connection when it is closed.
    void ensureOpen();
    // Prepares, binds and runs a statement (forward only, decimals as doubles); throws DbError.
    // `announced`: the caller ran the statement hook already.
    QSqlQuery run(const QString& sql, const QVariantMap& params = {}, bool announced = false);
    // After next() gave false: throws DbError when a row could not be read, rather than the rows
    // having run out.
    void checkFetched(const QSqlQuery& query) const;

private:
    QString m_connectionName;
    ConnectionSettings m_settings;
    QString writeLockName() const;
    DbError failure(const QSqlError& error) const;
    void takeWriteLock();
    void releaseWriteLock();
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
    bool m_holdsWriteLock = false; // the server's named write lock (see beginTransaction)
    StatementHook m_statementHook;

    QString m_holdReason;
    bool m_reconnects = true;
};

// Binds the named parameters of `params` that `query`'s statement mentions (names with or
// without the leading ':', compared case-insensitively) and leaves the others out.
// A QDateTime is bound in the stored text form (SqlDates::toDb), a QDate as a day
// (SqlDates::dayParam, for Date(column) ranges).
// Unset parameters are bound as NULL.
void bindNamedParams(QSqlQuery& query, const QString& sql, const QVariantMap& params);

// A value as the data layer hands it on: small integer types (which the MySQL driver gives as
// characters) become int.
QVariant plainValue(const QVariant& value);

// The ":name" placeholders a statement uses, as spelled there, each once (quoted text skipped).
QStringList placeholderNames(const QString& sql);

// A statement with "?" in place of each ":name" placeholder, and the names in their order (a
// name used twice is listed twice).
struct PositionalStatement
{
    QString sql;
    QStringList names;
};
PositionalStatement positionalStatement(const QString& sql);
