#pragma once

#include "tools/setup/MySqlServer.h"

#include <QString>

class SecretStore;

// Points a program folder at a database on a MariaDB server: FDConnectionDefs.ini
// [ConnectionDef1] gets DriverID "MySQL", Server, Database and User_Name, and never the password.
// The password goes into the user's keyring; where no keyring service runs it goes into the
// folder's ServerPassword.ini, readable by its owner only, and note() says so.
class ServerFolderSettings
{
public:
    ServerFolderSettings(QString folder, SecretStore& keyring);

    bool write(const ServerLogin& login, const QString& databaseName);

    QString note() const { return m_note; }
    QString errorText() const { return m_error; }

private:
    QString m_folder;
    SecretStore& m_keyring;
    QString m_note;
    QString m_error;
};
