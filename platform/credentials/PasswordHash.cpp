/*
 * Makes libsodium hash strings from login passwords and checks a typed password against a stored
 * value, which may be such a string or plain text.
 */
#include "platform/credentials/PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    // sodium_init is safe to call more than once; a static keeps it to one call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString PasswordHash::hash(const QString& plain)
{
    if (!sodiumReady())
        return {};
    const QByteArray password = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.constData(), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return {};
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool PasswordHash::verify(const QString& stored, const QString& typed)
{
    if (!isHash(stored))
        return stored == typed;
    if (!sodiumReady())
        return false;
    // The hash string is plain ASCII, so Latin-1 keeps it unchanged. The typed text must be UTF-8,
    // the encoding hash() used, or a password with non-ASCII letters would not match its own hash.
    const QByteArray hashText = stored.toLatin1();
    const QByteArray password = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size()))
        == 0;
}
