/*
 * Displays a drawing and lets the mouse select, drag, resize and band its shapes. Shapes are kept
 * in drawing units and mouse events arrive in widget pixels; toDrawing and toWidget convert
 * between them using the zoom and origin(). A press chooses a gesture, moves carry it out, and the
 * release finishes it and emits the signals. m_hot, m_pressed, m_resizing and m_stackFrom are
 * plain pointers to shapes the drawing owns, so they have to be cleared before those shapes are
 * destroyed.
 */
#include "platform/canvas/TMyCAD.h"

#include "platform/canvas/ShapeGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr qreal kHandleSize = 6;   // pixels on screen
constexpr qreal kHitTolerance = 3; // pixels on screen
} // namespace

TMyCAD::TMyCAD(QWidget* parent)
    : QWidget(parent)
    , m_drawing(std::make_unique<TDrawing>())
{
    setLayoutDirection(Qt::LeftToRight);
    // Delivers moves with no button held, which the hover frame and caption tips depend on.
    setMouseTracking(true);
    // Qt no longer clears the widget before painting, so paintEvent must fill the entire rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Loads into a new drawing and then replaces the old one, keeping the zoom. When the loader is
// missing or fails, the canvas ends up empty; it does not go back to the previous drawing. Shape
// pointers taken from the old drawing are invalid afterwards in both cases.
bool TMyCAD::LoadFromFile(const QString& path)
{
    auto loaded = std::make_unique<TDrawing>();
    loaded->Zoom = m_drawing->Zoom;
    const bool ok = m_loader && m_loader(path, *loaded);
    // These point into the drawing that is destroyed when the new one is moved in below.
    m_hot = nullptr;
    m_resizing = nullptr;
    m_pressed = nullptr;
    m_stackFrom = nullptr;
    m_gesture = Gesture::None;
    if (!ok)
        loaded = std::make_unique<TDrawing>();
    // Set again because the loader may have changed it, and after a failure this is a different,
    // fresh drawing.
    loaded->Zoom = m_drawing->Zoom;
    m_drawing = std::move(loaded);
    update();
    return ok;
}

void TMyCAD::setZoom(double zoom)
{
    if (!(zoom > 0)) // also refuses NaN
        return;
    m_drawing->Zoom = zoom;
    // sizeHint depends on the zoom, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

void TMyCAD::DeleteSelectedShapes()
{
    // Any of these may be among the shapes about to be deleted.
    m_hot = nullptr;
    m_resizing = nullptr;
    m_pressed = nullptr;
    m_stackFrom = nullptr;
    m_drawing->DeleteSelectedShapes();
    update();
}

// Handles are numbered 0 to 7; any other number returns false and leaves the shape alone.
bool TMyCAD::SizeShape(TMyShape* shape, int handle, QPointF point)
{
    if (handle < 0 || handle > 7)
        return false;
    const bool done = m_drawing->SizeShape(shape, static_cast<ShapeHandle>(handle), point);
    if (done)
        update();
    return done;
}

// The result is in drawing units, without the zoom applied. Unlike SizeShape, an out-of-range
// handle is clamped: 9 gives handle 7 and -1 gives handle 0.
QPointF TMyCAD::GetPointInZoom(const TMyShape& shape, int handle) const
{
    return shape.HandlePoint(static_cast<ShapeHandle>(std::clamp(handle, 0, 7)));
}

// Renders the chosen layers on white at their own scale, independent of the canvas zoom; a scale
// that is not positive counts as 1. A drawing of 800 by 600 at scale 0.5 gives an image of 400 by
// 300.
QImage TMyCAD::PrintPreview(const QList<qint32>& layerIds, double scale) const
{
    const double s = scale > 0 ? scale : 1.0;
    QSize size(std::max(1, int(m_drawing->Width * s)), std::max(1, int(m_drawing->Height * s)));
    // A drawing without a size is measured by its shapes, counted from 0, 0. With a rightmost edge
    // of 199 and scale 2, the width is (199 + 1) * 2 = 400. Every shape counts here, including
    // those the filter below leaves out.
    if (m_drawing->Width <= 0 || m_drawing->Height <= 0) {
        QRectF all;
        for (const auto& shape : m_drawing->Shapes())
            all |= shape->BoundingRect();
        size = QSize(std::max(1, int((all.right() + 1) * s)), std::max(1, int((all.bottom() + 1) * s)));
    }
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(s, s);
    // This filter replaces the painter's default one, so the list of layers decides, not whether a
    // layer is currently visible.
    m_painter.paint(painter, *m_drawing, [&layerIds](const TMyShape& shape) {
        return shape.Visible && layerIds.contains(shape.LayerID);
    });
    return image;
}

TMyShape* TMyCAD::shapeAt(QPointF drawingPoint) const
{
    // Keeps the reach at 3 screen pixels at ordinary zooms: 1.5 units at zoom 2, 6 units at zoom
    // 0.5. The floor of 0.01 limits it to 300 units.
    const qreal tolerance = kHitTolerance / std::max(0.01, m_drawing->Zoom);
    const auto& shapes = m_drawing->Shapes();
    // Shapes are painted in list order, so going backwards finds the topmost one first.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        TMyShape* shape = it->get();
        if (m_drawing->IsShapeShown(*shape) && ShapeGeometry::hits(*shape, drawingPoint, tolerance))
            return shape;
    }
    return nullptr;
}

// Applies the same test as shapeAt but collects all hits, topmost first. The click-through in
// mouseReleaseEvent relies on that order.
QList<TMyShape*> TMyCAD::shapesAt(QPointF drawingPoint) const
{
    const qreal tolerance = kHitTolerance / std::max(0.01, m_drawing->Zoom);
    QList<TMyShape*> found;
    const auto& shapes = m_drawing->Shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        TMyShape* shape = it->get();
        if (m_drawing->IsShapeShown(*shape) && ShapeGeometry::hits(*shape, drawingPoint, tolerance))
            found << shape;
    }
    return found;
}

QPointF TMyCAD::origin() const
{
    // A drawing narrower than the canvas stands in its middle.
    const qreal drawn = m_drawing->Width * m_drawing->Zoom;
    // A drawing 300 wide at zoom 2 covers 600 pixels; on a canvas of 800 it starts at x = 100. A
    // wider one, or one without a width, starts at 0. There is no vertical centring.
    return QPointF(drawn > 0 && drawn < width() ? (width() - drawn) / 2 : 0, 0);
}

QPointF TMyCAD::toDrawing(QPointF widgetPoint) const
{
    // With origin 100 and zoom 2, widget point (150, 40) becomes (25, 20), and toWidget turns it
    // back. The floor prevents a division by zero.
    return (widgetPoint - origin()) / std::max(0.0001, m_drawing->Zoom);
}

QPointF TMyCAD::toWidget(QPointF drawingPoint) const
{
    return drawingPoint * m_drawing->Zoom + origin();
}

QSize TMyCAD::sizeHint() const
{
    return QSize(std::max(100, int(m_drawing->Width * m_drawing->Zoom)),
                 std::max(100, int(m_drawing->Height * m_drawing->Zoom)));
}

void TMyCAD::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    // Only the shapes are painted under the scaled transform. After restore() the marks are placed
    // through toWidget, so handles and frames keep their pixel size at any zoom.
    painter.save();
    painter.translate(origin());
    painter.scale(m_drawing->Zoom, m_drawing->Zoom);
    m_painter.paint(painter, *m_drawing);
    painter.restore();

    painter.setRenderHint(QPainter::Antialiasing, false);
    // The chart may have removed the hovered shape through the drawing itself.
    const auto& shapes = m_drawing->Shapes();
    // Compares addresses only, so a pointer to a deleted shape is dropped without being
    // dereferenced.
    if (m_hot && std::none_of(shapes.begin(), shapes.end(), [this](const auto& s) { return s.get() == m_hot; }))
        m_hot = nullptr;
    if (m_hot && m_hot->HotShow && m_drawing->IsShapeShown(*m_hot)) {
        painter.setPen(QPen(HotColor, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(toWidget(m_hot->BoundingRect().topLeft()),
                                toWidget(m_hot->BoundingRect().bottomRight())));
    }
    for (const TMyShape* shape : m_drawing->GetSelectedShapes()) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(shape->Locked ? QColor(Qt::gray) : QColor(Qt::white));
        for (int h = 0; h < 8; ++h) {
            const QPointF p = toWidget(shape->HandlePoint(static_cast<ShapeHandle>(h)));
            painter.drawRect(QRectF(p - QPointF(kHandleSize / 2, kHandleSize / 2), QSizeF(kHandleSize, kHandleSize)));
        }
    }
    if (m_gesture == Gesture::Banding) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // The band may be pulled up or to the left, which would give a negative width or height
        // without normalizing.
        painter.drawRect(QRectF(toWidget(m_bandStart), toWidget(m_bandEnd)).normalized());
    }
}

std::optional<int> TMyCAD::handleAt(const TMyShape& shape, QPointF widgetPoint) const
{
    for (int h = 0; h < 8; ++h) {
        const QPointF p = toWidget(shape.HandlePoint(static_cast<ShapeHandle>(h)));
        // The catch area is twice as wide as the painted square: a handle at x = 100 is drawn from
        // 97 to 103 but answers from 94 to 106. Where handles overlap, the lowest number wins.
        if (std::abs(p.x() - widgetPoint.x()) <= kHandleSize && std::abs(p.y() - widgetPoint.y()) <= kHandleSize)
            return h;
    }
    return std::nullopt;
}

void TMyCAD::toggleSelection(TMyShape* shape)
{
    if (!m_drawing->IsSelected(shape)) {
        // Passing false adds to the selection; passing true makes the shape the only one selected.
        m_drawing->SelectShapeByCode(shape->ShapeId, false);
        return;
    }
    // Take it out, keeping the others in the order they were chosen.
    const QList<TMyShape*> keep = m_drawing->GetSelectedShapes();
    // The list above is a copy, so clearing the selection does not empty it.
    m_drawing->DeSelectedAllShapesByCode();
    for (TMyShape* other : keep) {
        if (other != shape)
            m_drawing->SelectShapeByCode(other->ShapeId, false);
    }
}

// Tries the handles of a single selected shape first, then the shape under the pointer, and starts
// a band on empty canvas. With Shift or Ctrl held, a left click toggles a shape and a band adds to
// the selection.
void TMyCAD::mousePressEvent(QMouseEvent* event)
{
    const QPointF widgetPoint = event->position();
    const QPointF point = toDrawing(widgetPoint);
    m_lastDrawingPoint = point;
    m_moved = false;
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);

    // Handles reach outside their shape, so they must be tested before shapeAt, which could pick a
    // neighbour or nothing.
    if (event->button() == Qt::LeftButton && ResizeEnabled && !adding) {
        TMyShape* single = m_drawing->GetSelectedShape();
        if (single && !single->Locked && single->ResizeEnable) {
            if (auto handle = handleAt(*single, widgetPoint)) {
                m_gesture = Gesture::Resizing;
                m_resizing = single;
                m_resizeHandle = *handle;
                return;
            }
        }
    }

    TMyShape* shape = shapeAt(point);
    m_pressed = nullptr;
    m_stackFrom = nullptr;
    m_pressPoint = point;
    if (m_inStack && !adding && event->button() == Qt::LeftButton) {
        // A click on the stacked shape that is selected keeps it for a drag; the release of a
        // plain click goes on to the next one beneath.
        TMyShape* single = m_drawing->GetSelectedShape();
        if (single && m_inStack(*single) && shapesAt(point).contains(single)) {
            shape = single;
            m_stackFrom = single;
        }
    }
    if (shape) {
        // A press on one of several selected shapes may begin a drag of them all, so the selection
        // is left alone here and narrowed on release if nothing moved.
        if (!adding && m_drawing->IsSelected(shape) && m_drawing->GetSelectedShapesCount() > 1)
            m_pressed = shape;
        if (adding && event->button() == Qt::LeftButton)
            toggleSelection(shape);
        else if (!m_drawing->IsSelected(shape))
            m_drawing->SelectShapeByCode(shape->ShapeId, true);
        if (event->button() == Qt::LeftButton && DragEnabled && !adding)
            m_gesture = Gesture::Dragging;
    } else if (event->button() == Qt::LeftButton) {
        if (!adding)
            m_drawing->DeSelectedAllShapesByCode();
        m_gesture = Gesture::Banding;
        // Both corners start at the press, so a paint before the first move does not show an old
        // band.
        m_bandStart = m_bandEnd = point;
    }
    update();
}

void TMyCAD::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = toDrawing(event->position());
    // Dragging moves shapes by the step since the last event, which is why m_lastDrawingPoint is
    // brought up to date at the end; resizing uses the absolute point instead.
    const QPointF delta = point - m_lastDrawingPoint;
    switch (m_gesture) {
    case Gesture::Dragging:
        if (!delta.isNull()) {
            for (TMyShape* shape : m_drawing->GetSelectedShapes())
                m_drawing->Move(shape, delta.x(), delta.y()); // a locked shape stays
            m_moved = true;
        }
        break;
    case Gesture::Resizing:
        m_drawing->SizeShape(m_resizing, static_cast<ShapeHandle>(m_resizeHandle), point);
        m_moved = true;
        break;
    case Gesture::Banding:
        m_bandEnd = point;
        break;
    case Gesture::None: {
        TMyShape* hot = shapeAt(point);
        // Moves within the same shape cause no repaint and no new tip.
        if (hot != m_hot) {
            m_hot = hot;
            if (hot && m_painter.hoverCaptionLayers.contains(hot->LayerID) && !hot->Caption.isEmpty())
                // Rich text wraps, so a long caption stays inside the screen.
                QToolTip::showText(event->globalPosition().toPoint(),
                                   Qt::convertFromPlainText(hot->Caption, Qt::WhiteSpaceNormal), this);
            else
                QToolTip::hideText();
            update();
        }
        return;
    }
    }
    m_lastDrawingPoint = point;
    update();
}

void TMyCAD::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF point = toDrawing(event->position());
    const Gesture gesture = m_gesture;
    // Reset before any signal goes out, so a connected slot finds the canvas idle.
    m_gesture = Gesture::None;
    if (gesture == Gesture::Banding) {
        const QRectF band = QRectF(m_bandStart, m_bandEnd).normalized();
        // A band of at most one unit both ways counts as a plain click and selects nothing. A
        // larger one takes only shapes whose whole bounding box lies inside it.
        if (band.width() > 1 || band.height() > 1) {
            for (const auto& shape : m_drawing->Shapes()) {
                if (m_drawing->IsShapeShown(*shape) && band.contains(shape->BoundingRect()))
                    m_drawing->SelectShapeByCode(shape->ShapeId, false);
            }
        }
    }
    update();
    if (gesture == Gesture::Resizing && m_moved && m_resizing)
        emit shapeResizeFinished(m_resizing);
    if (gesture == Gesture::Dragging && m_moved)
        emit shapesDragged();
    // A plain click on one shape of a selection, without dragging, leaves that shape alone selected.
    if (gesture == Gesture::Dragging && !m_moved && m_pressed)
        m_drawing->SelectShapeByCode(m_pressed->ShapeId, true);
    // A plain click on the selected stacked shape passes the selection to the one beneath, and a
    // drag does not. The selection is compared again because a slot called above may have changed
    // it.
    if (gesture == Gesture::Dragging && !m_moved && m_stackFrom && m_drawing->GetSelectedShape() == m_stackFrom) {
        QList<TMyShape*> stack;
        for (TMyShape* candidate : shapesAt(m_pressPoint))
            if (m_inStack(*candidate))
                stack << candidate;
        if (stack.size() > 1) {
            const qsizetype at = stack.indexOf(m_stackFrom);
            // After the lowest shape it wraps to the top: in a stack of three with the last
            // selected, (2 + 1) % 3 gives 0.
            m_drawing->SelectShapeByCode(stack.at((at + 1) % stack.size())->ShapeId, true);
            update();
        }
    }
    m_stackFrom = nullptr;
    m_pressed = nullptr;
    m_resizing = nullptr;
    // Sent for every button and last of all, when the selection is settled and the gesture's
    // pointers are cleared. The point is in drawing units.
    emit mouseUp(event->button(), event->modifiers(), point);
}

void TMyCAD::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Sends nullptr when no shape is hit, so receivers must check. No gesture starts here, and the
    // release that follows still emits mouseUp.
    emit shapeDoubleClicked(shapeAt(toDrawing(event->position())));
}

void TMyCAD::leaveEvent(QEvent*)
{
    // No more moves arrive once the pointer is outside, so the hover frame would otherwise stay
    // painted.
    if (m_hot) {
        m_hot = nullptr;
        update();
    }
}
