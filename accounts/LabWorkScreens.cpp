/*
 * Ties the dialog's name to makeRecordDialog, which supplies its constructor's arguments.
 */
#include "accounts/LabWorkScreens.h"

#include "accounts/TfrmAddLab.h"
#include "data/ScreenOpener.h"

void registerLabWorkScreen()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmAddLab"), makeRecordDialog<TfrmAddLab>);
}
