/*
 * Writes the connection settings of a program folder and stores the server password apart from
 * them. The ini file comes first, and the password is stored only once every key is written. Each
 * run clears the note and the error of the run before.
 */
#include "tools/setup/ServerFolderSettings.h"

#include "platform/credentials/ServerPasswordStore.h"
#include "platform/ini/IniFile.h"

#include <QDir>

// The keyring is held by reference and has to outlive this object.
ServerFolderSettings::ServerFolderSettings(QString folder, SecretStore& keyring)
    : m_folder(std::move(folder))
    , m_keyring(keyring)
{
}

bool ServerFolderSettings::write(const ServerLogin& login, const QString& databaseName)
{
    m_note.clear();
    m_error.clear();
    IniFile defs(QDir(m_folder).filePath(QStringLiteral("FDConnectionDefs.ini")));
    const QString section = QStringLiteral("ConnectionDef1");
    // The chain stops at the first failure, and keys written before it stay. Deleting Password
    // clears one that an earlier configuration may have left in the file.
    const bool written = defs.writeString(section, QStringLiteral("DriverID"), QStringLiteral("MySQL"))
        && defs.writeString(section, QStringLiteral("Server"), login.server)
        && defs.writeString(section, QStringLiteral("Database"), databaseName)
        && defs.writeString(section, QStringLiteral("User_Name"), login.user)
        && defs.deleteKey(section, QStringLiteral("Password"));
    if (!written) {
        m_error = defs.lastError();
        return false;
    }
    ServerPasswordStore store(m_keyring, m_folder);
    QString error;
    // The password is filed under server, user and database together; an empty result means it
    // could not be stored.
    const auto place = store.store({login.server, login.user, databaseName}, login.password, &error);
    if (!place) {
        m_error = QStringLiteral("cannot keep the server password: %1").arg(error);
        return false;
    }
    if (*place == ServerPasswordStore::Place::PrivateFile) {
        m_note = QStringLiteral("No keyring service answered (%1): the server password is kept in %2, "
                                "which only its owner can read.")
                     .arg(store.keyringError().isEmpty() ? QStringLiteral("no reason given") : store.keyringError(),
                          QDir::toNativeSeparators(store.filePath()));
    }
    return true;
}
