/*
 * Builds the path that represents a shape and tests points against it. outline chooses a builder
 * by shape class, and hits works on that same path, so clicks follow what is painted. isFilled has
 * to agree with outline about which classes are open, because both painting and hit-testing decide
 * on its answer whether the inside counts.
 */
#include "platform/canvas/ShapeGeometry.h"

#include <QPainterPathStroker>

namespace ShapeGeometry {

namespace {
QPainterPath polyline(const QList<QPointF>& points, bool closed)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath bezier(const QList<QPointF>& points)
{
    QPainterPath path;
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    qsizetype i = 1;
    // After the start point, each curve takes two control points and an end point. Seven points
    // make two curves; six make one curve, then straight lines to the last two points.
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points.at(i), points.at(i + 1), points.at(i + 2));
    for (; i < points.size(); ++i) // points that do not make a whole segment
        path.lineTo(points.at(i));
    return path;
}

// The arc of an ellipse box from the direction of `from` to the direction of `to`, counter-clockwise.
QPainterPath arc(const TMyElliArc& shape)
{
    QPainterPath path;
    const auto& pts = shape.ThePoints;
    if (pts.size() < 2)
        return path;
    // The first two points are opposite corners and may come in either order.
    const QRectF box = QRectF(pts.at(0), pts.at(1)).normalized();
    // Without both direction points the whole ellipse stands in for the arc.
    if (pts.size() < 4) {
        path.addEllipse(box);
        return path;
    }
    const QPointF c = box.center();
    auto angleOf = [&](QPointF p) {
        return QLineF(c, p).angle(); // degrees, counter-clockwise from 3 o'clock
    };
    const qreal start = angleOf(pts.at(2));
    qreal sweep = angleOf(pts.at(3)) - start;
    // Keeps the sweep counter-clockwise across 3 o'clock: from 350 to 10 degrees gives -340, which
    // becomes 20. Equal directions give a full turn of 360.
    if (sweep <= 0)
        sweep += 360;
    // Starting at the centre makes arcTo draw the first radius and closing the path draw the
    // second. The other styles start on the ellipse itself, so no radius appears.
    if (shape.ArcStyle == TArcStyle::asSector) {
        path.moveTo(c);
        path.arcTo(box, start, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, start);
        path.arcTo(box, start, sweep);
        if (shape.ArcStyle == TArcStyle::asChord)
            path.closeSubpath();
    }
    return path;
}
} // namespace

bool isFilled(const TMyShape& shape)
{
    switch (shape.shapeClass()) {
    case ShapeClass::Line:
    case ShapeClass::RuleLine:
    case ShapeClass::PolyLine:
    case ShapeClass::FreeLine:
    case ShapeClass::LinkLine:
    case ShapeClass::PolyBezier:
    case ShapeClass::BLine:
        return false;
    case ShapeClass::ElliArc:
        return static_cast<const TMyElliArc&>(shape).ArcStyle != TArcStyle::asArc;
    default:
        return true;
    }
}

QPainterPath outline(const TMyShape& shape)
{
    const auto& pts = shape.ThePoints;
    switch (shape.shapeClass()) {
    case ShapeClass::Ellipse: {
        QPainterPath path;
        path.addEllipse(shape.BoundingRect());
        return path;
    }
    case ShapeClass::Polygon:
        return polyline(pts, true);
    case ShapeClass::Line:
    case ShapeClass::RuleLine:
    case ShapeClass::PolyLine:
    case ShapeClass::FreeLine:
    case ShapeClass::LinkLine:
        return polyline(pts, false);
    case ShapeClass::PolyBezier:
    case ShapeClass::BLine:
        return bezier(pts);
    case ShapeClass::ElliArc:
        return arc(static_cast<const TMyElliArc&>(shape));
    default: {
        QPainterPath path;
        path.addRect(shape.BoundingRect());
        return path;
    }
    }
}

bool hits(const TMyShape& shape, QPointF point, qreal tolerance)
{
    const QPainterPath path = outline(shape);
    // A shape without usable points cannot be hit.
    if (path.isEmpty())
        return false;
    if (isFilled(shape) && path.contains(point))
        return true;
    QPainterPathStroker stroker;
    // A stroke spreads to both sides of the path, hence the doubling. Tolerance 3 with a pen of 1
    // gives width 6, a reach of 3 on each side; a pen of 10 gives a reach of 5.
    stroker.setWidth(std::max<qreal>(2 * tolerance, shape.Pen.Width));
    return stroker.createStroke(path).contains(point);
}

} // namespace ShapeGeometry
