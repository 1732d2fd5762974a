/*
 * Runs one SQL statement as a server-side prepared statement on the MYSQL handle of an open Qt
 * connection and decodes its rows into a RowStore. Control passes once through fetchFromMariaDb:
 * get the handle, prepare, bind the parameters, execute, bind one Column per result field, then
 * fetch row after row into the same buffers. The MYSQL_BIND arrays hold pointers into the
 * Parameter and Column vectors, so those must keep their size and place until the statement is
 * done with them. A nullopt comes back only before the statement has executed, so a caller can run
 * the same SQL another way without running it twice.
 */
#include "platform/db/MariaDbRows.h"

#include "platform/db/ColumnTypes.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/db/SqlValues.h"

#include <QSqlDriver>

#include <mysql.h>
#include <mysqld_error.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Gives null instead of throwing for an invalid database, a missing driver or a handle of another
// type; fetchFromMariaDb turns that null into nullopt.
MYSQL* handleOf(DbConnection& connection)
{
    const QSqlDatabase db = connection.database();
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt's driver hands its MYSQL* over under the name of the struct behind the typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    // The variant holds the pointer itself, so constData() is the address of a MYSQL* and is read
    // through once. The check of the type name is what makes this cast valid.
    return *static_cast<MYSQL* const*>(handle.constData());
}

// Closes the statement on every way out of fetchFromMariaDb, throws included. mysql_stmt_close
// also cancels rows not yet read, so the connection can run its next statement when the fetch loop
// stops early.
struct StatementCloser
{
    void operator()(MYSQL_STMT* statement) const { mysql_stmt_close(statement); }
};
struct ResultFreer
{
    void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};

// The message is copied into a QString before the throw unwinds the stack and closes the statement
// that owns it.
[[noreturn]] void fail(MYSQL_STMT* statement)
{
    throw DbError(QString::fromUtf8(mysql_stmt_error(statement)));
}

// One bound parameter and the storage its MYSQL_BIND points into.
struct Parameter
{
    qint64 integer = 0;
    double number = 0;
    QByteArray bytes;
    my_bool isNull = 0;
};

// `storage` must outlive mysql_stmt_execute and must not move meanwhile, because the bind keeps
// addresses of its members, not the value.
void bindParameter(MYSQL_BIND& bind, Parameter& storage, const QVariant& given)
{
    // The kind below is taken from the converted value, not from the given one, so a type that
    // paramValue changes is bound as what it became.
    const QVariant value = SqlDates::paramValue(given);
    // The client library also reads members that are not set here, so they have to start at zero.
    std::memset(&bind, 0, sizeof bind);
    if (value.isNull()) {
        storage.isNull = 1;
        bind.buffer_type = MYSQL_TYPE_NULL;
        bind.is_null = &storage.isNull;
        return;
    }
    switch (ColumnTypes::kindOf(value.metaType())) {
    case ColumnTypes::Kind::Integer: {
        // An unsigned 64-bit value travels in the signed member with its bits unchanged, and
        // is_unsigned says how to read them: 18446744073709551615 is stored as -1 and still
        // arrives as the large number. A uint fits a qlonglong and goes as signed.
        const bool isUnsigned = value.metaType().id() == QMetaType::ULongLong;
        storage.integer = isUnsigned ? qint64(value.toULongLong()) : value.toLongLong();
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &storage.integer;
        bind.is_unsigned = isUnsigned ? 1 : 0;
        return;
    }
    case ColumnTypes::Kind::Number:
        storage.number = value.toDouble();
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &storage.number;
        return;
    case ColumnTypes::Kind::Bytes:
        storage.bytes = value.toByteArray();
        bind.buffer_type = MYSQL_TYPE_BLOB;
        break;
    case ColumnTypes::Kind::Moment:
    case ColumnTypes::Kind::Text:
        storage.bytes = value.toString().toUtf8();
        bind.buffer_type = MYSQL_TYPE_STRING;
        break;
    }
    // The address is taken only once `bytes` has its final content, since a later assignment could
    // reallocate it. No length pointer is set, so buffer_length also serves as the length of the
    // value.
    bind.buffer = storage.bytes.data();
    bind.buffer_length = static_cast<unsigned long>(storage.bytes.size());
}

// BLOB and TEXT columns arrive with the same field type, as do BINARY and CHAR, so it is the
// character set that tells bytes from text.
bool isBinaryText(const MYSQL_FIELD& field)
{
    return field.charsetnr == 63; // the "binary" character set: bytes, not text
}

// The type Qt's driver gives a column (small integers already as int, decimals as doubles).
QMetaType columnType(const MYSQL_FIELD& field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    switch (field.type) {
    // The unsigned flag does not matter for these: even an unsigned SHORT ends at 65535, which
    // fits an int.
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return QMetaType::fromType<int>();
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        // An unsigned INT reaches 4294967295, beyond the largest int (2147483647), so it needs a
        // type of its own.
        return isUnsigned ? QMetaType::fromType<uint>() : QMetaType::fromType<int>();
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? QMetaType::fromType<qulonglong>() : QMetaType::fromType<qlonglong>();
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType::fromType<double>();
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return QMetaType::fromType<QDate>();
    case MYSQL_TYPE_TIME:
        return QMetaType::fromType<QString>(); // a TIME may lie outside a day ("-838:59:59")
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        return isBinaryText(field) ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>();
    default:
        return QMetaType::fromType<QString>();
    }
}

using Reading = ColumnTypes::Kind;

// The most a text column's buffer holds; a longer value is fetched whole on its own.
constexpr unsigned long kTextBufferBytes = 64 * 1024;

// One result column: its bind and the storage the bind points into.
struct Column
{
    QMetaType type;
    Reading reading = Reading::Text;
    qint64 integer = 0;
    double number = 0;
    MYSQL_TIME moment{};
    std::vector<char> text;
    // The full length of the value in bytes, even when the buffer took less of it; the second read
    // of a long text is sized by it.
    unsigned long length = 0;
    my_bool isNull = 0;
    // Set by a fetch when the value did not fit its buffer or type. The fetch loop looks at it for
    // text and bytes.
    my_bool error = 0;
};

// Adds exactly one cell on each of its paths: a plain day for a DATE, a moment with its UTC offset
// when the reader can work one out, or else a local date-time built by Qt.
void addMoment(RowStore& rows, SqlDates::StoredMomentReader& moments, const Column& column)
{
    const MYSQL_TIME& t = column.moment;
    if (column.type.id() == QMetaType::QDate) {
        // a zero date reads as an invalid day, as from the driver
        rows.addVariant(QDate(int(t.year), int(t.month), int(t.day)));
        return;
    }
    qint64 msecs = 0;
    int offset = 0;
    // second_part counts microseconds while the reader takes milliseconds: 123456 becomes 123.
    if (moments.read(int(t.year), int(t.month), int(t.day), int(t.hour), int(t.minute), int(t.second),
                     int(t.second_part / 1000), msecs, offset)) {
        rows.addDateTime(msecs, offset);
        return;
    }
    // A day with a clock change (or no day): the local date-time the driver would give (invalid,
    // but holding its day and time, for a time the clocks skip).
    rows.addVariant(QDateTime(QDate(int(t.year), int(t.month), int(t.day)),
                              QTime(int(t.hour), int(t.minute), int(t.second), int(t.second_part / 1000))));
}

} // namespace

// Apart from a throw there are three outcomes: nullopt, StoredRows without fields after a
// statement that has no result set, or the rows. A select that matches nothing still has its
// fields and types.
std::optional<StoredRows> fetchFromMariaDb(DbConnection& connection, const QString& sql, const QVariantMap& params)
{
    connection.ensureOpen();
    // Asked for again on each call, after the connection is open, so no handle of an earlier
    // session is kept.
    MYSQL* mysql = handleOf(connection);
    if (!mysql)
        return std::nullopt;

    // The client library knows placeholders by position only. names.at(i) is the parameter for the
    // i-th one, so a name used twice has to be listed twice for the count below to agree with the
    // server's.
    const PositionalStatement positional = positionalStatement(sql);
    std::unique_ptr<MYSQL_STMT, StatementCloser> statement(mysql_stmt_init(mysql));
    // Without a statement there is nothing for fail() to read, so the message comes from the
    // connection.
    if (!statement)
        throw DbError(QString::fromUtf8(mysql_error(mysql)));
    const QByteArray text = positional.sql.toUtf8();
    if (mysql_stmt_prepare(statement.get(), text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        // This is the one prepare error that is not thrown: the server does not take this kind of
        // statement in prepared form. A syntax error or a missing table is reported at once.
        if (mysql_stmt_errno(statement.get()) == ER_UNSUPPORTED_PS)
            return std::nullopt;
        fail(statement.get());
    }

    const qsizetype parameterCount = positional.names.size();
    if (qsizetype(mysql_stmt_param_count(statement.get())) != parameterCount)
        return std::nullopt; // placeholders the server counts otherwise: left to Qt's driver
    // Both vectors get their full size here and must not grow afterwards: a reallocation would
    // leave the binds pointing at freed storage. The same holds for the two result vectors below.
    std::vector<MYSQL_BIND> parameterBinds(static_cast<size_t>(parameterCount));
    std::vector<Parameter> parameters(static_cast<size_t>(parameterCount));
    for (qsizetype i = 0; i < parameterCount; ++i)
        bindParameter(parameterBinds[size_t(i)], parameters[size_t(i)],
                      SqlValues::namedParam(params, positional.names.at(i)));
    if (parameterCount > 0 && mysql_stmt_bind_param(statement.get(), parameterBinds.data()) != 0)
        fail(statement.get());
    if (mysql_stmt_execute(statement.get()) != 0)
        fail(statement.get());

    StoredRows out;
    std::unique_ptr<MYSQL_RES, ResultFreer> metadata(mysql_stmt_result_metadata(statement.get()));
    if (!metadata)
        return out; // a statement without a result set
    // The rows are read as the server sends them, not stored first: decoding a row overlaps the
    // server's sending the next ones, and no second copy of the result is made. A text longer than
    // its column's buffer is fetched whole on its own.

    const int count = int(mysql_num_fields(metadata.get()));
    // The array belongs to `metadata`, so whatever is needed later, such as the name, is copied
    // out of it.
    const MYSQL_FIELD* fields = mysql_fetch_fields(metadata.get());
    std::vector<Column> columns(static_cast<size_t>(count));
    std::vector<MYSQL_BIND> resultBinds(static_cast<size_t>(count));
    out.fields.reserve(count);
    out.types.reserve(count);
    for (int i = 0; i < count; ++i) {
        const MYSQL_FIELD& field = fields[i];
        Column& column = columns[size_t(i)];
        MYSQL_BIND& bind = resultBinds[size_t(i)];
        std::memset(&bind, 0, sizeof bind);
        column.type = columnType(field);
        column.reading = ColumnTypes::kindOf(column.type);
        out.fields << QString::fromUtf8(field.name, int(field.name_length));
        out.types << column.type;
        bind.is_null = &column.isNull;
        bind.length = &column.length;
        bind.error = &column.error;
        switch (column.reading) {
        case Reading::Integer:
            // The client library widens an integer column of any size to these 64 bits; the fetch
            // loop narrows the value again to the column's own type.
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.buffer = &column.integer;
            bind.is_unsigned = (field.flags & UNSIGNED_FLAG) ? 1 : 0;
            break;
        case Reading::Number:
            bind.buffer_type = MYSQL_TYPE_DOUBLE;
            bind.buffer = &column.number;
            break;
        case Reading::Moment:
            // All moment types share a MYSQL_TIME buffer. A TIMESTAMP is asked for as a DATETIME,
            // which has the same parts.
            bind.buffer_type = field.type == MYSQL_TYPE_TIMESTAMP ? MYSQL_TYPE_DATETIME : field.type;
            bind.buffer = &column.moment;
            break;
        // The buffer follows the declared length in bytes, held between 31 and 65536, plus one. A
        // field.length of 40 gives 41 bytes, one of 4 gives 32, and a LONGTEXT gets 65537.
        case Reading::Text:
        case Reading::Bytes:
            // A TIME read as text may be longer than its binary length.
            column.text.resize(size_t(qBound<unsigned long>(31, field.length, kTextBufferBytes)) + 1);
            bind.buffer_type = column.reading == Reading::Bytes ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
            bind.buffer = column.text.data();
            bind.buffer_length = static_cast<unsigned long>(column.text.size());
            break;
        }
    }
    // No column is marked, because date-times arrive here as MYSQL_TIME and not as text.
    out.dateFields = QVector<bool>(count, false);
    if (mysql_stmt_bind_result(statement.get(), resultBinds.data()) != 0)
        fail(statement.get());

    RowStore& rows = out.rows;
    SqlDates::StoredMomentReader moments;
    rows.reset(count);
    for (;;) {
        // 0 means a row, 1 an error and MYSQL_NO_DATA the end. MYSQL_DATA_TRUNCATED also brings a
        // row, in which some value did not fit, so it must not count as a failure: column.error
        // tells which one.
        const int rc = mysql_stmt_fetch(statement.get());
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            fail(statement.get());
        for (int i = 0; i < count; ++i) {
            Column& column = columns[size_t(i)];
            // Checked before the buffers are touched, since for a null they may still hold the
            // value of an earlier row.
            if (column.isNull) {
                rows.addNullOf(column.type.id());
                continue;
            }
            // For example, a text of 100000 bytes overruns its 65537-byte buffer: error is set,
            // length says 100000, and `whole` is made that large.
            if (column.error && (column.reading == Reading::Text || column.reading == Reading::Bytes)) {
                // Longer than its buffer: read it whole.
                std::vector<char> whole(column.length);
                MYSQL_BIND bind;
                std::memset(&bind, 0, sizeof bind);
                bind.buffer_type = resultBinds[size_t(i)].buffer_type;
                bind.buffer = whole.data();
                bind.buffer_length = column.length;
                // Reads the column of the current row again from offset 0, so nothing has to be
                // joined to the part already in the buffer. It must happen before the next
                // mysql_stmt_fetch.
                if (mysql_stmt_fetch_column(statement.get(), &bind, unsigned(i), 0) != 0)
                    fail(statement.get());
                if (column.reading == Reading::Bytes)
                    rows.addVariant(QByteArray(whole.data(), qsizetype(whole.size())));
                else
                    rows.addUtf8(whole.data(), qsizetype(whole.size()));
                continue;
            }
            switch (column.reading) {
            case Reading::Integer:
                // Narrowing gives the cell the type announced in out.types. Signed values have
                // compact cells in the RowStore; the two unsigned types go through addVariant and
                // are kept aside there.
                switch (column.type.id()) {
                case QMetaType::Int:
                    rows.addInt32(int(column.integer));
                    break;
                case QMetaType::UInt:
                    rows.addVariant(QVariant(uint(column.integer)));
                    break;
                case QMetaType::ULongLong:
                    // Undoes the signed storage: the bits of -1 become 18446744073709551615 again.
                    rows.addVariant(QVariant(qulonglong(column.integer)));
                    break;
                default:
                    rows.addInt(column.integer);
                    break;
                }
                break;
            case Reading::Number:
                rows.addDouble(column.number);
                break;
            case Reading::Moment:
                addMoment(rows, moments, column);
                break;
            case Reading::Text:
                // The length must come from this row, not from the buffer, whose tail may still
                // hold part of a longer earlier value.
                rows.addUtf8(column.text.data(), qsizetype(column.length));
                break;
            case Reading::Bytes:
                rows.addVariant(QByteArray(column.text.data(), qsizetype(column.length)));
                break;
            }
        }
        rows.endRow();
    }
    return out;
}
