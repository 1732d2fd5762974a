/*
 * Draws each character independently with libsodium's random generator.
 */
#include "tools/setup/PasswordGenerator.h"

#include <sodium.h>

QString PasswordGenerator::generate(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // Leaves out the terminating zero: 57 characters, so indexes run from 0 to 56.
    constexpr unsigned int alphabetSize = sizeof(alphabet) - 1;
    // An empty result means libsodium could not start.
    if (sodium_init() < 0)
        return {};
    QString result;
    result.reserve(length);
    for (int i = 0; i < length; ++i)
        result += QLatin1Char(alphabet[randombytes_uniform(alphabetSize)]);
    return result;
}
