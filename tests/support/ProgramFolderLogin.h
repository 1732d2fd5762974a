#pragma once

#include "data/LoginValues.h"
#include "tests/support/TestProgramFolder.h"

// Makes a fresh test folder the one the screens run in: its connection settings written, the
// program folder set, and the login values of a logged-in user (user 3 at clinic 1). For tests
// that link the data module. False when the connection settings could not be written.
inline bool useAsProgramFolder(TestProgramFolder& folder)
{
    if (!folder.writeConnectionDefs())
        return false;
    setProgramFolder(folder.folder());
    G().GDatabase = folder.databaseName();
    G().GDriverID = folder.driverId();
    G().GServer = folder.server();
    G().GExePath = folder.folder() + QLatin1Char('/');
    G().GRepPath = folder.folder() + QLatin1Char('/');
    G().GUserID = 3;
    G().GClinicID = 1;
    return true;
}
