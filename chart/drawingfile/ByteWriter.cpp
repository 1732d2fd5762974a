/*
 * Encodes fields into a buffer and, when there is a sink, passes the gathered bytes on. Only
 * writePicture() and finish() trigger a hand-over, so finish() must be called last to deliver the
 * remaining bytes. A failure is permanent: later bytes are dropped and finish() keeps returning
 * false.
 */
#include "chart/drawingfile/ByteWriter.h"

#include "platform/drawing/AnsiCodePage.h"

#include <cmath>
#include <limits>

void ByteWriter::writeFloat32(double v)
{
    float f;
    if (std::isnan(v))
        f = std::numeric_limits<float>::quiet_NaN();
    else if (v > std::numeric_limits<float>::max())
        f = std::numeric_limits<float>::infinity();
    else if (v < -std::numeric_limits<float>::max())
        f = -std::numeric_limits<float>::infinity();
    else
        f = static_cast<float>(v);
    put(&f, 4);
}

void ByteWriter::writeFixedText(const QString& text, qint64 n)
{
    QByteArray encoded = AnsiCodePage::encode(text).left(n);
    m_bytes.append(encoded);
    // With n = 16, a 5-byte encoding gets 11 spaces; the cut above keeps this count from going
    // negative.
    m_bytes.append(n - encoded.size(), ' ');
}

void ByteWriter::writeString(const QString& text)
{
    const QByteArray encoded = AnsiCodePage::encode(text).left(kMaxStringBytes);
    writeInt32(static_cast<qint32>(encoded.size()));
    m_bytes.append(encoded);
}

namespace {
constexpr qsizetype kDirectPictureBytes = 256 << 10;
constexpr qsizetype kFlushBytes = 1 << 20;
} // namespace

void ByteWriter::writePicture(const TPicture& picture)
{
    const QByteArrayView bytes = picture.bmpBytes();
    writeInt64(bytes.size());
    if (m_sink && bytes.size() >= kDirectPictureBytes) {
        // Empties the buffer first, since the picture's size field must reach the sink before its
        // bytes.
        finish();
        if (!m_failed && !m_sink(bytes))
            m_failed = true;
        return;
    }
    m_bytes.append(bytes);
    flushIfLarge();
}

void ByteWriter::flushIfLarge()
{
    if (m_sink && m_bytes.size() >= kFlushBytes)
        finish();
}

bool ByteWriter::finish()
{
    if (m_sink && !m_bytes.isEmpty()) {
        if (!m_failed && !m_sink(m_bytes))
            m_failed = true;
        m_bytes.resize(0);
    }
    return !m_failed;
}
