/*
 * Runs a statement and reads its whole result into memory through one of three readers: SQLite's
 * own interface, the MariaDB client library or Qt's QSqlQuery. fetchStoredRows opens the
 * connection, announces the statement and picks the reader; the MariaDB one may decline with
 * nullopt, and the statement then goes through Qt. A reader settles the field names and types
 * first and then adds one cell per column before each endRow, because a RowStore places values by
 * their order alone. fetchAllRows takes the same path and unpacks the cells into vectors of
 * variants.
 */
#include "platform/db/QueryRows.h"

#include "platform/db/ColumnTypes.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/MariaDbRows.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <cstring>
#include <vector>

namespace {

bool addMoment(RowStore& rows, SqlDates::StoredMomentReader& moments, const char* text, int length);

// The statement SQLite runs for a query of Qt's SQLite driver, for its columns' declared types.
sqlite3_stmt* sqliteStatementOf(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    // The statement still belongs to the query, so the pointer is good only while that query lives
    // and must not be finalized here.
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// The driver-neutral path: every value through QSqlQuery (a server statement that the client
// library's reader cannot take). Its columns are typed as the engine's own reader types them.
StoredRows fetchThroughQt(DbConnection& connection, const QString& sql, const QVariantMap& params)
{
    QSqlQuery query = connection.run(sql, params, true);
    StoredRows out;
    if (!query.isSelect())
        return out;
    const QSqlRecord record = query.record();
    const int count = record.count();
    // Null for other engines and for a handle of an unexpected type; the columns are then typed
    // from the query's record.
    sqlite3_stmt* sqlite = connection.isSQLite() ? sqliteStatementOf(query) : nullptr;
    out.fields.reserve(count);
    out.types.reserve(count);
    out.dateFields.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.fields << record.fieldName(i);
        if (sqlite) {
            // SQLite has no declared type for an expression such as COUNT(*) and returns a null
            // pointer, so sqliteColumn has to accept one.
            const ColumnTypes::SqliteColumn column = ColumnTypes::sqliteColumn(sqlite3_column_decltype(sqlite, i));
            out.types << column.type;
            out.dateFields << column.dateText;
        } else {
            out.types << ColumnTypes::storedType(record.field(i).metaType());
            out.dateFields << false;
        }
    }
    out.rows.reset(count);
    // size() is -1 when the driver cannot tell the number of rows; the row list then simply grows
    // as it is filled.
    if (query.size() > 0)
        out.rows.reserveRows(query.size());
    SqlDates::StoredMomentReader moments;
    while (query.next()) {
        for (int i = 0; i < count; ++i) {
            const QVariant value = query.value(i);
            const QMetaType type = out.types.at(i);
            if (value.isNull()) {
                // The null takes the column's type, not the one the driver gave the value, so
                // nulls and values of a column agree.
                out.rows.addNull(type);
            } else if (out.dateFields.at(i) && value.metaType().id() == QMetaType::QString) {
                const QByteArray text = value.toString().toUtf8();
                if (!addMoment(out.rows, moments, text.constData(), int(text.size())))
                    out.rows.addVariant(value);
            } else if (ColumnTypes::kindOf(type) == ColumnTypes::Kind::Number
                       && ColumnTypes::kindOf(value.metaType()) == ColumnTypes::Kind::Integer) {
                // A value of 5 in a number column may arrive as an integer. Stored as 5.0, it has
                // the same type as a 5.5 in the next row.
                out.rows.addDouble(value.toDouble());
            } else {
                out.rows.addVariant(plainValue(value));
            }
        }
        out.rows.endRow();
    }
    // next() returns false at the end of the rows and on an error alike, so the query itself is
    // handed over for a check after the loop.
    connection.checkFetched(query);
    return out;
}

// SQLite: the statement is stepped on the connection's own handle, which keeps opening a large
// table close to the cost of reading it (no second copy of every value).
class SqliteStatement
{
public:
    // When this throws, the destructor does not run, yet nothing leaks: sqlite3_prepare_v2 leaves
    // m_statement null both on an error and for a text without a statement.
    SqliteStatement(sqlite3* db, const QString& sql)
        : m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
            fail();
        if (!m_statement) // only blanks or a comment
            throw DbError(QStringLiteral("The statement is empty."));
    }
    // Also ends a read that a throw broke off halfway.
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    // Two copies would finalize the same statement twice.
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return m_statement; }

    // sqlite3_errmsg describes the latest call on the connection, so this has to be called right
    // after the one that failed, with no other SQLite call between.
    [[noreturn]] void fail() const { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    void bind(const QVariantMap& params)
    {
        // SQLite numbers parameters from 1, and a name used several times has a single index, so
        // its value is looked up and bound once.
        const int count = sqlite3_bind_parameter_count(m_statement);
        for (int i = 1; i <= count; ++i) {
            // A plain `?` has no name to look up in `params`, and SQLite returns null for it.
            const char* rawName = sqlite3_bind_parameter_name(m_statement, i);
            if (!rawName)
                throw DbError(QStringLiteral("Unnamed parameters are not supported."));
            const QString name = QString::fromUtf8(rawName + 1); // without the ':'
            const QVariant value = SqlDates::paramValue(SqlValues::namedParam(params, name));
            if (bindOne(i, value) != SQLITE_OK)
                fail();
        }
    }

private:
    int bindOne(int index, const QVariant& value)
    {
        if (value.isNull())
            return sqlite3_bind_null(m_statement, index);
        switch (ColumnTypes::kindOf(value.metaType())) {
        case ColumnTypes::Kind::Integer:
            return sqlite3_bind_int64(m_statement, index, value.toLongLong());
        case ColumnTypes::Kind::Number:
            return sqlite3_bind_double(m_statement, index, value.toDouble());
        case ColumnTypes::Kind::Bytes: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the data during the call. `bytes` is gone when
            // this function returns, long before the statement is stepped; bindText relies on the
            // same.
            return sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case ColumnTypes::Kind::Moment:
        case ColumnTypes::Kind::Text:
            break;
        }
        return bindText(index, value.toString());
    }

    int bindText(int index, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        return sqlite3_bind_text(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// A date-time text in its stored form read at once as a moment; other texts (and a day with a
// clock change) stay text, read as a date-time on first use.
bool addMoment(RowStore& rows, SqlDates::StoredMomentReader& moments, const char* text, int length)
{
    qint64 msecs = 0;
    int offset = 0;
    // On false no cell has been added, so the caller must add one itself or the later values of
    // the row would move one column to the left.
    if (!moments.read(text, length, msecs, offset))
        return false;
    rows.addDateTime(msecs, offset);
    return true;
}

StoredRows fetchFromSqlite(DbConnection& connection, const QString& sql, const QVariantMap& params)
{
    sqlite3* db = connection.sqliteHandle();
    if (!db)
        throw DbError(QStringLiteral("The database connection is not open."));
    SqliteStatement statement(db, sql);
    statement.bind(params);
    sqlite3_stmt* stmt = statement.get();
    const int count = sqlite3_column_count(stmt);
    StoredRows out;
    out.fields.reserve(count);
    out.types.reserve(count);
    out.dateFields.reserve(count);
    // Worked out once per column, so the row loop need not ask for the kind at every cell.
    QVector<bool> numberColumns;
    numberColumns.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.fields << QString::fromUtf8(sqlite3_column_name(stmt, i));
        const ColumnTypes::SqliteColumn column = ColumnTypes::sqliteColumn(sqlite3_column_decltype(stmt, i));
        out.types << column.type;
        out.dateFields << column.dateText;
        numberColumns << (ColumnTypes::kindOf(column.type) == ColumnTypes::Kind::Number);
    }
    out.rows.reset(count);
    RowStore& rows = out.rows;
    const QVector<bool>& dateColumns = out.dateFields;
    SqlDates::StoredMomentReader moments;
    std::vector<int> nullTypes; // the type of each column's nulls
    for (const QMetaType& type : std::as_const(out.types))
        nullTypes.push_back(type.id());
    for (;;) {
        // The first step also executes a statement that returns no rows, such as an INSERT, and
        // gives SQLITE_DONE at once.
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        // Any other code, a locked database included, ends the read; the rows gathered so far are
        // discarded with `out`.
        if (rc != SQLITE_ROW)
            statement.fail();
        for (int i = 0; i < count; ++i) {
            // The column's value object, read without the statement's checks on every call. Not for
            // use from another thread meanwhile, which a connection of ours never is.
            sqlite3_value* value = sqlite3_column_value(stmt, i);
            // The type is that of this one value, not of the column, since SQLite can hold a text
            // in an INTEGER column. It is asked before the value is read because a conversion may
            // change it.
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                // A whole number in a number column (NUMERIC affinity keeps it an integer).
                if (numberColumns.at(i))
                    rows.addDouble(double(sqlite3_value_int64(value)));
                else
                    rows.addInt(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                rows.addDouble(sqlite3_value_double(value));
                break;
            case SQLITE_TEXT: {
                // The text is asked for before its length, so that the byte count belongs to the
                // UTF-8 form. The pointer lasts only until the next step, so the characters have
                // to be taken over now.
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
                const int length = sqlite3_value_bytes(value);
                // The break leaves the switch with the moment already added; a text that is no
                // moment goes on to be stored as it is.
                if (dateColumns.at(i) && addMoment(rows, moments, text, length))
                    break;
                rows.addUtf8(text, length);
                break;
            }
            case SQLITE_BLOB: {
                const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
                rows.addVariant(QByteArray(bytes, sqlite3_value_bytes(value)));
                break;
            }
            default:
                rows.addNullOf(nullTypes[size_t(i)]);
                break;
            }
        }
        rows.endRow();
    }
    if (count == 0)
        out = StoredRows(); // a statement without a result set
    return out;
}

} // namespace

StoredRows fetchStoredRows(DbConnection& connection, const QString& sql, const QVariantMap& params, RowReader reader)
{
    connection.ensureOpen();
    // Comes before the choice of reader, so the connection hears of the statement whichever of
    // them runs it.
    connection.aboutToRun(sql);
    if (reader == RowReader::QtDriver)
        return fetchThroughQt(connection, sql, params);
    if (connection.isSQLite())
        return fetchFromSqlite(connection, sql, params);
    // An empty result here means that the statement has not been executed yet, so handing it to Qt
    // below does not repeat its effects. A failed statement throws instead and is not tried again.
    if (std::optional<StoredRows> rows = fetchFromMariaDb(connection, sql, params))
        return std::move(*rows);
    return fetchThroughQt(connection, sql, params);
}

// While the rows are unpacked, the compact store and the variants exist side by side, so a large
// result takes more memory here than through fetchStoredRows.
QueryRows fetchAllRows(DbConnection& connection, const QString& sql, const QVariantMap& params)
{
    StoredRows stored = fetchStoredRows(connection, sql, params);
    QueryRows out;
    out.fields = std::move(stored.fields);
    out.types = std::move(stored.types);
    out.dateFields = std::move(stored.dateFields);
    out.rows.reserve(stored.rows.rowCount());
    for (int r = 0; r < stored.rows.rowCount(); ++r)
        out.rows.append(stored.rows.rowValues(r));
    return out;
}

QVariant firstValue(const QueryRows& rows, const QString& field)
{
    // The name must match exactly, case included; of several columns with the same name the first
    // is taken.
    const int column = rows.fields.indexOf(field);
    if (column < 0 || rows.rows.isEmpty())
        return {};
    const QVariant value = rows.rows.first().value(column);
    // An empty text counts as no value, but a zero does not: its text is "0", so it is returned.
    if (value.isNull() || value.toString().isEmpty())
        return {};
    return value;
}
