#pragma once

#include "platform/drawing/Picture.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

// Raised while reading a drawing file that is cut short or malformed; caught by the loader.
class DrawingFormatError : public std::runtime_error
{
public:
    DrawingFormatError(const QString& what, qint64 offset)
        : std::runtime_error(what.toStdString()), m_offset(offset)
    {
    }
    qint64 offset() const { return m_offset; }

private:
    qint64 m_offset;
};

// Reads the primitive encodings of drawing files from bytes in memory. Every read is checked
// against the bytes that remain, and every count and size against fixed caps.
class ByteReader
{
public:
    static constexpr qint64 kMaxPictureBytes = qint64(256) << 20;

    // Pictures read share the buffer's bytes, so it must own them (not be raw data).
    explicit ByteReader(const QByteArray& bytes)
        : m_buffer(bytes), m_data(m_buffer.constData()), m_size(m_buffer.size())
    {
    }

    qint64 position() const { return m_pos; }
    qint64 remaining() const { return m_size - m_pos; }

    qint32 readInt32() { return qFromLittleEndian<qint32>(take(4)); }
    quint32 readUInt32() { return qFromLittleEndian<quint32>(take(4)); }
    qint64 readInt64() { return qFromLittleEndian<qint64>(take(8)); }
    quint8 readUInt8() { return static_cast<quint8>(*take(1)); }
    bool readBool() { return readUInt8() != 0; }
    float readFloat32()
    {
        const quint32 bits = qFromLittleEndian<quint32>(take(4));
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double readFloat64()
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    float readExt80(); // 80-bit extended, narrowed to single precision
    // Fixed text of n bytes, with leading and trailing bytes of value 32 or less trimmed.
    QString readFixedText(qint64 n);
    QByteArrayView readFixedBytes(qint64 n); // the same, undecoded
    QString readString();
    QByteArrayView readStringBytes() // the same, undecoded: valid while the reader's bytes are
    {
        // Only the low 8 bits of the stored length say how many bytes follow.
        const qint64 length = readInt32() & 0xFF;
        return QByteArrayView(take(length), length);
    }
    // A picture field; an empty picture when its size is 0 or less.
    TPicture readPicture();
    // The same into `picture`, left as it is when the field is empty; whether it was not.
    bool readPictureInto(TPicture& picture);
    void skip(qint64 n);

    // A count of elements that are at least bytesEach long each: 0 for a negative count, an error
    // when the remaining bytes cannot hold that many.
    qint32 readCount(qint64 bytesEach)
    {
        const qint32 count = readInt32();
        if (count <= 0)
            return 0;
        if (bytesEach > 0 && count > remaining() / bytesEach)
            fail(QStringLiteral("count larger than the rest of the file"));
        return count;
    }

    [[noreturn]] void fail(const QString& what) const { throw DrawingFormatError(what, m_pos); }

private:
    const char* take(qint64 n)
    {
        if (n < 0 || n > remaining())
            fail(QStringLiteral("unexpected end of file"));
        const char* at = m_data + m_pos;
        m_pos += n;
        return at;
    }

    QByteArray m_buffer;
    const char* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
};
