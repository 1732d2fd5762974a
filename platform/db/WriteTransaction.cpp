#include "platform/db/WriteTransaction.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"

WriteTransaction::WriteTransaction(DbConnection& connection)
    : m_db(connection)
{
    m_db.exec(m_db.isSQLite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("START TRANSACTION"));
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    try {
        m_db.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError&) {
        // the connection is gone; nothing was committed
    }
}

void WriteTransaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

void WriteTransaction::rollback()
{
    m_db.exec(QStringLiteral("ROLLBACK"));
    m_done = true;
}

const char* WriteTransaction::lockingSuffix(const DbConnection& connection)
{
    return connection.isSQLite() ? "" : " FOR UPDATE";
}
