/*
 * Keeps one password per account, in the keyring or else in a section of a private ini file.
 * Reading asks the file first, so a password stored in the keyring must also erase the file's
 * section, or the older one there would win.
 */
#include "platform/credentials/ServerPasswordStore.h"

#include "platform/credentials/SecretStore.h"
#include "platform/ini/IniFile.h"

#include <QDir>

namespace {
const QString passwordKey = QStringLiteral("Password");
} // namespace

QString ServerAccount::key() const
{
    // User "sa", server "db1" and database "clinic" give "sa@db1/clinic", used both as the keyring
    // key and as the ini section.
    return user + QLatin1Char('@') + server + QLatin1Char('/') + database;
}

ServerPasswordStore::ServerPasswordStore(SecretStore& keyring, QString settingsFolder)
    : m_keyring(keyring)
    , m_folder(std::move(settingsFolder))
{
}

QString ServerPasswordStore::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

std::optional<ServerPasswordStore::Place> ServerPasswordStore::store(const ServerAccount& account,
                                                                     const QString& password, QString* error)
{
    m_keyringError.clear();
    IniFile file(filePath());
    if (m_keyring.store(account.key(), password)) {
        // The keyring holds it now: no copy stays in a file.
        if (file.hasSection(account.key()))
            file.eraseSection(account.key());
        return Place::Keyring;
    }
    m_keyringError = m_keyring.lastError();
    if (file.writeString(account.key(), passwordKey, password))
        return Place::PrivateFile;
    if (error)
        *error = file.lastError();
    return std::nullopt;
}

QString ServerPasswordStore::read(const ServerAccount& account)
{
    const IniFile file(filePath());
    if (file.hasKey(account.key(), passwordKey))
        return file.readString(account.key(), passwordKey);
    return m_keyring.read(account.key());
}

QString ServerPasswordStore::passwordFor(IniFile& settings, const QString& section, const ServerAccount& account)
{
    const QString inClear = settings.readString(section, passwordKey);
    if (inClear.isEmpty())
        return read(account);
    // The clear text goes only after a successful store; otherwise it stays in the settings and
    // the next call tries again.
    if (store(account, inClear))
        settings.deleteKey(section, passwordKey);
    return inClear;
}
