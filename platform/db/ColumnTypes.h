#pragma once

#include <QMetaType>

// The one mapping from a column's type to what the data layer keeps of its values, shared by the
// three row readers (Qt's driver, SQLite's and MariaDB's own interfaces) and by the parameter
// binders, so that a statement gives the same values whichever reader reads it.
namespace ColumnTypes {

// What a value is kept and bound as.
enum class Kind { Integer, Number, Moment, Text, Bytes };

// Integers of every width and flags are Integer, floating point is Number, days and date-times
// Moment, bytes Bytes, anything else Text.
Kind kindOf(QMetaType type);

// The type a column's values are handed over as, from the type a reader names: small integers
// (TINYINT flags, which Qt's MySQL driver gives as characters) as int, the rest as they are.
QMetaType storedType(QMetaType type);

// A column as SQLite declares it (its affinity rules, roughly): INT... integers, REAL, FLOAT,
// DOUBLE, NUMERIC and DECIMAL numbers (an integer stored in one is handed over as a number, as
// MariaDB does), BOOL flags as integers (as MariaDB's TINYINT(1)), BLOB bytes, anything else text;
// DATE and TIME columns hold their date-times as text.
struct SqliteColumn
{
    QMetaType type;
    bool dateText = false;
};
SqliteColumn sqliteColumn(const char* declared);

} // namespace ColumnTypes
