#include "chart/PrescriptionScreens.h"

#include "chart/TfrmMed.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlDates.h"

#include <exception>

PrescriptionBook::PrescriptionBook(DbConnection& db, PrescriptionPatient patient)
    : m_db(db)
    , m_patient(std::move(patient))
{
}

int PrescriptionBook::nextNumber()
{
    // Above the largest number rather than the count: after a deletion the count names a number
    // that is still in use.
    return m_db.scalar(QStringLiteral("Select Max(ListID) From MedHed Where PatID=:PatID"), {{"PatID", m_patient.patId}})
               .toInt()
        + 1;
}

qint64 PrescriptionBook::addPrescription(const QString& notes)
{
    // The prescription and the patient's opened stamp go together.
    const QVariant today = SqlDates::toDb(QDate::currentDate());
    TransactionScope transaction(m_db);
    const qint64 id = m_db
                          .exec(QStringLiteral("INSERT INTO MedHed ( ListID,Notes,ListDate,Date,PatID,PatName) values "
                                               "(:ListID,:Notes,:ListDate,:Date,:PatID,:PatName)"),
                                {{"ListID", nextNumber()},
                                 {"Notes", notes},
                                 {"ListDate", today},
                                 {"Date", today},
                                 {"PatID", m_patient.patId},
                                 {"PatName", m_patient.firstName + QLatin1Char(' ') + m_patient.lastName}})
                          .lastInsertId.toLongLong();
    TfrmGlobals::stampPatientDate(m_db, m_patient.patId);
    transaction.commit();
    return id;
}

qint64 PrescriptionBook::lastPrescription()
{
    return m_db.scalar(QStringLiteral("Select Max(ID) From MedHed Where PatID=:PatID"), {{"PatID", m_patient.patId}})
        .toLongLong();
}

qint64 PrescriptionBook::copyDrug(qint64 drugId, qint64 prescriptionId, const QDateTime& lineDate, bool mayAdd)
{
    try {
        if (prescriptionId < 1) {
            if (!mayAdd)
                return 0;
            prescriptionId = addPrescription(QString());
        }
        // One statement copies the whole line, so a drug that cannot be read leaves no line behind.
        const int copied = m_db
                               .exec(QStringLiteral("Insert Into Med (MedName, Code, MedDesc, Notes, DispKind, PatID, "
                                                    "PatNo, PatName, ListID, Date, DrNo) Select MedName, MedCom, MedDesc, "
                                                    "MedNotes, DispKind, :PatID, :PatNo, :PatName, :ListID, :Date, :DrNo "
                                                    "From MainMed Where ID=:DrugID"),
                                     {{"PatID", m_patient.patId},
                                      {"PatNo", m_patient.patNo},
                                      {"PatName", m_patient.firstName},
                                      {"ListID", prescriptionId},
                                      {"Date", SqlDates::toDb(lineDate)},
                                      {"DrNo", G().GDrNo},
                                      {"DrugID", drugId}})
                               .rowsAffected;
        return copied > 0 ? prescriptionId : 0;
    } catch (const std::exception&) {
        return 0; // copying is quiet by design: the user simply sees no new line
    }
}

void PrescriptionBook::deletePrescription(qint64 prescriptionId)
{
    if (prescriptionId < 1)
        return;
    TransactionScope transaction(m_db);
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

void registerPrescriptionScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmMed"), [](QWidget* parent) -> QWidget* { return new TfrmMed(parent); });
}
