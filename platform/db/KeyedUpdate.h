#pragma once

#include "platform/db/DbConnection.h"

// An update of one row by its key. A statement that matched no row means that another
// workstation deleted the row (or gave it to another owner) meanwhile: that is an error for the
// user, never a save. Both engines count the rows a statement matched, changed or not (SQLite
// always, MariaDB through CLIENT_FOUND_ROWS), so an update writing the same values still counts.
namespace KeyedUpdate {

// Runs `sql` and throws DbError(rowGoneMessage()) when it matched no row.
ExecResult run(DbConnection& connection, const QString& sql, const QVariantMap& params);

// Throws DbError(rowGoneMessage()) when `result` matched no row.
void requireRow(const ExecResult& result);

// "This row is no longer in the database (another workstation may have deleted it); nothing was
// saved."
QString rowGoneMessage();

} // namespace KeyedUpdate
