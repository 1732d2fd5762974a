#include "chart/ToothCardScreens.h"

#include "chart/TfrmAddToothInfo.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"

namespace {
// The current patient of the data module, as the card keeps it.
RecordPatient currentPatient(const TfrmGlobals& globals)
{
    RecordPatient patient;
    Dataset* patients = globals.FDQueryPatients;
    if (!patients || patients->currentRow() < 0)
        return patient;
    patient.patId = patients->asInt(QStringLiteral("PatID"));
    patient.patNo = patients->asInt(QStringLiteral("PatNo"));
    patient.firstName = patients->asString(QStringLiteral("FirstName"));
    patient.lastName = patients->asString(QStringLiteral("LastName"));
    patient.hasFirstName = !patients->isNull(QStringLiteral("FirstName"));
    patient.hasLastName = !patients->isNull(QStringLiteral("LastName"));
    return patient;
}
} // namespace

void registerToothCardScreen()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmAddToothInfo"), [](QWidget* parent) -> QWidget* {
        TfrmGlobals* globals = frmGlobals();
        if (!globals || !globals->FDMyCN)
            return nullptr; // no data module yet: there is nothing to show

        return new TfrmAddToothInfo(*globals->FDMyCN, currentPatient(*globals), parent);
    });
}
