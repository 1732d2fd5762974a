#pragma once

#include "platform/credentials/SecretStore.h"

#include <QHash>

// A keyring of the test's own, in memory: tests never reach the desktop's keyring. `running`
// false stands for a computer where no keyring service runs.
class FakeKeyring final : public SecretStore
{
public:
    explicit FakeKeyring(bool running = true)
        : m_running(running)
    {
    }

    void setRunning(bool running) { m_running = running; }

    bool store(const QString& key, const QString& secret) override
    {
        if (!refused())
            m_secrets.insert(key, secret);
        return m_running;
    }
    QString read(const QString& key) override { return refused() ? QString() : m_secrets.value(key); }
    bool forget(const QString& key) override
    {
        if (!refused())
            m_secrets.remove(key);
        return m_running;
    }
    QString lastError() const override { return m_lastError; }

    const QHash<QString, QString>& secrets() const { return m_secrets; }

private:
    bool refused()
    {
        m_lastError = m_running ? QString() : QStringLiteral("No keyring service is running.");
        return !m_running;
    }

    bool m_running;
    QHash<QString, QString> m_secrets;
    QString m_lastError;
};
