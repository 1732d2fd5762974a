/*
 * Paints 36 by 24 pixel icons on white, either a swatch of one fill pattern or a chart shape
 * scaled to fit. The shapes are looked up in the drawing by name and rendered by DrawingPainter,
 * so the work here is choosing the shape and setting up the transform.
 */
#include "chart/CataloguePictures.h"

#include "chart/rules/ChartRules.h"

#include "platform/canvas/DrawingPainter.h"
#include "platform/canvas/ShapeGeometry.h"
#include "platform/drawing/Drawing.h"

#include <QPainter>
#include <QPixmap>

namespace {
constexpr QSize kIconSize(36, 24);

Qt::BrushStyle brushOf(int pattern)
{
    switch (pattern) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush; // 1 and unknown patterns are clear
    }
}
} // namespace

QIcon CataloguePictures::hatch(int pattern)
{
    QPixmap pixmap(kIconSize);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.setBrush(QBrush(Qt::black, brushOf(pattern)));
    // With its one-pixel outline this 33 by 21 rectangle covers columns 1 to 34 and rows 1 to 22,
    // which leaves a white border of one pixel all round.
    painter.drawRect(QRect(QPoint(1, 1), kIconSize - QSize(3, 3)));
    return QIcon(pixmap);
}

QHash<QString, QIcon> CataloguePictures::templates(const TDrawing& chart, const QStringList& codes)
{
    QHash<QString, QIcon> icons;
    DrawingPainter painter;
    for (const QString& code : codes) {
        // As placed on an upper front tooth with every surface, else the code's own shapes.
        const TMyShape* shape = chart.GetShapeByName(ChartRules::templateName(code, 11, 31));
        if (!shape)
            shape = chart.GetShapeByName(code + QLatin1Char('u'));
        if (!shape)
            shape = chart.GetShapeByName(code);
        if (!shape)
            continue;
        // A line has no height or no width: its picture gets some room around it.
        const QRectF bounds = ShapeGeometry::outline(*shape).boundingRect().adjusted(-1, -1, 1, 1);
        QPixmap pixmap(kIconSize);
        pixmap.fill(Qt::white);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal scale = std::min((kIconSize.width() - 4) / bounds.width(), (kIconSize.height() - 4) / bounds.height());
        p.translate(kIconSize.width() / 2.0, kIconSize.height() / 2.0);
        p.scale(scale, scale);
        // Qt applies the last transform first: the shape's centre moves to the origin, is scaled
        // there, then goes to the icon's middle.
        p.translate(-bounds.center());
        painter.paintShape(p, *shape);
        icons.insert(code, QIcon(pixmap));
    }
    return icons;
}
