/*
 * Applies edits directly to the template the editor was given, which it does not own. Each edit
 * checks its index and values first, so a refused one changes nothing, and an accepted one sets
 * m_modified. Edits to objects go through object(), which also turns away bands filled from an
 * include file. Edits to a band's own properties check just the index.
 */
#include "platform/report/TemplateEditor.h"

namespace {

// Where a new band of a type goes when no place is given: the usual top-to-bottom order.
int rank(BandType type)
{
    // The enum's declaration order is the placement order; reordering BandType changes where
    // addBand() puts new bands.
    return int(type);
}

}  // namespace

bool TemplateEditor::setPage(const PageSetup& page)
{
    const bool positive = page.leftMargin >= 0 && page.rightMargin >= 0 && page.topMargin >= 0
                          && page.bottomMargin >= 0;
    // Zero margins are fine, but side margins of 105 mm each on 210 mm paper leave a width of 0
    // and are refused. Existing objects are not moved to fit the new width.
    if (!positive || page.printableWidth() <= 0 || page.printableHeight() <= 0)
        return false;
    m_report->page = page;
    m_modified = true;
    return true;
}

int TemplateEditor::addBand(BandType type, int after)
{
    QList<ReportBand>& bands = m_report->bands;
    ReportBand band;
    band.type = type;
    band.name = m_report->uniqueName(bandTypeName(type));
    band.height = type == BandType::MasterData || type == BandType::DetailData ? 8 : 15;
    int at = 0;
    if (after >= 0 && after < bands.size()) {
        at = after + 1;
    } else {
        // An `after` outside the list also ends up here. The band goes before the first one of a
        // higher rank, hence after its equals: DetailData added to PageHeader, MasterData,
        // PageFooter gets index 2.
        at = int(bands.size());
        for (int i = 0; i < bands.size(); ++i) {
            if (rank(bands[i].type) > rank(type)) {
                at = i;
                break;
            }
        }
    }
    bands.insert(at, band);
    m_modified = true;
    return at;
}

bool TemplateEditor::removeBand(int band)
{
    if (band < 0 || band >= m_report->bands.size())
        return false;
    m_report->bands.removeAt(band);
    m_modified = true;
    return true;
}

bool TemplateEditor::moveBand(int band, int step)
{
    const int target = band + step;
    // Both ends are checked because QList::move() needs valid indexes. The bands in between shift,
    // so indexes held by a caller may then mean other bands.
    if (band < 0 || band >= m_report->bands.size() || target < 0 || target >= m_report->bands.size())
        return false;
    m_report->bands.move(band, target);
    m_modified = true;
    return true;
}

bool TemplateEditor::setBandHeight(int band, qreal height)
{
    // This works on included bands too: the height is saved with the band itself, unlike its
    // objects.
    if (band < 0 || band >= m_report->bands.size() || height < 0)
        return false;
    m_report->bands[band].height = height;
    m_modified = true;
    return true;
}

bool TemplateEditor::setBandDataset(int band, const QString& dataset)
{
    if (band < 0 || band >= m_report->bands.size())
        return false;
    m_report->bands[band].dataset = dataset;
    m_modified = true;
    return true;
}

bool TemplateEditor::setBandKeys(int band, const QString& masterField, const QString& detailField)
{
    if (band < 0 || band >= m_report->bands.size())
        return false;
    m_report->bands[band].masterField = masterField;
    m_report->bands[band].detailField = detailField;
    m_modified = true;
    return true;
}

bool TemplateEditor::setBandCondition(int band, const QString& condition)
{
    if (band < 0 || band >= m_report->bands.size())
        return false;
    m_report->bands[band].condition = condition;
    m_modified = true;
    return true;
}

bool TemplateEditor::isEditable(int band) const
{
    return band >= 0 && band < m_report->bands.size() && m_report->bands[band].includeFile.isEmpty();
}

int TemplateEditor::addObject(int band, ObjectKind kind, const QRectF& rect)
{
    if (!isEditable(band))
        return -1;
    ReportObject object;
    object.kind = kind;
    object.font = ReportObject::defaultFont();
    switch (kind) {
    case ObjectKind::Text: object.name = m_report->uniqueName(QStringLiteral("Memo")); break;
    case ObjectKind::Line: object.name = m_report->uniqueName(QStringLiteral("Line")); break;
    case ObjectKind::Picture: object.name = m_report->uniqueName(QStringLiteral("Picture")); break;
    }
    QList<ReportObject>& objects = m_report->bands[band].objects;
    objects.append(object);
    // The object has to be in the list already, since setObjectRect() finds it by index and clamps
    // according to its kind.
    setObjectRect(band, int(objects.size()) - 1, rect);
    m_modified = true;
    return int(objects.size()) - 1;
}

ReportObject* TemplateEditor::object(int band, int index)
{
    if (!isEditable(band))
        return nullptr;
    QList<ReportObject>& objects = m_report->bands[band].objects;
    // The pointer leads into the list's storage, so it must not be kept across adding or removing
    // objects.
    return index >= 0 && index < objects.size() ? &objects[index] : nullptr;
}

bool TemplateEditor::removeObject(int band, int index)
{
    if (!object(band, index))
        return false;
    m_report->bands[band].objects.removeAt(index);
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectRect(int band, int index, const QRectF& rect)
{
    ReportObject* o = object(band, index);
    if (!o)
        return false;
    const qreal maxWidth = m_report->page.printableWidth();
    // A rectangle drawn backwards is turned round: x 50 with width -30 becomes x 20 with width 30.
    QRectF r = rect.normalized();
    if (o->kind == ObjectKind::Line) {
        // A negative width or height says which way the line runs, and normalizing would lose it.
        // The far end may therefore lie beyond the band's width.
        r = rect;  // a line keeps its direction; only its start is kept on the band
        r.moveLeft(qBound<qreal>(0, r.left(), maxWidth));
        r.moveTop(qMax<qreal>(0, r.top()));
    } else {
        // The width is cut first so that the upper bound for the left edge cannot be negative.
        // With 190 mm printable, x 180 and width 40 become x 150; a width of 250 becomes 190 at x
        // 0.
        r.setWidth(qMin(r.width(), maxWidth));
        r.moveLeft(qBound<qreal>(0, r.left(), maxWidth - r.width()));
        r.moveTop(qMax<qreal>(0, r.top()));
    }
    o->rect = r;
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectText(int band, int index, const QString& text)
{
    ReportObject* o = object(band, index);
    if (!o)
        return false;
    o->text = text;
    // Text set here is template text again, so its [expressions] are evaluated.
    o->literalText = false;
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectName(int band, int index, const QString& name)
{
    ReportObject* o = object(band, index);
    const ReportObject* other = m_report->findObject(name);
    // Finding the object itself is no clash, which allows a change of letter case alone.
    if (!o || name.trimmed().isEmpty() || (other && other != o))
        return false;
    o->name = name.trimmed();
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectFont(int band, int index, const QFont& font)
{
    ReportObject* o = object(band, index);
    if (!o)
        return false;
    o->font = font;
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectAlignment(int band, int index, Qt::Alignment alignment)
{
    ReportObject* o = object(band, index);
    if (!o)
        return false;
    o->alignment = alignment;
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectFrame(int band, int index, const FrameStyle& frame)
{
    ReportObject* o = object(band, index);
    if (!o)
        return false;
    o->frame = frame;
    m_modified = true;
    return true;
}

bool TemplateEditor::setObjectImage(int band, int index, const QImage& image)
{
    ReportObject* o = object(band, index);
    if (!o || o->kind != ObjectKind::Picture)
        return false;
    o->image = image;
    m_modified = true;
    return true;
}
