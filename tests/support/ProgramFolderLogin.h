#pragma once

#include "data/LoginValues.h"
#include "platform/db/SqlDates.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

// How far the program has come once a test folder is its folder: not started (only the folder
// and its settings file, for the start-up to read), started with nobody logged in, or with a
// clinic's user logged in (user 3 at clinic 1).
enum class ProgramStage { BeforeStartUp, NobodyLoggedIn, ClinicUserLoggedIn };

// Makes a fresh test folder the one the screens run in, for tests that link the data module: the
// login values put back as at start-up, the folder's connection settings written and the program
// folder set; once started, the database settings and every folder the program reads (its own, the
// reports', the photographs') at the test folder, and the login of `stage`. False when the
// connection settings could not be written.
inline bool useAsProgramFolder(const TestProgramFolder& folder,
                               ProgramStage stage = ProgramStage::ClinicUserLoggedIn)
{
    resetLoginValues();
    if (!folder.writeConnectionDefs())
        return false;
    setProgramFolder(folder.folder());
    if (stage == ProgramStage::BeforeStartUp)
        return true;
    LoginValues& g = G();
    g.GDatabase = folder.databaseName();
    g.GDriverID = folder.driverId();
    g.GServer = folder.server();
    g.GExePath = folder.folder() + QLatin1Char('/');
    g.GRepPath = g.GExePath;
    g.GLibPath = g.GExePath;
    if (stage == ProgramStage::ClinicUserLoggedIn) {
        g.GUserID = 3;
        g.GClinicID = 1;
    }
    return true;
}

// Adds the patient a test's screens open on: number 12, Rana Haddad, her file stamped 2 January
// 2026 at 9:00. Returns her PatID.
inline qint64 addSamplePatient(SqlTarget db)
{
    return insertRow(db, QStringLiteral("Patients"),
                     {{QStringLiteral("PatNo"), 12},
                      {QStringLiteral("FirstName"), QStringLiteral("Rana")},
                      {QStringLiteral("LastName"), QStringLiteral("Haddad")},
                      {QStringLiteral("Date"), SqlDates::toDb(QDateTime(QDate(2026, 1, 2), QTime(9, 0)))}});
}

// useAsProgramFolder with nobody logged in and the sample patient added: her PatID, or 0 when the
// connection settings could not be written.
inline qint64 useAsProgramFolderWithPatient(const TestProgramFolder& folder)
{
    return useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn) ? addSamplePatient(folder) : 0;
}
