/*
 * Each summary screen needs only a parent widget, so its name is stored with a function that
 * builds a new one whenever that function is called.
 */
#include "accounts/SummaryScreens.h"

#include "accounts/TfrmSumAcc.h"
#include "accounts/TfrmSumPat.h"
#include "data/ScreenOpener.h"

void registerSummaryScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmSumPat"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmSumPat(parent); });
    ScreenRegistry::instance().add(QStringLiteral("TfrmSumAcc"),
                                   [](QWidget* parent) -> QWidget* { return new TfrmSumAcc(parent); });
}
