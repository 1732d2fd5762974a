/*
 * Maps column types to the few forms the data layer keeps: kindOf() and storedType() start from a
 * Qt meta type, sqliteColumn() from the text of a declaration. Nothing is remembered between
 * calls.
 */
#include "platform/db/ColumnTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

namespace ColumnTypes {

Kind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Kind::Moment;
    case QMetaType::QByteArray:
        return Kind::Bytes;
    default:
        return Kind::Text;
    }
}

// Widens just the character and short types to int; flags, int and 64-bit integers pass through
// unchanged.
QMetaType storedType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return QMetaType::fromType<int>();
    default:
        return type;
    }
}

SqliteColumn sqliteColumn(const char* declared)
{
    SqliteColumn column{QMetaType::fromType<QString>()};
    // SQLite names no declared type for an expression such as COUNT(*), so null gives a plain text
    // column.
    if (!declared)
        return column;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("INT") || type.contains("BOOL"))
        column.type = QMetaType::fromType<qlonglong>();
    else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB") || type.contains("NUMERIC")
             || type.contains("DECIMAL"))
        column.type = QMetaType::fromType<double>();
    else if (type.contains("BLOB"))
        column.type = QMetaType::fromType<QByteArray>();
    // Worked out apart from the type: "datetime" matches none of the tests above, so it stays text
    // and gets dateText true.
    column.dateText = type.contains("DATE") || type.contains("TIME");
    return column;
}

} // namespace ColumnTypes
