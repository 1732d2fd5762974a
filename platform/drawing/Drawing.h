#pragma once

#include "platform/drawing/Picture.h"
#include "platform/drawing/ShapeEnums.h"
#include "platform/drawing/Shapes.h"
#include "platform/drawing/UserData.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

struct LayerRec
{
    QString LayerName;
    qint32 LayerId = 0;
    bool Visible = true;
    bool operator==(const LayerRec&) const = default;
};

// A drawing: its own properties, its layers and its shapes in drawing order, with the data side of
// the canvas operations (lookups, selection, copy and paste, moving and sizing). It knows nothing
// of painting; see Shapes.h for the geometry conventions.
class TDrawing
{
public:
    TDrawing() = default;
    TDrawing(const TDrawing&) = delete;
    TDrawing& operator=(const TDrawing&) = delete;

    // Stored properties.
    qint32 ColorOfBackGround = TColors::clWhite;
    qint32 Width = 0;  // drawing size in pixels at zoom 1.0
    qint32 Height = 0;
    quint8 TheUNIT = TUnits::uPixel;
    TPicture BkBitmap;
    quint8 BkBitmapMode = TBkBitmapMode::bmTiled;
    double Ratio = 1.0;
    qint32 Tag = 0;
    TUserData UserData;
    QList<LayerRec> Layers;
    qint32 CurrentLayerId = 0;

    // Run-time properties.
    QString DiskFileVersion; // version text of the file last loaded
    double Zoom = 1.0;
    quint32 NextShapeId = 1;
    qint32 NextLayerId = 1;
    bool IsLoading = false;
    bool Global_Changed = false;
    TShapeDefaults Defaults; // what a new shape starts from

    // Shapes, in drawing order.
    const std::vector<std::unique_ptr<TMyShape>>& Shapes() const { return m_shapes; }
    qsizetype ShapeCount() const { return static_cast<qsizetype>(m_shapes.size()); }
    TMyShape* ShapeAt(qsizetype index) const;
    std::unique_ptr<TMyShape> CreateShape(ShapeClass cls) const { return ::CreateShape(cls, Defaults); }
    // Appends a new shape: it gets the next shape id, its list number and the current layer.
    TMyShape* AddNewShape(std::unique_ptr<TMyShape> shape);
    // Appends a shape as it is (a shape read from a file keeps its id, number and layer).
    TMyShape* PlaceShape(std::unique_ptr<TMyShape> shape);
    // Removes the shape; the later shapes are renumbered and references to it dropped.
    bool DeleteShape(const TMyShape* shape);
    void DeleteAllShapes();

    TMyShape* GetShapeByName(const QString& name) const; // first in drawing order, exact match
    TMyShape* GetShapeById(quint32 shapeId) const;
    TMyShape* GetShapeByNo(qint32 shapeNo) const;
    QList<TMyShape*> GetShapesByLayerId(qint32 layerId) const;

    // Layers.
    qint32 AddLayer(const QString& name, bool visible = true); // gives the new layer's id
    void RemoveAllLayers() { Layers.clear(); }
    const LayerRec* GetLayerByName(const QString& name) const;
    const LayerRec* GetLayerById(qint32 layerId) const;
    qint32 GetLayerIdByName(const QString& name) const; // -1 when there is none
    bool InVisibleLayerByName(const QString& name) { return setLayerVisible(name, false); }
    bool VisibleLayerByName(const QString& name) { return setLayerVisible(name, true); }
    bool IsLayerVisible(qint32 layerId) const;
    // Painted and hit: the shape is visible and lies on a visible layer.
    bool IsShapeShown(const TMyShape& shape) const;

    // Selection, in the order the shapes were selected.
    bool SelectShapeByCode(quint32 shapeId, bool only);
    void DeSelectedAllShapesByCode() { m_selection.clear(); }
    void SelectAllShapesByLayerId(qint32 layerId); // replaces the selection
    bool IsSelected(const TMyShape* shape) const;
    TMyShape* GetSelectedShape() const; // the one selected shape, or none
    qsizetype GetSelectedShapesCount() const { return m_selection.size(); }
    const QList<TMyShape*>& GetSelectedShapes() const { return m_selection; }
    void DeleteSelectedShapes(); // locked shapes too

    // Copy and paste.
    void Copy(); // deep copies of the selection become the shapes held for pasting
    const std::vector<std::unique_ptr<TMyShape>>& MemShapes() const { return m_memShapes; }
    void ClearMemShapes() { m_memShapes.clear(); }
    // Adds copies of the held shapes to the current layer, 4 units right of and below them,
    // named "Shape" + new id, and makes them the selection. Gives the number pasted.
    qsizetype Paste();

    // Moving and sizing; both refuse a locked shape.
    bool Move(TMyShape* shape, qreal dx, qreal dy); // the shape and its children
    bool SizeShape(TMyShape* shape, ShapeHandle handle, QPointF point);

private:
    bool setLayerVisible(const QString& name, bool visible);
    void moveWithChildren(TMyShape* shape, QPointF offset);

    std::vector<std::unique_ptr<TMyShape>> m_shapes;
    QList<TMyShape*> m_selection;
    std::vector<std::unique_ptr<TMyShape>> m_memShapes;
};
