/*
 * Decodes the longer fields of a drawing file: extended floats, text and embedded pictures. Bytes
 * come through take(), which checks the remaining length and advances the position, so fields must
 * be read in file order and a short buffer raises DrawingFormatError.
 */
#include "chart/drawingfile/ByteReader.h"

#include "platform/drawing/AnsiCodePage.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>


// A mantissa of 2^63 with exponent 16383 gives 2^63 * 2^-63 = 1.0.
float ByteReader::readExt80()
{
    const char* p = take(10);
    const quint64 mantissa = qFromLittleEndian<quint64>(p);
    const quint16 signAndExponent = qFromLittleEndian<quint16>(p + 8);
    const bool negative = (signAndExponent & 0x8000) != 0;
    const int exponent = signAndExponent & 0x7FFF;
    float value;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit integer bit, so the fraction bits alone separate infinity
        // from NaN.
        value = (mantissa << 1) == 0 ? std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::quiet_NaN();
    } else {
        // The integer bit is explicit: value = mantissa * 2^(exponent - 16383 - 63).
        const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
        // Casting a double beyond float's range is undefined behaviour, hence the test before the
        // cast.
        value = magnitude > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                              : static_cast<float>(magnitude);
    }
    return negative ? -value : value;
}

// Consumes all n bytes whatever the trimming leaves; a field of blanks gives an empty view.
QByteArrayView ByteReader::readFixedBytes(qint64 n)
{
    const char* p = take(n);
    qint64 begin = 0;
    qint64 end = n;
    while (begin < end && static_cast<unsigned char>(p[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(p[end - 1]) <= 32)
        --end;
    return QByteArrayView(p + begin, end - begin);
}

QString ByteReader::readFixedText(qint64 n)
{
    const QByteArrayView text = readFixedBytes(n);
    return AnsiCodePage::decode(text.data(), text.size());
}

QString ByteReader::readString()
{
    const QByteArrayView text = readStringBytes();
    return AnsiCodePage::decode(text.data(), text.size());
}

TPicture ByteReader::readPicture()
{
    TPicture picture;
    readPictureInto(picture);
    return picture;
}

bool ByteReader::readPictureInto(TPicture& into)
{
    const qint64 size = readInt64();
    if (size <= 0)
        return false;
    if (size > remaining())
        fail(QStringLiteral("picture larger than the rest of the file"));
    if (size > kMaxPictureBytes)
        fail(QStringLiteral("picture too large"));
    // Saved before take() advances: the decoder and the error both need the offset of the
    // picture's first byte.
    const qint64 at = m_pos;
    take(size);
    QString reason;
    std::optional<TPicture> picture = TPicture::fromBmpBytes(m_buffer, at, size, &reason);
    if (!picture)
        throw DrawingFormatError(QStringLiteral("picture does not decode: ") + reason, at);
    // Reached only after a successful decode, so a failure leaves the caller's picture unchanged.
    into = std::move(*picture);
    return true;
}

void ByteReader::skip(qint64 n)
{
    take(n);
}

