/*
 * Two screen names are each tied to a function that builds a new widget under the given parent, so
 * a screen is made only when its function is called.
 */
#include "accounts/CashScreens.h"

#include "accounts/TfrmClinicAcc.h"
#include "accounts/TfrmDayAcc.h"
#include "data/ScreenOpener.h"

void registerCashScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmClinicAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmClinicAcc(parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmDayAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmDayAcc(parent); });
}
