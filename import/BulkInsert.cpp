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

bool BulkInsert::execSqlite(const QVariantList& values)
{
    sqlite3_stmt* statement = m_statement;
    // The texts are bound in place: `values` outlives the step.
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
            const auto* text = static_cast<const QString*>(value.constData());
            rc = text->isNull() ? sqlite3_bind_null(statement, index)
                                : sqlite3_bind_text16(statement, index, text->utf16(), int(text->size() * sizeof(QChar)),
                                                      SQLITE_STATIC);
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
