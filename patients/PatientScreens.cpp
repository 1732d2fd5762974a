/*
 * Ties window names to functions that build the windows, so registering creates none of them. Each
 * function looks up the data module and folders when its window is opened.
 */
#include "patients/PatientScreens.h"

#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "patients/AppointmentScreens.h"
#include "patients/TfrmAddDoc.h"
#include "patients/TfrmCamera.h"
#include "patients/TfrmPatSearch.h"
#include "patients/TfrmPatientCard.h"

void registerPatientScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmPatientCard"),
                                   [](QWidget* parent) { return new TfrmPatientCard(frmGlobals(), parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmPatSearch"),
                                   [](QWidget* parent) { return new TfrmPatSearch(frmGlobals(), parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmCamera"), [](QWidget* parent) { return new TfrmCamera(parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmAddDoc"), [](QWidget* parent) {
        // Evaluated at each opening, so a GExePath set after registration still counts.
        // DocumentLibrary puts its "Archive/Doc" folders under a program folder like this one.
        const QString folder = G().GExePath.isEmpty() ? programFolder() : G().GExePath;
        return new TfrmAddDoc(*frmGlobals()->FDMyCN, folder, parent);
    });
    // The appointment windows are registered by their own function, so this one call covers them
    // too.
    registerAppointmentScreens();
}
