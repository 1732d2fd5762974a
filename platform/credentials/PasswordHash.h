#pragma once

#include <QString>

// Login passwords as stored in TblUsers.PassWord: libsodium's Argon2id string form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), which carries its own salt and cost.
// Values that are not in that form are legacy plain-text passwords.
class PasswordHash
{
public:
    // A new salted hash of `plain` (interactive cost). Empty when libsodium cannot make one
    // (it could not start, or not enough memory); callers must not store an empty hash.
    static QString hash(const QString& plain);

    // True when `stored` is in the Argon2id string form (starts with "$argon2id$").
    static bool isHash(const QString& stored);

    // True when `typed` is the password that `stored` keeps: a hash is checked by libsodium; any
    // other stored value is a legacy plain-text password and must equal `typed` exactly (case and
    // trailing blanks count).
    static bool verify(const QString& stored, const QString& typed);
};
