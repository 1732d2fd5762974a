/*
 * Adds a laboratory, and deletes one together with its price rows and, if asked, its works. The
 * deletion runs as a single transaction that commits only after the laboratory's own row has been
 * found and removed.
 */
#include "accounts/rules/LaboratoryRules.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/WriteTransaction.h"

namespace LaboratoryRules {

qint64 addLaboratory(DbConnection& db, const QString& name)
{
    const ExecResult r = db.exec(QStringLiteral("INSERT INTO Labs ( LabName) values (:LabName)"),
                                 {{QStringLiteral("LabName"), name}});
    bool ok = false;
    const qint64 id = r.lastInsertId.toLongLong(&ok);
    // An id that is not a number, or is below 1, is treated as a failure, so the caller never
    // receives an unusable key.
    if (!ok || id < 1)
        throw DbError(QStringLiteral("لم تعد قاعدة البيانات رقم المخبر الجديد"));
    return id;
}

int deleteLaboratory(DbConnection& db, qint64 labId, Works works)
{
    const QVariantMap p{{QStringLiteral("ID"), labId}};
    WriteTransaction transaction(db);
    const int deletedWorks =
        works == Works::Delete ? db.exec(QStringLiteral("Delete From Works Where LabID=:ID"), p).rowsAffected : 0;
    db.exec(QStringLiteral("Delete From LabEdit Where LabID=:ID"), p);
    // Checked last: throwing here skips commit(), so the works and price rows deleted just above
    // are not lost when the laboratory no longer exists.
    if (db.exec(QStringLiteral("Delete From Labs Where ID=:ID"), p).rowsAffected != 1)
        throw DbError(QStringLiteral("لم يعد هذا المخبر موجوداً في قاعدة البيانات"));
    transaction.commit();
    return deletedWorks;
}

} // namespace LaboratoryRules
