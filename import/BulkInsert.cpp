#include "import/BulkInsert.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

#include <QSqlError>

#include <sqlite3.h>

BulkInsert::BulkInsert(DbConnection& db, const QString& sql)
    : m_db(db)
{
    if (sqlite3* handle = db.sqliteHandle()) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_finalize(m_statement);
            throw DbError(error);
        }
        return;
    }
    m_query = std::make_unique<QSqlQuery>(db.database());
    if (!m_query->prepare(sql))
        throw DbError(m_query->lastError().text());
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(m_statement);
}

bool BulkInsert::exec(const QVariantList& values)
{
    m_error.clear();
    if (m_statement)
        return execSqlite(values);
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query->bindValue(int(i), values.at(i));
    if (m_query->exec())
        return true;
    m_error = m_query->lastError().text();
    return false;
}

namespace {

// Writes `text` as UTF-8 at `out` (room for three bytes a character) and returns its end; null
// when the text holds a surrogate, which SQLite's own conversion is left to read.
char* utf8(const QString& text, char* out)
{
    const char16_t* const end = reinterpret_cast<const char16_t*>(text.utf16()) + text.size();
    for (const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16()); p != end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            return nullptr;
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

bool BulkInsert::execSqlite(const QVariantList& values)
{
    sqlite3_stmt* statement = m_statement;
    // Texts go in as UTF-8, the database's own encoding (SQLite would convert UTF-16 with a
    // memory block of its own for each), written into one buffer that stays until the step.
    qsizetype room = 1;
    for (const QVariant& value : values)
        if (value.metaType().id() == QMetaType::QString)
            room += static_cast<const QString*>(value.constData())->size() * 3;
    if (qsizetype(m_text.size()) < room)
        m_text.resize(size_t(room));
    char* text = m_text.data();
    int rc = SQLITE_OK;
    for (qsizetype i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
        const QVariant& value = values.at(i);
        const int index = int(i) + 1;
        if (value.isNull()) {
            rc = sqlite3_bind_null(statement, index);
            continue;
        }
        switch (value.metaType().id()) {
        case QMetaType::QString: {
            const auto* string = static_cast<const QString*>(value.constData());
            if (string->isNull()) {
                rc = sqlite3_bind_null(statement, index);
            } else if (char* end = utf8(*string, text)) {
                rc = sqlite3_bind_text(statement, index, text, int(end - text), SQLITE_STATIC);
                text = end;
            } else {
                rc = sqlite3_bind_text16(statement, index, string->utf16(), int(string->size() * sizeof(QChar)),
                                         SQLITE_STATIC);
            }
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int(statement, index, value.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const auto* bytes = static_cast<const QByteArray*>(value.constData());
            rc = bytes->isNull() ? sqlite3_bind_null(statement, index)
                                 : sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
            break;
        }
        default:
            // The steps' rows hold only the types above.
            sqlite3_reset(statement);
            throw DbError(QStringLiteral("a value of type %1 cannot be written").arg(QString::fromLatin1(value.typeName())));
        }
    }
    if (rc == SQLITE_OK && sqlite3_bind_parameter_count(statement) != values.size())
        rc = SQLITE_RANGE;
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        // As QtSql words a statement that failed: the database's reason, then its own.
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db.sqliteHandle())) + QStringLiteral(" Unable to fetch row");
    }
    sqlite3_reset(statement);
    return rc == SQLITE_DONE;
}
