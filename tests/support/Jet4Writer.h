#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Writes small Microsoft Access (Jet 4) files for the import tests, following the published notes
// on the format: the header page, one usage-map page, the catalogue table MSysObjects, and per
// table a table-definition page and data pages. No indexes, no long-value pages: memo values are
// stored inside their row. Enough for a reader to list the tables, their columns and their rows.
//
//     Jet4Writer file;
//     const int patients = file.addTable("Patients", {{"PatNo", Jet4Writer::Long},
//                                                     {"FirstName", Jet4Writer::Text}});
//     file.addRow(patients, {12, "Ali"});
//     file.addRow(patients, {QVariant(), QVariant()});   // nulls
//     file.write(path);
class Jet4Writer
{
public:
    enum Type : quint8 {
        Bool = 0x01,
        Byte = 0x02,
        Int = 0x03,
        Long = 0x04,
        Money = 0x05,
        Single = 0x06,
        Double = 0x07,
        DateTime = 0x08,
        Text = 0x0A,
        Ole = 0x0B, // long binary; stored as null only
        Memo = 0x0C,
    };

    struct Column
    {
        QString name;
        Type type = Text;
        int maxChars = 255; // text columns
    };

    static constexpr int kPageSize = 4096;

    // Returns the table's number for addRow().
    int addTable(const QString& name, const QList<Column>& columns);
    // One value per column, in column order; a null QVariant (or a missing value) stores null.
    // Texts are stored in the compressed form when they can be, else as UCS-2.
    // Dates take a QDateTime or QDate; booleans any value QVariant::toBool() reads.
    void addRow(int table, const QVariantList& values);
    // Marks a row as deleted (the 0x4000 flag of its offset word): it stays in the page.
    void deleteRow(int table, int row);
    // Stores every text uncompressed (UCS-2), to exercise both forms.
    void setCompressText(bool compress) { m_compressText = compress; }

    QByteArray build() const;
    bool write(const QString& path) const;

    // Days since 1899-12-30, the fraction the time of day (before that day: the day counts down
    // and the fraction still counts forward, as the format stores it).
    static double dateValue(const QDateTime& value);

    // The page number of table `table`'s definition in what build() writes (for corrupting tests).
    int tableDefinitionPage(int table) const;

private:
    struct Table
    {
        QString name;
        QList<Column> columns;
        QList<QVariantList> rows;
        QList<bool> deleted;
    };

    QByteArray encodeRow(const Table& table, const QVariantList& values) const;
    QByteArray encodeText(const QString& text) const;

    QList<Table> m_tables;
    bool m_compressText = true;
};
