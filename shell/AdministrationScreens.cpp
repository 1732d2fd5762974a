/*
 * Registers factories for three administration screens in the shared ScreenRegistry, under string
 * keys. No screen is built at registration; a factory builds its screen when it is called, with
 * the parent passed in. Two factories need the data module's connection and return null without
 * it, and they hand their screens callbacks that re-read a shared dataset if it is open.
 */
#include "shell/AdministrationScreens.h"

#include "data/LoginValues.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "platform/db/AbstractDataset.h" // before ScreenOpener.h, whose QPointers need the full types
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "shell/TfrmAbout.h"
#include "shell/TfrmUserPer.h"
#include "shell/Tfrminfo.h"

#include <QWidget>

#include "data/ScreenOpener.h"

namespace {

// Re-reads a shared dataset of the data module when it is open.
void refreshShared(Dataset* dataset)
{
    if (dataset && dataset->isOpen())
        dataset->refresh();
}

// GRepPath wins over GDataDir; the program folder serves only when both are empty.
QString dataFolder()
{
    if (!G().GRepPath.isEmpty())
        return G().GRepPath;
    return G().GDataDir.isEmpty() ? programFolder() : G().GDataDir;
}

} // namespace

void registerAdministrationScreens()
{
    ScreenRegistry& registry = ScreenRegistry::instance();

    registry.add(QStringLiteral("TfrmUserPer"), [](QWidget* parent) -> QWidget* {
        TfrmGlobals* globals = frmGlobals();
        if (!globals || !globals->FDMyCN)
            return nullptr;
        return new TfrmUserPer(*globals->FDMyCN, SettingsFiles::mainIni(),
                               [] {
                                   // Looked up again when the callback runs, because a pointer
                                   // captured at creation could outlive the data module.
                                   if (TfrmGlobals* g = frmGlobals())
                                       refreshShared(g->FDQueryUser);
                               },
                               parent);
    });

    registry.add(QStringLiteral("Tfrminfo"), [](QWidget* parent) -> QWidget* {
        TfrmGlobals* globals = frmGlobals();
        if (!globals || !globals->FDMyCN)
            return nullptr;
        Tfrminfo::Environment env;
        env.mainIniPath = SettingsFiles::mainIni();
        // Resolved at each creation, so it follows the globals' current values.
        env.dataFolder = dataFolder();
        env.setShowDent = [](int value) { G().GShowDent = value; };
        env.headerSaved = [] {
            if (TfrmGlobals* g = frmGlobals())
                refreshShared(g->FDQuerySchool);
        };
        return new Tfrminfo(*globals->FDMyCN, env, parent);
    });

    // Needs no connection, so it has no null path.
    registry.add(QStringLiteral("TfrmAbout"), [](QWidget* parent) -> QWidget* { return new TfrmAbout(parent); });
}
