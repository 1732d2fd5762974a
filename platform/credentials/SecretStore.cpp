/*
 * Passes each keyring request to a RememberedPassword built for that one call from the stored
 * service and time limit, with the key in the place of the user name.
 */
#include "platform/credentials/SecretStore.h"

#include "platform/credentials/RememberedPassword.h"

KeyringSecretStore::KeyringSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs)
{
}

bool KeyringSecretStore::store(const QString& key, const QString& secret)
{
    RememberedPassword keyring(m_service, m_timeoutMs);
    const bool stored = keyring.store(key, secret);
    // The helper ends with this call, so its reason is copied out; a success overwrites an older
    // failure.
    m_lastError = keyring.lastError();
    return stored;
}

QString KeyringSecretStore::read(const QString& key)
{
    RememberedPassword keyring(m_service, m_timeoutMs);
    const QString secret = keyring.read(key);
    m_lastError = keyring.lastError();
    return secret;
}

bool KeyringSecretStore::forget(const QString& key)
{
    RememberedPassword keyring(m_service, m_timeoutMs);
    const bool forgotten = keyring.forget(key);
    m_lastError = keyring.lastError();
    return forgotten;
}
