#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

class DbConnection;
class TestProgramFolder;

// Statements a test runs on its database to lay out its rows and to read back what the code under
// test wrote:
//
//     const qint64 lina = insertRow(fixture, "Patients", {{"PatNo", 1}, {"FirstName", "Lina"}});
//     exec(fixture, "Update Patients Set Sub2=? Where PatID=?", {sub2, lina});
//     QCOMPARE(count(*db, "Select Count(Distinct PatID) From Notes Where Date>=:D", {{"D", day}}), 2);
//     QCOMPARE(rowsOf(fixture, "Notes", "PatID=?", {lina}), 1);
//     QCOMPARE(scalar(fixture, "Select Sub2 From Patients Where PatID=?", {lina}).toString(), sub2);
//
// A statement that fails, or a read that finds no row, stops the test program with the statement
// and the database's error: a fixture that could not be laid out, or a row that is not there, must
// never let a test pass on a value that was never read.

// The database a statement runs on: a fixture's, a program connection's or any open Qt one.
class SqlTarget
{
public:
    SqlTarget(const QSqlDatabase& database) : m_database(database) {}
    SqlTarget(const TestProgramFolder& fixture);
    SqlTarget(const DbConnection& connection);
    const QSqlDatabase& database() const { return m_database; }

private:
    QSqlDatabase m_database;
};

// The values of a statement's placeholders: in order for "?" ({lina, 3}), or by name for ":P"
// ({{"P", lina}}, the names without their colon).
class SqlParams
{
public:
    SqlParams() = default;
    SqlParams(std::initializer_list<QVariant> values) : m_positional(values) {}
    SqlParams(std::initializer_list<std::pair<QString, QVariant>> named) : m_named(named) {}
    SqlParams(const QVariantList& values) : m_positional(values) {}
    SqlParams(const QVariantMap& named) : m_named(named) {}
    const QVariantList& positional() const { return m_positional; }
    const QVariantMap& named() const { return m_named; }

private:
    QVariantList m_positional;
    QVariantMap m_named;
};

// Runs a statement that returns no rows (true, as it stops the test program otherwise).
bool exec(SqlTarget db, const QString& sql, const SqlParams& params = {});
// The first column of the first row (null for SQL NULL).
QVariant scalar(SqlTarget db, const QString& sql, const SqlParams& params = {});
// The first column of the first row as a number, for counts ("Select Count(*) From ...").
int count(SqlTarget db, const QString& sql, const SqlParams& params = {});
// The rows of `table`, or those of them that `where` holds for ("PatID=?").
int rowsOf(SqlTarget db, const QString& table, const QString& where = {}, const SqlParams& params = {});
// Inserts one row of `values` (field name -> value) into `table`; returns the key it was given.
qint64 insertRow(SqlTarget db, const QString& table, const QVariantMap& values);
