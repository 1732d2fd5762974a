#pragma once

#include <QString>

// A password remembered for a user name in the desktop's keyring (Secret Service), never in a
// settings file. Every call waits for the keyring with a local event loop, at most timeoutMs.
// With no keyring answering (no Secret Service running), store() fails and read() returns an
// empty text: nothing is remembered, and the user types the password. The password is never
// written to a log or to any file.
class RememberedPassword
{
public:
    explicit RememberedPassword(const QString& service = QStringLiteral("Cuspwell"), int timeoutMs = 3000);

    const QString& service() const { return m_service; }

    // True when the keyring now holds the password for the user.
    bool store(const QString& userName, const QString& password);
    // The remembered password, or empty when there is none or no keyring answered.
    QString read(const QString& userName);
    // Removes what is remembered for the user; true when nothing is remembered any more.
    bool forget(const QString& userName);

    // The reason of the last failure (never contains the password), empty after a success.
    const QString& lastError() const { return m_lastError; }

private:
    QString m_service;
    int m_timeoutMs;
    QString m_lastError;
};
