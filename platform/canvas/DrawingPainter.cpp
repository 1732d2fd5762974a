/*
 * Turns a drawing's shapes into QPainter calls. paint walks the shapes in list order and hands the
 * wanted ones to paintShape, which takes an image, a text or an outline route and then lays the
 * caption over the result. The outline route gets its path from ShapeGeometry, fills it with a
 * gradient, a brush or both, and strokes it last so that the pen stays on top. The helpers in the
 * unnamed namespace translate stored font, pen and brush data into Qt objects. Brightened pictures
 * are kept between paints in a cache, so repainting does not adjust their pixels again.
 */
#include "platform/canvas/DrawingPainter.h"

#include "platform/canvas/ShapeGeometry.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {
// A non-zero Height wins and its sign is dropped. Otherwise the point size is converted at 72
// points to the inch: size 12 at 96 pixels per inch gives 12 * 96 / 72 = 16 pixels.
QFont toQFont(const TFontData& data)
{
    QFont font(data.Name.isEmpty() ? QStringLiteral("DejaVu Sans") : data.Name);
    // The drawing is painted in drawing units (pixels at zoom 1), so the font is sized in pixels.
    const int pixels = data.Height != 0 ? std::abs(data.Height) : std::max(1, data.Size * data.PixelsPerInch / 72);
    font.setPixelSize(std::max(1, pixels));
    font.setBold(data.Style & TFontStyle::fsBold);
    font.setItalic(data.Style & TFontStyle::fsItalic);
    font.setUnderline(data.Style & TFontStyle::fsUnderline);
    font.setStrikeOut(data.Style & TFontStyle::fsStrikeOut);
    return font;
}

// Unlisted values fall back instead of failing: an unknown style draws a solid line, an unknown
// cap or join is round, and a width of 0 or less becomes 1.
QPen toQPen(const TPenData& data, quint8 cap, quint8 join)
{
    Qt::PenStyle style = Qt::SolidLine;
    switch (data.Style) {
    case TPenStyle::psDash: style = Qt::DashLine; break;
    case TPenStyle::psDot: style = Qt::DotLine; break;
    case TPenStyle::psDashDot: style = Qt::DashDotLine; break;
    case TPenStyle::psDashDotDot: style = Qt::DashDotDotLine; break;
    case TPenStyle::psClear: style = Qt::NoPen; break;
    default: break;
    }
    QPen pen(DrawingPainter::toQColor(data.Color), std::max(1, data.Width), style);
    pen.setCapStyle(cap == TPenStyleEndCap::psectSQUARE ? Qt::SquareCap
                    : cap == TPenStyleEndCap::psectFLAT ? Qt::FlatCap
                                                        : Qt::RoundCap);
    pen.setJoinStyle(join == TPenStyleJoin::psjtBEVEL ? Qt::BevelJoin
                     : join == TPenStyleJoin::psjtMITER ? Qt::MiterJoin
                                                        : Qt::RoundJoin);
    // A non-cosmetic pen is scaled with the painter, so a width of 2 covers 4 pixels at zoom 2.
    pen.setCosmetic(false);
    return pen;
}

// A style outside the known list counts as clear.
QBrush toQBrush(const TBrushData& data)
{
    const QColor color = DrawingPainter::toQColor(data.Color, Qt::white);
    // A picture takes precedence over the solid and hatch styles, and the brush colour is then
    // ignored. A clear style suppresses even the picture.
    if (!data.Bitmap.isEmpty() && data.Style != TBrushStyle::bsClear)
        return QBrush(data.Bitmap.image());
    switch (data.Style) {
    case TBrushStyle::bsSolid: return QBrush(color, Qt::SolidPattern);
    case TBrushStyle::bsHorizontal: return QBrush(color, Qt::HorPattern);
    case TBrushStyle::bsVertical: return QBrush(color, Qt::VerPattern);
    case TBrushStyle::bsFDiagonal: return QBrush(color, Qt::FDiagPattern);
    case TBrushStyle::bsBDiagonal: return QBrush(color, Qt::BDiagPattern);
    case TBrushStyle::bsCross: return QBrush(color, Qt::CrossPattern);
    case TBrushStyle::bsDiagCross: return QBrush(color, Qt::DiagCrossPattern);
    default: return Qt::NoBrush;
    }
}
} // namespace

// Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. A value with its top
// bit set is negative as a qint32; the mask catches the remaining high-byte values, such as
// 0x01000000.
QColor DrawingPainter::toQColor(qint32 color, const QColor& fallback)
{
    if (color < 0 || (quint32(color) & 0xFF000000u))
        return fallback;
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void DrawingPainter::paint(QPainter& painter, const TDrawing& drawing, const ShapeFilter& filter)
{
    for (const auto& shape : drawing.Shapes()) {
        // A filter replaces the shown test and is not combined with it, so a caller that passes
        // one must check visibility itself.
        const bool wanted = filter ? filter(*shape) : drawing.IsShapeShown(*shape);
        if (wanted)
            paintShape(painter, *shape);
    }
}

void DrawingPainter::paintShape(QPainter& painter, const TMyShape& shape)
{
    // The matching restore undoes the pen, brush, font and render hints set on the way, so one
    // shape's settings do not leak into the next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The casts below are unchecked and rely on shapeClass() matching the object's real type.
    switch (shape.shapeClass()) {
    case ShapeClass::Image:
        paintImage(painter, static_cast<const TMyImage&>(shape));
        break;
    case ShapeClass::Text:
        paintText(painter, static_cast<const TMyText&>(shape));
        break;
    default: {
        const QPainterPath path = ShapeGeometry::outline(shape);
        const bool filled = ShapeGeometry::isFilled(shape);
        if (filled) {
            // A solid brush (or a brush picture) covers the shape; otherwise a gradient shows,
            // with a hatch brush's lines over it.
            const bool solid = shape.Brush.Style == TBrushStyle::bsSolid
                               || (!shape.Brush.Bitmap.isEmpty() && shape.Brush.Style != TBrushStyle::bsClear);
            if (!solid && shape.GradientStyle != TGradientStyle::gsNone)
                fillGradient(painter, shape, path);
            // With a clear brush the gradient, if there is one, shows alone; without one the
            // inside stays see-through.
            if (shape.Brush.Style != TBrushStyle::bsClear)
                painter.fillPath(path, toQBrush(shape.Brush));
        }
        // drawPath also fills with the current brush. Without this reset, a brush already set on
        // the painter would fill open lines too.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(toQPen(shape.Pen, shape.PenStyleEndCapType, shape.PenStyleJoinType));
        painter.drawPath(path);
        break;
    }
    }
    // Captions apply to images and texts as well as outlines, and come last so that no fill or
    // picture of the same shape hides them.
    paintCaption(painter, shape);
    painter.restore();
}

// The style decides where the colour ramp starts and ends within the bounding box, while the fill
// is cut to the outline. An ellipse therefore shows part of its box's ramp.
void DrawingPainter::fillGradient(QPainter& painter, const TMyShape& shape, const QPainterPath& outline)
{
    const QRectF r = shape.BoundingRect();
    const QColor begin = toQColor(shape.ColorBegin, Qt::white);
    const QColor end = toQColor(shape.ColorEnd, Qt::black);
    const qreal radius = std::max(r.width(), r.height()) / 2;
    QGradient gradient;
    auto radialAt = [&](QPointF centre) {
        // Twice the half-side is the box's longer side. In a box 100 wide and 40 high the radius
        // is 100: starting at the left edge, the end colour is reached at the right edge, but
        // starting at the centre, the side edges are only half blended. The floor of 1 keeps an
        // empty box from giving a zero radius.
        QRadialGradient g(centre, std::max<qreal>(1, 2 * radius));
        g.setColorAt(0, begin);
        g.setColorAt(1, end);
        // Qt's gradient subclasses keep their data in QGradient, so copying into the base type
        // loses nothing.
        return QGradient(g);
    };
    auto linear = [&](QPointF from, QPointF to, bool reflected) {
        QLinearGradient g(from, to);
        g.setColorAt(0, begin);
        // A reflected ramp reaches the end colour halfway and returns to the start colour at the
        // far side.
        if (reflected) {
            g.setColorAt(0.5, end);
            g.setColorAt(1, begin);
        } else {
            g.setColorAt(1, end);
        }
        return QGradient(g);
    };
    switch (shape.GradientStyle) {
    case TGradientStyle::gsRadialC: gradient = radialAt(r.center()); break;
    case TGradientStyle::gsRadialT: gradient = radialAt(QPointF(r.center().x(), r.top())); break;
    case TGradientStyle::gsRadialB: gradient = radialAt(QPointF(r.center().x(), r.bottom())); break;
    case TGradientStyle::gsRadialL: gradient = radialAt(QPointF(r.left(), r.center().y())); break;
    case TGradientStyle::gsRadialR: gradient = radialAt(QPointF(r.right(), r.center().y())); break;
    case TGradientStyle::gsRadialTL: gradient = radialAt(r.topLeft()); break;
    case TGradientStyle::gsRadialTR: gradient = radialAt(r.topRight()); break;
    case TGradientStyle::gsRadialBL: gradient = radialAt(r.bottomLeft()); break;
    case TGradientStyle::gsRadialBR: gradient = radialAt(r.bottomRight()); break;
    case TGradientStyle::gsLinearH: gradient = linear(r.topLeft(), r.topRight(), false); break;
    case TGradientStyle::gsLinearV: gradient = linear(r.topLeft(), r.bottomLeft(), false); break;
    case TGradientStyle::gsReflectedH: gradient = linear(r.topLeft(), r.topRight(), true); break;
    case TGradientStyle::gsReflectedV: gradient = linear(r.topLeft(), r.bottomLeft(), true); break;
    case TGradientStyle::gsDiagonalLF: gradient = linear(r.topLeft(), r.bottomRight(), false); break;
    case TGradientStyle::gsDiagonalLB: gradient = linear(r.bottomLeft(), r.topRight(), false); break;
    case TGradientStyle::gsDiagonalRF: gradient = linear(r.topRight(), r.bottomLeft(), false); break;
    case TGradientStyle::gsDiagonalRB: gradient = linear(r.bottomRight(), r.topLeft(), false); break;
    // The arrow styles are plain linear ramps whose end colour lies on the side the arrow points
    // to; gsArrowL runs from the right edge to the left.
    case TGradientStyle::gsArrowL: gradient = linear(r.topRight(), r.topLeft(), false); break;
    case TGradientStyle::gsArrowR: gradient = linear(r.topLeft(), r.topRight(), false); break;
    case TGradientStyle::gsArrowU: gradient = linear(r.bottomLeft(), r.topLeft(), false); break;
    case TGradientStyle::gsArrowD: gradient = linear(r.topLeft(), r.bottomLeft(), false); break;
    default: { // diamond, butterfly and unknown styles: a conical sweep around the centre
        // The sweep starts at 12 o'clock and runs counter-clockwise, with the end colour at 6
        // o'clock. Repeating the start colour at 1 avoids a hard seam where the turn closes.
        QConicalGradient g(r.center(), 90);
        g.setColorAt(0, begin);
        g.setColorAt(0.5, end);
        g.setColorAt(1, begin);
        gradient = g;
        break;
    }
    }
    painter.fillPath(outline, QBrush(gradient));
}

QImage DrawingPainter::brightened(const TPicture& picture, int brightness)
{
    // The key holds the address and length of the picture's bytes, not their content, so a lookup
    // reads no pixels. The same picture at two brightness values takes two entries.
    const CacheKey key{picture.bmpBytes().constData(), picture.bmpBytes().size(), brightness};
    auto it = m_imageCache.constFind(key);
    if (it != m_imageCache.constEnd())
        return *it;
    // The loop below treats each scan line as an array of QRgb, which needs this 32-bit format.
    // Its colours are not premultiplied by alpha, so the channels can be changed on their own.
    QImage image = picture.image().convertToFormat(QImage::Format_ARGB32);
    if (brightness != 0) {
        // Brightness moves every channel towards white (positive) or black (negative), 255 = fully.
        const int b = std::clamp(brightness, -255, 255);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = line[x];
                // With b = 128 a channel of 100 becomes 100 + 155 * 128 / 255 = 177; with b = -128
                // it becomes 100 - 50 = 50. The clamp on b keeps results within 0..255, and alpha
                // passes through unchanged.
                auto adjust = [b](int v) { return b > 0 ? v + (255 - v) * b / 255 : v + v * b / 255; };
                line[x] = qRgba(adjust(qRed(c)), adjust(qGreen(c)), adjust(qBlue(c)), qAlpha(c));
            }
        }
    }
    // The cache is emptied whole, not entry by entry. The test runs before the insertion, so it
    // can hold 513 images at most.
    if (m_imageCache.size() > 512)
        m_imageCache.clear();
    m_imageCache.insert(key, image);
    return image;
}

void DrawingPainter::paintImage(QPainter& painter, const TMyImage& shape)
{
    const QRectF r = shape.BoundingRect();
    // The picture is stretched to the box whatever its own proportions. A shape without a picture
    // can still show its border and caption.
    if (!shape.Bitmap.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(r, brightened(shape.Bitmap, shape.Brightness));
    }
    if (shape.Border) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(toQPen(shape.Pen, shape.PenStyleEndCapType, shape.PenStyleJoinType));
        painter.drawRect(r);
    }
}

void DrawingPainter::paintText(QPainter& painter, const TMyText& shape)
{
    const QRectF r = shape.BoundingRect();
    // Backdrop, frame and text are painted in this order so that the letters end up on top.
    if (shape.IsSolid)
        painter.fillRect(r, toQBrush(shape.Brush));
    if (shape.IsBorder) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(toQPen(shape.Pen, shape.PenStyleEndCapType, shape.PenStyleJoinType));
        painter.drawRect(r);
    }
    // Without word wrap, lines break only where the entries of Lines are joined by a newline.
    int flags = shape.WordWrap ? Qt::TextWordWrap : 0;
    flags |= shape.HAlignment == TAlignment::taRightJustify ? Qt::AlignRight
             : shape.HAlignment == TAlignment::taCenter     ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
    flags |= shape.VAlignment == TVAlignment::vaTop      ? Qt::AlignTop
             : shape.VAlignment == TVAlignment::vaBottom ? Qt::AlignBottom
                                                         : Qt::AlignVCenter;
    painter.setFont(toQFont(shape.Font));
    // Replaces the frame's pen, which would otherwise colour the letters.
    painter.setPen(toQColor(shape.Font.Color));
    // Text reaching beyond the box is cut off at its edge, as Qt::TextDontClip is not among the
    // flags.
    painter.drawText(r, flags, shape.Lines.join(QLatin1Char('\n')));
}

void DrawingPainter::paintCaption(QPainter& painter, const TMyShape& shape)
{
    if (!shape.CaptionShow || shape.Caption.isEmpty() || hoverCaptionLayers.contains(shape.LayerID))
        return;
    painter.setFont(toQFont(shape.Font));
    painter.setPen(toQColor(shape.Font.Color));
    const QRectF r = shape.BoundingRect();
    // A point at exactly (0, 0) counts as unset. Any other point marks the left end of the text's
    // baseline, so the caption stands above it.
    if (!shape.TextOutPoint.isNull()) {
        painter.drawText(shape.TextOutPoint, shape.Caption);
        return;
    }
    // Without a text point the caption sits centred in the shape's box.
    const QRectF box = r.isEmpty() ? QRectF(r.topLeft(), QSizeF(200, 40)) : r.adjusted(-40, 0, 40, 0);
    painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, shape.Caption);
}
