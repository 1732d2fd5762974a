#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class DbConnection;

// The patient a prescription is written for.
struct PrescriptionPatient
{
    qint64 patId = 0;
    qint64 patNo = 0;
    QString firstName;
    QString lastName;
};

// The numbered writes of prescriptions: a new prescription header (MedHed) and a drug line (Med)
// copied from the drug list (MainMed). Each runs under the database's write lock, so that two
// workstations writing for one patient never take the same number, and a new prescription made
// for its first line is stored together with that line or not at all. Throws DbError.
class PrescriptionStore
{
public:
    PrescriptionStore(DbConnection& db, PrescriptionPatient patient);

    // The next number: one above the patient's largest (1 for his first). Read it under the write
    // lock when it is to be written (newPrescription and copyDrug do).
    int nextNumber();

    // Adds a prescription dated `today` with the given notes and marks the patient as the current
    // one; returns the new MedHed ID.
    qint64 newPrescription(const QString& notes, const QDate& today = QDate::currentDate());

    // Copies drug `drugId` of the drug list into prescription `prescriptionId`, dated `lineDate`,
    // written by doctor `drNo`. When prescriptionId is below 1 a new prescription with the notes
    // `newNotes` is made for the line in the same transaction, but only when `mayAdd`. Returns the
    // prescription that holds the line, or 0 when nothing was written (no right to add one, or the
    // drug no longer exists).
    qint64 copyDrug(qint64 drugId, qint64 prescriptionId, const QDateTime& lineDate, const QString& drNo,
                    bool mayAdd, const QString& newNotes = {}, const QDate& today = QDate::currentDate());

private:
    qint64 insertPrescription(const QString& notes, const QDate& today);

    DbConnection& m_db;
    PrescriptionPatient m_patient;
};
