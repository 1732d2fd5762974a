/*
 * Runs a test's SQL and ends the process through qFatal on a failure, so callers need no checks of
 * their own. Everything passes through run(), which prepares and binds only when there are values;
 * rowsOf() builds on count(), and count() on scalar().
 */
#include "tests/support/TestSql.h"

#include "platform/db/DbConnection.h"
#include "tests/support/TestProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

[[noreturn]] void failed(const QString& sql, const QString& why)
{
    qFatal("The test's statement failed: %s\n%s", qPrintable(sql), qPrintable(why));
}

[[noreturn]] void failed(const QString& sql, const QSqlQuery& query)
{
    failed(sql, query.lastError().text());
}

QSqlQuery run(const SqlTarget& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery query(db.database());
    if (params.positional().isEmpty() && params.named().isEmpty()) {
        if (!query.exec(sql))
            failed(sql, query);
        return query;
    }
    if (!query.prepare(sql))
        failed(sql, query);
    for (const QVariant& value : params.positional())
        query.addBindValue(value);
    // Names come without their colon: the key "P" is bound as ":P".
    for (auto it = params.named().constBegin(); it != params.named().constEnd(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        failed(sql, query);
    return query;
}

} // namespace

SqlTarget::SqlTarget(const TestProgramFolder& fixture)
    : m_database(fixture.database())
{
}

SqlTarget::SqlTarget(const DbConnection& connection)
    : m_database(connection.database())
{
}

bool exec(SqlTarget db, const QString& sql, const SqlParams& params)
{
    run(db, sql, params);
    return true;
}

QVariant scalar(SqlTarget db, const QString& sql, const SqlParams& params)
{
    QSqlQuery query = run(db, sql, params);
    // Only a missing row stops the test. A row holding SQL NULL is returned, as from Max() over no
    // rows.
    if (!query.next())
        failed(sql, QStringLiteral("it found no row"));
    return query.value(0);
}

int count(SqlTarget db, const QString& sql, const SqlParams& params)
{
    return scalar(db, sql, params).toInt();
}

int rowsOf(SqlTarget db, const QString& table, const QString& where, const SqlParams& params)
{
    QString sql = QStringLiteral("Select Count(*) From ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" Where ") + where;
    return count(db, sql, params);
}

// One loop fills all three lists, so fields and values stay in step. The map sorts by field name:
// PatNo and FirstName give "(FirstName, PatNo) Values (?, ?)". Table and field names go into the
// text unquoted.
qint64 insertRow(SqlTarget db, const QString& table, const QVariantMap& values)
{
    QStringList fields;
    QStringList marks;
    QVariantList ordered;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        fields << it.key();
        marks << QStringLiteral("?");
        ordered << it.value();
    }
    const QString sql = QStringLiteral("Insert Into %1 (%2) Values (%3)")
                            .arg(table, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return run(db, sql, ordered).lastInsertId().toLongLong();
}
