/*
 * Packs values into 16-byte cells and rebuilds QVariants from them on reading. The add methods
 * append cells to an open row; endRow() fixes its width and records its start, and until then the
 * row can't be read. Numbers and dates sit in the cell itself, text in chunks the cell points
 * into, and other values in m_side under an index held by the cell. encodeInto() makes that choice
 * for a QVariant and decode() reverses it. Cells of removed rows and replaced text keep their
 * space until reset().
 */
#include "platform/db/RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>

#include <cstring>

void RowStore::reset(int columns)
{
    m_columns = columns < 0 ? 0 : columns;
    // Swapping with empty containers hands the memory back at once.
    std::vector<Cell>().swap(m_cells);
    std::vector<qsizetype>().swap(m_rowStart);
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_chunkSize.clear();
    m_chunkUsed = 0;
    std::vector<QVariant>().swap(m_side);
    // Drops a row begun but not ended, whose start would point at cells that are gone.
    m_building = -1;
}

void RowStore::reserveRows(qsizetype rows)
{
    // Both reservations are totals, not additions, and the second needs m_columns, so reset() has
    // to come first.
    if (rows > 0) {
        m_rowStart.reserve(size_t(rows));
        m_cells.reserve(size_t(rows) * size_t(m_columns));
    }
}

// Appends an empty cell and, for a row's first value, notes where the row starts. The reference
// holds until another cell is added, because m_cells may then move.
RowStore::Cell& RowStore::nextCell()
{
    if (m_building < 0)
        m_building = qsizetype(m_cells.size());
    return m_cells.emplace_back();
}

void RowStore::addNull(QMetaType type)
{
    Cell& cell = nextCell();
    cell.kind = Kind::Null;
    cell.aux = type.id();
}

void RowStore::addInt(qint64 value)
{
    Cell& cell = nextCell();
    cell.kind = Kind::Int64;
    cell.payload = value;
}

void RowStore::addInt32(int value)
{
    Cell& cell = nextCell();
    cell.kind = Kind::Int32;
    cell.payload = value;
}

void RowStore::addDouble(double value)
{
    Cell& cell = nextCell();
    cell.kind = Kind::Double;
    // The bytes are copied as they are; an assignment would convert 2.5 to the integer 2.
    std::memcpy(&cell.payload, &value, sizeof value);
}

// Finds room for length characters but doesn't take it: the caller advances m_chunkUsed by what it
// wrote. Returns null, with the chunks unchanged, when the text is longer than the next chunk
// would be.
char16_t* RowStore::textSpace(qsizetype length, qint64& position)
{
    if (m_chunks.empty() || m_chunkUsed + length > m_chunkSize.back()) {
        // With no chunk yet, a text of 1500 characters meets a size of 1024 and is refused.
        qsizetype size = m_chunkSize.empty() ? kFirstChunk : qMin(m_chunkSize.back() * 2, kMaxChunk);
        if (length > size)
            return nullptr;
        m_chunks.emplace_back(new char16_t[size_t(size)]); // left uninitialised: written before read
        m_chunkSize.push_back(size);
        m_chunkUsed = 0;
    }
    position = (qint64(m_chunks.size() - 1) << 32) | qint64(m_chunkUsed);
    return m_chunks.back().get() + m_chunkUsed;
}

const char16_t* RowStore::textAt(qint64 position) const
{
    // Chunk 2 at offset 300 is packed as 8589934892: the shift gives back 2 and the mask 300.
    return m_chunks[size_t(position >> 32)].get() + (position & 0xffffffff);
}

void RowStore::storeText(Cell& cell, const QChar* text, qsizetype length)
{
    qint64 position = 0;
    char16_t* space = textSpace(length, position);
    if (!space) { // longer than a chunk: left to be kept aside
        cell.kind = Kind::Invalid;
        return;
    }
    std::memcpy(space, text, size_t(length) * sizeof(char16_t));
    m_chunkUsed += length;
    cell.kind = Kind::Text;
    cell.payload = position;
    cell.aux = qint32(length);
}

void RowStore::addUtf8(const char* text, qsizetype length)
{
    // One decoder per thread: UTF-8 needs no state between whole values, and making one per value
    // would cost more than decoding a short text.
    thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Cell& cell = nextCell();
    qint64 position = 0;
    // An upper bound, known before decoding. Five two-byte letters take 10 bytes but become 5
    // characters, and m_chunkUsed advances by those 5, so the next text follows directly.
    const qsizetype room = decoder.requiredSpace(length);
    char16_t* space = textSpace(room, position);
    if (!space) {
        putAside(cell, QVariant(QString::fromUtf8(text, length)));
        return;
    }
    QChar* begin = reinterpret_cast<QChar*>(space);
    QChar* end = decoder.appendToBuffer(begin, QByteArrayView(text, length));
    const qsizetype written = end - begin;
    m_chunkUsed += written;
    cell.kind = Kind::Text;
    cell.payload = position;
    cell.aux = qint32(written);
}

void RowStore::addDateTime(qint64 msecsSinceEpoch, int offsetFromUtc)
{
    Cell& cell = nextCell();
    cell.kind = Kind::DateTime;
    cell.payload = msecsSinceEpoch;
    cell.aux = offsetFromUtc;
}

void RowStore::addVariant(const QVariant& value)
{
    encodeInto(nextCell(), value);
}

void RowStore::endRow()
{
    if (m_building < 0)
        m_building = qsizetype(m_cells.size());
    // A short row is completed with invalid values, a long one cut to the columns.
    m_cells.resize(size_t(m_building + m_columns));
    // With 4 columns and a row begun at cell 8, 2 values leave 10 cells and 6 leave 14; the resize
    // makes both 12, where the next row starts.
    m_rowStart.push_back(m_building);
    m_building = -1;
}

// No row may be open when this is called, since addVariant() would carry on with it.
int RowStore::appendRow(const QVector<QVariant>& values)
{
    for (int c = 0; c < m_columns && c < values.size(); ++c)
        addVariant(values.at(c));
    endRow();
    return rowCount() - 1;
}

// Starts of 0, 4 and 8 become 0 and 8 when row 1 goes, so row 1 then reads from cell 8.
void RowStore::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The row's cells stay in the block until the store is emptied; only the numbering changes.
    m_rowStart.erase(m_rowStart.begin() + row);
}

RowStore::Cell* RowStore::cellAt(int row, int column)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return nullptr;
    return &m_cells[size_t(m_rowStart[size_t(row)] + column)];
}

const RowStore::Cell* RowStore::cellAt(int row, int column) const
{
    return const_cast<RowStore*>(this)->cellAt(row, column);
}

QVariant RowStore::value(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    return cell ? decode(*cell) : QVariant();
}

QVector<QVariant> RowStore::rowValues(int row) const
{
    QVector<QVariant> values;
    if (row < 0 || row >= rowCount())
        return values;
    values.reserve(m_columns);
    // The row was checked above and c stays below m_columns, so cellAt() can't return null here.
    for (int c = 0; c < m_columns; ++c)
        values.append(decode(*cellAt(row, c)));
    return values;
}

bool RowStore::isText(int row, int column) const
{
    const Cell* cell = cellAt(row, column);
    if (!cell)
        return false;
    if (cell->kind == Kind::Text)
        return true;
    // A text too long for a chunk lies in m_side and counts too; a null of type QString doesn't.
    return cell->kind == Kind::Variant && m_side[size_t(cell->payload)].metaType().id() == QMetaType::QString;
}

void RowStore::setValue(int row, int column, const QVariant& value)
{
    if (Cell* cell = cellAt(row, column))
        encodeInto(*cell, value);
}

void RowStore::putAside(Cell& cell, const QVariant& value)
{
    // A value that replaces another kept aside reuses its place.
    if (cell.kind == Kind::Variant) {
        m_side[size_t(cell.payload)] = value;
    } else {
        cell.payload = qint64(m_side.size());
        m_side.push_back(value);
    }
    cell.aux = 0;
    cell.kind = Kind::Variant;
}

void RowStore::encodeInto(Cell& cell, const QVariant& value)
{
    // Encoded into a separate cell, so that the old kind and side index are still there for
    // putAside() and for the release below.
    Cell next;
    if (!encodeCompactly(next, value)) {
        putAside(cell, value);
        return;
    }
    // Erasing the entry would shift the indexes other cells hold; an empty QVariant frees the
    // value and keeps them right.
    if (cell.kind == Kind::Variant)
        m_side[size_t(cell.payload)] = QVariant(); // the old value's place is no longer read
    cell = next;
}

bool RowStore::encodeCompactly(Cell& cell, const QVariant& value)
{
    // Tested before isNull(), which is true for an invalid QVariant as well.
    if (!value.isValid())
        return true; // Kind::Invalid
    if (value.isNull()) {
        cell.kind = Kind::Null;
        cell.aux = value.metaType().id();
        return true;
    }
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
        cell.kind = Kind::Int64;
        cell.payload = value.toLongLong();
        return true;
    case QMetaType::Int:
        cell.kind = Kind::Int32;
        cell.payload = value.toInt();
        return true;
    case QMetaType::Double: {
        const double number = value.toDouble();
        cell.kind = Kind::Double;
        std::memcpy(&cell.payload, &number, sizeof number);
        return true;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        storeText(cell, text.constData(), text.size());
        // storeText() leaves Kind::Invalid when it got no space, which sends the text to m_side.
        return cell.kind == Kind::Text;
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // A cell has room for a moment and an offset but not for a time zone, so a local-time
        // value is kept aside whole, as is an invalid one.
        if (!moment.isValid() || (moment.timeSpec() != Qt::OffsetFromUTC && moment.timeSpec() != Qt::UTC))
            return false;
        cell.kind = Kind::DateTime;
        cell.payload = moment.toMSecsSinceEpoch();
        cell.aux = moment.offsetFromUtc();
        return true;
    }
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        if (!day.isValid())
            return false;
        cell.kind = Kind::Date;
        cell.payload = day.toJulianDay();
        return true;
    }
    default:
        return false;
    }
}

QVariant RowStore::decode(const Cell& cell) const
{
    switch (cell.kind) {
    case Kind::Invalid:
        return {};
    case Kind::Null:
        return QVariant(QMetaType(cell.aux));
    case Kind::Int64:
        return QVariant(qlonglong(cell.payload));
    case Kind::Int32:
        return QVariant(int(cell.payload));
    case Kind::Double: {
        double number;
        std::memcpy(&number, &cell.payload, sizeof number);
        return QVariant(number);
    }
    case Kind::Text:
        if (cell.aux == 0)
            return QVariant(QStringLiteral("")); // empty, not null
        return QVariant(QString(reinterpret_cast<const QChar*>(textAt(cell.payload)), cell.aux));
    case Kind::DateTime:
        // An offset of 0 gives a UTC date-time, so a value encoded from UTC comes back as UTC.
        return QVariant(QDateTime::fromMSecsSinceEpoch(cell.payload, Qt::OffsetFromUTC, cell.aux));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(cell.payload));
    case Kind::Variant:
        return m_side[size_t(cell.payload)];
    }
    return {};
}
