#pragma once

#include <QString>

// A place that keeps secrets by key, away from the settings files: the user's keyring, or in
// tests a stand-in. Every failure is said by lastError() (which never holds the secret).
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // True when the store now holds `secret` under `key`.
    virtual bool store(const QString& key, const QString& secret) = 0;
    // The secret kept under `key`; empty when there is none or the store did not answer.
    virtual QString read(const QString& key) = 0;
    // True when nothing is kept under `key` any more.
    virtual bool forget(const QString& key) = 0;
    virtual QString lastError() const = 0;
};

// The desktop's keyring (Secret Service through QtKeychain, no plain-text fallback). Where no
// keyring service runs, store() fails at once and read() gives nothing.
class KeyringSecretStore final : public SecretStore
{
public:
    explicit KeyringSecretStore(QString service, int timeoutMs = 3000);
    bool store(const QString& key, const QString& secret) override;
    QString read(const QString& key) override;
    bool forget(const QString& key) override;
    QString lastError() const override { return m_lastError; }

private:
    QString m_service;
    int m_timeoutMs;
    QString m_lastError;
};
