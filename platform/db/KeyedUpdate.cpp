/*
 * Turns an update whose row count comes back zero into an exception: the statement runs first and
 * the check follows, so the throw itself undoes nothing.
 */
#include "platform/db/KeyedUpdate.h"

#include "platform/db/DbError.h"

namespace KeyedUpdate {

ExecResult run(DbConnection& connection, const QString& sql, const QVariantMap& params)
{
    const ExecResult result = connection.exec(sql, params);
    requireRow(result);
    return result;
}

void requireRow(const ExecResult& result)
{
    if (result.rowsAffected == 0)
        throw DbError(rowGoneMessage());
}

QString rowGoneMessage()
{
    return QStringLiteral("هذا السجل لم يعد موجوداً في قاعدة البيانات (ربما حذف من جهاز آخر)، ولم يتم الحفظ");
}

} // namespace KeyedUpdate
