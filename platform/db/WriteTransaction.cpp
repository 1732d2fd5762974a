#include "platform/db/WriteTransaction.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"

WriteTransaction::WriteTransaction(DbConnection& connection)
    : m_db(connection)
{
    // Through the connection, so that it nests with TransactionScope (a raw BEGIN inside an open
    // transaction fails on SQLite and silently commits the outer one on MariaDB).
    m_db.beginTransaction(DbConnection::TransactionKind::WriteLock);
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (const DbError& error) {
        // the connection is gone; nothing was committed
        qCInfo(lcDb) << "rollback failed:" << error.what();
    }
}

void WriteTransaction::commit()
{
    m_done = true;
    m_db.commit(); // a failed commit is rolled back by the connection
}

void WriteTransaction::rollback()
{
    m_done = true;
    m_db.rollback();
}

const char* WriteTransaction::lockingSuffix(const DbConnection&)
{
    // The transaction's own lock (SQLite's write lock, the server's named lock) already keeps
    // other write-locked transactions out; row locks would only add deadlocks.
    return "";
}
