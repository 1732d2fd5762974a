#pragma once

#include "chart/rules/PrescriptionStore.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class DbConnection;

// The writes behind the prescription screen: prescription headers (MedHed), their drug lines (Med)
// copied from the drug list (MainMed). Kept apart from the window so it can be tested without one.
// Statements throw DbError unless said otherwise.
class PrescriptionBook
{
public:
    PrescriptionBook(DbConnection& db, PrescriptionPatient patient);

    // The next prescription number: one above the patient's largest (PrescriptionStore).
    int nextNumber();
    // Adds a prescription dated today with the given notes, marks the patient as the current one;
    // returns the new MedHed ID (PrescriptionStore::newPrescription, under the write lock).
    qint64 addPrescription(const QString& notes);
    // The ID of the patient's last prescription, 0 when he has none.
    qint64 lastPrescription();
    // Copies one drug of the drug list into a prescription, dated lineDate. When prescriptionId is
    // below 1 a prescription with the notes `newNotes` is made with the line in one change, but only
    // when mayAdd. Returns the prescription used, or 0 when nothing was copied; throws DbError when
    // the write failed, and never leaves a half-written line or an empty new prescription.
    qint64 copyDrug(qint64 drugId, qint64 prescriptionId, const QDateTime& lineDate, bool mayAdd,
                    const QString& newNotes = {});
    // Deletes a prescription and its lines together.
    void deletePrescription(qint64 prescriptionId);
    // Stores the notes of a prescription; false when it is no longer there.
    bool saveNotes(qint64 prescriptionId, const QString& notes);

private:
    DbConnection& m_db;
    PrescriptionPatient m_patient;
};
