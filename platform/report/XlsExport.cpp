// The binary spreadsheet format (BIFF8 records in a compound file's "Workbook" stream): one
// worksheet laid out as the XLSX export lays it out, with numbers as numbers, days as date
// cells, bold and framed cells, the page's orientation, paper and margins, right to left where
// the page reads so.
#include "platform/report/ReportExport.h"

#include "platform/report/CompoundFile.h"
#include "platform/report/SheetLayout.h"

#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxRecordData = 8224;
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
constexpr int kFirstCellXf = 15;
constexpr quint16 kDayFormat = 164;
constexpr quint16 kDayTimeFormat = 165;

// Little-endian bytes of one record body.
class Body
{
public:
    Body& u8(quint8 v)
    {
        m_data.append(char(v));
        return *this;
    }
    Body& u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_data.append(b, 2);
        return *this;
    }
    Body& u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_data.append(b, 4);
        return *this;
    }
    Body& f64(double v)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        m_data.append(b, 8);
        return *this;
    }
    // Characters of a string in its smallest form: one byte each where all are Latin-1.
    Body& chars(const QString& text, bool wide)
    {
        for (QChar ch : text) {
            if (wide)
                u16(ch.unicode());
            else
                u8(quint8(ch.unicode()));
        }
        return *this;
    }
    // A string with a one-byte (short) or two-byte length and its flags byte.
    Body& string(const QString& text, bool shortLength)
    {
        const QString s = text.left(shortLength ? 255 : 65535);
        const bool wide = needsWide(s);
        if (shortLength)
            u8(quint8(s.size()));
        else
            u16(quint16(s.size()));
        u8(wide ? 1 : 0);
        return chars(s, wide);
    }
    const QByteArray& data() const { return m_data; }

    static bool needsWide(const QString& text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() > 0xFF; });
    }

private:
    QByteArray m_data;
};

class Stream
{
public:
    void record(quint16 id, const Body& body) { record(id, body.data()); }
    void record(quint16 id, const QByteArray& body)
    {
        char header[4];
        qToLittleEndian(id, header);
        qToLittleEndian(quint16(body.size()), header + 2);
        m_data.append(header, 4);
        m_data.append(body);
    }
    qsizetype size() const { return m_data.size(); }
    void patch32(qsizetype at, quint32 value) { qToLittleEndian(value, m_data.data() + at); }
    const QByteArray& data() const { return m_data; }

private:
    QByteArray m_data;
};

// The shared string table, split over CONTINUE records as the format asks (a string's characters
// may go on in the next record, which then starts with the string's flags byte), with the index
// of every eighth string's place (EXTSST).
void writeStrings(Stream& out, const QStringList& strings, quint32 total)
{
    constexpr quint16 kSst = 0x00FC;
    constexpr quint16 kContinue = 0x003C;
    const int perBucket = std::max(8, int(strings.size() / 1000) + 1);
    QList<std::pair<quint32, quint16>> buckets;  // stream position, offset in its record

    QByteArray record;
    quint16 recordId = kSst;
    Body head;
    head.u32(total).u32(quint32(strings.size()));
    record = head.data();
    auto flush = [&] {
        out.record(recordId, record);
        record.clear();
        recordId = kContinue;
    };
    for (int i = 0; i < strings.size(); ++i) {
        const QString s = strings[i].left(65535);
        const bool wide = Body::needsWide(s);
        const int charSize = wide ? 2 : 1;
        if (kMaxRecordData - record.size() < 3 + charSize)
            flush();
        if (i % perBucket == 0)
            buckets.append({quint32(out.size() + 4 + record.size()), quint16(4 + record.size())});
        Body header;
        header.u16(quint16(s.size())).u8(wide ? 1 : 0);
        record.append(header.data());
        int done = 0;
        while (done < s.size()) {
            const int room = (kMaxRecordData - int(record.size())) / charSize;
            if (room <= 0) {
                flush();
                record.append(char(wide ? 1 : 0));  // the rest's flags
                continue;
            }
            const int take = std::min<int>(room, int(s.size()) - done);
            Body part;
            part.chars(s.mid(done, take), wide);
            record.append(part.data());
            done += take;
        }
    }
    flush();

    Body ext;
    ext.u16(quint16(perBucket));
    for (const auto& [position, offset] : buckets)
        ext.u32(position).u16(offset).u16(0);
    out.record(0x00FF, ext);
}

void writeFont(Stream& out, bool bold)
{
    Body font;
    font.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
    font.string(QStringLiteral("Arial"), true);
    out.record(0x0031, font);
}

// One cell format: font, number format, vertical centring, thin black frame when framed.
Body cellXf(bool style, quint16 font, quint16 format, bool framed)
{
    Body xf;
    xf.u16(font).u16(format);
    xf.u16(style ? 0xFFF5 : 0x0001);  // locked; a style has no parent, a cell the Normal style
    xf.u8(style ? 0x20 : 0x10);       // bottom for styles, centred for cells
    xf.u8(0).u8(0);
    xf.u8(style ? 0x00 : 0xFC);  // a cell's own number, font, alignment, frame, fill and protection
    if (framed) {
        const quint32 thin = 1;
        const quint32 black = 8;
        xf.u32(thin | thin << 4 | thin << 8 | thin << 12 | black << 16 | black << 23);
        xf.u32(black | black << 7);
    } else {
        xf.u32(0).u32(0);
    }
    xf.u16(0x40 | 0x41 << 7);  // system colours, no fill
    return xf;
}

int xfIndexOf(const SheetCell& cell)
{
    const int kind = cell.value.kind != CellValue::Kind::Date ? 0 : cell.value.time.isValid() ? 2 : 1;
    return kFirstCellXf + kind * 4 + (cell.bold ? 2 : 0) + (cell.framed ? 1 : 0);
}

void writeBof(Stream& out, quint16 kind)
{
    Body bof;
    bof.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(6);
    out.record(0x0809, bof);
}

QByteArray workbookStream(const SheetLayout& sheet)
{
    // Cells that fit the format's grid.
    QList<SheetCell> cells;
    for (const SheetCell& cell : sheet.cells) {
        if (cell.row < kMaxRows && cell.column < kMaxColumns)
            cells.append(cell);
    }
    QStringList strings;
    QHash<QString, int> stringIndex;
    quint32 labels = 0;
    for (const SheetCell& cell : cells) {
        if (cell.value.kind != CellValue::Kind::Text)
            continue;
        ++labels;
        if (!stringIndex.contains(cell.text)) {
            stringIndex.insert(cell.text, int(strings.size()));
            strings.append(cell.text);
        }
    }

    Stream out;
    writeBof(out, 0x0005);
    out.record(0x0042, Body().u16(1200));  // text in UTF-16
    out.record(0x003D, Body().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    out.record(0x0022, Body().u16(0));  // days counted from 1900
    for (bool bold : {false, true, false, false})
        writeFont(out, bold);
    Body day;
    day.u16(kDayFormat).string(QStringLiteral("yyyy/mm/dd"), false);
    out.record(0x041E, day);
    Body dayTime;
    dayTime.u16(kDayTimeFormat).string(QStringLiteral("yyyy/mm/dd hh:mm"), false);
    out.record(0x041E, dayTime);
    for (int i = 0; i < kFirstCellXf; ++i)
        out.record(0x00E0, cellXf(true, 0, 0, false));
    for (int kind = 0; kind < 3; ++kind) {
        const quint16 format = kind == 0 ? 0 : kind == 1 ? kDayFormat : kDayTimeFormat;
        for (int bold = 0; bold < 2; ++bold) {
            for (int framed = 0; framed < 2; ++framed)
                out.record(0x00E0, cellXf(false, bold ? 1 : 0, format, framed != 0));
        }
    }
    out.record(0x0293, Body().u16(0x8000).u8(0).u8(0xFF));  // the Normal style
    Body sheetEntry;
    sheetEntry.u32(0).u8(0).u8(0).string(QStringLiteral("تقرير"), true);
    const qsizetype sheetOffsetAt = out.size() + 4;
    out.record(0x0085, sheetEntry);
    writeStrings(out, strings, labels);
    out.record(0x000A, QByteArray());
    out.patch32(sheetOffsetAt, quint32(out.size()));

    writeBof(out, 0x0010);
    const QMarginsF& m = sheet.marginsMm;
    out.record(0x0026, Body().f64(m.left() / 25.4));
    out.record(0x0027, Body().f64(m.right() / 25.4));
    out.record(0x0028, Body().f64(m.top() / 25.4));
    out.record(0x0029, Body().f64(m.bottom() / 25.4));
    Body setup;
    setup.u16(quint16(sheet.paper)).u16(100).u16(1).u16(1).u16(1);
    setup.u16(sheet.landscape ? 0x0000 : 0x0002);  // the portrait flag; the fields above are set
    setup.u16(600).u16(600).f64(0.3).f64(0.3).u16(1);
    out.record(0x00A1, setup);
    const int columns = std::min<int>(kMaxColumns, int(sheet.columnWidthsMm.size()));
    for (int c = 0; c < columns; ++c) {
        const double characters = std::max(6.0, sheet.columnWidthsMm[c] / 2.0);
        const quint16 width = quint16(std::min(65535.0, characters * 256));
        out.record(0x007D, Body().u16(quint16(c)).u16(quint16(c)).u16(width).u16(kFirstCellXf).u16(0).u16(0));
    }
    int lastRow = -1;
    int lastColumn = -1;
    for (const SheetCell& cell : cells) {
        lastRow = std::max(lastRow, cell.row);
        lastColumn = std::max(lastColumn, cell.column);
    }
    out.record(0x0200, Body().u32(0).u32(quint32(lastRow + 1)).u16(0).u16(quint16(lastColumn + 1)).u16(0));
    for (const SheetCell& cell : cells) {
        Body where;
        where.u16(quint16(cell.row)).u16(quint16(cell.column)).u16(quint16(xfIndexOf(cell)));
        switch (cell.value.kind) {
        case CellValue::Kind::Number:
            out.record(0x0203, Body(where).f64(cell.value.number));
            break;
        case CellValue::Kind::Date:
            out.record(0x0203, Body(where).f64(sheetDateSerial(cell.value)));
            break;
        case CellValue::Kind::Text:
            out.record(0x00FD, Body(where).u32(quint32(stringIndex.value(cell.text))));
            break;
        }
    }
    // Grid lines, headings, zeros, default header colour, outline symbols, selected and
    // shown; right to left where the page reads so.
    const quint16 window = 0x06B6 | (sheet.rightToLeft ? 0x0040 : 0);
    out.record(0x023E, Body().u16(window).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0));
    out.record(0x000A, QByteArray());
    return out.data();
}

}  // namespace

bool ReportExport::toXls(const RenderedReport& report, const QString& path, QString* error)
{
    CompoundFileWriter file;
    file.addStream(QStringLiteral("Workbook"), workbookStream(SheetLayout::of(report)));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    out.write(file.build());
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}
