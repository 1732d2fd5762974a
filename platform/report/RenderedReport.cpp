/*
 * Draws the items of a rendered page with a QPainter and gathers a report's texts. Positions and
 * sizes are in millimetres, and paint() takes the scale from the painter's device, so the same
 * page suits different resolutions. Items are drawn in list order, so later ones cover earlier
 * ones.
 */
#include "platform/report/RenderedReport.h"
#include "platform/dialogs/BidiText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>

QStringList RenderedReport::texts() const
{
    QStringList result;
    for (const RenderedPage& page : pages) {
        for (const RenderedItem& item : page.items) {
            if (item.kind == ObjectKind::Text)
                result.append(item.text);
        }
    }
    return result;
}

namespace {

QRectF toDevice(const QRectF& mm, qreal sx, qreal sy, QPointF origin)
{
    return QRectF(origin.x() + mm.x() * sx, origin.y() + mm.y() * sy, mm.width() * sx,
                  mm.height() * sy);
}

// Draws each side on its own, as any may be missing. The width is in millimetres but at least one
// device unit, so a thin frame does not vanish at low resolution.
void drawFrame(QPainter& painter, const FrameStyle& frame, const QRectF& r, qreal sx)
{
    if (!frame.any())
        return;
    QPen pen(frame.color);
    pen.setWidthF(qMax<qreal>(frame.width * sx, 1.0));
    painter.setPen(pen);
    if (frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace

QTextOption PagePainter::textOption(const RenderedItem& item)
{
    // Without AlignAbsolute, Qt would swap left and right alignment in right-to-left text.
    QTextOption option(item.alignment | Qt::AlignAbsolute);
    option.setTextDirection(item.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(item.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

QFont PagePainter::textFont(const RenderedItem& item)
{
    QFont font = item.font;
    // Hinting fits glyphs to the pixel grid and so can change their widths with the resolution;
    // without it, lines break more alike on different devices.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PagePainter::paint(QPainter& painter, const RenderedPage& page, QPointF origin)
{
    const QPaintDevice* device = painter.device();
    // At 300 dpi this is about 11.81 units per millimetre, so a width of 210 mm comes to about
    // 2480.
    const qreal sx = device->logicalDpiX() / 25.4;
    const qreal sy = device->logicalDpiY() / 25.4;
    // Paired with the restore() at the end, so the caller's pen, font and hints are as before.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const RenderedItem& item : page.items) {
        const QRectF r = toDevice(item.rect, sx, sy, origin);
        switch (item.kind) {
        case ObjectKind::Text: {
            if (item.fillColor.isValid())
                painter.fillRect(r, item.fillColor);
            if (!item.text.isEmpty()) {
                const QFont font = textFont(item);
                painter.setFont(font);
                painter.setPen(item.textColor);
                const QTextOption option = textOption(item);
                const QRectF inner = r.adjusted(kTextPadding * sx, 0, -kTextPadding * sx, 0);
                // Text stays inside its object, as on the design; the clip is only set where
                // the text could reach outside, since it costs in the output.
                const QFontMetricsF metrics(font, device);
                // Text with a line break, or wider than one line, counts as not fitting even if
                // wrapping would make it fit; the cost is only a clip that was not needed. The
                // half unit absorbs rounding.
                const bool fits = metrics.height() <= r.height() + 0.5
                                  && (item.text.contains(u'\n') ? false
                                                                 : metrics.horizontalAdvance(item.text) <= inner.width());
                if (!fits) {
                    painter.save();
                    // Clips to the whole object, padding included, and intersects so that a clip
                    // set by the caller stays in force. The save() around it lets the next item
                    // start without this clip.
                    painter.setClipRect(r, Qt::IntersectClip);
                }
                painter.drawText(inner, item.rightToLeft ? BidiText::isolateLatinRuns(item.text) : item.text, option);
                if (!fits)
                    painter.restore();
            }
            drawFrame(painter, item.frame, r, sx);
            break;
        }
        case ObjectKind::Line: {
            QPen pen(item.lineColor);
            pen.setWidthF(qMax<qreal>(item.lineWidth * sx, 1.0));
            painter.setPen(pen);
            // The line runs along the diagonal of its rectangle, so a height of 0 gives a
            // horizontal line and a width of 0 a vertical one.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Picture: {
            if (!item.image.isNull() && r.width() > 0 && r.height() > 0) {
                QRectF target = r;
                if (item.keepAspect) {
                    // A 200 x 100 image in a 50 x 50 area becomes 50 x 25. It stays at the top
                    // left unless centring moves it down by 12.5; without keepAspect it is
                    // stretched to the area.
                    const QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    target.setSize(size);
                    if (item.center)
                        target.moveCenter(r.center());
                }
                painter.drawImage(target, item.image);
            }
            // Follows the object's rectangle, not the scaled image, and is drawn even when there
            // is no image.
            drawFrame(painter, item.frame, r, sx);
            break;
        }
        }
    }
    painter.restore();
}
