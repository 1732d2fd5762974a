/*
 * Hands out one password keeper for the process: the one set through setPasswordKeeper(), or a
 * keyring-backed default built on first use. The keyring keeper holds no state and forwards each
 * call to a fresh RememberedPassword.
 */
#include "shell/PasswordKeeper.h"

#include "platform/credentials/RememberedPassword.h"

namespace {
PasswordKeeper*& installed()
{
    static PasswordKeeper* keeper = nullptr;
    return keeper;
}

PasswordKeeper& defaultKeeper()
{
    static KeyringPasswordKeeper keeper;
    return keeper;
}
} // namespace

PasswordKeeper& passwordKeeper()
{
    PasswordKeeper* keeper = installed();
    return keeper ? *keeper : defaultKeeper();
}

// Passing nullptr brings the default keeper back; the pointer must outlive its use here.
void setPasswordKeeper(PasswordKeeper* keeper)
{
    installed() = keeper;
}

bool KeyringPasswordKeeper::store(const QString& userName, const QString& password)
{
    return RememberedPassword().store(userName, password);
}

QString KeyringPasswordKeeper::read(const QString& userName)
{
    return RememberedPassword().read(userName);
}

void KeyringPasswordKeeper::forget(const QString& userName)
{
    RememberedPassword().forget(userName);
}
