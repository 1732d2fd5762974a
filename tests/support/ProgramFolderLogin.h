#pragma once

#include "data/LoginValues.h"
#include "tests/support/TestProgramFolder.h"

// Who is logged in once a test folder is the program's: nobody (the login values as at start-up),
// or a clinic's user (user 3 at clinic 1).
enum class TestLogin { Nobody, ClinicUser };

// Makes a fresh test folder the one the screens run in, for tests that link the data module: the
// login values put back as at start-up, the folder's connection settings written, the program
// folder set, the database settings and every folder the program reads (its own, the reports',
// the photographs') at the test folder, then the login `login` says. False when the connection
// settings could not be written.
inline bool useAsProgramFolder(const TestProgramFolder& folder, TestLogin login = TestLogin::ClinicUser)
{
    resetLoginValues();
    if (!folder.writeConnectionDefs())
        return false;
    setProgramFolder(folder.folder());
    LoginValues& g = G();
    g.GDatabase = folder.databaseName();
    g.GDriverID = folder.driverId();
    g.GServer = folder.server();
    g.GExePath = folder.folder() + QLatin1Char('/');
    g.GRepPath = g.GExePath;
    g.GLibPath = g.GExePath;
    if (login == TestLogin::ClinicUser) {
        g.GUserID = 3;
        g.GClinicID = 1;
    }
    return true;
}
