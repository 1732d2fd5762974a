#include "accounts/AccountScreens.h"

#include "accounts/TfrmAddPayment.h"
#include "accounts/TfrmPatAcc.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"

namespace {
// The current patient of the data module, as a record dialog keeps it.
RecordPatient currentPatient()
{
    RecordPatient patient;
    Dataset* patients = frmGlobals()->FDQueryPatients;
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

void registerAccountScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmAddPayment"), [](QWidget* parent) -> QWidget* {
        return new TfrmAddPayment(*frmGlobals()->FDMyCN, currentPatient(), parent);
    });
    ScreenRegistry::instance().add(QStringLiteral("TfrmPatAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmPatAcc(parent); });
}
