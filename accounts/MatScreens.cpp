/*
 * Stores, under the screen's name, a function that builds it for a given parent.
 */
#include "accounts/MatScreens.h"

#include "accounts/TfrmMatAcc.h"
#include "data/ScreenOpener.h"

void registerMatScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmMatAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmMatAcc(parent); });
}
