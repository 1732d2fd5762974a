/*
 * Builds a Jet 4 database file from tables and rows held in memory. The add, delete, move and drop
 * calls only record what is wanted; layout() encodes the rows and numbers the pages, and build()
 * fills the pages from that plan. Numbering comes first because rows, catalogue and usage maps all
 * point at pages. The file runs: header, usage maps, catalogue definition, each table's
 * definition, data, overflow and map page, the catalogue's own data, and last the long values. The
 * page queries repeat layout(), so they agree with build() while the tables stay unchanged.
 */
#include "tests/support/Jet4Writer.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr int kDataHeader = 14; // type, 1, free space, table page, 4 unknown bytes, row count
// A row number has eight bits in a pointer (see pointer()), so a page must stay below 256 rows.
constexpr int kRowsPerPageLimit = 200;
constexpr int kTdefColumnsStart = 63;
constexpr int kColumnEntrySize = 25;
constexpr int kNumericSize = 17;
// A memo longer than this (stored bytes) leaves its row for long-value pages.
constexpr int kLongestInRowMemo = 2000;
// What one page of a chained long value holds: the page less its header, one slot and the
// pointer to the next page.
constexpr int kChainChunk = Jet4Writer::kPageSize - kDataHeader - 2 - 4;
// A usage map of the first kind covers this many pages from its first; beyond, map pages.
constexpr int kInlineMapPages = (64 - 5) * 8;
constexpr int kMapPageBits = (Jet4Writer::kPageSize - 4) * 8;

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
    case Jet4Writer::Numeric: return kNumericSize;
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

// The row sits in the low byte and the page above it: page 5, row 2 gives 0x0502, stored as 02 05
// 00 00. A row above 255 would spill into the page number.
quint32 pointer(int page, int row)
{
    return (quint32(page) << 8) | quint32(row);
}

// RC4, which masks part of the header page.
void rc4(unsigned char* data, int length, const unsigned char* key, int keyLength)
{
    // The key first shuffles the table of 256 values, then each data byte is XORed with one drawn
    // from it. XOR undoes itself, so the same call with the same key restores the data.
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

// Rows of the given sizes packed into pages: each page lists the indexes of its rows.
QList<QList<int>> packRows(const QList<int>& sizes, const QList<int>& indexes)
{
    QList<QList<int>> pages;
    int used = kDataHeader;
    for (const int i : indexes) {
        // The two extra bytes are the row's slot. Sizes are looked up by row index, so they must
        // cover all rows even when only a few are packed. A row is not split: it must fit an
        // otherwise empty page.
        const int need = sizes.at(i) + 2;
        if (pages.isEmpty() || used + need > Jet4Writer::kPageSize || pages.last().size() >= kRowsPerPageLimit) {
            pages.append(QList<int>());
            used = kDataHeader;
        }
        pages.last().append(i);
        used += need;
    }
    return pages;
}

// A data page (or a long-value page, `owner` "LVAL") with the given rows and slot flags.
QByteArray dataPage(const QByteArray& owner, const QList<QByteArray>& rows, const QList<quint16>& flags)
{
    QByteArray page(Jet4Writer::kPageSize, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    std::memcpy(page.data() + 4, owner.constData(), 4);
    put16(page, 12, quint16(rows.size()));
    // Rows fill the page from its end downwards while the slots grow up from the header: rows of
    // 10 and 20 bytes start 10 and 30 bytes before the end.
    int end = Jet4Writer::kPageSize;
    for (int n = 0; n < rows.size(); ++n) {
        const QByteArray& row = rows.at(n);
        const int start = end - int(row.size());
        std::memcpy(page.data() + start, row.constData(), size_t(row.size()));
        // The flags share the slot's word with the offset. value(n) gives 0 past the end of the
        // list, so an empty list means no flags.
        put16(page, kDataHeader + 2 * n, quint16(start) | flags.value(n));
        end = start;
    }
    put16(page, 2, quint16(end - (kDataHeader + 2 * int(rows.size()))));
    return page;
}

QByteArray tablePageOwner(int tdefPage)
{
    QByteArray owner(4, '\0');
    put32(owner, 0, quint32(tdefPage));
    return owner;
}

// The unscaled integer of a decimal text at `scale` digits after the point, as 32-bit words
// (least significant first); false when it does not fit 128 bits.
bool decimalWords(const QString& text, int scale, bool& negative, quint32 words[4])
{
    QString digits = text.trimmed();
    negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Digits beyond the scale are cut off, not rounded, and missing ones filled with zeros: at
    // scale 2, 12.345 gives 1234 and 7.5 gives 750.
    fraction = fraction.left(scale).leftJustified(scale, QLatin1Char('0'));
    const QString all = whole + fraction;
    for (int i = 0; i < 4; ++i)
        words[i] = 0;
    for (const QChar c : all) {
        if (!c.isDigit())
            return false;
        // Multiplies the 128-bit number by ten and adds the digit, the carry moving up word by
        // word; a carry out of the top word means it no longer fits.
        quint64 carry = quint64(c.digitValue());
        for (int i = 0; i < 4; ++i) {
            const quint64 product = quint64(words[i]) * 10 + carry;
            words[i] = quint32(product);
            carry = product >> 32;
        }
        if (carry)
            return false;
    }
    return true;
}

} // namespace

// Where everything goes, computed once per build.
struct Jet4Writer::Layout
{
    struct LongValue
    {
        QByteArray bytes;
        bool chained = false;
        QList<std::pair<int, int>> places; // page and row of each record (the chain's in order)
    };
    struct EncodedRow
    {
        QByteArray bytes;
        QList<std::pair<int, int>> fixups; // offset of a 4-byte long-value pointer, long value
    };
    // One table with its pages, numbered without gaps: data pages from firstDataPage, then the
    // overflow pages. The table is pointed at, not copied, so a placement must not outlive it or a
    // change of the table list.
    struct PlacedTable
    {
        const Table* table = nullptr;
        int tdefPage = 0;
        QList<EncodedRow> rows;
        QList<QList<int>> pages;    // regular data pages: row indexes
        QList<QList<int>> overflow; // overflow pages: indexes of moved rows
        int firstDataPage = 0;
        int mapPage = -1; // the usage map's map page, when it needs one
        QList<int> owned() const
        {
            QList<int> list;
            for (int i = 0; i < pages.size() + overflow.size(); ++i)
                list.append(firstDataPage + i);
            return list;
        }
        // The page and slot of row `row` (for a moved row: its overflow place when `moved`).
        std::pair<int, int> place(int row, bool moved) const
        {
            const QList<QList<int>>& list = moved ? overflow : pages;
            const int first = moved ? firstDataPage + int(pages.size()) : firstDataPage;
            for (int p = 0; p < list.size(); ++p) {
                const qsizetype slot = list.at(p).indexOf(row);
                if (slot >= 0)
                    return {first + p, int(slot)};
            }
            // Page 0 is the header, so this pair cannot be a real place.
            return {0, 0};
        }
    };

    // On the heap, so that the catalogue's PlacedTable keeps a valid pointer when the Layout is
    // moved or copied.
    std::shared_ptr<Table> catalog = std::make_shared<Table>();
    QList<PlacedTable> tables; // the catalogue first, then the tables in order
    QList<LongValue> longValues;
    QList<QList<int>> longValuePages; // single-record pages: long values; chained ones own pages
    int firstLongValuePage = 0;
    int pageCount = 0;
};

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
    // The three lists run in parallel, one entry per row. A plain row needs its 0 in the deleted
    // list too, because the live row count is taken from there.
    m_tables[table].rows.append(values);
    m_tables[table].forms.append(RowForm::Plain);
    m_tables[table].deleted.append(0);
}

// The row keeps its number, so later rows do not shift. With MovedPointer its bytes go to an
// overflow page and the pointer left in the regular slot carries the deleted mark.
void Jet4Writer::deleteRow(int table, int row, Deletion form)
{
    Table& t = m_tables[table];
    if (form == Deletion::MovedPointer) {
        t.forms[row] = RowForm::Moved;
        t.deleted[row] = kDeletedFlag | kPointerFlag;
    } else {
        t.deleted[row] = kDeletedFlag;
    }
}

// Leaves a four-byte pointer in the row's regular slot and puts its bytes on an overflow page. A
// row already deleted stays deleted, with the mark on the pointer.
void Jet4Writer::moveRow(int table, int row)
{
    m_tables[table].forms[row] = RowForm::Moved;
}

void Jet4Writer::dropTable(int table)
{
    // Only the catalogue row is marked deleted; the definition and data pages are still written.
    m_tables[table].dropped = true;
}

// Days since the epoch with the time as the fraction. Before the epoch the fraction is subtracted,
// as it counts away from zero: 29 December 1899 at 06:00 is -1.25, while 1 January 1900 at noon is
// 2.5.
double Jet4Writer::dateValue(const QDateTime& value)
{
    const QDate epoch(1899, 12, 30);
    const qint64 days = epoch.daysTo(value.date());
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QByteArray Jet4Writer::numericBytes(bool negative, quint64 high, quint64 low)
{
    QByteArray bytes;
    bytes.append(char(negative ? 0x80 : 0x00));
    // The words go from most to least significant, but each is little-endian inside. The value
    // 12.34 at scale 2 is 1234 (0x4D2): a zero sign byte, twelve zero bytes, then D2 04 00 00.
    for (const quint32 word : {quint32(high >> 32), quint32(high), quint32(low >> 32), quint32(low)})
        append32(bytes, word);
    return bytes;
}

namespace {

// What the encoder of one table needs from the writer.
struct Encoder
{
    bool compressText = true;

    QByteArray text(const QString& value, bool memo) const
    {
        // A memo longer than 1024 characters is never stored compressed.
        bool compressible = compressText && !(memo && value.size() > 1024);
        for (const QChar c : value)
            if (c.unicode() == 0 || c.unicode() > 0xFF)
                compressible = false;
        if (!compressible || value.isEmpty())
            return ucs2(value);
        // FF FE marks one byte per character: "abc" takes 5 bytes instead of 6. Only characters 1
        // to 255 get here, so toLatin1() loses nothing.
        QByteArray out("\xff\xfe", 2);
        out.append(value.toLatin1());
        return out;
    }

    QByteArray numeric(const Jet4Writer::Column& column, const QVariant& value) const
    {
        if (value.metaType().id() == QMetaType::QByteArray && value.toByteArray().size() == kNumericSize)
            return value.toByteArray();
        // The 'f' format keeps exponents out of the text and rounds to the scale, whereas a value
        // given as text is cut by decimalWords().
        const QString textForm = value.metaType().id() == QMetaType::Double
            ? QString::number(value.toDouble(), 'f', column.scale)
            : value.toString();
        bool negative = false;
        quint32 words[4];
        // A text that is no plain decimal, or too large, is stored as zero.
        if (!decimalWords(textForm, column.scale, negative, words))
            return QByteArray(kNumericSize, '\0');
        return Jet4Writer::numericBytes(negative, (quint64(words[3]) << 32) | words[2], (quint64(words[1]) << 32) | words[0]);
    }
};

} // namespace

Jet4Writer::Layout Jet4Writer::layout() const
{
    Layout out;
    Table& catalog = *out.catalog;
    catalog.name = QStringLiteral("MSysObjects");
    catalog.columns = {{QStringLiteral("Id"), Long},         {QStringLiteral("ParentId"), Long},
                           {QStringLiteral("Name"), Text, 128},  {QStringLiteral("Type"), Int},
                           {QStringLiteral("DateCreate"), DateTime}, {QStringLiteral("DateUpdate"), DateTime},
                           {QStringLiteral("Flags"), Long},      {QStringLiteral("Owner"), Text, 64},
                           {QStringLiteral("LvProp"), Ole}};

    QList<QByteArray> longValueBytes;
    QList<bool> chained;
    Encoder encoder{m_compressText};

    // A row is the column count, the fixed values, the variable data, its offsets and the mask.
    // For Long 7 and Text "ab" (compressed): 2 + 4 bytes, then FF FE 61 62 from offset 6, the end
    // 10, the start 6, the count 1 and the mask 0x03, 17 bytes in all.
    const auto encodeRow = [&](const Table& table, const QVariantList& values) {
        Layout::EncodedRow encoded;
        const int columnCount = int(table.columns.size());
        QByteArray mask((columnCount + 7) / 8, '\0');
        QByteArray fixed;
        QByteArray& row = encoded.bytes;
        append16(row, quint16(columnCount));
        QList<int> varOffsets;
        QByteArray varData;
        QList<std::pair<int, int>> varFixups; // offset within varData, long value
        for (int i = 0; i < columnCount; ++i) {
            const Column& column = table.columns.at(i);
            const QVariant value = values.value(i);
            const bool present = value.isValid() && !value.isNull();
            // The mask bit is the value itself, so null and false are stored alike.
            if (column.type == Bool) {
                if (present && value.toBool())
                    mask[i / 8] = char(mask.at(i / 8) | (1 << (i % 8)));
                continue;
            }
            if (present)
                mask[i / 8] = char(mask.at(i / 8) | (1 << (i % 8)));
            // A null still takes its full width as zeros, because the column's offset in the table
            // definition is the same for every row.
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
                    // A QDate is taken at midnight UTC; dateValue() reads date and time as they
                    // stand, so no time zone shifts the value.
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
                case Numeric:
                    fixed.append(present ? encoder.numeric(column, value) : QByteArray(kNumericSize, '\0'));
                    break;
                default: break;
                }
                continue;
            }
            // Recorded before the null test: a column without data gets the same offset as what
            // follows it, so its length reads as zero and later columns keep their index.
            varOffsets.append(int(varData.size()));
            if (!present || column.type == Ole)
                continue;
            const QByteArray text = encoder.text(value.toString(), column.type == Memo);
            if (column.type != Memo) {
                varData.append(text);
                continue;
            }
            const bool inRow = m_memoForm == MemoForm::InRow && text.size() <= kLongestInRowMemo;
            if (inRow) {
                // The top bit says the text follows in the row; the other two words of the 12-byte
                // header stay zero.
                append32(varData, quint32(text.size()) | 0x80000000u);
                append32(varData, 0);
                append32(varData, 0);
                varData.append(text);
                continue;
            }
            // A text of at most kChainChunk bytes goes on a page that other values can share,
            // marked by 0x40000000; a longer one has no flag and is split over chained pages.
            const bool chain = text.size() > kChainChunk;
            append32(varData, quint32(text.size()) | (chain ? 0u : 0x40000000u));
            // Taken before the placeholder is appended, so the offset is that of the pointer
            // itself. The second number indexes both lists of long values, which must grow
            // together.
            varFixups.append({int(varData.size()), int(longValueBytes.size())});
            append32(varData, 0); // the pointer, once the pages are placed
            append32(varData, 0);
            longValueBytes.append(text);
            chained.append(chain);
        }
        row.append(fixed);
        const int varStart = int(row.size());
        row.append(varData);
        for (const auto& [offset, value] : varFixups)
            encoded.fixups.append({varStart + offset, value});
        // A table without variable columns has no such trailer. Otherwise the end offset comes
        // first, then the starts from the last column back to the first.
        if (!varOffsets.isEmpty()) {
            append16(row, quint16(varStart + varData.size())); // end of the variable data
            for (int v = int(varOffsets.size()) - 1; v >= 0; --v)
                append16(row, quint16(varStart + varOffsets.at(v)));
            append16(row, quint16(varOffsets.size()));
        }
        row.append(mask);
        return encoded;
    };

    // Places a table's pages from `nextPage` on: data pages, overflow pages, map page.
    const auto place = [&](Layout::PlacedTable& placed, int& nextPage) {
        const Table& table = *placed.table;
        QList<int> sizes;
        QList<int> all;
        QList<int> moved;
        for (int i = 0; i < placed.rows.size(); ++i) {
            const bool isMoved = table.forms.value(i) == RowForm::Moved;
            sizes.append(isMoved ? 4 : int(placed.rows.at(i).bytes.size()));
            all.append(i);
            if (isMoved)
                moved.append(i);
        }
        placed.pages = packRows(sizes, all);
        QList<int> movedSizes;
        for (int i = 0; i < placed.rows.size(); ++i)
            movedSizes.append(int(placed.rows.at(i).bytes.size()));
        placed.overflow = packRows(movedSizes, moved);
        // An empty table has no data pages, and this number then belongs to whatever page comes
        // next; owned() is empty, so nothing is claimed.
        placed.firstDataPage = nextPage;
        nextPage += int(placed.pages.size() + placed.overflow.size());
        // Up to 472 pages fit the inline map; one more calls for a map page, which does not count
        // among the owned pages.
        if (placed.pages.size() + placed.overflow.size() > kInlineMapPages)
            placed.mapPage = nextPage++;
    };

    // Pages 0, 1 and 2 are taken by the header, the usage maps and the catalogue's definition.
    int nextPage = 3;
    for (const Table& table : m_tables) {
        Layout::PlacedTable placed;
        placed.table = &table;
        placed.tdefPage = nextPage++;
        for (const QVariantList& values : table.rows)
            placed.rows.append(encodeRow(table, values));
        place(placed, nextPage);
        out.tables.append(placed);
    }
    const QDateTime created(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
    // The catalogue lists each table by its definition page, so its rows can be made only now,
    // though its own definition stands on page 2.
    for (const Layout::PlacedTable& p : out.tables) {
        catalog.rows.append({p.tdefPage, 0x0F000001, p.table->name, 1, created, created, 0, QVariant(), QVariant()});
        catalog.forms.append(RowForm::Plain);
        catalog.deleted.append(p.table->dropped ? kDeletedFlag : 0);
    }
    Layout::PlacedTable cat;
    cat.table = &catalog;
    cat.tdefPage = 2;
    for (const QVariantList& values : catalog.rows)
        cat.rows.append(encodeRow(catalog, values));
    place(cat, nextPage);
    // In front, so table n of the writer is at n + 1 here; tableDefinitionPage() and dataPages()
    // add that one.
    out.tables.prepend(cat);

    // Long values at the end: values of one page share pages, a chain takes a page per piece.
    out.firstLongValuePage = nextPage;
    QList<int> singleSizes;
    QList<int> singles;
    for (int v = 0; v < longValueBytes.size(); ++v) {
        Layout::LongValue value;
        value.bytes = longValueBytes.at(v);
        value.chained = chained.at(v);
        out.longValues.append(value);
        singleSizes.append(int(value.bytes.size()));
        if (!value.chained)
            singles.append(v);
    }
    const QList<QList<int>> singlePages = packRows(singleSizes, singles);
    for (const QList<int>& page : singlePages) {
        for (int slot = 0; slot < page.size(); ++slot)
            out.longValues[page.at(slot)].places.append({nextPage, slot});
        out.longValuePages.append(page);
        ++nextPage;
    }
    for (int v = 0; v < out.longValues.size(); ++v) {
        Layout::LongValue& value = out.longValues[v];
        if (!value.chained)
            continue;
        // One page per piece: if pages are 4096 bytes, a chunk is 4076, and a memo of 10000 bytes
        // takes three pieces of 4076, 4076 and 1848.
        for (qsizetype done = 0; done < value.bytes.size(); done += kChainChunk) {
            value.places.append({nextPage++, 0});
            out.longValuePages.append(QList<int>{v});
        }
    }
    out.pageCount = nextPage;
    return out;
}

int Jet4Writer::tableDefinitionPage(int table) const
{
    return layout().tables.at(table + 1).tdefPage;
}

QList<int> Jet4Writer::dataPages(int table) const
{
    return layout().tables.at(table + 1).owned();
}

QList<int> Jet4Writer::longValuePages() const
{
    const Layout out = layout();
    QList<int> pages;
    for (int i = 0; i < out.longValuePages.size(); ++i)
        pages.append(out.firstLongValuePage + i);
    return pages;
}

QByteArray Jet4Writer::build() const
{
    Layout out = layout();
    QByteArray file(qsizetype(out.pageCount) * kPageSize, '\0');

    // Header page.
    QByteArray header(kPageSize, '\0');
    header[1] = 0x01;
    std::memcpy(header.data() + 4, "Standard Jet DB", 15);
    header[0x14] = 0x01; // Jet 4
    put16(header, 0x3C, 1256);
    put32(header, 0x3E, 0); // no database key: pages are not masked
    put32(header, 0x6E, 0x0409);
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // The masked stretch runs from 0x18 to 0x97 and covers the fields set at 0x3C, 0x3E and 0x6E,
    // so they must be in place first. The version byte at 0x14 stays plain.
    rc4(reinterpret_cast<unsigned char*>(header.data()) + 0x18, 128, key, 4);
    file.replace(0, kPageSize, header);

    // Long-value pointers into the rows.
    for (Layout::PlacedTable& p : out.tables)
        for (Layout::EncodedRow& row : p.rows)
            for (const auto& [offset, value] : row.fixups) {
                const auto& first = out.longValues.at(value).places.first();
                put32(row.bytes, offset, pointer(first.first, first.second));
            }

    // Usage maps (used pages, then pages with free space, for each table), on page 1.
    QList<QByteArray> mapRows;
    // Table n gets rows 2n and 2n + 1 of the map page; the pointers in its definition page rely on
    // this order.
    for (const Layout::PlacedTable& p : out.tables) {
        const QList<int> owned = p.owned();
        QByteArray used;
        if (p.mapPage < 0) {
            // Kind 0 holds the first page and one bit per page from there: ten pages give FF 03.
            used.append('\0');
            append32(used, quint32(p.firstDataPage));
            QByteArray bits(qMax(1, int(owned.size() + 7) / 8), '\0');
            for (int i = 0; i < owned.size(); ++i)
                bits[i / 8] = char(bits.at(i / 8) | (1 << (i % 8)));
            used.append(bits);
        } else {
            // Map pages, each covering its run of the file's pages from page 0 on.
            used.append('\1');
            append32(used, quint32(p.mapPage));
            QByteArray mapPage(kPageSize, '\0');
            mapPage[0] = 0x05;
            mapPage[1] = 0x01;
            for (const int page : owned) {
                // One map page is written, so the owned pages must lie within its reach. Bits
                // count from page 0: page 500 is bit 4 of byte 66.
                Q_ASSERT(page < kMapPageBits);
                mapPage[4 + page / 8] = char(mapPage.at(4 + page / 8) | (1 << (page % 8)));
            }
            file.replace(qsizetype(p.mapPage) * kPageSize, kPageSize, mapPage);
        }
        // An inline map without a set bit: no page is offered as having room.
        QByteArray freeMap(5, '\0');
        put32(freeMap, 1, quint32(p.firstDataPage));
        freeMap.append('\0');
        mapRows.append(used);
        mapRows.append(freeMap);
    }
    QList<quint16> noFlags;
    int mapBytes = kDataHeader;
    for (const QByteArray& row : mapRows)
        mapBytes += int(row.size()) + 2;
    // All maps share page 1, which bounds the number of tables and their inline bits.
    Q_ASSERT(mapBytes <= kPageSize);
    file.replace(kPageSize, kPageSize, dataPage(QByteArray(4, '\0'), mapRows, noFlags));

    for (int n = 0; n < out.tables.size(); ++n) {
        const Layout::PlacedTable& p = out.tables.at(n);
        const Table& table = *p.table;
        // Table definition page.
        QByteArray tdef(kPageSize, '\0');
        tdef[0] = 0x02;
        tdef[1] = 0x01;
        int varCount = 0;
        for (const Column& c : table.columns)
            if (!isFixed(c.type))
                ++varCount;
        put32(tdef, 16, quint32(table.deleted.count(0))); // live rows
        tdef[24] = 0x01;
        tdef[40] = char(n == 0 ? 0x53 : 0x4E);
        put16(tdef, 41, quint16(table.columns.size()));
        put16(tdef, 43, quint16(varCount));
        put16(tdef, 45, quint16(table.columns.size()));
        put32(tdef, 47, 0);
        put32(tdef, 51, 0);
        put32(tdef, 55, pointer(1, 2 * n));
        put32(tdef, 59, pointer(1, 2 * n + 1));
        int pos = kTdefColumnsStart;
        // Both counters must advance in the column order of encodeRow(): for Long, Text, Double
        // the fixed offsets are 0 and 4 and the text is variable column 0. A Bool has no width, so
        // the next fixed column shares its offset.
        int fixedOffset = 0;
        int varIndex = 0;
        for (int i = 0; i < table.columns.size(); ++i) {
            const Column& c = table.columns.at(i);
            tdef[pos] = char(c.type);
            put16(tdef, pos + 5, quint16(i));
            put16(tdef, pos + 9, quint16(i));
            if (isFixed(c.type)) {
                if (c.type == Numeric) {
                    tdef[pos + 11] = char(c.precision);
                    tdef[pos + 12] = char(c.scale);
                }
                tdef[pos + 15] = 0x03;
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
        for (const Column& c : table.columns) {
            const QByteArray name = ucs2(c.name);
            put16(tdef, pos, quint16(name.size()));
            std::memcpy(tdef.data() + pos + 2, name.constData(), size_t(name.size()));
            pos += 2 + int(name.size());
        }
        put16(tdef, pos, 0xFFFF);
        pos += 2;
        // The length leaves out the first eight bytes. The definition gets one page and no
        // continuation, so the column entries and names together must fit it.
        put32(tdef, 8, quint32(pos - 8));
        put16(tdef, 2, quint16(kPageSize - pos - 8));
        file.replace(qsizetype(p.tdefPage) * kPageSize, kPageSize, tdef);

        const QByteArray owner = tablePageOwner(p.tdefPage);
        // Slots are written in the order packRows() gave, which is the order place() counts in;
        // another order would break the pointers to moved rows.
        const auto pagesOf = [&](const QList<QList<int>>& list, bool overflow, int first) {
            for (int d = 0; d < list.size(); ++d) {
                QList<QByteArray> rows;
                QList<quint16> flags;
                for (const int r : list.at(d)) {
                    const bool moved = table.forms.value(r) == RowForm::Moved;
                    if (overflow) {
                        // The deleted mark keeps a page-by-page scan from meeting the row a second
                        // time.
                        rows.append(p.rows.at(r).bytes);
                        flags.append(kDeletedFlag); // reached through its pointer only
                    } else if (moved) {
                        QByteArray slot(4, '\0');
                        const auto target = p.place(r, true);
                        put32(slot, 0, pointer(target.first, target.second));
                        rows.append(slot);
                        flags.append(table.deleted.value(r) ? quint16(kDeletedFlag | kPointerFlag) : kPointerFlag);
                    } else {
                        rows.append(p.rows.at(r).bytes);
                        flags.append(table.deleted.value(r));
                    }
                }
                file.replace(qsizetype(first + d) * kPageSize, kPageSize, dataPage(owner, rows, flags));
            }
        };
        pagesOf(p.pages, false, p.firstDataPage);
        pagesOf(p.overflow, true, p.firstDataPage + int(p.pages.size()));
    }

    // Long-value pages: the records of single values, or one piece of a chain each.
    const QByteArray lval("LVAL", 4);
    for (int i = 0; i < out.longValuePages.size(); ++i) {
        const int pageNumber = out.firstLongValuePage + i;
        const QList<int>& values = out.longValuePages.at(i);
        QList<QByteArray> rows;
        // A chained value has its page to itself, so the first entry settles what kind of page
        // this is.
        if (out.longValues.at(values.first()).chained) {
            const Layout::LongValue& value = out.longValues.at(values.first());
            int piece = 0;
            while (value.places.at(piece).first != pageNumber)
                ++piece;
            // The last piece keeps the zero pointer, which ends the chain.
            QByteArray record(4, '\0');
            if (piece + 1 < value.places.size())
                put32(record, 0, pointer(value.places.at(piece + 1).first, value.places.at(piece + 1).second));
            record.append(value.bytes.mid(qsizetype(piece) * kChainChunk, kChainChunk));
            rows.append(record);
        } else {
            for (const int v : values)
                rows.append(out.longValues.at(v).bytes);
        }
        file.replace(qsizetype(pageNumber) * kPageSize, kPageSize, dataPage(lval, rows, noFlags));
    }
    return file;
}

bool Jet4Writer::write(const QString& path) const
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = build();
    // False as well when fewer bytes were taken than built, or when write() returned -1.
    return out.write(bytes) == bytes.size();
}
