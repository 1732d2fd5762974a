#pragma once

#include <QString>

// Reads a password that must not stand on the command line (where other local users can read
// it): from a file, or from standard input when the source is "-". The secret is the first line,
// its line break removed; everything else in the source is ignored. Typed at a terminal, the
// password is asked for and not shown as it is typed.
class SecretInput
{
public:
    static QString standardInputName() { return QStringLiteral("-"); }

    // False, with *error set, when the source cannot be read or gives an empty secret.
    static bool read(const QString& source, QString* secret, QString* error);
};
