/*
 * Turns the text form of a server address into host and port and back again.
 */
#include "tools/setup/ServerAddress.h"

bool ServerAddress::parse(const QString& text, ServerAddress* address)
{
    const QString trimmed = text.trimmed();
    ServerAddress result;
    // "db:3307" gives host "db" and port 3307; in "::1" the first and last colon differ, so it
    // stays whole with port 3306.
    const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':'));
    // Only one colon separates a port; a bare IPv6 address keeps all of its colons.
    if (colon >= 0 && trimmed.indexOf(QLatin1Char(':')) == colon) {
        bool ok = false;
        // "db:" fails here, since empty text is no number.
        const int port = trimmed.mid(colon + 1).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return false;
        result.host = trimmed.left(colon);
        result.port = port;
    } else {
        result.host = trimmed;
    }
    if (result.host.isEmpty())
        return false;
    *address = result;
    return true;
}

QString ServerAddress::toString() const
{
    return host + QLatin1Char(':') + QString::number(port);
}
