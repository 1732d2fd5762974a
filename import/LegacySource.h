#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>

// The older edition's database as the import steps read it: tables by name, a forward cursor over
// a table's rows, and typed values by column name (names compared without regard to case).
// A null value is an invalid QVariant; an empty text is an empty QString, not null.
// Value types: text and memo -> QString; yes/no -> bool; byte, integer, long -> qint64;
// single, double, currency, decimal -> double; date/time -> QDateTime (UTC, no zone conversion).

// A failure of the source: a file that is no Access database, a table or column it lacks, a page
// that points outside the file. The text is meant for the user.
class SourceError : public std::runtime_error
{
public:
    explicit SourceError(const QString& text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

class SourceTable
{
public:
    virtual ~SourceTable() = default;
    virtual QString name() const = 0;
    virtual QStringList columns() const = 0;
    virtual bool hasColumn(const QString& column) const { return columns().contains(column, Qt::CaseInsensitive); }
    // The row count the table's definition gives (for progress bars; deleted rows excluded).
    virtual qint64 rowCount() const = 0;
    // Moves to the next row; false at the end. Throws SourceError on a damaged page.
    virtual bool next() = 0;
    // The current row's value; throws SourceError when the table has no such column.
    virtual QVariant value(const QString& column) const = 0;
    // The current row's value, or nullptr when the table has no such column (valid until next()).
    virtual const QVariant* find(const QString& column) const = 0;
};

class LegacySource
{
public:
    virtual ~LegacySource() = default;
    virtual QStringList tableNames() const = 0;
    bool hasTable(const QString& table) const { return tableNames().contains(table, Qt::CaseInsensitive); }
    // A cursor before the first row of the table; throws SourceError when there is no such table
    // or its definition cannot be read.
    virtual std::unique_ptr<SourceTable> openTable(const QString& table) = 0;
};

// Opens an Access (Jet 3 / Jet 4) file read-only; throws SourceError when it cannot be read.
std::unique_ptr<LegacySource> openAccessFile(const QString& path);
