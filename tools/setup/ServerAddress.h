#pragma once

#include <QString>

// A database server as the settings name it: "host" or "host:port"; the port is 3306 when not
// given.
struct ServerAddress
{
    static constexpr int defaultPort = 3306;

    QString host;
    int port = defaultPort;

    // False (and `*address` unchanged) for an empty host or a port that is not 1 to 65535.
    static bool parse(const QString& text, ServerAddress* address);
    QString toString() const;
};
