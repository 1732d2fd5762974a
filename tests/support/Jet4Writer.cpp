/*
 * Builds a small Jet 4 database file in memory and writes it to disk. Rows collected by addRow()
 * are encoded by encodeRow(), distributed by packRows() and laid out by dataPage(). build() places
 * the header on page 0, the usage maps on page 1 and the catalogue definition on page 2; then
 * comes each table's definition followed by its data, and the catalogue's data last. Page numbers
 * are settled before any page is written, because the catalogue rows contain them.
 */
#include "tests/support/Jet4Writer.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr int kDataHeader = 14; // type, 1, free space, table page, 4 unknown bytes, row count
constexpr int kRowsPerPageLimit = 200;
constexpr int kTdefColumnsStart = 63;
constexpr int kColumnEntrySize = 25;
// Shares a 16-bit word with the row's offset, which stays below this bit.
constexpr quint16 kDeletedFlag = 0x4000;

// The put functions overwrite bytes at an offset that must already exist in the buffer, while the
// append functions make it longer.
void put16(QByteArray& buffer, int offset, quint16 value)
{
    qToLittleEndian(value, buffer.data() + offset);
}

void put32(QByteArray& buffer, int offset, quint32 value)
{
    qToLittleEndian(value, buffer.data() + offset);
}

void append16(QByteArray& buffer, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    buffer.append(bytes, 2);
}

void append32(QByteArray& buffer, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    buffer.append(bytes, 4);
}

void append64(QByteArray& buffer, quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    buffer.append(bytes, 8);
}

bool isFixed(Jet4Writer::Type type)
{
    return type != Jet4Writer::Text && type != Jet4Writer::Memo && type != Jet4Writer::Ole;
}

// Bool takes no bytes because its value is kept in the row's bit mask.
int fixedSize(Jet4Writer::Type type)
{
    switch (type) {
    case Jet4Writer::Bool: return 0;
    case Jet4Writer::Byte: return 1;
    case Jet4Writer::Int: return 2;
    case Jet4Writer::Long:
    case Jet4Writer::Single: return 4;
    case Jet4Writer::Money:
    case Jet4Writer::Double:
    case Jet4Writer::DateTime: return 8;
    default: return 0;
    }
}

QByteArray ucs2(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        append16(out, c.unicode());
    return out;
}

// RC4, which masks part of the header page.
void rc4(unsigned char* data, int length, const unsigned char* key, int keyLength)
{
    // The cipher XORs in place, so running it again with the same key restores the data.
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
}

// Rows packed into pages: each page lists the indexes of its rows.
QList<QList<int>> packRows(const QList<QByteArray>& rows)
{
    // Without rows no page is made, so an empty table consists of its definition page alone.
    QList<QList<int>> pages;
    int used = kDataHeader;
    for (int i = 0; i < rows.size(); ++i) {
        // The extra two bytes are the row's offset word: a 100-byte row raises `used` from 14 to
        // 116.
        const int need = int(rows.at(i).size()) + 2;
        if (pages.isEmpty() || used + need > Jet4Writer::kPageSize
            || pages.last().size() >= kRowsPerPageLimit) {
            pages.append(QList<int>());
            used = kDataHeader;
        }
        pages.last().append(i);
        used += need;
    }
    return pages;
}

QByteArray dataPage(quint32 tablePage, const QList<QByteArray>& rows, const QList<int>& indexes,
                    const QList<bool>& deleted)
{
    QByteArray page(Jet4Writer::kPageSize, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    put32(page, 4, tablePage);
    put16(page, 12, quint16(indexes.size()));
    // Rows are placed from the page's end downwards while their offset words grow upwards from
    // byte 14. On a 4096-byte page, rows of 100 and 50 bytes start at 3996 and 3946, which leaves
    // 3946 - 18 = 3928 bytes free.
    int end = Jet4Writer::kPageSize;
    for (int n = 0; n < indexes.size(); ++n) {
        const QByteArray& row = rows.at(indexes.at(n));
        const int start = end - int(row.size());
        std::memcpy(page.data() + start, row.constData(), size_t(row.size()));
        quint16 word = quint16(start);
        // value() gives false beyond the list's end, so the usage map page can pass an empty list.
        if (deleted.value(indexes.at(n)))
            word |= kDeletedFlag;
        put16(page, kDataHeader + 2 * n, word);
        end = start;
    }
    put16(page, 2, quint16(end - (kDataHeader + 2 * int(indexes.size()))));
    return page;
}

} // namespace

int Jet4Writer::addTable(const QString& name, const QList<Column>& columns)
{
    Table table;
    table.name = name;
    table.columns = columns;
    m_tables.append(table);
    return int(m_tables.size()) - 1;
}

void Jet4Writer::addRow(int table, const QVariantList& values)
{
    // Both lists grow together: deleted[i] belongs to rows[i].
    m_tables[table].rows.append(values);
    m_tables[table].deleted.append(false);
}

void Jet4Writer::deleteRow(int table, int row)
{
    // The row is just marked. It is still encoded and keeps its place, but the table's row count
    // leaves it out.
    m_tables[table].deleted[row] = true;
}

double Jet4Writer::dateValue(const QDateTime& value)
{
    const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the epoch the time of day is subtracted, so that the whole part still names the day:
    // 1899-12-29 06:00 becomes -1.25, while 1900-01-01 12:00 becomes 2.5.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QByteArray Jet4Writer::encodeText(const QString& text) const
{
    bool compressible = m_compressText;
    for (const QChar c : text)
        if (c.unicode() == 0 || c.unicode() > 0xFF)
            compressible = false;
    // Compression applies to the whole text or not at all. "abc" becomes the two marker bytes and
    // three characters, 5 bytes instead of 6; one character above 0xFF makes the entire text two
    // bytes per unit.
    if (!compressible || text.isEmpty())
        return ucs2(text);
    QByteArray out("\xff\xfe", 2);
    out.append(text.toLatin1());
    return out;
}

QByteArray Jet4Writer::encodeRow(const Table& table, const QVariantList& values) const
{
    // A row consists of the column count, the fixed values, the variable data, the variable
    // offsets with their count, and the bit mask. Without variable columns the offset part is left
    // out.
    const int columnCount = int(table.columns.size());
    QByteArray mask((columnCount + 7) / 8, '\0');
    QByteArray fixed;
    QByteArray row;
    append16(row, quint16(columnCount));
    QList<int> varOffsets;
    QByteArray varData;

    for (int i = 0; i < columnCount; ++i) {
        const Column& column = table.columns.at(i);
        // A row with fewer values than columns is allowed: value() returns an invalid QVariant for
        // the rest, which is stored as null.
        const QVariant value = values.value(i);
        const bool present = value.isValid() && !value.isNull();
        if (column.type == Bool) {
            // For Bool the mask bit is the value itself, so null and false are stored alike.
            if (present && value.toBool())
                mask[i / 8] = char(mask.at(i / 8) | (1 << (i % 8)));
            continue;
        }
        if (present)
            mask[i / 8] = char(mask.at(i / 8) | (1 << (i % 8)));
        // A null still writes zeros of full width; otherwise the later fixed values would not be
        // at the offsets that build() puts in the column entries.
        if (isFixed(column.type)) {
            switch (column.type) {
            case Byte: fixed.append(char(present ? value.toInt() : 0)); break;
            case Int: append16(fixed, quint16(present ? value.toInt() : 0)); break;
            case Long: append32(fixed, quint32(present ? value.toLongLong() : 0)); break;
            case Single: {
                const float f = present ? value.toFloat() : 0.0f;
                quint32 bits;
                std::memcpy(&bits, &f, 4);
                append32(fixed, bits);
                break;
            }
            case Double:
            case DateTime: {
                double d = 0.0;
                if (present)
                    d = column.type == Double ? value.toDouble()
                        : value.metaType().id() == QMetaType::QDate
                            ? dateValue(value.toDate().startOfDay(Qt::UTC))
                            : dateValue(value.toDateTime());
                quint64 bits;
                std::memcpy(&bits, &d, 8);
                append64(fixed, bits);
                break;
            }
            case Money:
                // Money is a whole number of ten-thousandths: 12.5 is stored as 125000.
                append64(fixed, quint64(present ? std::llround(value.toDouble() * 10000.0) : 0));
                break;
            default: break;
            }
            continue;
        }
        varOffsets.append(0); // filled below, once the fixed area's size is known
        QByteArray bytes;
        if (present && column.type != Ole) {
            const QByteArray text = encodeText(value.toString());
            if (column.type == Memo) {
                append32(bytes, quint32(text.size()) | 0x80000000u); // stored in the row
                append32(bytes, 0);
                append32(bytes, 0);
            }
            bytes.append(text);
        }
        varData.append(bytes);
        varOffsets.last() = int(varData.size() - bytes.size());
    }

    row.append(fixed);
    const int varStart = int(row.size());
    row.append(varData);
    if (!varOffsets.isEmpty()) {
        append16(row, quint16(varStart + varData.size())); // end of the variable data
        // Offsets are written last column first. With varStart 10, eight bytes of data and columns
        // starting at 0 and 5, the words are 18, 15, 10 and then the count 2.
        for (int v = int(varOffsets.size()) - 1; v >= 0; --v)
            append16(row, quint16(varStart + varOffsets.at(v)));
        append16(row, quint16(varOffsets.size()));
    }
    row.append(mask);
    return row;
}

int Jet4Writer::tableDefinitionPage(int table) const
{
    // Has to follow the same numbering as build(): if table 0 fills one data page, table 1 is at
    // page 5. Adding rows to an earlier table can move the result, so ask after the rows are in.
    int page = 3;
    for (int t = 0; t < table; ++t) {
        QList<QByteArray> rows;
        for (const QVariantList& values : m_tables.at(t).rows)
            rows.append(encodeRow(m_tables.at(t), values));
        page += 1 + int(packRows(rows).size());
    }
    return page;
}

QByteArray Jet4Writer::build() const
{
    // The catalogue table, bootstrapped at page 2.
    Table catalog;
    catalog.name = QStringLiteral("MSysObjects");
    catalog.columns = {{QStringLiteral("Id"), Long},         {QStringLiteral("ParentId"), Long},
                       {QStringLiteral("Name"), Text, 128},  {QStringLiteral("Type"), Int},
                       {QStringLiteral("DateCreate"), DateTime}, {QStringLiteral("DateUpdate"), DateTime},
                       {QStringLiteral("Flags"), Long},      {QStringLiteral("Owner"), Text, 64},
                       {QStringLiteral("LvProp"), Ole}};

    struct Placed
    {
        // Points into m_tables or the local catalogue, neither of which changes size while these
        // entries are in use.
        const Table* table;
        int tdefPage;
        QList<QByteArray> rows;
        QList<QList<int>> pages;
        int firstDataPage;
    };
    QList<Placed> placed;
    int nextPage = 3;
    for (const Table& table : m_tables) {
        Placed p{&table, nextPage, {}, {}, 0};
        for (const QVariantList& values : table.rows)
            p.rows.append(encodeRow(table, values));
        p.pages = packRows(p.rows);
        p.firstDataPage = nextPage + 1;
        nextPage += 1 + int(p.pages.size());
        placed.append(p);
    }
    const QDateTime created(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
    for (const Placed& p : placed)
        catalog.rows.append({p.tdefPage, 0x0F000001, p.table->name, 1, created, created, 0, QVariant(), QVariant()});
    catalog.deleted = QList<bool>(catalog.rows.size(), false);
    // The catalogue's definition is fixed at page 2, but its data follows the other tables, whose
    // page numbers its rows need first.
    Placed cat{&catalog, 2, {}, {}, nextPage};
    for (const QVariantList& values : catalog.rows)
        cat.rows.append(encodeRow(catalog, values));
    cat.pages = packRows(cat.rows);
    nextPage += int(cat.pages.size());
    const int pageCount = nextPage;

    QList<Placed*> all;
    // The catalogue must be first: its index 0 selects the different type byte below, and each
    // index also determines which usage map rows a table gets.
    all.append(&cat);
    for (Placed& p : placed)
        all.append(&p);

    QByteArray file(qsizetype(pageCount) * kPageSize, '\0');

    // Header page.
    QByteArray header(kPageSize, '\0');
    header[1] = 0x01;
    std::memcpy(header.data() + 4, "Standard Jet DB", 15);
    header[0x14] = 0x01; // Jet 4
    put16(header, 0x3C, 1256);
    put32(header, 0x3E, 0); // no database key: pages are not masked
    put32(header, 0x6E, 0x0409);
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // Masks bytes 0x18 to 0x97, so the fields at 0x3C, 0x3E and 0x6E have to be filled in before
    // this call.
    rc4(reinterpret_cast<unsigned char*>(header.data()) + 0x18, 128, key, 4);
    file.replace(0, kPageSize, header);

    // Usage maps (one row each: type 0, first page, one bit per page), on page 1.
    QList<QByteArray> mapRows;
    for (const Placed* p : all) {
        const int count = int(p->pages.size());
        QByteArray used;
        used.append('\0');
        append32(used, quint32(p->firstDataPage));
        QByteArray bits(qMax(1, (count + 7) / 8), '\0');
        for (int i = 0; i < count; ++i)
            bits[i / 8] = char(bits.at(i / 8) | (1 << (i % 8)));
        used.append(bits);
        QByteArray freeMap = used;
        // Skips the type byte and the four-byte page number, then clears the bits, so no data page
        // is listed as having free space.
        freeMap.replace(5, bits.size(), QByteArray(bits.size(), '\0'));
        mapRows.append(used);
        mapRows.append(freeMap);
    }
    QList<int> mapIndexes;
    for (int i = 0; i < mapRows.size(); ++i)
        mapIndexes.append(i);
    // The table definitions refer to the maps by page 1 and a row number, so the maps must fit on
    // one page.
    Q_ASSERT(packRows(mapRows).size() <= 1);
    QByteArray mapPage = dataPage(0, mapRows, mapIndexes, {});
    file.replace(kPageSize, kPageSize, mapPage);

    for (int n = 0; n < all.size(); ++n) {
        const Placed* p = all.at(n);
        const Table& table = *p->table;
        // Table definition page.
        QByteArray tdef(kPageSize, '\0');
        tdef[0] = 0x02;
        tdef[1] = 0x01;
        int varCount = 0;
        for (const Column& c : table.columns)
            if (!isFixed(c.type))
                ++varCount;
        put32(tdef, 16, quint32(table.rows.size() - table.deleted.count(true)));
        tdef[24] = 0x01;
        tdef[40] = char(n == 0 ? 0x53 : 0x4E);
        put16(tdef, 41, quint16(table.columns.size()));
        put16(tdef, 43, quint16(varCount));
        put16(tdef, 45, quint16(table.columns.size()));
        put32(tdef, 47, 0);
        put32(tdef, 51, 0);
        // The map's page number is in the upper bits and its row in the low byte: table index 1
        // gets 0x102 for used pages and 0x103 for free ones.
        put32(tdef, 55, (1u << 8) | quint32(2 * n));
        put32(tdef, 59, (1u << 8) | quint32(2 * n + 1));
        int pos = kTdefColumnsStart;
        int fixedOffset = 0;
        int varIndex = 0;
        for (int i = 0; i < table.columns.size(); ++i) {
            const Column& c = table.columns.at(i);
            tdef[pos] = char(c.type);
            put16(tdef, pos + 5, quint16(i));
            put16(tdef, pos + 9, quint16(i));
            if (isFixed(c.type)) {
                tdef[pos + 15] = 0x03;
                // Adds up sizes in the same column order as encodeRow(): a Long followed by an Int
                // gives offsets 0 and 4.
                put16(tdef, pos + 21, quint16(fixedOffset));
                put16(tdef, pos + 23, quint16(fixedSize(c.type)));
                fixedOffset += fixedSize(c.type);
            } else {
                put16(tdef, pos + 7, quint16(varIndex++));
                put16(tdef, pos + 11, 0x0409);
                tdef[pos + 15] = 0x02;
                tdef[pos + 16] = 0x01; // compressed Unicode allowed
                put16(tdef, pos + 23, quint16(c.type == Text ? 2 * c.maxChars : 0));
            }
            pos += kColumnEntrySize;
        }
        // The names follow after the last column entry, in the same order, each preceded by its
        // length in bytes: "Id" has length 4.
        for (const Column& c : table.columns) {
            const QByteArray name = ucs2(c.name);
            put16(tdef, pos, quint16(name.size()));
            std::memcpy(tdef.data() + pos + 2, name.constData(), size_t(name.size()));
            pos += 2 + int(name.size());
        }
        put16(tdef, pos, 0xFFFF);
        pos += 2;
        // The lengths go in last, since `pos` is the end of the definition only now.
        put32(tdef, 8, quint32(pos - 8));
        put16(tdef, 2, quint16(kPageSize - pos - 8));
        file.replace(qsizetype(p->tdefPage) * kPageSize, kPageSize, tdef);

        for (int d = 0; d < p->pages.size(); ++d)
            file.replace(qsizetype(p->firstDataPage + d) * kPageSize, kPageSize,
                         dataPage(quint32(p->tdefPage), p->rows, p->pages.at(d), table.deleted));
    }
    return file;
}

bool Jet4Writer::write(const QString& path) const
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = build();
    // A short write also counts as failure. The old contents are gone by then, because opening has
    // truncated the file.
    return out.write(bytes) == bytes.size();
}
