#include "platform/db/WriteTransaction.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbLog.h"

WriteTransaction::WriteTransaction(DbConnection& connection)
    : m_db(connection)
{
    // Through the connection, so that transactions nest (a raw BEGIN inside an open transaction
    // fails on SQLite and silently commits the outer one on MariaDB).
    m_db.beginTransaction();
}

WriteTransaction::~WriteTransaction()
{
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (const std::exception& error) {
        // A destructor must not throw; the connection is gone and nothing was committed.
        qCInfo(lcDb) << "rollback failed:" << error.what();
    } catch (...) {
        qCInfo(lcDb) << "rollback failed";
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
