#pragma once

#include "tools/setup/SchemaDialect.h"

#include <QString>
#include <QStringList>

// The SQL files of db/, embedded in this library as resources: the schema (db/schema.sql) and the
// reference data (db/reference/*.sql, run in file-name order).
class DatabaseScripts
{
public:
    // The schema's statements in `engine`'s text. Empty with `error` set when a file is unreadable.
    static QStringList schemaStatements(SqlEngine engine, QString* error = nullptr);
    // The reference data's statements (the same text on both engines).
    static QStringList referenceStatements(QString* error = nullptr);
    // The names of the embedded reference files, in the order they run.
    static QStringList referenceFiles();
};
