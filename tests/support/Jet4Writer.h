#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

// Writes small Microsoft Access (Jet 4) files for the import tests, following the published notes
// on the format: the header page, one usage-map page, the catalogue table MSysObjects, and per
// table a table-definition page and data pages. No indexes. Besides plain rows it writes the
// corners that files edited for years hold: rows moved by an update (a pointer in the row's slot,
// the row itself on an overflow page), deleted rows in both forms, memo values on long-value
// pages (one page, or a chain of pages), decimal values, usage maps kept on map pages, and
// dropped tables whose catalogue row is deleted. Enough for a reader to list the tables, their
// columns and their rows.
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
        Numeric = 0x10, // decimal: a sign byte and a 16-byte integer, scaled by `scale`
    };

    struct Column
    {
        QString name;
        Type type = Text;
        int maxChars = 255; // text columns
        int precision = 18; // decimal columns
        int scale = 0;      // decimal columns: digits after the point
    };

    // Where memo values go. A value too long for its row goes to long-value pages in either form.
    enum class MemoForm {
        InRow,          // in the row, after the 12-byte memo header
        LongValuePages, // on a long-value page of its own kind: one page when it fits, else a chain
    };

    // The two ways the format marks a deleted row in its slot on the page.
    enum class Deletion {
        Flagged,      // 0x8000: the row stays in place
        MovedPointer, // 0xC000: a row that had been moved by an update, then deleted
    };

    static constexpr int kPageSize = 4096;
    static constexpr quint16 kDeletedFlag = 0x8000;
    static constexpr quint16 kPointerFlag = 0x4000;

    // Returns the table's number for addRow().
    int addTable(const QString& name, const QList<Column>& columns);
    // One value per column, in column order; a null QVariant (or a missing value) stores null.
    // Texts are stored in the compressed form when they can be, else as UCS-2.
    // Dates take a QDateTime or QDate; booleans any value QVariant::toBool() reads.
    // Decimals take a number or its text ("-12.50"), or a QByteArray of the 17 stored bytes.
    void addRow(int table, const QVariantList& values);
    // Marks a row as deleted: it stays on its page.
    void deleteRow(int table, int row, Deletion form = Deletion::Flagged);
    // Stores the row as an update that outgrew its page leaves it: its slot holds a pointer
    // (flag 0x4000) to the row on an overflow page of the table, where it is flagged 0x8000.
    void moveRow(int table, int row);
    // Leaves the table's pages in the file but marks its catalogue row deleted, as a table that
    // was deleted and not compacted away.
    void dropTable(int table);
    // Stores every text uncompressed (UCS-2), to exercise both forms.
    void setCompressText(bool compress) { m_compressText = compress; }
    void setMemoForm(MemoForm form) { m_memoForm = form; }

    QByteArray build() const;
    bool write(const QString& path) const;

    // Days since 1899-12-30, the fraction the time of day (before that day: the day counts down
    // and the fraction still counts forward, as the format stores it).
    static double dateValue(const QDateTime& value);
    // The 17 stored bytes of a decimal: the sign byte (0x80 negative), then the unscaled integer
    // as four 32-bit little-endian words, the most significant word first.
    static QByteArray numericBytes(bool negative, quint64 high, quint64 low);

    // Page numbers of what build() writes (for tests that damage a file).
    int tableDefinitionPage(int table) const;
    QList<int> dataPages(int table) const;
    // The long-value pages, in the order of the values (all at the end of the file).
    QList<int> longValuePages() const;

private:
    enum class RowForm { Plain, Moved };
    struct Table
    {
        QString name;
        QList<Column> columns;
        QList<QVariantList> rows;
        QList<RowForm> forms;
        QList<quint16> deleted; // the flag of a deleted row's slot, 0 for a live row
        bool dropped = false;
    };
    struct Layout;

    Layout layout() const;

    QList<Table> m_tables;
    bool m_compressText = true;
    MemoForm m_memoForm = MemoForm::InRow;
};
