#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <optional>

// A picture as drawing files hold it: the bytes of a Windows bitmap file (BMP). The bytes are
// checked when the picture is made from them, so that only a well-formed bitmap of bounded size is
// ever handed to the decoder; the decoded image is made on first use and kept. The bytes may be a
// slice of a larger shared buffer (the file a drawing was read from), which they keep alive.
class TPicture
{
public:
    // Caps on what a picture may claim, whatever the file says.
    static constexpr qint32 kMaxSide = 16384;
    static constexpr qint64 kMaxPixels = qint64(1) << 24;

    TPicture() = default;

    // The bitmap-file bytes checked; nullopt (and a reason) when they are not a bitmap we decode.
    static std::optional<TPicture> fromBmpBytes(const QByteArray& bytes, QString* reason = nullptr);
    // The same for the bytes at [offset, offset + size) of a buffer, shared rather than copied.
    static std::optional<TPicture> fromBmpBytes(const QByteArray& buffer, qsizetype offset, qsizetype size,
                                                QString* reason = nullptr);
    // A 24-bit bitmap of the image; an empty picture for a null image.
    static TPicture fromImage(const QImage& image);

    bool isEmpty() const { return m_size == 0; }
    QByteArrayView bmpBytes() const { return QByteArrayView(m_storage.constData() + m_offset, m_size); }
    qint32 width() const { return m_width; }
    qint32 height() const { return m_height; }
    int bitsPerPixel() const { return m_bitsPerPixel; }

    // The decoded picture (null for an empty one).
    QImage image() const;
    // The same picture as a 24-bit bitmap (itself when it is one already, or empty).
    TPicture toBpp24() const;

    bool operator==(const TPicture& other) const { return bmpBytes() == other.bmpBytes(); }

private:
    QByteArray m_storage;
    qsizetype m_offset = 0;
    qsizetype m_size = 0;
    qint32 m_width = 0;
    qint32 m_height = 0;
    int m_bitsPerPixel = 0;
    // Made on first use: most pictures of a drawing (its shapes' empty brush pictures) never are.
    mutable std::optional<QImage> m_decoded;
};
