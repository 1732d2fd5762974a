#pragma once

#include "app/Screens.h"
#include "data/ScreenOpener.h"
#include "data/ScreenTable.h"

// While one lives, every screen opens with the program's own window (app/Screens.cpp); afterwards
// none is registered, so that later tests of the same executable start without them. For tests
// that link the program's screens.
//     ProgramScreens screens;
//     ScreenOpener::instance().open(QStringLiteral("TfrmDent"));
class ProgramScreens
{
public:
    ProgramScreens() { registerScreens(ScreenRegistry::instance()); }
    ~ProgramScreens()
    {
        for (const ScreenDescription& screen : ScreenTable::all())
            ScreenRegistry::instance().remove(screen.className);
    }
    ProgramScreens(const ProgramScreens&) = delete;
    ProgramScreens& operator=(const ProgramScreens&) = delete;
};
