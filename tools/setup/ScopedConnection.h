#pragma once

#include <QSqlDatabase>
#include <QString>

// A Qt database connection under a name of its own, closed and removed again when the scope ends.
class ScopedConnection
{
public:
    // `qtDriver` "QSQLITE" or "QMYSQL"; the name is made unique from `purpose`.
    ScopedConnection(const QString& qtDriver, const QString& purpose);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QSqlDatabase& database() { return m_database; }
    QString name() const { return m_name; }

    static QString uniqueName(const QString& purpose);

private:
    QString m_name;
    QSqlDatabase m_database;
};
