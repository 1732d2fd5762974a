#include "patients/PatientScreens.h"

#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "patients/AppointmentScreens.h"
#include "patients/TfrmPatSearch.h"
#include "patients/TfrmPatientCard.h"

void registerPatientScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmPatientCard"),
                                   [](QWidget* parent) { return new TfrmPatientCard(frmGlobals(), parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmPatSearch"),
                                   [](QWidget* parent) { return new TfrmPatSearch(frmGlobals(), parent); });
    registerAppointmentScreens();
}
