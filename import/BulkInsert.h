#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>
#include <string>
#include <vector>

class DbConnection;
struct sqlite3_stmt;

// A prepared insert that a bulk load runs many times, each time with all its placeholders' values.
// On SQLite the values go to SQLite's own statement (QtSql formats and looks up a placeholder name
// for every value it binds by position, which costs more than the insert itself); they are stored
// as QtSql's SQLite driver stores them: an invalid value and a null text as NULL, whole numbers and
// flags as integers, doubles as reals, a QByteArray as a blob, a text as its text; a value of any
// other type is refused (DbError). On a server it is a QSqlQuery.
class BulkInsert
{
public:
    // Throws DbError when the statement cannot be prepared.
    BulkInsert(DbConnection& db, const QString& sql);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // Binds `values` to the placeholders in their order and runs the insert; false with
    // lastError() when the database refused it.
    bool exec(const QVariantList& values);
    // The same a value at a time: bind() every placeholder (`index` from 0; the value need not
    // outlive the call), then run(). Throws DbError when a placeholder was left out.
    void bind(int index, const QVariant& value);
    bool run();
    QString lastError() const { return m_error; }

private:
    DbConnection& m_db;
    sqlite3_stmt* m_statement = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    int m_placeholders = 0;
    int m_bound = 0;                 // placeholders bound since the last run
    std::vector<std::string> m_text; // each placeholder's text as UTF-8, kept from row to row
    QString m_error;
};
