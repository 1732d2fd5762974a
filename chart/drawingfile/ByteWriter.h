#pragma once

#include "platform/drawing/Picture.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Writes the primitive encodings of drawing files (little-endian) to a byte buffer. With a sink
// the buffer is handed on in chunks, and large pictures go to the sink straight from their own
// bytes instead of being copied into the buffer.
class ByteWriter
{
public:
    static constexpr qint64 kMaxStringBytes = 255;
    using Sink = std::function<bool(QByteArrayView)>;

    ByteWriter() = default;
    explicit ByteWriter(Sink sink) : m_sink(std::move(sink)) {}

    QByteArray& bytes() { return m_bytes; }
    void reserve(qint64 n) { m_bytes.reserve(n); }
    // Hands what is buffered to the sink; false once any hand-over failed.
    bool finish();

    void writeInt32(qint32 v) { put(&v, 4); }
    void writeUInt32(quint32 v) { put(&v, 4); }
    void writeInt64(qint64 v) { put(&v, 8); }
    void writeUInt8(quint8 v) { m_bytes.append(static_cast<char>(v)); }
    void writeBool(bool v) { writeUInt8(v ? 1 : 0); }
    void writeFloat32(double v); // out-of-range values become infinities
    void writeFloat64(double v) { put(&v, 8); }
    // The text padded with spaces (or cut) to n bytes.
    void writeFixedText(const QString& text, qint64 n);
    // A string of at most 255 bytes: a longer text is cut to 255, the length written 255.
    void writeString(const QString& text);
    void writePicture(const TPicture& picture);

private:
    template <typename T>
    void put(const T* v, qsizetype n)
    {
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the writer assumes a little-endian host");
        m_bytes.append(reinterpret_cast<const char*>(v), n);
    }

    void flushIfLarge();

    QByteArray m_bytes;
    Sink m_sink;
    bool m_failed = false;
};
