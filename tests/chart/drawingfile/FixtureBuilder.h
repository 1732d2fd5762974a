/*
 * Assembles the bytes of a drawing file in memory: Bytes appends little-endian fields, Gates tells
 * which optional fields a version has, and the free functions use both to write whole sections. A
 * caller keeps to file order: header(), drawingBlock(), layers(), then by hand a layer id and the
 * shape count, then for each shape a 16-byte class name, baseRecord() and the fields of its class.
 * The order is not checked, so a call left out or swapped shifts all later fields.
 */
#pragma once

// Builds drawing files byte by byte for the tests, in any version, from the field tables of the
// format (independently of the program's own writer).

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <utility>

namespace fixture {

inline const QStringList kVersions = {"XP.2", "XP.3", "XP.4", "XP.5", "XP.6", "XP.7", "XP.8",
                                      "XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"};

inline bool in(const QString& version, std::initializer_list<const char*> versions)
{
    for (const char* v : versions) {
        if (version == QLatin1String(v))
            return true;
    }
    return false;
}

// The gates, as the field tables list them.
struct Gates
{
    // A version outside kVersions is accepted and closes every gate; points are then written as
    // bare counts.
    explicit Gates(const QString& v) : version(v) {}
    QString version;
    bool singlePoints() const { return in(version, {"XP.6", "XP.7", "XP.8", "XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool extendedPoints() const { return in(version, {"XP.3", "XP.4", "XP.5"}); }
    // Concerns the text-out point alone: in this version points() finds no open gate and writes
    // counts without coordinates.
    bool pointOnlyExtended() const { return version == "XP.2"; }
    // XP.7 is the one listed version without the two reserved numbers.
    bool reserved() const { return kVersions.contains(version) && version != "XP.7"; }
    bool spare() const { return in(version, {"XP.2", "XP.3", "XP.4", "XP.5"}); }
    bool userData() const { return in(version, {"XP.8", "XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool flips() const { return in(version, {"XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool multiInfo() const { return in(version, {"XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool logLocked() const { return in(version, {"XP.h", "XP.i", "XP.j"}); }
    bool penCaps() const { return version == "XP.j"; }
    bool drawingTag() const { return in(version, {"XP.h", "XP.i", "XP.j"}); }
    bool linkStyle() const { return in(version, {"XP.5", "XP.6", "XP.7", "XP.8", "XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool textExtra() const { return in(version, {"XP.a", "XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool imageAdjust() const { return in(version, {"XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"}); }
    bool imageTransparency() const { return in(version, {"XP.i", "XP.j"}); }
};

// A small 24-bit bitmap file written by hand: w x h pixels of one colour (blue, green, red).
inline QByteArray bmp24(int w, int h, unsigned char b = 10, unsigned char g = 20, unsigned char r = 30)
{
    // Rows are padded to a multiple of four bytes: w = 2 gives (48 + 31) / 32 * 4 = 8, six bytes
    // of pixels and two of padding.
    const int stride = ((w * 24 + 31) / 32) * 4;
    QByteArray out;
    auto u16 = [&](quint16 v) { char c[2]; qToLittleEndian(v, c); out.append(c, 2); };
    auto u32 = [&](quint32 v) { char c[4]; qToLittleEndian(v, c); out.append(c, 4); };
    out.append("BM");
    // 54 is the 14-byte file header plus the 40-byte info header, and so also where the pixels
    // start; a 2 x 2 picture comes to 54 + 8 * 2 = 70 bytes.
    u32(54 + stride * h);
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    u32(h);
    u16(1);
    u16(24);
    u32(0);
    u32(stride * h);
    u32(0);
    u32(0);
    u32(0);
    u32(0);
    for (int y = 0; y < h; ++y) {
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            row.append(char(b));
            row.append(char(g));
            row.append(char(r));
        }
        row.append(stride - row.size(), '\0');
        out.append(row);
    }
    return out;
}

class Bytes
{
public:
    QByteArray data;

    Bytes& i32(qint32 v) { char c[4]; qToLittleEndian(v, c); data.append(c, 4); return *this; }
    Bytes& u32(quint32 v) { char c[4]; qToLittleEndian(v, c); data.append(c, 4); return *this; }
    Bytes& i64(qint64 v) { char c[8]; qToLittleEndian(v, c); data.append(c, 8); return *this; }
    Bytes& u8(quint8 v) { data.append(char(v)); return *this; }
    Bytes& f32(float v) { quint32 b; std::memcpy(&b, &v, 4); return u32(b); }
    Bytes& f64(double v) { quint64 b; std::memcpy(&b, &v, 8); char c[8]; qToLittleEndian(b, c); data.append(c, 8); return *this; }
    // Writes the 80-bit extended format: eight bytes of mantissa whose top bit is an explicit 1,
    // then two bytes of sign and exponent. For 2.5, frexp gives 0.625 * 2^2, so the mantissa is
    // 0xA000000000000000 and the exponent word 2 - 1 + 16383 = 0x4000.
    Bytes& ext80(double v)
    {
        quint64 mantissa = 0;
        quint16 se = 0;
        // Zero stays all zero bits; through the formula it would get an exponent of 16382.
        if (v != 0) {
            int e = 0;
            const double m = std::frexp(std::fabs(v), &e); // |v| = m * 2^e, m in [0.5, 1)
            // m is below 1 and a double has 53 significant bits, so the product is exact and fits
            // in 64 bits.
            mantissa = static_cast<quint64>(std::ldexp(m, 64));
            se = static_cast<quint16>(e - 1 + 16383);
        }
        if (v < 0)
            se |= 0x8000;
        char c[10];
        qToLittleEndian(mantissa, c);
        qToLittleEndian(se, c + 8);
        data.append(c, 10);
        return *this;
    }
    // Cuts or pads to exactly n bytes and stores no length, so the reader has to know n.
    Bytes& fixed(const QByteArray& text, int n, char pad = ' ')
    {
        data.append(text.left(n));
        data.append(n - std::min<int>(n, text.size()), pad);
        return *this;
    }
    // The length counts bytes, not characters; empty text is four zero bytes.
    Bytes& str(const QByteArray& text) { i32(text.size()); data.append(text); return *this; }
    // The length takes eight bytes here, against four in str(); an empty picture is a length of
    // zero with nothing after it.
    Bytes& picture(const QByteArray& bmp) { i64(bmp.size()); data.append(bmp); return *this; }
    Bytes& raw(const QByteArray& b) { data.append(b); return *this; }
};

// Values of one shape's base record (all different from a new shape's defaults).
struct Base
{
    QByteArray name = "Shape1";
    quint32 shapeId = 7;
    quint32 shapeNo = 0;
    qint32 layerId = 1;
    qint32 parent = 3;
    QList<qint32> children = {1, 2};
    QList<qint32> links = {4};
    QList<QPointF> points = {QPointF(1.5, 2.5), QPointF(10.25, 20.75)};
    QList<QPointF> linkPoints = {QPointF(3, 4)};
    QPointF textOut = QPointF(5.5, 6.5);
    qint32 tag = 42;
    float angle = 12.5f;
    QByteArray brushPicture;
    qint32 brushColor = 0x123456;
    quint8 brushStyle = 6;
    QByteArray caption = "Cap";
    qint32 colorBegin = 0x00FF00;
    qint32 colorEnd = 0x0000FF;
    QByteArray fontName = "Arial";
    quint8 charset = 178;
    qint32 fontColor = 0x0A0B0C;
    // Does not agree with size 15 at 120 pixels per inch, which would be -25 at the usual 72
    // points to the inch, so a test can tell which of the two fields was used.
    qint32 fontHeight = -99;
    qint32 fontSize = 15;
    quint8 pitch = 2;
    qint32 ppi = 120;
    quint8 fontStyle = 5;
    quint8 gradient = 9;
    QByteArray info = "Info";
    qint32 penColor = 0x00AA00;
    quint8 penMode = 6;
    quint8 penStyle = 2;
    qint32 penWidth = 3;
    // The key k comes twice, to show what a reader does with a repeated key.
    QList<std::pair<QByteArray, QByteArray>> userData = {{"k", "v"}, {"k", "dup"}, {"k2", "v2"}};
    bool flipH = true, flipV = true, visible = false;
    QList<QByteArray> multiInfo = {"a", "b"};
    quint8 multiAlign = 2;
    qint32 logHeight = 33;
    bool logUse = true;
    qint32 logWidth = 44;
    bool locked = true;
    quint8 endCap = 2, join = 1;
    bool hotShow = false, resize = false, rotate = false;
};

// With the default texts and any other, 218 bytes: 64 + 64 + 16 + 10 + 63 + 1, with the version at
// offset 128.
inline void header(Bytes& b, const QString& version, const QByteArray& magic = "Crystal Component",
                   const QByteArray& banner = "a banner")
{
    b.fixed(magic, 64).fixed(banner, 64).fixed(version.toLatin1(), 16).fixed("20091209", 10);
    b.fixed("", 63).u8(0);
}

// The count is written in every version, the coordinates only where a gate allows: 8 bytes a point
// as floats, 20 as extended numbers, none in XP.2.
inline void points(Bytes& b, const Gates& g, const QList<QPointF>& pts)
{
    b.i32(pts.size());
    for (const QPointF& p : pts) {
        if (g.singlePoints())
            b.f32(float(p.x())).f32(float(p.y()));
        else if (g.extendedPoints())
            b.ext80(p.x()).ext80(p.y());
    }
}

inline void userData(Bytes& b, const QList<std::pair<QByteArray, QByteArray>>& pairs)
{
    b.i32(pairs.size());
    for (const auto& [k, v] : pairs)
        b.str(k).str(v);
}

inline void baseRecord(Bytes& b, const Gates& g, const Base& s)
{
    b.str(s.name).u32(s.shapeId).u32(s.shapeNo).i32(s.layerId).i32(s.parent);
    b.i32(s.children.size());
    for (qint32 c : s.children)
        b.i32(c);
    b.i32(s.links.size());
    for (qint32 c : s.links)
        b.i32(c);
    points(b, g, s.points);
    points(b, g, s.linkPoints);
    // XP.2 has the text-out point but neither tag nor angle, hence a branch of its own.
    if (g.singlePoints())
        b.f32(float(s.textOut.x())).f32(float(s.textOut.y())).i32(s.tag).f32(s.angle);
    else if (g.extendedPoints())
        b.ext80(s.textOut.x()).ext80(s.textOut.y()).i32(s.tag).ext80(s.angle);
    else if (g.pointOnlyExtended())
        b.ext80(s.textOut.x()).ext80(s.textOut.y());
    b.picture(s.brushPicture).i32(s.brushColor).u8(s.brushStyle);
    b.str(s.caption).i32(s.colorBegin).i32(s.colorEnd);
    b.str(s.fontName).u8(s.charset).i32(s.fontColor).i32(s.fontHeight).i32(s.fontSize).u8(s.pitch).i32(s.ppi).u8(s.fontStyle);
    if (g.reserved())
        b.i32(0).i32(0);
    b.u8(s.gradient);
    // Nonzero filler: a reader that did not skip these bytes would take EE EE 04 00 for the length
    // of "Info" and get 323310 instead of 4.
    if (g.spare())
        b.u8(0xEE).u8(0xEE);
    b.str(s.info).i32(s.penColor).u8(s.penMode).u8(s.penStyle).i32(s.penWidth);
    if (g.userData())
        userData(b, s.userData);
    if (g.flips())
        b.u8(s.flipH).u8(s.flipV).u8(s.visible);
    if (g.multiInfo()) {
        b.i32(s.multiInfo.size());
        for (const QByteArray& line : s.multiInfo)
            b.str(line);
        b.u8(s.multiAlign);
    }
    if (g.logLocked())
        b.i32(s.logHeight).u8(s.logUse).i32(s.logWidth).u8(s.locked);
    if (g.penCaps())
        b.u8(s.endCap).u8(s.join).u8(s.hotShow).u8(s.resize).u8(s.rotate);
}

// The drawing block up to (not including) the layer table.
inline void drawingBlock(Bytes& b, const Gates& g, const QByteArray& background = {},
                         const QList<std::pair<QByteArray, QByteArray>>& pairs = {{"dk", "dv"}, {"dk", "again"}},
                         qint32 mode = 0x0102)
{
    // The mode takes four bytes and its default has two of them set; a reader that keeps only the
    // low byte gets 2.
    b.i32(0x00C0C0C0).i32(640).i32(480).u8(1).picture(background).i32(mode).f64(2.5);
    if (g.drawingTag()) {
        b.i32(77);
        userData(b, pairs);
    }
}

// The layers share one visible value. The layer id and shape count that follow in the file are
// left to the caller.
inline void layers(Bytes& b, const QList<std::pair<QByteArray, qint32>>& named, qint32 visible = 1)
{
    b.i32(named.size());
    for (const auto& [name, id] : named)
        b.str(name).i32(id).i32(visible);
}

} // namespace fixture
