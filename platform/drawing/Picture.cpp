/*
 * Turns BMP file bytes into pictures and images back into BMP bytes. Both ways in from bytes pass
 * through checkBmp, which settles size, depth and layout from the headers before a decoder sees
 * anything; run-length bitmaps are then decoded at once as a further test. Pictures made from an
 * image are written here as plain 24-bit files and need no check. Decoding works from the stored
 * bytes and its result stays with the picture.
 */
#include "platform/drawing/Picture.h"

#include <QtEndian>

#include <cstring>

namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12;
constexpr quint32 kInfoHeaderSize = 40;
constexpr quint32 kV4HeaderSize = 108;
constexpr quint32 kV5HeaderSize = 124;

constexpr quint32 kBiRgb = 0;
constexpr quint32 kBiRle8 = 1;
constexpr quint32 kBiRle4 = 2;
constexpr quint32 kBiBitfields = 3;

// These readers do not check bounds: the caller must already know that the two or four bytes at
// the offset exist. They work at unaligned offsets.
quint16 u16At(QByteArrayView b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 u32At(QByteArrayView b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
qint32 i32At(QByteArrayView b, qint64 at) { return qFromLittleEndian<qint32>(b.constData() + at); }

// The result is false in every case, so that a check can report and leave in one statement.
bool fail(QString* reason, const char* text)
{
    if (reason)
        *reason = QString::fromLatin1(text);
    return false;
}

// A channel mask the decoder can use: not empty, and its bits contiguous.
bool usableMask(quint32 mask)
{
    // Zero has no set bit to stop the shifting loop below.
    if (mask == 0)
        return false;
    while ((mask & 1u) == 0)
        mask >>= 1;
    // With its trailing zeros gone, a contiguous mask is a power of two less one, and adding 1
    // clears all its bits: 0xF800 becomes 0x1F, and 0x1F & 0x20 is 0. A mask of 5 gives 5 & 6 = 4
    // and is refused.
    return (mask & (mask + 1)) == 0;
}

struct BmpLayout
{
    qint32 width = 0;
    qint32 height = 0; // rows, always positive
    int bitsPerPixel = 0;
    quint32 compression = kBiRgb;
};

bool checkBmp(QByteArrayView b, BmpLayout& out, QString* reason)
{
    const qint64 size = b.size();
    if (size < kFileHeaderSize + kCoreHeaderSize)
        return fail(reason, "bitmap too short");
    if (b.at(0) != 'B' || b.at(1) != 'M')
        return fail(reason, "not a bitmap");
    const qint64 pixelOffset = u32At(b, 10);
    const quint32 headerSize = u32At(b, 14);
    if (headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize && headerSize != kV4HeaderSize
        && headerSize != kV5HeaderSize)
        return fail(reason, "unsupported bitmap header");
    // Past this test the fixed header offsets below can be read: in the larger layouts the last of
    // them, at 46, ends at byte 50 of at least 54.
    if (kFileHeaderSize + headerSize > size)
        return fail(reason, "bitmap header cut short");

    qint64 width = 0;
    qint64 height = 0;
    quint16 planes = 0;
    quint16 bits = 0;
    quint32 compression = kBiRgb;
    quint32 colorsUsed = 0;
    qint64 paletteEntrySize = 4;
    qint64 masksSize = 0;
    if (headerSize == kCoreHeaderSize) {
        width = u16At(b, 18);
        height = u16At(b, 20);
        planes = u16At(b, 22);
        bits = u16At(b, 24);
        // The palette of a core header has no fourth, reserved byte in its entries.
        paletteEntrySize = 3;
    } else {
        width = i32At(b, 18);
        height = i32At(b, 22);
        planes = u16At(b, 26);
        bits = u16At(b, 28);
        compression = u32At(b, 30);
        colorsUsed = u32At(b, 46);
        if (compression == kBiBitfields) {
            // The masks follow a plain information header; the larger headers hold them.
            if (headerSize == kInfoHeaderSize)
                masksSize = 12;
            // In either layout the red, green and blue masks start at byte 54, so one loop serves
            // both. Only after a plain information header do they add to the size of the headers.
            if (kFileHeaderSize + kInfoHeaderSize + 12 > size)
                return fail(reason, "bitmap masks cut short");
            for (int i = 0; i < 3; ++i) {
                if (!usableMask(u32At(b, kFileHeaderSize + kInfoHeaderSize + 4 * i)))
                    return fail(reason, "unusable bitmap mask");
            }
        }
    }
    // A negative height marks rows stored top-down; only their number matters here. The value is
    // held in 64 bits, so even -2147483648 can be negated.
    if (height < 0)
        height = -height;
    // The sides are capped before they are multiplied. 16384 x 1024 is exactly kMaxPixels and
    // passes; one more row does not.
    if (width <= 0 || height <= 0 || width > TPicture::kMaxSide || height > TPicture::kMaxSide
        || width * height > TPicture::kMaxPixels)
        return fail(reason, "bitmap size out of range");
    if (planes != 1)
        return fail(reason, "bitmap planes not 1");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(reason, "unsupported bitmap depth");
    const bool compressionFits = compression == kBiRgb || (compression == kBiRle8 && bits == 8)
                                 || (compression == kBiRle4 && bits == 4)
                                 || (compression == kBiBitfields && (bits == 16 || bits == 32));
    if (!compressionFits)
        return fail(reason, "unsupported bitmap compression");

    qint64 paletteSize = 0;
    if (bits <= 8) {
        const qint64 maxColors = qint64(1) << bits;
        // Zero stands for a full palette: at 4 bits that is 16 colours, or 64 bytes with 4-byte
        // entries.
        const qint64 colors = colorsUsed == 0 ? maxColors : colorsUsed;
        if (colors > maxColors)
            return fail(reason, "bitmap palette too large");
        paletteSize = colors * paletteEntrySize;
    }
    const qint64 headersEnd = kFileHeaderSize + headerSize + masksSize + paletteSize;
    if (headersEnd > size)
        return fail(reason, "bitmap palette cut short");
    // A gap between the headers and the pixels is accepted, an overlap is not.
    if (pixelOffset < headersEnd || pixelOffset >= size)
        return fail(reason, "bitmap pixel offset out of range");
    if (compression == kBiRgb || compression == kBiBitfields) {
        // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) /
        // 32 gives 8 units, so 32 bytes.
        const qint64 stride = ((width * bits + 31) / 32) * 4;
        if (pixelOffset + stride * height > size)
            return fail(reason, "bitmap pixels cut short");
    }
    out.width = static_cast<qint32>(width);
    out.height = static_cast<qint32>(height);
    out.bitsPerPixel = bits;
    out.compression = compression;
    return true;
}

// Moves p past what it wrote, so the order of the calls in fromImage is the layout of the file's
// header.
void putU16(char*& p, quint16 v)
{
    qToLittleEndian(v, p);
    p += 2;
}

void putU32(char*& p, quint32 v)
{
    qToLittleEndian(v, p);
    p += 4;
}

} // namespace

std::optional<TPicture> TPicture::fromBmpBytes(const QByteArray& bytes, QString* reason)
{
    return fromBmpBytes(bytes, 0, bytes.size(), reason);
}

std::optional<TPicture> TPicture::fromBmpBytes(const QByteArray& buffer, qsizetype offset, qsizetype size,
                                               QString* reason)
{
    // The size is compared with what remains after the offset, because offset + size could
    // overflow.
    if (offset < 0 || size < 0 || offset > buffer.size() || size > buffer.size() - offset) {
        fail(reason, "bitmap outside its buffer");
        return std::nullopt;
    }
    BmpLayout layout;
    if (!checkBmp(QByteArrayView(buffer.constData() + offset, size), layout, reason))
        return std::nullopt;
    TPicture picture;
    picture.m_storage = buffer;
    picture.m_offset = offset;
    picture.m_size = size;
    picture.m_width = layout.width;
    picture.m_height = layout.height;
    picture.m_bitsPerPixel = layout.bitsPerPixel;
    // Run-length pixels cannot be sized from the header: decode them now to know they are sound.
    if (layout.compression == kBiRle8 || layout.compression == kBiRle4) {
        // The image decoded for this test is kept in the picture, so the first reader does not pay
        // for it again.
        if (picture.image().isNull()) {
            fail(reason, "bitmap does not decode");
            return std::nullopt;
        }
    }
    return picture;
}

TPicture TPicture::fromImage(const QImage& image)
{
    if (image.isNull())
        return {};
    // Gives one known byte order, red-green-blue, whatever the source format; transparency is
    // lost.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const qint64 w = rgb.width();
    const qint64 h = rgb.height();
    const qint64 stride = ((w * 24 + 31) / 32) * 4;
    const qint64 pixelBytes = stride * h;
    const qint64 offset = kFileHeaderSize + kInfoHeaderSize;
    // The zero fill also covers the padding at the row ends, so equal pixels give equal bytes,
    // which is what operator== compares.
    QByteArray bytes(offset + pixelBytes, '\0');
    char* p = bytes.data();
    *p++ = 'B';
    *p++ = 'M';
    putU32(p, static_cast<quint32>(offset + pixelBytes));
    putU32(p, 0);
    putU32(p, static_cast<quint32>(offset));
    putU32(p, kInfoHeaderSize);
    putU32(p, static_cast<quint32>(w));
    putU32(p, static_cast<quint32>(h));
    putU16(p, 1);
    putU16(p, 24);
    putU32(p, kBiRgb);
    putU32(p, static_cast<quint32>(pixelBytes));
    putU32(p, 0);
    putU32(p, 0);
    putU32(p, 0);
    putU32(p, 0);
    // Rows bottom-up, blue-green-red.
    for (qint64 y = 0; y < h; ++y) {
        const uchar* src = rgb.constScanLine(static_cast<int>(h - 1 - y));
        char* dst = bytes.data() + offset + y * stride;
        for (qint64 x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<char>(src[3 * x + 2]);
            dst[3 * x + 1] = static_cast<char>(src[3 * x + 1]);
            dst[3 * x + 2] = static_cast<char>(src[3 * x]);
        }
    }
    TPicture picture;
    picture.m_storage = bytes;
    picture.m_size = bytes.size();
    picture.m_width = static_cast<qint32>(w);
    picture.m_height = static_cast<qint32>(h);
    picture.m_bitsPerPixel = 24;
    return picture;
}

QImage TPicture::image() const
{
    if (!m_decoded) {
        // Filled before decoding is tried, so an empty picture or a failed decode is remembered as
        // a null image and not tried again.
        m_decoded.emplace();
        if (!isEmpty())
            m_decoded->loadFromData(bmpBytes(), "BMP");
    }
    return *m_decoded;
}

TPicture TPicture::toBpp24() const
{
    // A picture already at 24 bits keeps its exact bytes; others are decoded and written anew, and
    // a null image on the way gives an empty picture.
    if (isEmpty() || m_bitsPerPixel == 24)
        return *this;
    return fromImage(image());
}
