#pragma once

#include <QString>
#include <QStringList>

// The two database engines the program runs on.
enum class SqlEngine { SQLite, MySql };

// Turns the engine-neutral schema text of db/schema.sql into the text of one engine by replacing
// its type words in braces ({KEY}, {DATETIME}, {FLAG}, {BOOL}, {EXACT}, {MEMO}, {TABLE}, {VIEW}).
// Text columns compare the same way on both engines: Latin letters without their case, every
// other character exactly, trailing blanks counted; {EXACT} columns (user names) byte for byte.
class SchemaDialect
{
public:
    // The text for `engine`; on an unknown word in braces, an empty text and `error` set.
    static QString translate(const QString& source, SqlEngine engine, QString* error = nullptr);

    // The engine of a Qt SQL driver name ("QSQLITE"; "QMYSQL", "QMARIADB"); false for others.
    static bool engineOfDriver(const QString& qtDriverName, SqlEngine* engine);
};
