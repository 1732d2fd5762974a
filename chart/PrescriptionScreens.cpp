/*
 * Forwards numbering, adding and copying to a PrescriptionStore built for each call from the
 * connection and the patient, and runs its own SQL for the last ID, for deletion and for the
 * notes. The connection is held by reference, so it must outlive the book.
 */
#include "chart/PrescriptionScreens.h"

#include "data/LoginValues.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"
#include "platform/db/WriteTransaction.h"

#include <exception>

PrescriptionBook::PrescriptionBook(DbConnection& db, PrescriptionPatient patient)
    : m_db(db)
    , m_patient(std::move(patient))
{
}

int PrescriptionBook::nextNumber()
{
    return PrescriptionStore(m_db, m_patient).nextNumber();
}

qint64 PrescriptionBook::addPrescription(const QString& notes)
{
    return PrescriptionStore(m_db, m_patient).newPrescription(notes);
}

qint64 PrescriptionBook::lastPrescription()
{
    // Max over no rows gives a null value, which toLongLong turns into 0.
    return m_db.scalar(QStringLiteral("Select Max(ID) From MedHed Where PatID=:PatID"), {{"PatID", m_patient.patId}})
        .toLongLong();
}

qint64 PrescriptionBook::copyDrug(qint64 drugId, qint64 prescriptionId, const QDateTime& lineDate, bool mayAdd,
                                  const QString& newNotes)
{
    return PrescriptionStore(m_db, m_patient).copyDrug(drugId, prescriptionId, lineDate, G().GDrNo, mayAdd, newNotes);
}

void PrescriptionBook::deletePrescription(qint64 prescriptionId)
{
    // An ID below 1 means no prescription, which matches the 0 that lastPrescription gives for a
    // patient without one.
    if (prescriptionId < 1)
        return;
    WriteTransaction transaction(m_db);
    m_db.exec(QStringLiteral("Delete From MedHed Where ID=:ID"), {{"ID", prescriptionId}});
    m_db.exec(QStringLiteral("Delete From Med Where ListID=:ID"), {{"ID", prescriptionId}});
    transaction.commit();
}

bool PrescriptionBook::saveNotes(qint64 prescriptionId, const QString& notes)
{
    if (prescriptionId < 1)
        return false;
    return m_db.exec(QStringLiteral("Update MedHed Set Notes=:Notes Where ID=:ID"), {{"Notes", notes}, {"ID", prescriptionId}})
               .rowsAffected
        > 0;
}
