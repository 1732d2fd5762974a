/*
 * Writes prescription headers and drug lines for the one patient given at construction, through
 * named-parameter SQL on a connection it borrows. Both public writers open a WriteTransaction,
 * call the shared header insert when they need a header, and commit as their last database step.
 * The shared insert opens no transaction itself, so it has to run inside its caller's.
 */
#include "chart/rules/PrescriptionStore.h"

#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <utility>

PrescriptionStore::PrescriptionStore(DbConnection& db, PrescriptionPatient patient)
    : m_db(db)
    , m_patient(std::move(patient))
{
}

int PrescriptionStore::nextNumber()
{
    // Max over no rows is SQL NULL, which toInt() reads as 0, so the first number is 1; with a
    // largest number of 7 the result is 8. A gap below the largest is not filled.
    const QString sql = QStringLiteral("Select Max(ListID) From MedHed Where PatID=:PatID");
    return m_db.scalar(sql, {{QStringLiteral("PatID"), m_patient.patId}}).toInt() + 1;
}

qint64 PrescriptionStore::insertPrescription(const QString& notes, const QDate& today)
{
    // The number is read and inserted by two separate statements, so the caller's transaction must
    // already be open here, or another writer could take the same number in between.
    const QVariant day = SqlDates::toDb(today);
    const QVariant id = m_db.exec(QStringLiteral("INSERT INTO MedHed ( ListID,Notes,ListDate,Date,PatID,PatName) values "
                                                 "(:ListID,:Notes,:ListDate,:Date,:PatID,:PatName)"),
                                  {{QStringLiteral("ListID"), nextNumber()},
                                   {QStringLiteral("Notes"), notes},
                                   {QStringLiteral("ListDate"), day},
                                   {QStringLiteral("Date"), day},
                                   {QStringLiteral("PatID"), m_patient.patId},
                                   {QStringLiteral("PatName"), m_patient.firstName + QLatin1Char(' ') + m_patient.lastName}})
                            .lastInsertId;
    // Throwing here skips the caller's commit, so no line can be attached to a header whose id is
    // unknown.
    if (!id.isValid() || id.toLongLong() < 1)
        throw DbError(QStringLiteral("لم تحفظ الوصفة: لم تعط قاعدة البيانات رقماً للسجل الجديد"));
    // Opened now, with the time of day: the patient opened last is the current one at the next start.
    m_db.exec(QStringLiteral("Update Patients Set Date=:P1 Where PatID=:P2 "),
              {{QStringLiteral("P1"), SqlDates::toDb(QDateTime::currentDateTime())}, {QStringLiteral("P2"), m_patient.patId}});
    return id.toLongLong();
}

qint64 PrescriptionStore::newPrescription(const QString& notes, const QDate& today)
{
    WriteTransaction transaction(m_db);
    const qint64 id = insertPrescription(notes, today);
    transaction.commit();
    return id;
}

qint64 PrescriptionStore::copyDrug(qint64 drugId, qint64 prescriptionId, const QDateTime& lineDate,
                                   const QString& drNo, bool mayAdd, const QString& newNotes, const QDate& today)
{
    // Tested before the transaction opens, so a refused call takes no lock. With an id of 1 or
    // more mayAdd plays no part.
    if (prescriptionId < 1 && !mayAdd)
        return 0;
    WriteTransaction transaction(m_db);
    // From here on the variable names the header in both cases, and the line insert and the return
    // value use it alike.
    if (prescriptionId < 1)
        prescriptionId = insertPrescription(newNotes, today);
    // One statement copies the whole line, so a drug that cannot be read leaves no line behind.
    const int copied = m_db.exec(QStringLiteral("Insert Into Med (MedName, Code, MedDesc, Notes, DispKind, PatID, "
                                                "PatNo, PatName, ListID, Date, DrNo) Select MedName, MedCom, MedDesc, "
                                                "MedNotes, DispKind, :PatID, :PatNo, :PatName, :ListID, :Date, :DrNo "
                                                "From MainMed Where ID=:DrugID"),
                                 {{QStringLiteral("PatID"), m_patient.patId},
                                  {QStringLiteral("PatNo"), m_patient.patNo},
                                  {QStringLiteral("PatName"), m_patient.firstName},
                                  {QStringLiteral("ListID"), prescriptionId},
                                  {QStringLiteral("Date"), SqlDates::toDb(lineDate)},
                                  {QStringLiteral("DrNo"), drNo},
                                  {QStringLiteral("DrugID"), drugId}})
                           .rowsAffected;
    // No affected row means that the Select found no MainMed row with this ID.
    if (copied < 1) {
        transaction.rollback(); // nor the prescription made for it
        return 0;
    }
    transaction.commit();
    return prescriptionId;
}
