/*
 * Draws treatments by pasting copies of template shapes onto teeth, coloured by status and item.
 * For a new treatment, toothList picks the teeth, place makes the copies, and then either
 * nameAfterRow ties them to their stored row or removeCopies takes them away. Redraw clears the
 * treatment layer and rebuilds it from stored rows with the same helpers. Paste results are found
 * through the drawing's selection, so the selection is cleared before and after the work.
 */
#include "chart/rules/TreatmentDrawing.h"

#include "chart/rules/ChartRules.h"
#include "platform/drawing/Drawing.h"

namespace TreatmentDrawing {

namespace {
// The same limit as splitDentName, so a tooth text made from a selection holds no more teeth than
// a redraw reads back.
constexpr int kMaxTeeth = 33;
constexpr qint32 kRed = 255;

// Both null and text that is no number leave ok false and give the fallback; a stored 0 is a real
// colour and is kept.
qint32 colourOr(const QVariant& value, qint32 fallback)
{
    bool ok = false;
    const qint32 c = value.isNull() ? fallback : qint32(value.toLongLong(&ok));
    return ok ? c : fallback;
}

// Pastes a copy of the named template onto the current layer; nullptr when there is no template.
TMyShape* pasteTemplate(TDrawing& drawing, const QString& name)
{
    TMyShape* shape = drawing.GetShapeByName(name);
    if (!shape)
        return nullptr;
    // Copy and Paste work on the selection, so the template must be selected first; afterwards the
    // selected shape is the new copy and not the template.
    drawing.SelectShapeByCode(shape->ShapeId, true);
    drawing.Copy();
    drawing.Paste();
    return drawing.GetSelectedShape();
}

void colour(TMyShape& copy, qint32 pen, qint32 fill)
{
    copy.Locked = false;
    copy.ColorBegin = 0xFFFFFF;
    copy.Pen.Color = pen;
    copy.ColorEnd = fill;
    copy.Brush.Color = fill;
    copy.Brush.Style = TBrushStyle::bsClear;
    copy.GradientStyle = TGradientStyle::gsRadialC;
}

// The permanent tooth a tooth shape stands for (a milk tooth 51..85: its permanent tooth, 40 less);
// 0 when the shape is no tooth of the chart.
int permanentToothOf(const TMyShape& shape)
{
    // Name and tag must agree, as in "D55" with tag 55. This keeps out other shapes, among them
    // placed copies, whose names start with "treat".
    if (!shape.Name.startsWith(QLatin1Char('D')) || shape.Name.mid(1) != QString::number(shape.Tag))
        return 0;
    const int t = shape.Tag;
    if (t >= 11 && t <= 48)
        return t;
    // Milk teeth have only positions 1 to 5: 55 gives 15 and 85 gives 45, while 56 gives 0.
    if (t >= 51 && t <= 85 && t % 10 >= 1 && t % 10 <= 5)
        return t - 40;
    return 0;
}

// The class test must come before the cast, since only image shapes have a brightness. Nothing
// here brightens the tooth again.
void dim(TMyShape& tooth)
{
    if (tooth.shapeClass() == ShapeClass::Image)
        static_cast<TMyImage&>(tooth).Brightness = 200;
}
} // namespace

// A range applies only when a single shape is selected and both ends share an arch; otherwise the
// selection is used as it stands. With tooth 14 in the range, a visible "D54" is taken before
// "D14", and a tooth with neither shape is left out.
QList<TMyShape*> toothList(TDrawing& drawing, const QList<TMyShape*>& selection, const QString& code,
                           bool rangeTicked, int firstDent, int lastDent)
{
    if ((code == QLatin1String("b0") || rangeTicked) && selection.size() == 1) {
        if (const auto range = ChartRules::expandRange(firstDent, lastDent)) {
            QList<TMyShape*> teeth;
            for (int tooth : *range) {
                // Where a milk tooth stands (its shape shown), the range takes the milk tooth.
                TMyShape* milk = drawing.GetShapeByName(QStringLiteral("D%1").arg(tooth + 40));
                if (milk && milk->Visible)
                    teeth << milk;
                else if (TMyShape* shape = drawing.GetShapeByName(QStringLiteral("D%1").arg(tooth)))
                    teeth << shape;
            }
            return teeth;
        }
    }
    return selection.mid(0, kMaxTeeth);
}

// A tooth without a template is noted and skipped while the others are still placed, so dentCount
// and dentName describe only the copies really made. Null shapes and shapes that are no teeth are
// passed over.
Placement place(TDrawing& drawing, const QList<TMyShape*>& teeth, const QString& code, const QVariant& itemColour,
                int status, const QDate& date, const QString& sub1)
{
    Placement placement;
    drawing.DeSelectedAllShapesByCode();
    const qint32 pen = ChartRules::statusColour(status);
    const qint32 fill = colourOr(itemColour, kRed);
    for (TMyShape* tooth : teeth) {
        const int t = tooth ? permanentToothOf(*tooth) : 0;
        if (t == 0)
            continue;
        // The template follows the permanent tooth number even for a milk tooth, whereas dentName
        // below records the tooth's own number.
        const QString name = ChartRules::templateName(code, t, ChartRules::surfaceMask(drawing));
        TMyShape* copy = pasteTemplate(drawing, name);
        if (!copy) {
            placement.missingTemplates << name;
            continue;
        }
        colour(*copy, pen, fill);
        if (code.startsWith(QLatin1Char('x')))
            dim(*tooth);
        ChartRules::placeCopy(drawing, *tooth, *copy, code);
        ++placement.dentCount;
        placement.dentName += QString::number(tooth->Tag) + QLatin1Char('-'); // a milk tooth by its own number
        copy->Caption = ChartRules::placementCaption(date, sub1);
        copy->Locked = true;
        copy->HotShow = true;
        placement.copies << copy;
    }
    drawing.DeSelectedAllShapesByCode();
    return placement;
}

// For a placement that is not to be kept, for instance when its row could not be stored. Do not
// use the placement's copies afterwards.
void removeCopies(TDrawing& drawing, const Placement& placement)
{
    for (TMyShape* copy : placement.copies)
        drawing.DeleteShape(copy);
}

void nameAfterRow(Placement& placement, qint64 rowId)
{
    // Every copy carries the row, so a click on any of them chooses the treatment.
    for (TMyShape* copy : placement.copies) {
        // The tag holds the id as a 32-bit number; redraw sets the same tag and name, so a
        // treatment is recognised alike before and after a redraw.
        copy->Tag = qint32(rowId);
        copy->Name = QStringLiteral("treat") + QString::number(rowId);
    }
}

// Returns the names of templates that were not found, one entry for each tooth affected, and goes
// on with the rest.
QStringList redraw(TDrawing& drawing, const QList<Row>& rows)
{
    QStringList missing;
    const qint32 treatLayer = drawing.GetLayerIdByName(QStringLiteral("Treat"));
    // The layer is emptied first, or each redraw would lay a second set of copies over the old
    // one.
    drawing.SelectAllShapesByLayerId(treatLayer);
    drawing.DeleteSelectedShapes();

    TMyShape* lastDrawn = nullptr;
    for (const Row& row : rows) {
        const QString code = ChartRules::normalizedCode(row.code);
        TMyShape* lastOfRow = nullptr;
        drawing.DeSelectedAllShapesByCode();
        // The stored text names teeth by their own numbers: "54-" finds shape "D54", and its
        // template is then chosen for tooth 14.
        for (int part : ChartRules::splitDentName(row.dentName)) {
            TMyShape* tooth = drawing.GetShapeByName(QStringLiteral("D%1").arg(part));
            if (!tooth)
                continue;
            const int t = permanentToothOf(*tooth);
            if (t == 0)
                continue;
            const QString name = ChartRules::templateName(code, t, row.surfaceMask);
            TMyShape* copy = pasteTemplate(drawing, name);
            if (!copy) {
                missing << name;
                continue;
            }
            // Null or unreadable stored colours are drawn red.
            colour(*copy, colourOr(row.penColour, kRed), colourOr(row.fillColour, kRed));
            if (code.startsWith(QLatin1Char('x')))
                dim(*tooth);
            ChartRules::placeCopy(drawing, *tooth, *copy, code);
            copy->Caption = ChartRules::redrawCaption(row.date, row.sub1, row.note);
            copy->Tag = qint32(row.id);
            copy->Name = QStringLiteral("treat") + QString::number(row.id);
            copy->HotShow = true;
            lastOfRow = copy;
        }
        // The stored corners replace the shape that placeCopy gave, so this has to follow it.
        // Handles are stored only for single-tooth treatments, so the row's last copy is the one
        // they describe. An empty first text means that none were stored.
        if (lastOfRow && !row.handles.isEmpty() && !row.handles.first().isEmpty())
            ChartRules::reshapeFromHandles(drawing, *lastOfRow, row.handles);
        if (lastOfRow)
            lastDrawn = lastOfRow;
        drawing.DeSelectedAllShapesByCode();
    }
    if (lastDrawn)
        lastDrawn->Locked = true;
    drawing.DeSelectedAllShapesByCode();
    return missing;
}

// Names without a shape on the drawing are skipped.
void showToothCards(TDrawing& drawing, const QList<std::pair<QString, QString>>& cards)
{
    for (const auto& [shapeName, note] : cards) {
        if (TMyShape* shape = drawing.GetShapeByName(shapeName)) {
            shape->Caption = note;
            shape->ColorEnd = kRed;
        }
    }
}

} // namespace TreatmentDrawing
