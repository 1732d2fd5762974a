/*
 * Decodes floats, texts, pictures and counts from little-endian bytes held in memory. Reads go
 * through take(), which checks the remaining bytes and then moves the position, so fields must be
 * read in file order. Malformed input throws DrawingFormatError with an offset.
 */
#include "chart/drawingfile/ByteReader.h"

#include "platform/drawing/AnsiCodePage.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>


float ByteReader::readFloat32()
{
    const quint32 bits = qFromLittleEndian<quint32>(take(4));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteReader::readFloat64()
{
    const quint64 bits = qFromLittleEndian<quint64>(take(8));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float ByteReader::readExt80()
{
    const char* p = take(10);
    const quint64 mantissa = qFromLittleEndian<quint64>(p);
    const quint16 signAndExponent = qFromLittleEndian<quint16>(p + 8);
    const bool negative = (signAndExponent & 0x8000) != 0;
    // Exponent 16383 with mantissa 2^63 gives 2^63 * 2^-63 = 1.0.
    const int exponent = signAndExponent & 0x7FFF;
    float value;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit integer bit; any fraction bit left over means NaN, not
        // infinity.
        value = (mantissa << 1) == 0 ? std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::quiet_NaN();
    } else {
        // The integer bit is explicit: value = mantissa * 2^(exponent - 16383 - 63).
        const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
        // Casting a double beyond float's range is undefined, so such magnitudes become infinity
        // first.
        value = magnitude > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                              : static_cast<float>(magnitude);
    }
    return negative ? -value : value;
}

QString ByteReader::readFixedText(qint64 n)
{
    const char* p = take(n);
    qint64 begin = 0;
    qint64 end = n;
    // A text of blanks only ends with begin == end and decodes zero bytes.
    while (begin < end && static_cast<unsigned char>(p[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(p[end - 1]) <= 32)
        --end;
    return AnsiCodePage::decode(p + begin, end - begin);
}

QString ByteReader::readString()
{
    // Only the low 8 bits of the stored length say how many bytes follow.
    const qint64 length = readInt32() & 0xFF;
    const char* p = take(length);
    return AnsiCodePage::decode(p, length);
}

TPicture ByteReader::readPicture()
{
    const qint64 size = readInt64();
    if (size <= 0)
        return {};
    if (size > remaining())
        fail(QStringLiteral("picture larger than the rest of the file"));
    if (size > kMaxPictureBytes)
        fail(QStringLiteral("picture too large"));
    // Kept before take() moves the position: the picture is decoded in place from here, and a
    // decoding error reports this offset.
    const qint64 at = m_pos;
    take(size);
    QString reason;
    std::optional<TPicture> picture = TPicture::fromBmpBytes(m_buffer, at, size, &reason);
    if (!picture)
        throw DrawingFormatError(QStringLiteral("picture does not decode: ") + reason, at);
    return *picture;
}

void ByteReader::skip(qint64 n)
{
    take(n);
}

qint32 ByteReader::readCount(qint64 bytesEach)
{
    const qint32 count = readInt32();
    if (count <= 0)
        return 0;
    // Dividing avoids overflow in count * bytesEach: with 100 bytes left and 8 each, 12 passes and
    // 13 fails. A bytesEach of 0 skips this check, leaving the caller to cap the count.
    if (bytesEach > 0 && count > remaining() / bytesEach)
        fail(QStringLiteral("count larger than the rest of the file"));
    return count;
}
