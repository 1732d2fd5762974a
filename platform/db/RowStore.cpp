#include "platform/db/RowStore.h"

#include <QDate>
#include <QDateTime>
#include <QStringDecoder>

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace {

// The largest blocks and chunks of emptied stores, kept for the next stores up to a limit. Reading
// a large result again then takes memory already in use: fresh memory costs a fault per page on
// first touch, which on a large result costs as much as reading it.
class SparePool
{
public:
    static SparePool& instance()
    {
        static auto* pool = new SparePool; // never destroyed: stores may outlive static objects
        return *pool;
    }

    void* takeBlock()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_blocks.empty())
            return nullptr;
        void* block = m_blocks.back();
        m_blocks.pop_back();
        m_bytes -= m_blockBytes;
        return block;
    }

    // Takes the block when there is room; false when the caller keeps it.
    bool keepBlock(void* block, qsizetype bytes)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_bytes + bytes > kLimitBytes)
            return false;
        m_blockBytes = bytes;
        m_blocks.push_back(block);
        m_bytes += bytes;
        return true;
    }

    QString::DataPointer takeChunk()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_chunks.empty())
            return {};
        QString::DataPointer chunk = std::move(m_chunks.back());
        m_chunks.pop_back();
        m_bytes -= chunk.constAllocatedCapacity() * qsizetype(sizeof(char16_t));
        return chunk;
    }

    // Takes a chunk that no text shares any more when there is room.
    void keepChunk(QString::DataPointer& chunk)
    {
        const qsizetype bytes = chunk.constAllocatedCapacity() * qsizetype(sizeof(char16_t));
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_bytes + bytes > kLimitBytes)
            return;
        m_chunks.push_back(std::move(chunk));
        m_bytes += bytes;
    }

private:
    static constexpr qsizetype kLimitBytes = qsizetype(128) << 20;
    std::mutex m_lock;
    std::vector<void*> m_blocks;
    qsizetype m_blockBytes = 0;
    std::vector<QString::DataPointer> m_chunks;
    qsizetype m_bytes = 0;
};

} // namespace

void RowStore::FreeBlock::operator()(Cell* block) const
{
    ::operator delete(block);
}

RowStore::RowStore(RowStore&& other) noexcept
{
    *this = std::move(other);
}

RowStore& RowStore::operator=(RowStore&& other) noexcept
{
    if (this == &other)
        return *this;
    giveBack();
    m_columns = other.m_columns;
    // Taken whole, so that nothing of the moved rows stays reachable from the other store.
    m_blocks = std::exchange(other.m_blocks, {});
    m_lastBlockUsed = std::exchange(other.m_lastBlockUsed, 0);
    m_rowStart = std::exchange(other.m_rowStart, {});
    m_building = std::exchange(other.m_building, nullptr);
    m_built = std::exchange(other.m_built, 0);
    m_chunks = std::exchange(other.m_chunks, {});
    m_chunkUsed = std::exchange(other.m_chunkUsed, 0);
    m_side = std::exchange(other.m_side, {});
    return *this;
}

RowStore::~RowStore()
{
    giveBack();
}

void RowStore::giveBack()
{
    // Only the largest: the smaller first ones of a store are not worth keeping.
    SparePool& pool = SparePool::instance();
    for (CellBlock& block : m_blocks) {
        if (block.size == kMaxBlockCells && pool.keepBlock(block.cells.get(), kMaxBlockCells * qsizetype(sizeof(Cell))))
            block.cells.release();
    }
    for (QString::DataPointer& chunk : m_chunks) {
        if (chunk.constAllocatedCapacity() == kMaxChunk && !chunk.isShared())
            pool.keepChunk(chunk);
    }
}

void RowStore::reset(int columns)
{
    giveBack();
    m_columns = columns < 0 ? 0 : columns;
    // Swapping with empty containers hands the memory back at once.
    std::vector<CellBlock>().swap(m_blocks);
    m_lastBlockUsed = 0;
    std::vector<Cell*>().swap(m_rowStart);
    m_building = nullptr;
    m_built = 0;
    std::vector<QString::DataPointer>().swap(m_chunks);
    m_chunkUsed = 0;
    std::vector<QVariant>().swap(m_side);
}

void RowStore::reserveRows(qsizetype rows)
{
    if (rows > 0)
        m_rowStart.reserve(size_t(rows));
}

void RowStore::startRow()
{
    if (m_blocks.empty() || m_lastBlockUsed + m_columns > m_blocks.back().size) {
        const qsizetype size = qMax(m_blocks.empty() ? kFirstBlockCells : qMin(m_blocks.back().size * 2, kMaxBlockCells),
                                    qsizetype(qMax(m_columns, 1)));
        void* memory = size == kMaxBlockCells ? SparePool::instance().takeBlock() : nullptr;
        if (!memory)
            memory = ::operator new(size_t(size) * sizeof(Cell));
        // Left unconstructed: each cell is made when its row is built.
        m_blocks.push_back({std::unique_ptr<Cell[], FreeBlock>(static_cast<Cell*>(memory)), size});
        m_lastBlockUsed = 0;
    }
    m_building = m_blocks.back().cells.get() + m_lastBlockUsed;
    m_lastBlockUsed += m_columns;
    m_built = 0;
}

RowStore::Cell& RowStore::nextCellSlowly()
{
    if (!m_building)
        startRow();
    if (m_built >= m_columns) { // past the columns: dropped when the row ends
        m_past = Cell();
        return m_past;
    }
    return *new (m_building + m_built++) Cell;
}

char16_t* RowStore::textSpace(qsizetype length, qint64& position)
{
    const qsizetype needed = length + 1; // and its 0
    if (m_chunks.empty() || m_chunkUsed + needed > m_chunks.back().constAllocatedCapacity()) {
        const qsizetype size = m_chunks.empty() ? kFirstChunk : qMin(m_chunks.back().constAllocatedCapacity() * 2, kMaxChunk);
        if (needed > size)
            return nullptr;
        QString::DataPointer chunk = size == kMaxChunk ? SparePool::instance().takeChunk() : QString::DataPointer();
        if (!chunk.d_ptr())
            chunk = QString::DataPointer(QTypedArrayData<char16_t>::allocate(size));
        m_chunks.push_back(std::move(chunk));
        m_chunkUsed = 0;
    }
    position = (qint64(m_chunks.size() - 1) << 32) | qint64(m_chunkUsed);
    return m_chunks.back().data() + m_chunkUsed;
}

QVariant RowStore::textValue(qint64 position, qsizetype length) const
{
    // The variant's text is a string on the chunk's own characters. It is copied from a string that
    // borrows the store's reference to the chunk and is never destroyed, so that the read takes
    // one reference (the variant's) and drops none.
    auto& chunk = const_cast<QString::DataPointer&>(m_chunks[size_t(position >> 32)]);
    alignas(QString) unsigned char place[sizeof(QString)];
    const QString* borrowed = new (place) QString(QString::DataPointer(chunk.d_ptr(), chunk.data() + (position & 0xffffffff), length));
    return QVariant(*borrowed);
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
    space[length] = 0;
    m_chunkUsed += length + 1;
    cell.kind = Kind::Text;
    cell.payload = position;
    cell.aux = qint32(length);
}

namespace {

// Decodes the UTF-8 that stored text almost always is (ASCII, eight bytes at a time, and the two-
// and three-byte sequences of Arabic and the other letters of the Basic Multilingual Plane) into
// `out`, up to the first byte that starts anything else: from there on Qt's decoder decodes (four-
// byte sequences, invalid bytes). Stored texts are short, and for them the general decoder's
// set-up costs more than the decoding. A byte order mark that opens the text is left to Qt's
// decoder too, which drops it.
QChar* widenCommonUtf8(const char* text, qsizetype length, QChar* out)
{
    thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const auto* bytes = reinterpret_cast<const uchar*>(text);
    qsizetype i = 0;
    if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return decoder.appendToBuffer(out, QByteArrayView(text, length));
    while (i < length) {
        if (i + 8 <= length) {
            quint64 word;
            std::memcpy(&word, bytes + i, sizeof word);
            if (!(word & 0x8080808080808080ULL)) {
                for (int k = 0; k < 8; ++k)
                    *out++ = QChar(bytes[i + k]);
                i += 8;
                continue;
            }
        }
        const uchar lead = bytes[i];
        if (lead < 0x80) {
            *out++ = QChar(lead);
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < length && (bytes[i + 1] & 0xC0) == 0x80) {
            *out++ = QChar(char16_t(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F)));
            i += 2;
            continue;
        }
        if ((lead & 0xF0) == 0xE0 && i + 2 < length && (bytes[i + 1] & 0xC0) == 0x80 && (bytes[i + 2] & 0xC0) == 0x80) {
            const char16_t unit = char16_t(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            if (unit >= 0x800 && (unit < 0xD800 || unit > 0xDFFF)) { // neither overlong nor a surrogate
                *out++ = QChar(unit);
                i += 3;
                continue;
            }
        }
        return decoder.appendToBuffer(out, QByteArrayView(text + i, length - i));
    }
    return out;
}

} // namespace

void RowStore::addUtf8(const char* text, qsizetype length)
{
    Cell& cell = nextCell();
    qint64 position = 0;
    const qsizetype room = length + 1; // at most one UTF-16 unit per byte, and one to spare
    char16_t* space = textSpace(room, position);
    if (!space) {
        putAside(cell, QVariant(QString::fromUtf8(text, length)));
        return;
    }
    QChar* begin = reinterpret_cast<QChar*>(space);
    QChar* end = widenCommonUtf8(text, length, begin);
    const qsizetype written = end - begin;
    *end = QChar(0);
    m_chunkUsed += written + 1;
    cell.kind = Kind::Text;
    cell.payload = position;
    cell.aux = qint32(written);
}

void RowStore::addVariant(const QVariant& value)
{
    encodeInto(nextCell(), value);
}

void RowStore::endRow()
{
    if (!m_building)
        startRow();
    // A short row is completed with invalid values; a long one was cut to the columns.
    while (m_built < m_columns)
        new (m_building + m_built++) Cell;
    m_rowStart.push_back(m_building);
    m_building = nullptr;
    m_built = 0;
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
    return m_rowStart[size_t(row)] + column;
}

const RowStore::Cell* RowStore::cellAt(int row, int column) const
{
    return const_cast<RowStore*>(this)->cellAt(row, column);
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
        return textValue(cell.payload, cell.aux);
    case Kind::DateTime:
        return QVariant(QDateTime::fromMSecsSinceEpoch(cell.payload, Qt::OffsetFromUTC, cell.aux));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(cell.payload));
    case Kind::Variant:
        return m_side[size_t(cell.payload)];
    }
    return {};
}
