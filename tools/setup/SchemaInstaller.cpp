/*
 * Fills an empty database with the schema and then the reference data. The driver name picks the
 * engine, which decides the SQL text and how much one transaction can cover. All statements are
 * loaded and translated before the first one runs, so an unreadable file or unknown schema word
 * leaves the database unchanged.
 */
#include "tools/setup/SchemaInstaller.h"

#include "tools/setup/DatabaseScripts.h"

#include <QSqlError>
#include <QSqlQuery>

SchemaInstaller::SchemaInstaller(const QSqlDatabase& database) : m_database(database) {}

bool SchemaInstaller::hasTables() const
{
    // Views count too, so a database holding nothing but views is also refused.
    return !m_database.tables(QSql::Tables).isEmpty() || !m_database.tables(QSql::Views).isEmpty();
}

bool SchemaInstaller::install()
{
    m_error.clear();
    SqlEngine engine;
    // `engine` has a value only after engineOfDriver() returned true; the test leaves the function
    // otherwise.
    if (!m_database.isOpen() || !SchemaDialect::engineOfDriver(m_database.driverName(), &engine)) {
        m_error = QStringLiteral("the database is not open on SQLite or MariaDB");
        return false;
    }
    if (hasTables()) {
        m_error = QStringLiteral("the database already holds tables; nothing was changed");
        return false;
    }
    const QStringList schema = DatabaseScripts::schemaStatements(engine, &m_error);
    if (schema.isEmpty())
        return false;
    // An empty list is allowed here, so the error text decides. That works because it was cleared
    // at the start.
    const QStringList reference = DatabaseScripts::referenceStatements(&m_error);
    if (!m_error.isEmpty())
        return false;

    if (engine == SqlEngine::SQLite) {
        // SQLite's DDL is transactional: all or nothing.
        if (!m_database.transaction()) {
            m_error = m_database.lastError().text();
            return false;
        }
        if (!run(schema) || !run(reference)) {
            m_database.rollback();
            return false;
        }
        if (!m_database.commit()) {
            m_error = m_database.lastError().text();
            m_database.rollback();
            return false;
        }
        return true;
    }

    // MariaDB commits each CREATE by itself; the rows still go in together.
    if (!run(schema))
        return false;
    // Opened only after the schema, whose statements would commit it. If one of them fails, the
    // tables made before it remain and hasTables() refuses the next attempt.
    if (!m_database.transaction()) {
        m_error = m_database.lastError().text();
        return false;
    }
    if (!run(reference)) {
        m_database.rollback();
        return false;
    }
    if (!m_database.commit()) {
        m_error = m_database.lastError().text();
        m_database.rollback();
        return false;
    }
    return true;
}

// Stops at the first failing statement and leaves the rollback to install().
bool SchemaInstaller::run(const QStringList& statements)
{
    QSqlQuery query(m_database);
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            // Quotes at most 200 characters of the statement, with its line breaks and runs of
            // blanks folded into single spaces.
            m_error = QStringLiteral("%1\nin: %2")
                          .arg(query.lastError().text(), statement.left(200).simplified());
            return false;
        }
    }
    return true;
}
