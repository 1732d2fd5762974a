/*
 * Ties the name "TfrmAddToothInfo" to a factory that builds that dialog.
 */
#include "chart/ToothCardScreens.h"

#include "chart/TfrmAddToothInfo.h"
#include "data/ScreenOpener.h"

void registerToothCardScreen()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmAddToothInfo"), makeRecordDialog<TfrmAddToothInfo>);
}
