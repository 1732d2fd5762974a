#pragma once

#include "shell/PasswordKeeper.h"

#include <QHash>
#include <QString>

// A keyring that answers, kept in memory: what the login stored is in `kept`.
class MemoryKeeper final : public PasswordKeeper
{
public:
    bool store(const QString& userName, const QString& password) override
    {
        kept.insert(userName, password);
        return true;
    }
    QString read(const QString& userName) override { return kept.value(userName); }
    void forget(const QString& userName) override { kept.remove(userName); }
    QHash<QString, QString> kept;
};
