/*
 * Collects what a screen is made with. The patient is read out of the patients dataset by value,
 * so the copy stays as it is when the dataset moves on.
 */
#include "data/ScreenContext.h"

#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"

RecordPatient RecordPatient::fromCurrentRow(const AbstractDataset* patients)
{
    RecordPatient patient;
    // Without a current row or a PatID field the id stays 0, and a RecordDialog that follows the
    // patients refuses to save for that id.
    if (!patients || patients->currentRow() < 0 || !patients->hasField(QStringLiteral("PatID")))
        return patient;
    patient.patId = patients->asInt(QStringLiteral("PatID"));
    if (patients->hasField(QStringLiteral("PatNo")))
        patient.patNo = patients->asInt(QStringLiteral("PatNo"));
    if (patients->hasField(QStringLiteral("FirstName"))) {
        patient.firstName = patients->asString(QStringLiteral("FirstName"));
        // Kept apart from the text because name() treats null and empty differently: first name
        // "Omar" with a null last name gives an empty string, with an empty last name "Omar ".
        patient.hasFirstName = !patients->isNull(QStringLiteral("FirstName"));
    }
    if (patients->hasField(QStringLiteral("LastName"))) {
        patient.lastName = patients->asString(QStringLiteral("LastName"));
        patient.hasLastName = !patients->isNull(QStringLiteral("LastName"));
    }
    return patient;
}

QString RecordPatient::name() const
{
    if (!hasFirstName || !hasLastName)
        return QString();
    return firstName + QLatin1Char(' ') + lastName;
}

ScreenContext ScreenContext::ofDataModule(TfrmGlobals* dataModule, QWidget* parent)
{
    ScreenContext context;
    context.dataModule = dataModule;
    context.parent = parent;
    if (dataModule) {
        context.connection = dataModule->FDMyCN;
        context.patient = RecordPatient::fromCurrentRow(dataModule->FDQueryPatients);
    }
    return context;
}

ScreenContext ScreenContext::withPatient(const RecordPatient& forPatient) const
{
    ScreenContext context = *this;
    context.patient = forPatient;
    return context;
}
