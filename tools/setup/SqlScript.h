#pragma once

#include <QString>
#include <QStringList>

// Splits an SQL script into its statements: at each ';' outside quoted text, with "--" comments
// and blank statements left out. Quoted text may contain ';' and "--".
class SqlScript
{
public:
    static QStringList statements(const QString& script);
};
