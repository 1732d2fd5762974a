/*
 * Registers a uniquely named connection on construction and unregisters it at scope end; opening
 * it is left to the caller.
 */
#include "tools/setup/ScopedConnection.h"

#include <QCoreApplication>

#include <atomic>

ScopedConnection::ScopedConnection(const QString& qtDriver, const QString& purpose)
    : m_name(uniqueName(purpose)), m_database(QSqlDatabase::addDatabase(qtDriver, m_name))
{
}

ScopedConnection::~ScopedConnection()
{
    m_database.close();
    // Qt wants no handle left on a connection when its name is removed.
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString ScopedConnection::uniqueName(const QString& purpose)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("%1-%2-%3")
        .arg(purpose)
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}
