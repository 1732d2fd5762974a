#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The values of a result held compactly: one fixed-size cell per value in blocks that never move,
// text in large character chunks, anything else beside them. A large result costs a few big
// allocations instead of one per value, frees as quickly, and is never copied while it grows.
// Values are handed out as QVariants, built on each read; a text read shares its chunk (no
// allocation, no copy): such a text keeps its chunk (at most kMaxChunk characters) alive for as
// long as it lives, and like every QString it is copied on its first change.
//
// Rows are numbered 0..rowCount()-1; removing a row renumbers the rows after it. Every row has
// columnCount() values.
class RowStore
{
public:
    RowStore() = default;
    explicit RowStore(int columns) { reset(columns); }
    RowStore(RowStore&& other) noexcept;
    RowStore& operator=(RowStore&& other) noexcept;
    ~RowStore();

    // The largest text chunk, in characters; a longer text is kept aside as a QVariant.
    static constexpr qsizetype kMaxChunk = qsizetype(1) << 15;

    // Empties the store and sets the number of columns.
    void reset(int columns);
    void clear() { reset(m_columns); }
    void reserveRows(qsizetype rows);

    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_rowStart.size()); }
    bool isEmpty() const { return m_rowStart.empty(); }

    // Building a row value by value: the values of a row follow one another from its first column;
    // endRow() closes it (missing values read as invalid QVariants).
    void addNull(QMetaType type) { addNullOf(type.id()); } // a null of the column's type
    void addNullOf(int typeId)
    {
        Cell& cell = nextCell();
        cell.kind = Kind::Null;
        cell.aux = typeId;
    }
    void addInt(qint64 value) // read as qlonglong
    {
        Cell& cell = nextCell();
        cell.kind = Kind::Int64;
        cell.payload = value;
    }
    void addInt32(int value) // read as int
    {
        Cell& cell = nextCell();
        cell.kind = Kind::Int32;
        cell.payload = value;
    }
    void addDouble(double value)
    {
        Cell& cell = nextCell();
        cell.kind = Kind::Double;
        std::memcpy(&cell.payload, &value, sizeof value);
    }
    void addUtf8(const char* text, qsizetype length); // read as QString
    void addDateTime(qint64 msecsSinceEpoch, int offsetFromUtc) // a date-time at a fixed offset
    {
        Cell& cell = nextCell();
        cell.kind = Kind::DateTime;
        cell.payload = msecsSinceEpoch;
        cell.aux = offsetFromUtc;
    }
    void addVariant(const QVariant& value); // any value, kept as it is given
    void endRow();

    // A whole row of values; returns its row number.
    int appendRow(const QVector<QVariant>& values);
    void removeRow(int row);

    // The value, or an invalid QVariant out of range.
    QVariant value(int row, int column) const
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
            return {};
        return decode(m_rowStart[size_t(row)][column]);
    }
    QVector<QVariant> rowValues(int row) const;
    // Whether the value is a text (read as QString); cheaper than value().
    bool isText(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);

private:
    enum class Kind : quint8 { Invalid, Null, Int64, Int32, Double, Text, DateTime, Date, Variant };
    struct Cell
    {
        qint64 payload = 0; // the number, the text's place, the side value's index, ms, julian day
        qint32 aux = 0;     // the text's length, the null's type id, the offset from UTC
        Kind kind = Kind::Invalid;
    };
    static_assert(sizeof(Cell) == 16);
    struct FreeBlock
    {
        void operator()(Cell* block) const;
    };
    struct CellBlock
    {
        std::unique_ptr<Cell[], FreeBlock> cells;
        qsizetype size = 0;
    };

    void giveBack(); // the largest blocks and chunks to the spare memory of later stores
    Cell* cellAt(int row, int column);
    const Cell* cellAt(int row, int column) const;
    void startRow();
    Cell& nextCell()
    {
        if (m_building && m_built < m_columns)
            return *new (m_building + m_built++) Cell;
        return nextCellSlowly();
    }
    Cell& nextCellSlowly();
    void encodeInto(Cell& cell, const QVariant& value);
    void putAside(Cell& cell, const QVariant& value);
    // The value in a cell of its own (no side value); false when it must be kept aside.
    bool encodeCompactly(Cell& cell, const QVariant& value);
    QVariant decode(const Cell& cell) const;

    int m_columns = 0;
    // A row's cells follow one another in one block; a block is filled, then the next one (twice
    // the size, up to kMaxBlockCells) is started.
    static constexpr qsizetype kFirstBlockCells = 256;
    static constexpr qsizetype kMaxBlockCells = qsizetype(1) << 16;
    std::vector<CellBlock> m_blocks;
    qsizetype m_lastBlockUsed = 0;
    std::vector<Cell*> m_rowStart; // row number -> its first cell
    Cell* m_building = nullptr;    // the row being built, null when none
    int m_built = 0;               // its cells given so far
    Cell m_past;                   // where the values past a row's columns go
    // Text lives in chunks that never move: a chunk is filled, then the next one (twice the size,
    // up to kMaxChunk characters) is started. A text cell's payload is chunk << 32 | offset. Every
    // text is followed by a 0, as a QString's characters are.
    static constexpr qsizetype kFirstChunk = 1024;
    char16_t* textSpace(qsizetype length, qint64& position);
    void storeText(Cell& cell, const QChar* text, qsizetype length);
    QVariant textValue(qint64 position, qsizetype length) const;
    std::vector<QString::DataPointer> m_chunks;
    qsizetype m_chunkUsed = 0;
    std::vector<QVariant> m_side;
};
