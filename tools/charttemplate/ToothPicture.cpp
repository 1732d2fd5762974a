/*
 * Paints a single tooth as a small picture on a white ground. kindOf turns the tooth number into
 * proportions, and draw turns these into measures in drawing units and paints the roots, the crown
 * and the finishing lines in that order. All shapes are built as an upper tooth with the crown at
 * the bottom; the painter's transform flips or mirrors them for the other quadrants.
 */
#include "tools/charttemplate/ToothPicture.h"

#include "tools/charttemplate/ChartLayout.h"

#include <QPainter>
#include <QPainterPath>

namespace {

struct ToothKind
{
    // Tooth 16 has 0.90 here, so its crown is 0.90 * 56 = 50.4 units wide.
    qreal crownWidth;  // of the box width
    qreal crownHeight; // of the box height
    qreal rootLength;  // of the box height, from the neck
    int roots;
    enum Crown { Incisor, Canine, Premolar, Molar } crown;
};

// crownHeight plus rootLength has to stay below 146/150 for a permanent tooth and 140/150 for a
// milk tooth, or the root tip leaves the picture. Tooth 13 comes closest with 0.35 + 0.60, its tip
// at y = 3.5.
ToothKind kindOf(int tooth)
{
    const bool milk = tooth > 48;
    const bool upper = ChartLayout::isUpper(tooth);
    const int position = tooth % 10;
    // Milk teeth come first because the last digit means something else for them: 54 is a molar
    // with three roots, 14 a premolar with two.
    if (milk) {
        switch (position) {
        case 1: return {0.46, 0.28, 0.34, 1, ToothKind::Incisor};
        case 2: return {0.42, 0.27, 0.32, 1, ToothKind::Incisor};
        case 3: return {0.48, 0.29, 0.38, 1, ToothKind::Canine};
        case 4: return {0.66, 0.27, 0.30, upper ? 3 : 2, ToothKind::Molar};
        default: return {0.74, 0.28, 0.31, upper ? 3 : 2, ToothKind::Molar};
        }
    }
    switch (position) {
    case 1: return {upper ? 0.62 : 0.44, 0.34, 0.52, 1, ToothKind::Incisor};
    case 2: return {upper ? 0.52 : 0.46, 0.32, 0.50, 1, ToothKind::Incisor};
    case 3: return {0.58, 0.35, 0.60, 1, ToothKind::Canine};
    case 4: return {0.62, 0.32, 0.52, upper ? 2 : 1, ToothKind::Premolar};
    case 5: return {0.62, 0.32, 0.52, 1, ToothKind::Premolar};
    case 6: return {0.90, 0.33, 0.50, upper ? 3 : 2, ToothKind::Molar};
    case 7: return {0.84, 0.32, 0.47, upper ? 3 : 2, ToothKind::Molar};
    default: return {0.76, 0.30, 0.42, upper ? 3 : 2, ToothKind::Molar};
    }
}

// The crown in a frame where the biting edge is at y = `edge` and the neck at y = `neck` (edge >
// neck: the crown points down), centred on x = cx.
QPainterPath crownPath(const ToothKind& kind, qreal cx, qreal width, qreal neck, qreal edge)
{
    const qreal half = width / 2;
    // The path starts at the left of the neck, goes round the biting edge and ends at the right of
    // the neck; closeSubpath draws the neck itself. A molar narrows less there than the other
    // crowns.
    const qreal neckHalf = half * (kind.crown == ToothKind::Molar ? 0.82 : 0.70);
    const qreal h = edge - neck;
    QPainterPath path;
    path.moveTo(cx - neckHalf, neck);
    switch (kind.crown) {
    case ToothKind::Incisor:
        path.cubicTo(cx - half, neck + h * 0.35, cx - half, neck + h * 0.85, cx - half * 0.9, edge);
        path.lineTo(cx + half * 0.9, edge);
        path.cubicTo(cx + half, neck + h * 0.85, cx + half, neck + h * 0.35, cx + neckHalf, neck);
        break;
    case ToothKind::Canine:
        path.cubicTo(cx - half, neck + h * 0.3, cx - half, neck + h * 0.7, cx - half * 0.55, neck + h * 0.86);
        path.lineTo(cx - half * 0.08, edge);
        path.lineTo(cx + half * 0.55, neck + h * 0.86);
        path.cubicTo(cx + half, neck + h * 0.7, cx + half, neck + h * 0.3, cx + neckHalf, neck);
        break;
    case ToothKind::Premolar:
        path.cubicTo(cx - half * 1.02, neck + h * 0.3, cx - half, neck + h * 0.75, cx - half * 0.62, neck + h * 0.93);
        // The control points lie past the edge, but the curve only gets about halfway to them, so
        // the cusps peak near 0.98 of the crown height and stay inside it.
        path.quadTo(cx - half * 0.35, edge + h * 0.04, cx - half * 0.12, neck + h * 0.9);
        path.quadTo(cx + half * 0.2, edge + h * 0.02, cx + half * 0.62, neck + h * 0.93);
        path.cubicTo(cx + half, neck + h * 0.75, cx + half * 1.02, neck + h * 0.3, cx + neckHalf, neck);
        break;
    case ToothKind::Molar: {
        path.cubicTo(cx - half * 1.02, neck + h * 0.25, cx - half * 1.02, neck + h * 0.7, cx - half * 0.82, neck + h * 0.92);
        // three cusps along the biting edge
        const qreal cusps[] = {-0.82, -0.30, 0.22, 0.82};
        // Four values bound three cusps. The first must equal the -0.82 where the curve above
        // ends, and the last the 0.82 where the next one starts.
        for (int i = 0; i < 3; ++i) {
            const qreal a = cusps[i];
            const qreal b = cusps[i + 1];
            path.quadTo(cx + half * (a + b) / 2, edge + h * 0.05, cx + half * b, neck + h * 0.92);
        }
        path.cubicTo(cx + half * 1.02, neck + h * 0.7, cx + half * 1.02, neck + h * 0.25, cx + neckHalf, neck);
        break;
    }
    }
    path.closeSubpath();
    return path;
}

// One root from the neck (y = neck) to its apex (y = apex < neck), centred at x = cx.
QPainterPath rootPath(qreal cx, qreal width, qreal neck, qreal apex, qreal lean)
{
    const qreal half = width / 2;
    const qreal tipX = cx + lean;
    QPainterPath path;
    path.moveTo(cx - half, neck);
    // lean moves only the tip, so the root keeps its place at the neck. The second curve repeats
    // the first in mirrored order back to the neck.
    path.cubicTo(cx - half, neck + (apex - neck) * 0.5, tipX - half * 0.35, apex + (neck - apex) * 0.12, tipX, apex);
    path.cubicTo(tipX + half * 0.35, apex + (neck - apex) * 0.12, cx + half, neck + (apex - neck) * 0.5, cx + half, neck);
    path.closeSubpath();
    return path;
}

} // namespace

namespace ToothPicture {

QImage draw(int tooth, qreal pixelsPerUnit)
{
    const qreal w = ChartLayout::kToothWidth;
    const qreal h = ChartLayout::kToothHeight;
    QImage image(qRound(w * pixelsPerUnit), qRound(h * pixelsPerUnit), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled first. The format has no transparency: a
    // milk tooth's picture, when shown, covers the permanent one completely.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // From here on coordinates are drawing units, whatever the pixel size.
    painter.scale(pixelsPerUnit, pixelsPerUnit);

    const bool milk = tooth > 48;
    const bool upper = ChartLayout::isUpper(tooth);
    // Tooth 54 gives (5 - 1) % 4 + 1 = 1 and tooth 85 gives (8 - 1) % 4 + 1 = 4.
    const int quadrant = (tooth / 10 - 1) % 4 + 1; // milk 5..8 -> 1..4
    // Quadrants 1 and 4 stand left of the midline on the chart: their front faces right.
    const bool mirror = quadrant == 2 || quadrant == 3;
    if (!upper) { // lower teeth point up: draw as an upper tooth, then flip vertically
        // Together the two calls map y to h - y, so a biting edge at 146 lands at 4. The shift has
        // to come before the flip, or it would go the other way.
        painter.translate(0, h);
        painter.scale(1, -1);
    }
    if (mirror) {
        painter.translate(w, 0);
        painter.scale(-1, 1);
    }

    const ToothKind kind = kindOf(tooth);
    const qreal cx = w / 2;
    const qreal edge = h - (milk ? 10 : 4);
    const qreal crownH = h * kind.crownHeight;
    // Tooth 11 has its edge at 146, a crown of 51, the neck at 95 and the root tip at 17. The
    // treatment bands for crown and root meet at 96, so new proportions can move a tooth out from
    // under its templates.
    const qreal neck = edge - crownH;
    const qreal crownW = w * kind.crownWidth;
    const qreal apexBase = neck - h * kind.rootLength;

    const QColor enamel = milk ? QColor(0xEE, 0xF5, 0xFC) : QColor(0xFC, 0xF8, 0xEE);
    const QColor root = milk ? QColor(0xE0, 0xEB, 0xF6) : QColor(0xF1, 0xE6, 0xCF);
    const QColor outline = milk ? QColor(0x4A, 0x6C, 0x94) : QColor(0x6E, 0x5C, 0x46);
    const QPen pen(outline, milk ? 1.3 : 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Roots first, so the crown covers their tops.
    const qreal rootSpan = crownW * (kind.roots == 1 ? 0.0 : 0.5);
    const qreal rootWidth = kind.roots == 1 ? crownW * 0.56 : crownW * (kind.roots == 2 ? 0.36 : 0.3);
    for (int r = 0; r < kind.roots; ++r) {
        // A single root would divide by zero, so it takes the middle directly.
        const qreal t = kind.roots == 1 ? 0.5 : qreal(r) / (kind.roots - 1);
        const qreal rx = cx - rootSpan / 2 + rootSpan * t;
        const qreal lean = (t - 0.5) * (milk ? 6 : 3) + 1.5; // roots lean away from the front
        // The middle one of three roots ends 7.5 units short of the others.
        const qreal apex = apexBase + (kind.roots == 3 && r == 1 ? h * 0.05 : 0);
        painter.setPen(pen);
        painter.setBrush(root);
        // The root starts 6 units inside the crown, so that no gap shows at the neck once the
        // crown is painted.
        painter.drawPath(rootPath(rx, rootWidth, neck + 6, apex, lean));
    }
    // The pen set in the loop still applies and outlines the crown; every kind has at least one
    // root, so it has been set.
    painter.setBrush(enamel);
    painter.drawPath(crownPath(kind, cx, crownW, neck, edge));
    // The neck line where enamel meets root.
    painter.setPen(QPen(outline.lighter(140), 0.8));
    painter.drawLine(QPointF(cx - crownW * 0.36, neck + 3), QPointF(cx + crownW * 0.36, neck + 3));
    // Only the broad back teeth get this short line, from 0.55 to 0.2 of the crown height above
    // the biting edge.
    if (kind.crown == ToothKind::Molar || kind.crown == ToothKind::Premolar) {
        painter.setPen(QPen(outline.lighter(150), 0.8));
        painter.drawLine(QPointF(cx, edge - crownH * 0.55), QPointF(cx, edge - crownH * 0.2));
    }
    return image;
}

} // namespace ToothPicture
