#pragma once

#include <QString>

class PasswordKeeper;

// What the login window's boxes start with.
struct LoginBoxValues
{
    QString userName;
    QString password;       // the remembered password, or empty
    bool remember = false;  // the remember-me box
    bool hasClinic = false; // a clinic to preselect
    int clinicId = 0;
    QString error;          // a settings error to show (empty when none)
};

// Reads and writes the settings of the start-up and the login: Main.ini [Login], [LookAndFeel],
// [Viewer], [Web] and FDConnectionDefs.ini [ConnectionDef1], both in the program folder. Reading
// sets the path and connection values of G().
class StartupSettings
{
public:
    explicit StartupSettings(PasswordKeeper& keeper);

    // Reads both files (the login window's creation). A first run without a database setting
    // gets Data.db in the program folder, written back to FDConnectionDefs.ini at once. The data
    // files of the program folder (settings, database, backups) are then made readable by their
    // owner only (or the folder's group, where the setup shared it with one).
    LoginBoxValues read();

    // After a successful login: remembers the user (and keeps the password in the keeper) when
    // `remember`, else forgets both; stores the clinic. The password never goes into Main.ini.
    void saveLogin(const QString& userName, const QString& password, bool remember, int clinicId,
                   const QString& clinicName);

    // [LookAndFeel] SkinName
    static void saveSkinName(const QString& skinName);
    // [Login] ShowDent read as an integer, default 0
    static int readShowDent();

    // The tightening step of read().
    static void protectDataFiles();

private:
    void readConnection();
    PasswordKeeper& m_keeper;
};
