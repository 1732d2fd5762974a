#pragma once

#include <QString>

// The program-wide values set at start-up and at login and read by the screens. Texts start empty,
// integers 0, flags false; they live for the whole run.
struct LoginValues
{
    // The user and clinic of the login
    QString GUserName;
    QString GPassWord;
    int GUserID = 0;
    int GClinicID = 0;
    QString GClinicName;
    QString GLoginCode; // "101" refused, "104" accepted

    // Paths and settings read when the login window is created
    QString GSiteURL;
    QString GExePath;  // program folder, with a trailing separator
    QString GDataDir;  // folder of the database file, with a trailing separator (or empty)
    QString GRepPath;  // equal to GDataDir
    QString GViewer;
    QString GLibPath;
    QString GSkinName;
    QString GDatabase;
    QString GDriverID;
    QString GServer;

    // Values other screens set and read
    QString GDrNo; // always empty
    QString GPriceList;
    int GShowDent = 0;
    int GHourCounter = 0;
    void* GSchedulerEvent = nullptr; // the scheduler event being edited (owned by the scheduler)

    // Flags
    bool GOpeningForm = false;
    bool GNewRecord = false;
    bool GStopTimer = false;
    bool GCreatingPatientCard = false;
};

// The one set of login values of the process.
LoginValues& G();

// Puts every login value back to its initial state (a fresh start; used by tests).
void resetLoginValues();

// The program folder: the folder of the executable unless overridden (tests point it at a temporary
// folder). Always an absolute path without a trailing separator.
QString programFolder();
void setProgramFolder(const QString& folder); // empty restores the executable's folder

// `folder` with exactly one trailing separator ("" stays "").
QString withTrailingSeparator(const QString& folder);
