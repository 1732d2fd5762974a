#pragma once

#include <QString>

class SecretStore;

// The two settings files live in the program folder.
namespace SettingsFiles {
QString mainIni();           // <program folder>/Main.ini
QString connectionDefs();    // <program folder>/FDConnectionDefs.ini
inline QString connectionSection() { return QStringLiteral("ConnectionDef1"); }

// Where the password of a server database is kept (never in FDConnectionDefs.ini): the user's
// keyring, unless a test installed another (not owned); without a keyring service, the private
// file ServerPassword.ini of the program folder.
SecretStore& serverKeyring();
void setServerKeyring(SecretStore* keyring);
} // namespace SettingsFiles
