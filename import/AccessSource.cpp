// The older edition's Access file, read with libmdb's table definitions and row cracker, and our
// own walk over the pages and values, so that nothing depends on how a libmdb version takes the
// row flags:
// - A row's slot on its page carries two flags (the format notes): 0x8000 marks a deleted row,
//   and also the new place of a row that an update moved to another page; 0x4000 marks a slot
//   that holds a 4-byte pointer (row in the low byte, page above) to that new place. Debian's
//   libmdb 1.0 takes them the other way round: it passes over every 0x4000 slot, and reads 0x8000
//   rows as live ones, deleted rows included. Here a 0x8000 slot is never read, a 0x4000 slot is
//   followed to its row, and every row is read once.
// - The catalogue (MSysObjects) is walked the same way, so a deleted table is not listed.
// - Null flags (libmdb hands out an empty text for both null and empty), numbers, and dates from
//   their stored double (libmdb's own date text is wrong before 1899-12-30).
// - Texts and memos are decoded here (Jet 4: compressed or UCS-2; Jet 3: libmdb's code page
//   conversion). A memo is read whole from its row or its long-value pages, or its table is
//   refused as damaged: never empty or cut short.
// - Decimal values from their 17 stored bytes: a sign byte and a 16-byte integer (four 32-bit
//   little-endian words, the most significant first), scaled by the column's scale.

#include "import/LegacySource.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtEndian>

#include <mdbtools.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr quint16 kOffsetMask = 0x1FFF;
constexpr quint16 kDeletedFlag = 0x8000; // deleted, or the new place of a moved row
constexpr quint16 kPointerFlag = 0x4000; // the slot points to the row's new place
constexpr int kMemoHeader = 12;
constexpr int kNumericSize = 17;
constexpr int kCatalogPage = 2;
constexpr int kUserTableType = 1;
constexpr quint32 kSystemObjectFlags = 0x80000002u;

QString notAccessText(const QString& path)
{
    return QStringLiteral("الملف المحدد ليس قاعدة بيانات Access أو أنه تالف: ") + path;
}

QString damagedText(const QString& table)
{
    return QStringLiteral("الجدول %1 في ملف البيانات القديم تالف").arg(table);
}

template <typename T>
T readLittle(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return qFromLittleEndian(value);
}

QVariant dateFromDouble(double stored)
{
    // Days since 1899-12-30; the fraction is the time of day, counted forward also before that day.
    if (!std::isfinite(stored) || std::fabs(stored) > 3.0e6)
        return {};
    const double days = std::trunc(stored);
    qint64 msecs = std::llround(std::fabs(stored - days) * 86400000.0);
    if (msecs >= 86400000)
        msecs = 86399999;
    const QDate day = QDate(1899, 12, 30).addDays(qint64(days));
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(msecs)), Qt::UTC);
}

// A Jet 4 text: UCS-2, or the compressed form (0xFF 0xFE, then one byte per character; a zero
// byte switches to two bytes per character and back).
QString jet4Text(const unsigned char* data, int size)
{
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // At most one character a byte.
        QString text(size - 2, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        char16_t* const begin = out;
        bool compressed = true;
        for (int i = 2; i < size;) {
            if (data[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                *out++ = char16_t(data[i]);
                ++i;
            } else {
                if (i + 1 >= size)
                    break;
                *out++ = char16_t(data[i] | (data[i + 1] << 8));
                i += 2;
            }
        }
        text.truncate(out - begin);
        return text;
    }
    QString text(size / 2, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (int i = 0; i + 1 < size; i += 2)
        *out++ = char16_t(data[i] | (data[i + 1] << 8));
    return text;
}

// A decimal's 17 bytes as a number: the 128-bit integer divided by 10^scale.
QVariant numericValue(const unsigned char* data, int scale)
{
    quint32 words[4]; // least significant first
    for (int i = 0; i < 4; ++i)
        words[3 - i] = readLittle<quint32>(data + 1 + 4 * i);
    // Decimal digits by repeated division by ten.
    QString digits;
    while (words[0] || words[1] || words[2] || words[3]) {
        quint64 remainder = 0;
        for (int i = 3; i >= 0; --i) {
            const quint64 part = (remainder << 32) | words[i];
            words[i] = quint32(part / 10);
            remainder = part % 10;
        }
        digits.prepend(QChar(char16_t(u'0' + remainder)));
    }
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    scale = qBound(0, scale, 38);
    if (digits.size() <= scale)
        digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    if (scale > 0)
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    if (data[0] & 0x80)
        digits.prepend(QLatin1Char('-'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? QVariant(value) : QVariant();
}

QString guidText(const unsigned char* data)
{
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(readLittle<quint32>(data), 8, 16, QLatin1Char('0'))
                       .arg(readLittle<quint16>(data + 4), 4, 16, QLatin1Char('0'))
                       .arg(readLittle<quint16>(data + 6), 4, 16, QLatin1Char('0'));
    for (int i = 8; i < 16; ++i) {
        if (i == 10)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(data[i], 2, 16, QLatin1Char('0'));
    }
    return text.toUpper() + QLatin1Char('}');
}

// Pages read through libmdb (which unmasks encrypted files) into our own buffers.
class Pages
{
public:
    Pages(MdbHandle* mdb, qint64 count)
        : m_mdb(mdb)
        , m_count(count)
        , m_size(int(mdb->fmt->pg_size))
    {
    }
    int size() const { return m_size; }
    qint64 count() const { return m_count; }
    int rowCountOffset() const { return m_mdb->fmt->row_count_offset; }

    // False for a page outside the file or one that cannot be read.
    bool read(qint64 page, QByteArray& into) const
    {
        if (page < 1 || page >= m_count || m_size > MDB_PGSIZE)
            return false;
        if (mdb_read_alt_pg(m_mdb, (unsigned long)page) != m_size)
            return false;
        into = QByteArray(reinterpret_cast<const char*>(m_mdb->alt_pg_buf), m_size);
        return true;
    }

    // The bounds of slot `slot` on a data page, with its flags; false when they are not sound.
    bool locate(const QByteArray& page, int slot, int& start, int& end, quint16& flags) const
    {
        const auto* data = reinterpret_cast<const unsigned char*>(page.constData());
        const int rco = rowCountOffset();
        const int rows = readLittle<quint16>(data + rco);
        const int slotsEnd = rco + 2 + 2 * rows;
        if (slot < 0 || slot >= rows || slotsEnd > m_size)
            return false;
        const quint16 word = readLittle<quint16>(data + rco + 2 + 2 * slot);
        flags = word & ~kOffsetMask;
        start = word & kOffsetMask;
        end = slot == 0 ? m_size : readLittle<quint16>(data + rco + 2 * slot) & kOffsetMask;
        return start >= slotsEnd && end <= m_size && start < end;
    }

    // The rows of a data page that belongs to the table at `tablePage`; -1 when it is none.
    int rowsOn(const QByteArray& page, quint32 tablePage) const
    {
        const auto* data = reinterpret_cast<const unsigned char*>(page.constData());
        if (data[0] != 0x01 || readLittle<quint32>(data + 4) != tablePage)
            return -1;
        return readLittle<quint16>(data + rowCountOffset());
    }

    bool isLongValuePage(const QByteArray& page) const
    {
        return page.at(0) == 0x01 && page.mid(4, 4) == "LVAL";
    }

    // Puts `page` (the file's page `number`, held by `holder`) into the handle's page buffer,
    // which libmdb's row cracker reads, unless it is there already.
    void load(const QByteArray& page, qint64 number, const void* holder) const
    {
        if (m_bufferHolder == holder && m_bufferPage == number)
            return;
        std::memcpy(m_mdb->pg_buf, page.constData(), size_t(page.size()));
        m_mdb->cur_pg = guint32(number); // libmdb skips reading the page its buffer says it holds
        m_bufferHolder = holder;
        m_bufferPage = number;
    }
    void forget(const void* holder) const
    {
        if (m_bufferHolder == holder)
            m_bufferHolder = nullptr;
    }
    // libmdb has read pages of its own into the buffer.
    void forgetAll() const { m_bufferHolder = nullptr; }

private:
    MdbHandle* m_mdb;
    qint64 m_count;
    int m_size;
    mutable const void* m_bufferHolder = nullptr;
    mutable qint64 m_bufferPage = -1;
};

class AccessTable final : public SourceTable
{
public:
    AccessTable(MdbHandle* mdb, MdbTableDef* table, const Pages& pages)
        : m_mdb(mdb)
        , m_table(table)
        , m_pages(pages)
    {
        m_name = QString::fromUtf8(table->name);
        m_tablePage = quint32(table->entry->table_pg);
        const unsigned int count = table->num_cols;
        for (unsigned int i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            const QString name = QString::fromUtf8(column->name);
            m_columns.append(name);
            m_index.insert(name.toLower(), int(i));
            m_lookups.insert(name, int(i));
            m_types.push_back(column->col_type);
            // The column's precision and scale bytes: libmdb 1.0 gives each the other's name; a
            // decimal's scale is never more than its precision.
            m_scales.push_back(qMin(column->col_scale, column->col_prec));
        }
        m_dataPages = pagesOfUsageMap();
        m_values.resize(m_columns.size());
        m_fields.resize(MDB_MAX_COLS);
    }

    ~AccessTable() override
    {
        m_pages.forget(&m_page);
        m_pages.forget(&m_target);
        mdb_free_tabledef(m_table);
    }

    QString name() const override { return m_name; }
    QStringList columns() const override { return m_columns; }
    bool hasColumn(const QString& column) const override { return indexOf(column) >= 0; }
    qint64 rowCount() const override { return m_table->num_rows; }

    bool next() override
    {
        for (;;) {
            if (m_slot >= m_slotCount) {
                if (!nextPage())
                    return false;
                continue;
            }
            const int slot = m_slot++;
            int start = 0;
            int end = 0;
            quint16 flags = 0;
            if (!m_pages.locate(m_page, slot, start, end, flags))
                throw SourceError(damagedText(m_name));
            if (flags & kDeletedFlag)
                continue; // deleted, or a moved row's new place, read through its pointer
            if (!(flags & kPointerFlag)) {
                decodeRow(m_page, m_pageNumber, start, end);
                return true;
            }
            // A row moved by an update: its slot points to its new place.
            if (end - start < 4)
                throw SourceError(damagedText(m_name));
            const auto* data = reinterpret_cast<const unsigned char*>(m_page.constData());
            const quint32 pointer = readLittle<quint32>(data + start);
            const qint64 targetPage = pointer >> 8;
            if (!m_pages.read(targetPage, m_target) || m_pages.rowsOn(m_target, m_tablePage) < 0
                || !m_pages.locate(m_target, int(pointer & 0xFF), start, end, flags)
                || (flags & (kDeletedFlag | kPointerFlag)) != kDeletedFlag)
                throw SourceError(damagedText(m_name));
            decodeRow(m_target, targetPage, start, end);
            return true;
        }
    }

    QVariant value(const QString& column) const override
    {
        const QVariant* found = find(column);
        if (!found)
            throw SourceError(QStringLiteral("الحقل %1 غير موجود في الجدول %2").arg(column, m_name));
        return *found;
    }

    const QVariant* find(const QString& column) const override
    {
        const int index = indexOf(column);
        return index < 0 ? nullptr : &m_values[size_t(index)];
    }

private:
    // The column's index, -1 when there is none. Names compare without regard to case; each
    // spelling asked for is remembered, as the steps ask for the same names on every row: first
    // in a slot chosen by where the asking text lies (a step's names are literals, at the same
    // place on every row), its characters compared, then by the text.
    int indexOf(const QString& column) const
    {
        Recent& recent = m_recent[(quintptr(column.constData()) >> 3) % m_recent.size()];
        if (recent.name.size() == column.size()
            && std::memcmp(recent.name.constData(), column.constData(), size_t(column.size()) * sizeof(QChar)) == 0
            && !recent.name.isNull())
            return recent.index;
        const auto known = m_lookups.constFind(column);
        int index = -1;
        if (known != m_lookups.constEnd()) {
            index = known.value();
        } else {
            index = m_index.value(column.toLower(), -1);
            m_lookups.insert(column, index);
        }
        recent = {column, index};
        return index;
    }

    // The table's data pages from its usage map, in order. The map either holds its bits
    // (kind 0: first page, then one bit per page) or names map pages (kind 1: each covers its run
    // of the file's pages with the bits after its 4-byte header). A page outside the file makes
    // the table damaged.
    QList<qint64> pagesOfUsageMap() const
    {
        const unsigned char* map = m_table->usage_map;
        const size_t size = m_table->map_sz;
        if (!map || size < 1)
            throw SourceError(damagedText(m_name));
        QList<qint64> pages;
        const auto addBits = [&](const unsigned char* bits, size_t length, qint64 first) {
            for (size_t byte = 0; byte < length; ++byte)
                for (int bit = 0; bit < 8; ++bit)
                    if (bits[byte] & (1 << bit)) {
                        const qint64 page = first + qint64(byte) * 8 + bit;
                        if (page >= m_pages.count())
                            throw SourceError(damagedText(m_name));
                        pages.append(page);
                    }
        };
        if (map[0] == 0) {
            if (size < 5)
                throw SourceError(damagedText(m_name));
            addBits(map + 5, size - 5, readLittle<quint32>(map + 1));
            return pages;
        }
        if (map[0] != 1)
            throw SourceError(damagedText(m_name));
        const qint64 perMapPage = qint64(m_pages.size() - 4) * 8;
        QByteArray mapPage;
        for (size_t pos = 1, index = 0; pos + 4 <= size; pos += 4, ++index) {
            const quint32 page = readLittle<quint32>(map + pos);
            if (page == 0)
                continue;
            if (!m_pages.read(page, mapPage) || mapPage.at(0) != 0x05)
                throw SourceError(damagedText(m_name));
            addBits(reinterpret_cast<const unsigned char*>(mapPage.constData()) + 4, size_t(mapPage.size() - 4),
                    qint64(index) * perMapPage);
        }
        return pages;
    }

    // Loads the next data page of this table; false after the last.
    bool nextPage()
    {
        while (m_pageIndex < m_dataPages.size()) {
            const qint64 page = m_dataPages.at(m_pageIndex++);
            if (!m_pages.read(page, m_page))
                throw SourceError(damagedText(m_name));
            const int rows = m_pages.rowsOn(m_page, m_tablePage);
            if (rows < 0)
                continue; // not a data page of this table (libmdb passes over these too)
            m_pageNumber = page;
            m_slot = 0;
            m_slotCount = rows;
            return true;
        }
        m_slot = m_slotCount = 0;
        return false;
    }

    // The row at [start, end) of `page`: each column's null flag and value.
    void decodeRow(const QByteArray& page, qint64 pageNumber, int start, int end)
    {
        m_pages.load(page, pageNumber, &page);
        const int count = int(m_columns.size());
        // A row that cannot be read leaves no value of the row before.
        const auto forget = [this] {
            for (QVariant& value : m_values)
                value.clear();
        };
        std::fill(m_fields.begin(), m_fields.begin() + qMin(count, MDB_MAX_COLS), MdbField{});
        const int cracked = mdb_crack_row(m_table, start, size_t(end - start), m_fields.data());
        if (cracked <= 0) {
            forget();
            throw SourceError(damagedText(m_name));
        }
        try {
            for (int i = 0; i < count && i < MDB_MAX_COLS; ++i)
                m_values[size_t(i)] = decode(i, m_fields[size_t(i)], start, end);
        } catch (...) {
            forget();
            throw;
        }
    }

    QVariant decode(int i, const MdbField& field, int rowStart, int rowEnd) const
    {
        const int type = m_types[size_t(i)];
        if (type == MDB_BOOL)
            return QVariant(!field.is_null); // a yes/no value lives in the null mask
        if (field.is_null)
            return {};
        // Every value must lie inside its row.
        const auto* base = static_cast<const unsigned char*>(field.value);
        const auto* page = m_mdb->pg_buf;
        const int offset = base ? int(base - page) : -1;
        const auto fits = [&](int size) {
            return base && size >= 0 && field.siz >= size && offset >= rowStart && offset + size <= rowEnd;
        };
        switch (type) {
        case MDB_BYTE:
            return fits(1) ? QVariant(qint64(base[0])) : QVariant();
        case MDB_INT:
            return fits(2) ? QVariant(qint64(readLittle<qint16>(base))) : QVariant();
        case MDB_LONGINT:
            return fits(4) ? QVariant(qint64(readLittle<qint32>(base))) : QVariant();
        case MDB_FLOAT: {
            if (!fits(4))
                return {};
            const quint32 bits = readLittle<quint32>(base);
            float f;
            std::memcpy(&f, &bits, 4);
            return double(f);
        }
        case MDB_DOUBLE:
        case MDB_DATETIME: {
            if (!fits(8))
                return {};
            const quint64 bits = readLittle<quint64>(base);
            double d;
            std::memcpy(&d, &bits, 8);
            if (type == MDB_DATETIME)
                return dateFromDouble(d);
            return d;
        }
        case MDB_MONEY:
            return fits(8) ? QVariant(double(readLittle<qint64>(base)) / 10000.0) : QVariant();
        case MDB_NUMERIC:
            return fits(kNumericSize) ? numericValue(base, m_scales[size_t(i)]) : QVariant();
        case MDB_REPID:
            return fits(16) ? QVariant(guidText(base)) : QVariant();
        case MDB_TEXT:
            if (field.siz == 0)
                return QString::fromLatin1("", 0);
            if (!fits(field.siz))
                throw SourceError(damagedText(m_name));
            return text(base, field.siz);
        case MDB_MEMO:
            if (!fits(kMemoHeader))
                throw SourceError(damagedText(m_name));
            return memo(base, field.siz);
        default:
            return {}; // binary and OLE values are not read by the import
        }
    }

    // A stored text; empty, never null, when it has no characters (a null text binds as NULL).
    QString text(const unsigned char* data, int size) const
    {
        QString result;
        if (size > 0 && !IS_JET3(m_mdb)) {
            result = jet4Text(data, size);
        } else if (size > 0) {
            std::vector<char> out(size_t(size) * 4 + 16);
            const int length = mdb_unicode2ascii(m_mdb, reinterpret_cast<const char*>(data), size_t(size),
                                                 out.data(), out.size() - 1);
            result = QString::fromUtf8(out.data(), qBound(0, length, int(out.size()) - 1));
        }
        return result.isNull() ? QString::fromLatin1("", 0) : result;
    }

    // A memo from its 12-byte header: the length (low 30 bits) and where the value is (top two
    // bits: 0x80 in the row after the header, 0x40 one long-value record, 0 a chain of records
    // each starting with the pointer to the next). Whole, or the table is damaged.
    QString memo(const unsigned char* header, int fieldSize) const
    {
        const quint32 word = readLittle<quint32>(header);
        const qint64 length = word & 0x3FFFFFFF;
        const quint32 kind = word & 0xC0000000u;
        if (length == 0)
            return QString::fromLatin1("", 0);
        if (length > m_pages.count() * m_pages.size())
            throw SourceError(damagedText(m_name));
        if (kind == 0x80000000u) {
            if (kMemoHeader + length > fieldSize)
                throw SourceError(damagedText(m_name));
            return text(header + kMemoHeader, int(length));
        }
        if (kind == 0xC0000000u)
            throw SourceError(damagedText(m_name));
        quint32 pointer = readLittle<quint32>(header + 4);
        const bool chained = kind == 0;
        QByteArray bytes;
        bytes.reserve(length);
        QByteArray page;
        QSet<quint32> seen;
        while (bytes.size() < length) {
            if (pointer == 0 || seen.contains(pointer))
                throw SourceError(damagedText(m_name));
            seen.insert(pointer);
            int start = 0;
            int end = 0;
            quint16 flags = 0;
            if (!m_pages.read(pointer >> 8, page) || !m_pages.isLongValuePage(page)
                || !m_pages.locate(page, int(pointer & 0xFF), start, end, flags))
                throw SourceError(damagedText(m_name));
            if (!chained) {
                if (end - start < length)
                    throw SourceError(damagedText(m_name));
                bytes = page.mid(start, length);
                break;
            }
            if (end - start < 4)
                throw SourceError(damagedText(m_name));
            pointer = readLittle<quint32>(page.constData() + start);
            bytes.append(page.constData() + start + 4, qMin<qsizetype>(end - start - 4, length - bytes.size()));
        }
        return text(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
    }

    MdbHandle* m_mdb;
    MdbTableDef* m_table;
    const Pages& m_pages;
    quint32 m_tablePage = 0;
    QString m_name;
    QStringList m_columns;
    QHash<QString, int> m_index; // by the name in lower case
    mutable QHash<QString, int> m_lookups; // by each spelling asked for (-1: no such column)
    struct Recent
    {
        QString name; // null: an empty slot
        int index = -1;
    };
    mutable std::array<Recent, 64> m_recent;
    std::vector<int> m_types;
    std::vector<int> m_scales;
    QList<qint64> m_dataPages;
    qsizetype m_pageIndex = 0;
    QByteArray m_page;   // the data page being walked
    qint64 m_pageNumber = 0;
    QByteArray m_target; // the page of a moved row
    int m_slot = 0;
    int m_slotCount = 0;
    std::vector<QVariant> m_values; // the current row's
    std::vector<MdbField> m_fields; // the row cracker's, kept from row to row
};

// A table definition read for `entry`, with its columns; null when it cannot be read.
MdbTableDef* readDefinition(MdbCatalogEntry* entry)
{
    MdbTableDef* definition = mdb_read_table(entry);
    if (!definition)
        return nullptr;
    if (!mdb_read_columns(definition) || definition->num_cols > MDB_MAX_COLS) {
        mdb_free_tabledef(definition);
        return nullptr;
    }
    return definition;
}

class AccessFile final : public LegacySource
{
public:
    explicit AccessFile(const QString& path)
        : m_path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw SourceError(QStringLiteral("لا يمكن فتح الملف: ") + path);
        const QByteArray head = file.read(32);
        const qint64 size = file.size();
        file.close();
        // Page 0 starts with a zero byte and names the engine.
        if (head.size() < 32 || head.at(0) != 0
            || (head.mid(4, 15) != "Standard Jet DB" && head.mid(4, 15) != "Standard ACE DB"))
            throw SourceError(notAccessText(path));
        const int pageSize = head.at(0x14) == 0 ? 2048 : 4096;
        if (size < 3 * pageSize)
            throw SourceError(notAccessText(path));

        m_mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
        if (!m_mdb)
            throw SourceError(notAccessText(path));
        if (m_mdb->fmt->pg_size != pageSize) {
            mdb_close(m_mdb);
            m_mdb = nullptr;
            throw SourceError(notAccessText(path));
        }
        m_pages = std::make_unique<Pages>(m_mdb, size / pageSize);
        try {
            readCatalog();
        } catch (const SourceError&) {
            mdb_close(m_mdb);
            m_mdb = nullptr;
            throw SourceError(notAccessText(path));
        }
    }

    ~AccessFile() override
    {
        if (m_mdb)
            mdb_close(m_mdb);
    }

    QStringList tableNames() const override { return m_names; }

    std::unique_ptr<SourceTable> openTable(const QString& table) override
    {
        const qsizetype index = indexOf(table);
        if (index < 0)
            throw SourceError(QStringLiteral("الجدول %1 غير موجود في ملف البيانات القديم").arg(table));
        MdbCatalogEntry* entry = m_entries.at(size_t(index)).get();
        if (qint64(entry->table_pg) >= m_pages->count())
            throw SourceError(damagedText(table));
        MdbTableDef* definition = readDefinition(entry);
        m_pages->forgetAll();
        if (!definition)
            throw SourceError(damagedText(table));
        // The table takes ownership of the definition, also when its page check throws.
        try {
            return std::make_unique<AccessTable>(m_mdb, definition, *m_pages);
        } catch (...) {
            mdb_free_tabledef(definition);
            throw;
        }
    }

private:
    std::unique_ptr<MdbCatalogEntry> entryFor(const QByteArray& name, quint32 page, int type, quint32 flags)
    {
        auto entry = std::make_unique<MdbCatalogEntry>();
        std::memset(entry.get(), 0, sizeof(MdbCatalogEntry));
        entry->mdb = m_mdb;
        entry->object_type = type == kUserTableType ? MDB_TABLE : type;
        entry->table_pg = page;
        entry->flags = int(flags);
        std::strncpy(entry->object_name, name.constData(), MDB_MAX_OBJ_NAME);
        return entry;
    }

    // The user tables the catalogue's live rows name (a table's row: type 1, not a system object;
    // its Id is the page of its definition).
    void readCatalog()
    {
        m_catalog = entryFor("MSysObjects", kCatalogPage, kUserTableType, kSystemObjectFlags);
        MdbTableDef* definition = readDefinition(m_catalog.get());
        m_pages->forgetAll();
        if (!definition)
            throw SourceError(notAccessText(m_path));
        std::unique_ptr<AccessTable> table;
        try {
            table = std::make_unique<AccessTable>(m_mdb, definition, *m_pages);
        } catch (...) {
            mdb_free_tabledef(definition);
            throw;
        }
        AccessTable& objects = *table;
        for (const char* column : {"Id", "Name", "Type", "Flags"})
            if (!objects.hasColumn(QString::fromLatin1(column)))
                throw SourceError(notAccessText(m_path));
        while (objects.next()) {
            const int type = int(objects.value(QStringLiteral("Type")).toLongLong() & 0x7F);
            const quint32 flags = quint32(objects.value(QStringLiteral("Flags")).toLongLong());
            const QString name = objects.value(QStringLiteral("Name")).toString();
            const quint32 page = quint32(objects.value(QStringLiteral("Id")).toLongLong()) & 0x00FFFFFF;
            if (type != kUserTableType || (flags & kSystemObjectFlags) || name.isEmpty() || indexOf(name) >= 0)
                continue;
            const QByteArray utf8 = name.toUtf8();
            if (utf8.size() > MDB_MAX_OBJ_NAME)
                continue;
            m_names.append(name);
            m_entries.push_back(entryFor(utf8, page, type, flags));
        }
    }

    qsizetype indexOf(const QString& table) const
    {
        for (qsizetype i = 0; i < m_names.size(); ++i)
            if (m_names.at(i).compare(table, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    QString m_path;
    MdbHandle* m_mdb = nullptr;
    std::unique_ptr<Pages> m_pages;
    std::unique_ptr<MdbCatalogEntry> m_catalog;
    QStringList m_names;
    std::vector<std::unique_ptr<MdbCatalogEntry>> m_entries;
};

} // namespace

std::unique_ptr<LegacySource> openAccessFile(const QString& path)
{
    return std::make_unique<AccessFile>(path);
}
