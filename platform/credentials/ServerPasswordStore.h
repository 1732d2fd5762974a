#pragma once

#include <QString>

#include <optional>

class IniFile;
class SecretStore;

// The account of a server database, as the connection settings name it.
struct ServerAccount
{
    QString server;
    QString user;
    QString database;
    // "<user>@<server>/<database>": the name the password is kept under.
    QString key() const;
};

// Keeps the password of a server database out of the settings files: in the user's keyring, or
// where no keyring service runs, in the file ServerPassword.ini of the settings folder, which is
// readable by its owner only. A password that an older settings file holds in clear is moved out
// of it the first time it is used.
class ServerPasswordStore
{
public:
    enum class Place { Keyring, PrivateFile };

    ServerPasswordStore(SecretStore& keyring, QString settingsFolder);

    static QString fileName() { return QStringLiteral("ServerPassword.ini"); }
    // The keyring service the passwords are kept under.
    static QString keyringService() { return QStringLiteral("Cuspwell server"); }
    QString filePath() const;

    // Keeps `password` for the account: in the keyring, else in the private file. Says where, or
    // nothing (with `error`) when neither could keep it. keyringError() then says why the keyring
    // did not.
    std::optional<Place> store(const ServerAccount& account, const QString& password, QString* error = nullptr);
    QString keyringError() const { return m_keyringError; }

    // The kept password (the private file first, then the keyring); empty when none is kept.
    QString read(const ServerAccount& account);

    // The password of the account named in `settings` [`section`]: a `Password` written there is
    // moved into the store and removed from the file once it is kept (the file keeps it while the
    // store cannot); without one, the kept password.
    QString passwordFor(IniFile& settings, const QString& section, const ServerAccount& account);

private:
    SecretStore& m_keyring;
    QString m_folder;
    QString m_keyringError;
};
