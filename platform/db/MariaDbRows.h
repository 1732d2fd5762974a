#pragma once

#include "platform/db/QueryRows.h"

#include <optional>

class DbConnection;

// Reads every row of a statement on a MariaDB connection through the client library's own
// prepared-statement interface, on the connection Qt's driver opened (same session, same
// transaction). It hands over the values Qt's driver would (the same types; a DATETIME as a
// date-time at its day's UTC offset, as the SQLite datasets give it), without the driver's cost
// of a local date-time and a separate allocation per value.
// Throws DbError when the statement fails; nullopt when the statement cannot be prepared by the
// server (it is then left to Qt's driver) or the connection is no MariaDB connection.
std::optional<StoredRows> fetchFromMariaDb(DbConnection& connection, const QString& sql, const QVariantMap& params);
