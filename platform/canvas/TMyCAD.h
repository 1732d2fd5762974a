#pragma once

#include "platform/canvas/DrawingPainter.h"
#include "platform/drawing/Drawing.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

// The vector-drawing canvas the dental chart is drawn on. It holds a drawing, paints it at its zoom,
// and lets the user select shapes (a click selects the shape under the mouse; Shift or Ctrl adds it
// to, or takes it from, the selection, which keeps the order of clicks; a drag on empty paper selects
// the shapes inside the band), drag unlocked shapes and resize them by their eight handles.
// Shapes stacked at one place can each be reached by clicks (setStackedClickFilter).
// Every operation takes and returns drawing units; the zoom only scales painting and hit-testing.
// It is always laid out left-to-right, whatever its window's direction.
class TMyCAD : public QWidget
{
    Q_OBJECT
public:
    using FileLoader = std::function<bool(const QString& path, TDrawing& into)>;

    explicit TMyCAD(QWidget* parent = nullptr);

    TDrawing& drawing() { return *m_drawing; }
    const TDrawing& drawing() const { return *m_drawing; }

    // The reader of drawing files; LoadFromFile fails without one.
    void setFileLoader(FileLoader loader) { m_loader = std::move(loader); }
    // Replaces all layers and shapes by those of the file; false (drawing emptied) when it fails.
    bool LoadFromFile(const QString& path);

    double Zoom() const { return m_drawing->Zoom; }
    void setZoom(double zoom);

    // Canvas settings.
    bool GridShow = false; // the grid is never drawn; kept for the screens that switch it
    bool DragEnabled = true;
    bool ResizeEnabled = true;
    QColor HotColor = QColor(0x80, 0, 0); // maroon
    QColor Background = Qt::white;
    // Shapes on these layers show their caption as a tip when the mouse rests on them, instead of
    // painting it (the chart's treatments, whose captions would cover the teeth).
    void setHoverCaptionLayers(const QSet<qint32>& layerIds) { m_painter.hoverCaptionLayers = layerIds; }

    // Operations on the drawing (see TDrawing); the repaint is the caller's, as in the old canvas.
    TMyShape* GetShapeByName(const QString& name) const { return m_drawing->GetShapeByName(name); }
    qint32 GetLayerIdByName(const QString& name) const { return m_drawing->GetLayerIdByName(name); }
    bool InVisibleLayerByName(const QString& name) { return m_drawing->InVisibleLayerByName(name); }
    void SelectAllShapesByLayerId(qint32 layerId) { m_drawing->SelectAllShapesByLayerId(layerId); }
    void DeleteSelectedShapes();
    TMyShape* GetSelectedShape() const { return m_drawing->GetSelectedShape(); }
    qsizetype GetSelectedShapesCount() const { return m_drawing->GetSelectedShapesCount(); }
    QList<TMyShape*> GetSelectedShapes() const { return m_drawing->GetSelectedShapes(); }
    bool SelectShapeByCode(quint32 shapeId, bool only) { return m_drawing->SelectShapeByCode(shapeId, only); }
    void DeSelectedAllShapesByCode() { m_drawing->DeSelectedAllShapesByCode(); }
    void Copy() { m_drawing->Copy(); }
    qsizetype Paste() { return m_drawing->Paste(); }
    // Neither raises an event; both do nothing on a locked shape.
    bool Move(TMyShape* shape, qreal dx, qreal dy) { return m_drawing->Move(shape, dx, dy); }
    bool SizeShape(TMyShape* shape, int handle, QPointF point);
    // Where handle 0..7 of the shape lies, in drawing units.
    QPointF GetPointInZoom(const TMyShape& shape, int handle) const;

    // The shapes of the given layers (visible shapes only) drawn at `scale` onto a white image of
    // the drawing's size times the scale.
    QImage PrintPreview(const QList<qint32>& layerIds, double scale) const;

    // The topmost shown shape under a point in drawing units, or none.
    TMyShape* shapeAt(QPointF drawingPoint) const;
    // Every shown shape under a point, topmost first.
    QList<TMyShape*> shapesAt(QPointF drawingPoint) const;
    // Which shapes stand in stacks (pictures lying exactly over others): a plain click, without
    // dragging, on the shape that is alone selected selects the next shape of the stack beneath
    // the mouse, and after the lowest the topmost again, so each can be reached without a band.
    // Without a filter a click always takes the topmost shape.
    void setStackedClickFilter(std::function<bool(const TMyShape&)> inStack) { m_inStack = std::move(inStack); }
    QPointF toDrawing(QPointF widgetPoint) const;
    // Where the drawing's origin lies on the canvas.
    QPointF origin() const;
    QPointF toWidget(QPointF drawingPoint) const;

    QSize sizeHint() const override;

signals:
    // A mouse button was released over the canvas; `drawingPoint` in drawing units.
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF drawingPoint);
    // The user finished dragging a handle of the shape.
    void shapeResizeFinished(TMyShape* shape);
    // The user finished dragging the selection.
    void shapesDragged();
    void shapeDoubleClicked(TMyShape* shape);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class Gesture { None, Dragging, Resizing, Banding };
    std::optional<int> handleAt(const TMyShape& shape, QPointF widgetPoint) const;
    void toggleSelection(TMyShape* shape);

    std::unique_ptr<TDrawing> m_drawing;
    FileLoader m_loader;
    mutable DrawingPainter m_painter;
    Gesture m_gesture = Gesture::None;
    TMyShape* m_resizing = nullptr;
    int m_resizeHandle = 0;
    QPointF m_lastDrawingPoint;
    QPointF m_bandStart;
    QPointF m_bandEnd;
    bool m_moved = false;
    TMyShape* m_hot = nullptr;
    TMyShape* m_pressed = nullptr; // a shape clicked while it was already part of the selection
    std::function<bool(const TMyShape&)> m_inStack;
    TMyShape* m_stackFrom = nullptr; // the selected stacked shape a click went down on
    QPointF m_pressPoint;
};
