#pragma once

#include "platform/drawing/Shapes.h"

#include <QPainterPath>

// The outline of a shape in drawing units, as the canvas paints and hit-tests it.
namespace ShapeGeometry {
// The shape's outline; closed for filled classes (rectangles, ellipses, polygons, images, texts),
// open for lines.
QPainterPath outline(const TMyShape& shape);
// Whether the class is filled (its inside hits) or a line (only near the stroke hits).
bool isFilled(const TMyShape& shape);
// Whether `point` (drawing units) hits the shape; `tolerance` widens lines and box edges.
bool hits(const TMyShape& shape, QPointF point, qreal tolerance);
} // namespace ShapeGeometry
