/*
 * Turns stored tooth values and treatment data into changes on a drawing, and drawing state back
 * into values and texts to store, without touching a database. Shapes are looked up by name, and a
 * milk tooth carries its permanent tooth's number plus 40, so 14 pairs with 54. Tooth values flow
 * into applyToothStates, while applyToothCommand goes the other way and returns the columns to
 * write. Codes are compared in lower case, so normalizedCode has to run before templateName and
 * placeCopy; reshapeFromHandles belongs after placeCopy, which would otherwise move the corners
 * again.
 */
#include "chart/rules/ChartRules.h"

#include "platform/db/DisplayFormats.h"
#include "platform/drawing/Drawing.h"

#include <QLocale>

#include <cmath>

namespace ChartRules {

namespace {
constexpr int kDimmed = 200;
constexpr int kMaxTeeth = 33;

TMyShape* toothShape(TDrawing& drawing, int tooth)
{
    return drawing.GetShapeByName(QStringLiteral("D%1").arg(tooth));
}

bool hasMilkTooth(int tooth)
{
    return tooth % 10 >= 1 && tooth % 10 <= 5;
}
} // namespace

const QStringList& toothColumns()
{
    // Built on the first call and shared afterwards. Values are matched to these names by index,
    // so another order would put stored states on the wrong teeth.
    static const QStringList columns = [] {
        QStringList c;
        for (int quadrant = 1; quadrant <= 4; ++quadrant)
            for (int position = 1; position <= 8; ++position)
                c << QStringLiteral("Dent%1%2").arg(quadrant).arg(position);
        return c;
    }();
    return columns;
}

int chartAge(const QDate& birthDay, const QDate& today)
{
    const int age = today.year() - birthDay.year();
    return age <= 1 ? 18 : age;
}

QList<int> templateValues(const QList<AgeTemplate>& templates, int age)
{
    for (const AgeTemplate& t : templates) {
        // The first match ends the search, so where ranges overlap the list order decides: with
        // 3..6 before 6..12, age 6 takes the former.
        if (t.fromAge <= age && t.toAge >= age) {
            // Cut or filled with 0 to exactly 32, because ToothPlans::ensure reads one value for
            // each tooth column without checking the length.
            QList<int> values = t.values.mid(0, 32);
            while (values.size() < 32)
                values << 0;
            return values;
        }
    }
    return QList<int>(32, 0);
}

void applyToothStates(TDrawing& drawing, const QList<int>& values)
{
    const QStringList& columns = toothColumns();
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        const int position = columns.at(i).right(2).toInt();
        const int value = values.at(i);
        int shown = position;
        // 48 is the highest permanent number. A 54 stored in Dent14 dims D14, since 54 - 40 = 14,
        // and shows D54.
        if (value > 48) {
            if (TMyShape* permanent = toothShape(drawing, value - 40)) {
                if (permanent->shapeClass() == ShapeClass::Image)
                    static_cast<TMyImage*>(permanent)->Brightness = kDimmed;
                permanent->CaptionShow = false;
            }
            if (TMyShape* milk = toothShape(drawing, value))
                milk->Visible = true;
            // Skips the hiding step at the end of the loop, which would hide the milk tooth just
            // shown.
            continue;
        }
        if (value != 0) {
            if (TMyShape* tooth = toothShape(drawing, value)) {
                if (tooth->shapeClass() == ShapeClass::Image)
                    static_cast<TMyImage*>(tooth)->Brightness = 0;
            }
            shown = value;
        } else if (TMyShape* tooth = toothShape(drawing, position)) {
            if (tooth->shapeClass() == ShapeClass::Image)
                static_cast<TMyImage*>(tooth)->Brightness = kDimmed;
        }
        // A missing tooth keeps its column position in shown, so its milk shape is hidden too: 0
        // in Dent14 hides D54.
        if (shown % 10 <= 5) {
            if (TMyShape* milk = toothShape(drawing, shown + 40))
                milk->Visible = false;
        }
    }
}

bool isPermanentToothShape(const TMyShape& shape)
{
    if (!shape.Name.startsWith(QLatin1Char('D')))
        return false;
    bool ok = false;
    const int number = shape.Name.mid(1).toInt(&ok);
    const int quadrant = number / 10;
    const int position = number % 10;
    // Text that is no number parses as 0 and fails on ok; "D54" with tag 54 fails on quadrant 5,
    // so a selected milk tooth is passed over by applyToothCommand.
    return ok && number == shape.Tag && quadrant >= 1 && quadrant <= 4 && position >= 1 && position <= 8;
}

// Changes the drawing at once but stores nothing; the list has the form ToothPlans::write takes. A
// shape selected twice yields two entries.
QList<ColumnWrite> applyToothCommand(TDrawing& drawing, const QList<TMyShape*>& selection, ToothCommand command)
{
    QList<ColumnWrite> writes;
    for (TMyShape* shape : selection) {
        if (!shape || !isPermanentToothShape(*shape))
            continue;
        const int tooth = shape->Tag;
        auto* image = shape->shapeClass() == ShapeClass::Image ? static_cast<TMyImage*>(shape) : nullptr;
        const QString column = QStringLiteral("Dent%1").arg(tooth);
        switch (command) {
        case ToothCommand::Permanent:
            if (image)
                image->Brightness = 0;
            // The chart shows what is stored: the milk tooth that stood over it goes, its number
            // shows again (as the next drawing of the chart would show them).
            shape->CaptionShow = true;
            if (hasMilkTooth(tooth)) {
                if (TMyShape* milk = toothShape(drawing, tooth + 40))
                    milk->Visible = false;
            }
            writes.append({column, tooth});
            break;
        case ToothCommand::Milk:
            if (!hasMilkTooth(tooth))
                continue;
            if (image)
                image->Brightness = kDimmed;
            shape->CaptionShow = false;
            if (TMyShape* milk = toothShape(drawing, tooth + 40))
                milk->Visible = true;
            // The milk number goes into the permanent tooth's own column, Dent14 = 54, which is
            // how applyToothStates reads it back.
            writes.append({column, tooth + 40});
            break;
        case ToothCommand::Missing:
            if (image)
                image->Brightness = kDimmed;
            if (hasMilkTooth(tooth)) {
                if (TMyShape* milk = toothShape(drawing, tooth + 40))
                    milk->Visible = false;
            }
            writes.append({column, 0});
            break;
        }
    }
    return writes;
}

qint32 statusColour(int status)
{
    static const qint32 colours[] = {255, 16711680, 32768, 128, 65280, 8421376};
    return status >= 0 && status <= 5 ? colours[status] : 255;
}

QString normalizedCode(const QString& code)
{
    const QString lower = code.trimmed().toLower();
    return lower == QLatin1String("f1") ? QStringLiteral("f0") : lower;
}

QString templateName(const QString& code, int tooth, int mask)
{
    // The number has to be a permanent one, as 54 would count as lower here. Tooth 14 gives
    // "f0141u" for f0, mask 5 gives "a5" for a0, and tooth 36 with h0 gives "h0d".
    const QString side = tooth <= 28 ? QStringLiteral("u") : QStringLiteral("d");
    if (code == QLatin1String("f0"))
        return QStringLiteral("f0") + QString::number(tooth) + QStringLiteral("1") + side;
    if (code == QLatin1String("a0"))
        return QStringLiteral("a") + QString::number(mask);
    return code + side;
}

int surfaceMask(const TDrawing& drawing)
{
    static const std::pair<const char*, int> selectors[] = {{"am", 1}, {"au", 2}, {"ad", 4}, {"ar", 8}, {"al", 16}};
    int mask = 0;
    for (const auto& [name, bit] : selectors) {
        // A selector that is absent counts as off; am and ad together give 1 + 4 = 5.
        if (const TMyShape* s = drawing.GetShapeByName(QString::fromLatin1(name)); s && s->Tag == 1)
            mask += bit;
    }
    return mask;
}

const QList<int>& upperArch()
{
    static const QList<int> arch{18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
    return arch;
}

const QList<int>& lowerArch()
{
    static const QList<int> arch{48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
    return arch;
}

std::optional<QList<int>> expandRange(int firstDent, int lastDent)
{
    // The first tooth picks the arch, and milk numbers are in neither list. Either end may come
    // first: 13 to 22 and 22 to 13 both take indexes 5 to 9, which are 13, 12, 11, 21, 22.
    const QList<int>& arch = firstDent > 28 ? lowerArch() : upperArch();
    const qsizetype a = arch.indexOf(firstDent);
    const qsizetype b = arch.indexOf(lastDent);
    if (a < 0 || b < 0)
        return std::nullopt;
    return arch.mid(std::min(a, b), std::abs(a - b) + 1);
}

void placeCopy(TDrawing& drawing, TMyShape& tooth, TMyShape& copy, const QString& code)
{
    auto h = [](const TMyShape& s, int k) { return s.HandlePoint(static_cast<ShapeHandle>(k)); };
    // A milk number is brought back to its permanent one first: 54 becomes 14 and is upper, 74
    // becomes 34 and is lower.
    const bool upper = tooth.Tag <= 28 || (tooth.Tag > 48 && tooth.Tag - 40 <= 28);

    // Posts and the diagnosis mark are narrower than a tooth: moved to stand 10 units inside it.
    static const QStringList moved{"h0", "h1", "h2", "h3", "r0"};
    if (moved.contains(code))
        drawing.Move(&copy, h(tooth, 0).x() - h(copy, 0).x() + 10, -5);

    if (code == QLatin1String("a0")) {
        // On an upper tooth the copy's top is brought to the tooth's handle 6, the bottom middle
        // one; on a lower tooth its vertical position stays.
        const qreal dy = upper ? h(tooth, 6).y() - h(copy, 0).y() : 0;
        drawing.Move(&copy, h(tooth, 0).x() - h(copy, 0).x(), dy);
    }

    // Whole-arch templates (p0, d0, p4, i1) and the root canals (f0, one template per tooth) stay
    // where the template has them; the moved ones keep their own width.
    static const QStringList notStretched{"p0", "a0", "f0", "d0", "h0", "h1", "h2", "h3", "r0", "p4", "i1"};
    if (!notStretched.contains(code)) {
        // The copy takes the tooth's horizontal extent and keeps its own vertical position.
        for (int k = 0; k < 8; ++k)
            drawing.SizeShape(&copy, static_cast<ShapeHandle>(k), QPointF(h(tooth, k).x(), h(copy, k).y()));
    }
    // This comes after the stretch above, which b0 also goes through. The corners are set 5 inside
    // the tooth first and the side handles 5 and 7 then 5 outside it, so the handle order counts.
    if (code == QLatin1String("b0")) { // a bridge member stands a little wider than its tooth
        static const qreal insets[] = {5, -5, -5, 5, 0, 5, 0, -5};
        for (int k = 0; k < 8; ++k)
            drawing.SizeShape(&copy, static_cast<ShapeHandle>(k), QPointF(h(tooth, k).x() + insets[k], h(copy, k).y()));
    }
}

QString handleText(QPointF point)
{
    return DisplayFormats::number(point.x()) + QLatin1Char(',') + DisplayFormats::number(point.y()) + QLatin1Char(',');
}

std::optional<QPointF> parseHandleText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2)
        return std::nullopt;
    bool okX = false;
    bool okY = false;
    const double x = QLocale::c().toDouble(parts.at(0).trimmed(), &okX);
    const double y = QLocale::c().toDouble(parts.at(1).trimmed(), &okY);
    if (!okX || !okY)
        return std::nullopt;
    return QPointF(x, y);
}

void reshapeFromHandles(TDrawing& drawing, TMyShape& copy, const QStringList& handleTexts)
{
    auto stored = [&](int k) { return k < handleTexts.size() ? parseHandleText(handleTexts.at(k)) : std::nullopt; };
    // Without a readable first corner the copy stays as placeCopy left it; a later corner that
    // cannot be read is just passed over.
    if (!stored(0))
        return;
    // The four corners go back exactly where they were stored.
    for (int k = 0; k <= 3; ++k) {
        if (const auto p = stored(k))
            drawing.SizeShape(&copy, static_cast<ShapeHandle>(k), *p);
    }
}

QList<int> splitDentName(const QString& dentName)
{
    QList<int> teeth;
    for (const QString& part : dentName.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (teeth.size() >= kMaxTeeth)
            break;
        bool ok = false;
        const int tooth = part.trimmed().toInt(&ok);
        if (ok)
            teeth << tooth;
    }
    return teeth;
}

QString joinDentName(const QList<int>& teeth)
{
    QString text;
    // The closing dash is part of the form: 14 and 15 give "14-15-", and no teeth give an empty
    // text.
    for (int tooth : teeth)
        text += QString::number(tooth) + QLatin1Char('-');
    return text;
}

std::optional<PriceField> priceFieldOf(const QString& column)
{
    return TreatmentTotal::fieldOf(column);
}

void followTotal(TreatmentPrice& row, PriceField edited)
{
    TreatmentTotal::follow(row, edited);
}

QString placementCaption(const QDate& date, const QString& sub1)
{
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('-') + sub1;
}

QString redrawCaption(const QDate& date, const QString& sub1, const QString& note)
{
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('-') + sub1 + QLatin1Char(' ') + note;
}

QString objectName(const QString& code, const QDate& date, const QString& sub1)
{
    // The year has two digits here, unlike in the captions, and the closing space belongs to the
    // stored name.
    return code + QLatin1Char('_') + date.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char('_') + sub1 + QLatin1Char(' ');
}

} // namespace ChartRules
