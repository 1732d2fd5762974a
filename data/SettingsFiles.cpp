/*
 * Builds the paths of the two settings files from the program folder and hands out the store for
 * the server password. An installed store takes precedence over the built-in keyring store, and
 * installing nullptr brings the built-in one back.
 */
#include "data/SettingsFiles.h"

#include "data/LoginValues.h"
#include "platform/credentials/SecretStore.h"
#include "platform/credentials/ServerPasswordStore.h"

#include <QDir>

QString SettingsFiles::mainIni()
{
    return QDir(programFolder()).filePath(QStringLiteral("Main.ini"));
}

QString SettingsFiles::connectionDefs()
{
    return QDir(programFolder()).filePath(QStringLiteral("FDConnectionDefs.ini"));
}

namespace {
SecretStore*& installedKeyring()
{
    static SecretStore* keyring = nullptr;
    return keyring;
}
} // namespace

SecretStore& SettingsFiles::serverKeyring()
{
    static KeyringSecretStore keyring(ServerPasswordStore::keyringService());
    SecretStore* installed = installedKeyring();
    return installed ? *installed : keyring;
}

void SettingsFiles::setServerKeyring(SecretStore* keyring)
{
    installedKeyring() = keyring;
}
