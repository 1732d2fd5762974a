#pragma once

#include <QString>

// Where a remembered login password is kept: never in the settings file. The program's keeper is
// the user's keyring; when no keyring answers, nothing is remembered.
class PasswordKeeper
{
public:
    virtual ~PasswordKeeper() = default;
    // false when the password could not be kept.
    virtual bool store(const QString& userName, const QString& password) = 0;
    // The kept password, or empty.
    virtual QString read(const QString& userName) = 0;
    virtual void forget(const QString& userName) = 0;
};

// Remembers nothing.
class NoPasswordKeeper final : public PasswordKeeper
{
public:
    bool store(const QString&, const QString&) override { return false; }
    QString read(const QString&) override { return {}; }
    void forget(const QString&) override {}
};

// The user's keyring; when no keyring answers, nothing is remembered.
class KeyringPasswordKeeper final : public PasswordKeeper
{
public:
    bool store(const QString& userName, const QString& password) override;
    QString read(const QString& userName) override;
    void forget(const QString& userName) override;
};

// The keeper in use: the keyring keeper unless a test installed another (not owned).
PasswordKeeper& passwordKeeper();
void setPasswordKeeper(PasswordKeeper* keeper);
