/*
 * Holds a drawing's shapes and layers and carries out selecting, copying, moving and deleting on
 * them. m_shapes owns the shapes, while the selection and the returned pointers only borrow them,
 * so a shape must leave the selection before it is destroyed. ShapeId identifies a shape for
 * lookup, whereas ShapeNo follows its list position and is what parents, children and link lines
 * refer to. Deleting therefore rewrites those references throughout the drawing. Edits made
 * through adding, deleting, moving and sizing set Global_Changed.
 */
#include "platform/drawing/Drawing.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr qreal kPasteOffset = 4;

} // namespace

TMyShape* TDrawing::ShapeAt(qsizetype index) const
{
    if (index < 0 || index >= ShapeCount())
        return nullptr;
    return m_shapes[static_cast<size_t>(index)].get();
}

// Takes ownership and returns a borrowed pointer, or nullptr for a null shape. The number is taken
// from the list size before the shape is appended, so it equals the new position: the fourth shape
// gets 3.
TMyShape* TDrawing::AddNewShape(std::unique_ptr<TMyShape> shape)
{
    if (!shape)
        return nullptr;
    shape->ShapeId = NextShapeId++;
    shape->ShapeNo = static_cast<quint32>(m_shapes.size());
    shape->LayerID = CurrentLayerId;
    Global_Changed = true;
    return PlaceShape(std::move(shape));
}

// Appends a shape with its id, number and layer untouched and without setting Global_Changed;
// AddNewShape() fills those in first.
TMyShape* TDrawing::PlaceShape(std::unique_ptr<TMyShape> shape)
{
    if (!shape)
        return nullptr;
    m_shapes.push_back(std::move(shape));
    return m_shapes.back().get();
}

// Destroys the shape, so `shape` must not be used after a true result. With shapes 0 to 3,
// deleting 1 maps 2 to 1 and 3 to 2: a child list {1, 3} becomes {2}, and a link line that started
// at 1 gets -1. A pointer not in the list changes nothing.
bool TDrawing::DeleteShape(const TMyShape* shape)
{
    const auto it = std::find_if(m_shapes.begin(), m_shapes.end(),
                                 [shape](const auto& s) { return s.get() == shape; });
    if (it == m_shapes.end())
        return false;
    m_selection.removeAll(const_cast<TMyShape*>(shape));
    // Read before erase(), which destroys the shape.
    const qint32 removedNo = static_cast<qint32>((*it)->ShapeNo);
    m_shapes.erase(it);

    // Shape numbers are list positions: renumber, and drop references to the removed shape.
    QHash<qint32, qint32> newNo;
    for (size_t i = 0; i < m_shapes.size(); ++i) {
        // The old number goes into the map before the next line overwrites it.
        newNo.insert(static_cast<qint32>(m_shapes[i]->ShapeNo), static_cast<qint32>(i));
        m_shapes[i]->ShapeNo = static_cast<quint32>(i);
    }
    // Gives -1 for the removed shape and for numbers no shape carries.
    auto remap = [&](qint32 no) { return no == removedNo ? -1 : newNo.value(no, -1); };
    auto remapList = [&](QList<qint32>& list) {
        QList<qint32> kept;
        for (qint32 no : list) {
            const qint32 mapped = remap(no);
            if (mapped >= 0)
                kept.append(mapped);
        }
        list = kept;
    };
    for (const auto& s : m_shapes) {
        if (s->ParentShapeNo >= 0)
            s->ParentShapeNo = remap(s->ParentShapeNo);
        remapList(s->ChildShapesNo);
        remapList(s->LinkShapesNo);
        if (auto* link = ShapeCast<TMyLinkLine>(s.get())) {
            if (link->StartSpNo >= 0)
                link->StartSpNo = remap(link->StartSpNo);
            if (link->EndSpNo >= 0)
                link->EndSpNo = remap(link->EndSpNo);
        }
    }
    Global_Changed = true;
    return true;
}

// Clears the borrowed pointers before their owners. Layers, copied shapes, the id counter and
// Global_Changed stay as they are.
void TDrawing::DeleteAllShapes()
{
    m_selection.clear();
    m_shapes.clear();
}

TMyShape* TDrawing::GetShapeByName(const QString& name) const
{
    for (const auto& s : m_shapes) {
        if (s->Name == name)
            return s.get();
    }
    return nullptr;
}

TMyShape* TDrawing::GetShapeById(quint32 shapeId) const
{
    for (const auto& s : m_shapes) {
        if (s->ShapeId == shapeId)
            return s.get();
    }
    return nullptr;
}

TMyShape* TDrawing::GetShapeByNo(qint32 shapeNo) const
{
    if (shapeNo < 0)
        return nullptr;
    // Usually the number is the position; a file may say otherwise.
    if (TMyShape* atIndex = ShapeAt(shapeNo); atIndex && atIndex->ShapeNo == static_cast<quint32>(shapeNo))
        return atIndex;
    for (const auto& s : m_shapes) {
        if (s->ShapeNo == static_cast<quint32>(shapeNo))
            return s.get();
    }
    return nullptr;
}

QList<TMyShape*> TDrawing::GetShapesByLayerId(qint32 layerId) const
{
    QList<TMyShape*> shapes;
    for (const auto& s : m_shapes) {
        if (s->LayerID == layerId)
            shapes.append(s.get());
    }
    return shapes;
}

qint32 TDrawing::AddLayer(const QString& name, bool visible)
{
    const qint32 id = NextLayerId++;
    Layers.append({name, id, visible});
    return id;
}

// Returns the first match. The pointer leads into Layers, so do not keep it across AddLayer(),
// which may move the entries.
const LayerRec* TDrawing::GetLayerByName(const QString& name) const
{
    for (const LayerRec& layer : Layers) {
        if (layer.LayerName == name)
            return &layer;
    }
    return nullptr;
}

const LayerRec* TDrawing::GetLayerById(qint32 layerId) const
{
    for (const LayerRec& layer : Layers) {
        if (layer.LayerId == layerId)
            return &layer;
    }
    return nullptr;
}

qint32 TDrawing::GetLayerIdByName(const QString& name) const
{
    const LayerRec* layer = GetLayerByName(name);
    return layer ? layer->LayerId : -1;
}

// Changes every layer of that name, not just the first, and returns false when there is none.
bool TDrawing::setLayerVisible(const QString& name, bool visible)
{
    bool found = false;
    for (LayerRec& layer : Layers) {
        if (layer.LayerName == name) {
            layer.Visible = visible;
            found = true;
        }
    }
    return found;
}

// An unknown layer id counts as hidden, so a shape on a missing layer is not shown.
bool TDrawing::IsLayerVisible(qint32 layerId) const
{
    const LayerRec* layer = GetLayerById(layerId);
    return layer && layer->Visible;
}

bool TDrawing::IsShapeShown(const TMyShape& shape) const
{
    return shape.Visible && IsLayerVisible(shape.LayerID);
}

// Looks up by ShapeId, not ShapeNo. An unknown id returns false before the old selection is
// touched; a shape already selected is not added twice.
bool TDrawing::SelectShapeByCode(quint32 shapeId, bool only)
{
    TMyShape* shape = GetShapeById(shapeId);
    if (!shape)
        return false;
    if (only)
        m_selection.clear();
    if (!m_selection.contains(shape))
        m_selection.append(shape);
    return true;
}

void TDrawing::SelectAllShapesByLayerId(qint32 layerId)
{
    m_selection = GetShapesByLayerId(layerId);
}

bool TDrawing::IsSelected(const TMyShape* shape) const
{
    return std::find(m_selection.cbegin(), m_selection.cend(), shape) != m_selection.cend();
}

// Gives nullptr both for no selection and for several shapes.
TMyShape* TDrawing::GetSelectedShape() const
{
    return m_selection.size() == 1 ? m_selection.first() : nullptr;
}

void TDrawing::DeleteSelectedShapes()
{
    // Works on a copy because DeleteShape() also edits m_selection. Renumbering between deletions
    // does no harm, as the shapes are found by pointer.
    const QList<TMyShape*> doomed = m_selection;
    m_selection.clear();
    for (TMyShape* shape : doomed)
        DeleteShape(shape);
}

// Holds clones, so later edits to the originals, or their deletion, do not affect what is pasted.
// Copying with nothing selected empties the held shapes.
void TDrawing::Copy()
{
    m_memShapes.clear();
    for (const TMyShape* shape : m_selection)
        m_memShapes.push_back(shape->clone());
}

// Clones the held shapes again, so the same copy can be pasted repeatedly. Each paste is offset by
// 4 from the copied position, not from the previous paste. The new shapes become the selection;
// with nothing held, the selection stays.
qsizetype TDrawing::Paste()
{
    QList<TMyShape*> pasted;
    for (const auto& held : m_memShapes) {
        std::unique_ptr<TMyShape> copy = held->clone();
        copy->MoveBy(QPointF(kPasteOffset, kPasteOffset));
        // These numbers name members of the original group; keeping them would make moving the
        // pasted shape drag the original's children along.
        copy->ParentShapeNo = -1;
        copy->ChildShapesNo.clear();
        TMyShape* added = AddNewShape(std::move(copy));
        added->Name = QStringLiteral("Shape") + QString::number(added->ShapeId);
        pasted.append(added);
    }
    if (!pasted.isEmpty())
        m_selection = pasted;
    return pasted.size();
}

// Only the given shape's Locked flag is tested here, not those of its children.
bool TDrawing::Move(TMyShape* shape, qreal dx, qreal dy)
{
    if (!shape || shape->Locked)
        return false;
    moveWithChildren(shape, QPointF(dx, dy));
    Global_Changed = true;
    return true;
}

void TDrawing::moveWithChildren(TMyShape* shape, QPointF offset)
{
    // Each shape moves once, however the groups refer to each other.
    QList<TMyShape*> pending{shape};
    QList<TMyShape*> moved;
    while (!pending.isEmpty()) {
        TMyShape* current = pending.takeLast();
        // If A lists B as a child and B lists A, A moves, then B, and the second A is skipped;
        // without this the loop would never end.
        if (moved.contains(current))
            continue;
        moved.append(current);
        current->MoveBy(offset);
        for (qint32 childNo : current->ChildShapesNo) {
            if (TMyShape* child = GetShapeByNo(childNo))
                pending.append(child);
        }
    }
}

// A null or locked shape is refused before anything changes, and Global_Changed stays untouched.
bool TDrawing::SizeShape(TMyShape* shape, ShapeHandle handle, QPointF point)
{
    if (!shape || shape->Locked)
        return false;
    shape->SizeByHandle(handle, point);
    Global_Changed = true;
    return true;
}
