/*
 * Runs one prepared insert row after row, through SQLite's own statement when the connection has a
 * SQLite handle and through a QSqlQuery otherwise. The constructor settles the path, and
 * m_statement being null is what later tells bind() and run() to use the query. On the SQLite path
 * bind() counts its successes and run() compares the count with the placeholders before stepping.
 * Texts are bound in place from m_text, so a row must be run before its buffers are filled again.
 */
#include "import/BulkInsert.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QSqlError>

#include <sqlite3.h>

#include <utility>

BulkInsert::BulkInsert(DbConnection& db, const QString& sql)
    : m_db(db)
{
    if (sqlite3* handle = db.sqliteHandle()) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
            // The destructor does not run for a constructor that throws, so clean-up happens here,
            // after the message is copied out of the handle.
            sqlite3_finalize(m_statement);
            throw DbError(error);
        }
        m_placeholders = sqlite3_bind_parameter_count(m_statement);
        // Sized once and never again: SQLite holds pointers into these strings between bind() and
        // run(), and growing the vector could move them.
        m_text.resize(size_t(m_placeholders));
        return;
    }
    m_query = std::make_unique<QSqlQuery>(db.database());
    if (!m_query->prepare(sql))
        throw DbError(m_query->lastError().text());
}

BulkInsert::~BulkInsert()
{
    // On the QSqlQuery path the pointer is null, which sqlite3_finalize accepts as a no-op.
    sqlite3_finalize(m_statement);
}

bool BulkInsert::exec(const QVariantList& values)
{
    // Drops the count of bind() calls that no run() followed, so they cannot make up for values
    // missing here.
    m_bound = 0;
    for (qsizetype i = 0; i < values.size(); ++i)
        bind(int(i), values.at(i));
    return run();
}

namespace {

// Appends `text` as UTF-8 to `out`; false when the text holds a surrogate, which SQLite's own
// conversion is left to read.
bool appendUtf8(const QString& text, std::string& out)
{
    // Three bytes per UTF-16 unit is the most this loop writes; the end trims the rest. U+0633,
    // for example, takes two: D8 B3.
    out.resize(size_t(text.size()) * 3);
    char* o = out.data();
    const char16_t* const end = reinterpret_cast<const char16_t*>(text.utf16()) + text.size();
    for (const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16()); p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            // `out` is left at its full size and partly written, so the caller must not bind it.
            return false;
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(o - out.data()));
    return true;
}

} // namespace

void BulkInsert::bind(int index, const QVariant& value)
{
    if (!m_statement) {
        m_query->bindValue(index, value);
        return;
    }
    // A value that cannot be bound fails the row: the next one binds every placeholder again.
    const auto refuse = [this](const QString& text) {
        m_bound = 0;
        throw DbError(text);
    };
    sqlite3_stmt* statement = m_statement;
    const int position = index + 1;
    // Also guards the m_text index below.
    if (index < 0 || index >= m_placeholders)
        refuse(QStringLiteral("the insert has no placeholder %1").arg(position));
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(statement, position);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::QString: {
            // As UTF-8, the database's own encoding: SQLite would convert UTF-16 into a memory
            // block of its own for every value.
            const auto* string = static_cast<const QString*>(value.constData());
            // Bound without a copy, so the buffer has to outlive the step. An empty text is stored
            // as an empty string, since only a null QString becomes NULL; the variant's own
            // isNull() does not see that case.
            std::string& text = m_text[size_t(index)];
            if (string->isNull())
                rc = sqlite3_bind_null(statement, position);
            else if (appendUtf8(*string, text))
                rc = sqlite3_bind_text(statement, position, text.data(), int(text.size()), SQLITE_STATIC);
            else
                rc = sqlite3_bind_text16(statement, position, string->utf16(), int(string->size() * sizeof(QChar)),
                                         SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(statement, position, value.toInt());
            break;
        // An unsigned value may exceed int, such as 4294967295, so it takes the 64-bit call.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(statement, position, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, position, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            // SQLite copies the bytes, because the caller's value may be gone before run().
            rc = bytes->isNull() ? sqlite3_bind_null(statement, position)
                                 : sqlite3_bind_blob(statement, position, bytes->constData(), int(bytes->size()),
                                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            // The steps' rows hold only the types above.
            refuse(QStringLiteral("a value of type %1 cannot be written").arg(QString::fromLatin1(value.typeName())));
        }
    }
    if (rc != SQLITE_OK)
        refuse(QString::fromUtf8(sqlite3_errmsg(m_db.sqliteHandle())));
    ++m_bound;
}

bool BulkInsert::run()
{
    m_error.clear();
    // Zeroed before anything can fail or throw, so the next row starts its count afresh.
    const int bound = std::exchange(m_bound, 0);
    if (!m_statement) {
        if (m_query->exec())
            return true;
        m_error = m_query->lastError().text();
        return false;
    }
    if (bound != m_placeholders)
        throw DbError(QStringLiteral("%1 values for the insert's %2 placeholders").arg(bound).arg(m_placeholders));
    // An insert yields no rows, so success is SQLITE_DONE at the first step.
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE) {
        // As QtSql words a statement that failed: the database's reason, then its own.
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db.sqliteHandle())) + QStringLiteral(" Unable to fetch row");
    }
    // Needed after a failure too: SQLite refuses new bindings on a stepped statement until it is
    // reset. The message is read before this call.
    sqlite3_reset(m_statement);
    return rc == SQLITE_DONE;
}
