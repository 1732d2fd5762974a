#pragma once

#include "platform/drawing/Drawing.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSet>

#include <functional>

class QPainter;

// Paints a drawing's shapes in drawing order onto a painter that is already scaled to drawing units.
class DrawingPainter
{
public:
    // Which shapes are painted: by default those shown (visible, on a visible layer).
    using ShapeFilter = std::function<bool(const TMyShape&)>;

    // A colour of the file's 0x00BBGGRR form (system colours, high byte set, become `fallback`).
    static QColor toQColor(qint32 color, const QColor& fallback = Qt::black);

    void paint(QPainter& painter, const TDrawing& drawing, const ShapeFilter& filter = {});
    // Captions of the shapes on these layers are not painted (the canvas shows them on hover).
    QSet<qint32> hoverCaptionLayers;
    void paintShape(QPainter& painter, const TMyShape& shape);

private:
    void paintImage(QPainter& painter, const TMyImage& image);
    void paintText(QPainter& painter, const TMyText& text);
    void paintCaption(QPainter& painter, const TMyShape& shape);
    void fillGradient(QPainter& painter, const TMyShape& shape, const QPainterPath& outline);
    // The image of a picture lightened by the brightness, kept while the picture lasts.
    QImage brightened(const TPicture& picture, int brightness);

    struct CacheKey
    {
        const char* bytes;
        qsizetype size;
        int brightness;
        bool operator==(const CacheKey&) const = default;
    };
    friend size_t qHash(const CacheKey& key, size_t seed) { return qHashMulti(seed, key.bytes, key.size, key.brightness); }
    QHash<CacheKey, QImage> m_imageCache;
};
