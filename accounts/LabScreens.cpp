/*
 * Both laboratory screens need nothing but a parent widget, so a small function that creates the
 * widget on demand is stored under each screen's name.
 */
#include "accounts/LabScreens.h"

#include "accounts/TfrmLabAcc.h"
#include "accounts/TfrmLabEdit.h"
#include "data/ScreenOpener.h"

void registerLabScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmLabAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmLabAcc(parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmLabEdit"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmLabEdit(parent); });
}
