#pragma once

#include "patients/PatientRecord.h"

#include <QtGlobal>

#include <optional>

class DbConnection;
class DbError;

// Writes the Patients table for the patient file: numbering, insert/update, delete with the
// patient's rows. Every call throws DbError when the database refuses.
class PatientStore
{
public:
    explicit PatientStore(DbConnection& connection);

    // The largest PatNo + 1, or 1 when no patient has a number.
    qint64 nextPatNo() const;

    struct SaveResult
    {
        bool saved = false;    // false: the patient number is not a whole number; nothing written
        bool inserted = false; // a new row (else an update)
        qint64 patId = 0;      // the stored patient's id (from the insert itself for a new row)
        qint64 patNo = 0;      // the number stored
    };
    // Inserts the record when its id is below 1, else updates that row. `offeredPatNo` is the
    // number the new file was offered: when the record still holds it, the number is taken again
    // under the write lock, so two workstations saving at once get different numbers.
    SaveResult save(const PatientRecord& record, std::optional<qint64> offeredPatNo = std::nullopt);

    // Deletes the patient with his treatments, own payments (MainID 0 or empty), laboratory works,
    // notes, health rows, prescription lines and tooth states, all or nothing. Prescription
    // headers, tooth cards and appointments stay.
    void deletePatient(qint64 patId);

    // Deletes the patient's tooth-state row (the chart rebuilds it from the age template).
    void deleteToothState(qint64 patId);

    // A box's text as a whole number: empty gives 0, anything else that is not a whole number
    // gives nothing.
    static std::optional<qint64> wholeNumber(const QString& text);

private:
    static bool isDeadlock(const DbError& error);

    DbConnection& m_db;
};
