/*
 * Registers a factory that builds the appointment book; the shared connection is looked up when
 * the factory runs, and without one it returns null.
 */
#include "patients/AppointmentScreens.h"

#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "patients/TfrmAppointment.h"
#include "platform/db/DbConnection.h"

void registerAppointmentScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmAppointment"), [](QWidget* parent) -> QWidget* {
        TfrmGlobals* globals = frmGlobals();
        if (!globals || !globals->FDMyCN)
            return nullptr;
        return new TfrmAppointment(*globals->FDMyCN, parent);
    });
}
