/*
 * Fills a drawing with tooth pictures, cards, surface selectors and treatment templates. build
 * empties the drawing, creates the layers and hands their ids to the add functions. For a
 * template, a row of specs goes through bandRect to a target box, through figurePoints to a shape
 * class and points, and through add and styleTemplate into the drawing; fillings and root canals
 * have loops of their own. Template targets are shifted back by kPasteOffset so that the pasted
 * copy lands in place. templateNames spells out the same names without a drawing, so a change of
 * naming has to be made in both places.
 */
#include "tools/charttemplate/ChartTemplate.h"

#include "tools/charttemplate/ChartLayout.h"
#include "tools/charttemplate/ToothPicture.h"

#include "platform/drawing/Drawing.h"

#include <QHash>
#include <QtMath>

namespace {

using namespace ChartLayout;

constexpr qreal kPasteOffset = 4; // a pasted copy lands 4 units right of and below its template
// Pixels per drawing unit: a 56 by 150 tooth box gets a picture of 84 by 225 pixels.
constexpr qreal kPictureScale = 1.5;

// Vertical bands of a tooth, as offsets from the top of an upper tooth's box (crown at the
// bottom). A lower tooth uses the same bands mirrored.
struct Band
{
    // Smaller offsets lie nearer the root tip in both arches, because bandRect mirrors the band
    // for lower teeth.
    qreal top;
    qreal bottom;
};
constexpr Band kWhole{4, 148};
constexpr Band kCrown{96, 148};
constexpr Band kCrownMiddle{110, 132};
constexpr Band kOcclusal{134, 148};
constexpr Band kCervical{86, 104};
constexpr Band kRoot{12, 96};
constexpr Band kApex{2, 26};

enum class Figure { Rect, RoundRect, Ellipse, Cross, ZigZag, Wave, Screw, Triangle, HLine, Slash, Post, Loop };

struct TemplateSpec
{
    QString code;
    Band band;
    Figure figure;
    // ArchWide stretches the band from the first tooth of an arch to the last, so the row gives
    // one long figure instead of one per tooth.
    enum Placement { Stretched, Fixed, ArchWide } placement = Stretched;
};

// Each row becomes two templates, its code with "u" and with "d" appended. templateCodes and
// templateNames read the same rows, so a row added here reaches the drawing and both lists. Codes
// must stay unique, since the shape names are made from them.
QList<TemplateSpec> specs()
{
    using P = TemplateSpec;
    return {
        {"b0", {100, 142}, Figure::Rect},           {"b1", kCrown, Figure::RoundRect},
        {"c0", kCrown, Figure::RoundRect},          {"d0", {92, 100}, Figure::Wave, P::ArchWide},
        {"d2", kCervical, Figure::Rect},            {"d3", kCrown, Figure::Triangle},
        {"e0", kCrown, Figure::Triangle},           {"e1", kCervical, Figure::Wave},
        {"e9", kCrown, Figure::Rect},               {"f2", {104, 128}, Figure::Ellipse},
        {"f3", kRoot, Figure::ZigZag},              {"f4", kApex, Figure::Ellipse},
        {"h0", {20, 140}, Figure::Post, P::Fixed},  {"h1", {20, 140}, Figure::Post, P::Fixed},
        {"h2", {20, 140}, Figure::Post, P::Fixed},  {"h3", {20, 140}, Figure::Post, P::Fixed},
        {"i1", {6, 14}, Figure::Wave, P::ArchWide}, {"i2", kApex, Figure::Ellipse},
        {"i3", kRoot, Figure::ZigZag},              {"i4", kRoot, Figure::Cross},
        {"i5", kApex, Figure::Triangle},            {"i6", kRoot, Figure::Rect},
        {"i7", {50, 58}, Figure::HLine},            {"i8", kWhole, Figure::Ellipse},
        {"i9", kCervical, Figure::Wave},            {"j1", kCrown, Figure::RoundRect},
        {"j2", {104, 128}, Figure::Ellipse},        {"j3", kCervical, Figure::Loop},
        {"j4", kOcclusal, Figure::Rect},            {"j5", kCrown, Figure::Cross},
        {"l0", kWhole, Figure::Ellipse},            {"l1", kCrown, Figure::Rect},
        {"l2", kCrown, Figure::Triangle},           {"l3", kCrown, Figure::ZigZag},
        {"m0", kCrownMiddle, Figure::Rect},         {"m1", {119, 123}, Figure::HLine},
        {"m2", {98, 112}, Figure::Rect},            {"m3", kCrownMiddle, Figure::ZigZag},
        {"p0", {88, 96}, Figure::Wave, P::ArchWide}, {"p1", kOcclusal, Figure::Rect},
        {"p2", kCrown, Figure::Ellipse},            {"p3", kCervical, Figure::Rect},
        {"p4", {100, 108}, Figure::Wave, P::ArchWide}, {"r0", {104, 140}, Figure::Ellipse, P::Fixed},
        {"r1", kRoot, Figure::Ellipse},             {"r2", kCrown, Figure::Triangle},
        {"r3", kWhole, Figure::Rect},               {"s0", {80, 96}, Figure::Wave},
        {"s1", {70, 86}, Figure::Wave},             {"s2", kCervical, Figure::ZigZag},
        {"s3", {78, 100}, Figure::Triangle},        {"s4", {78, 100}, Figure::Triangle},
        {"s6", kCervical, Figure::Rect},            {"v0", {14, 100}, Figure::Screw},
        {"v1", {14, 120}, Figure::Screw},           {"v2", kRoot, Figure::Rect},
        {"v7", kRoot, Figure::Ellipse},             {"v8", {40, 100}, Figure::Screw},
        {"x0", kWhole, Figure::Cross},              {"x1", kWhole, Figure::Cross},
        {"x2", {40, 148}, Figure::Cross},           {"x3", kWhole, Figure::Slash},
        {"x5", kCrown, Figure::Cross},              {"x7", kRoot, Figure::Cross},
        {"y0", {0, 12}, Figure::Rect},              {"z0", kCrown, Figure::Ellipse, P::Fixed},
        {"z1", kCrown, Figure::Rect},
    };
}

// A band of an upper or a lower tooth in drawing units (lower teeth: the band mirrored).
QRectF bandRect(int tooth, Band band, qreal width = kToothWidth)
{
    const QRectF box = toothBox(tooth);
    const qreal left = box.center().x() - width / 2;
    if (isUpper(tooth))
        return QRectF(left, box.top() + band.top, width, band.bottom - band.top);
    // Tooth 41 has its box from 256 to 406, so the crown band 96..148 becomes 258..310; for tooth
    // 11, with its box from 50, it becomes 146..198. Both crowns thus face the middle of the
    // chart.
    return QRectF(left, box.bottom() - band.bottom, width, band.bottom - band.top);
}

// Returns the points of the figure inside r and sets cls to the shape class that has to draw them;
// the two belong together. Rectangle, Ellipse and Line get two points, Polygon gets an outline and
// PolyLine an open run of points.
QList<QPointF> figurePoints(Figure figure, const QRectF& r, bool upper, ShapeClass& cls)
{
    const qreal l = r.left(), t = r.top(), w = r.width(), h = r.height();
    auto at = [&](qreal fx, qreal fy) { return QPointF(l + fx * w, t + fy * h); };
    // fy measured from the crown side (the middle of the chart) for figures that point somewhere.
    auto toward = [&](qreal fx, qreal fromCrown) { return at(fx, upper ? 1 - fromCrown : fromCrown); };
    switch (figure) {
    case Figure::Rect:
        cls = ShapeClass::Rectangle;
        return {r.topLeft(), r.bottomRight()};
    case Figure::Ellipse:
        cls = ShapeClass::Ellipse;
        return {r.topLeft(), r.bottomRight()};
    // The corners are cut straight, which gives eight points. A crown band of 56 by 52 has c = 52
    // * 0.22 = 11.44; taking the smaller side keeps the cuts from meeting on a flat box.
    case Figure::RoundRect: {
        cls = ShapeClass::Polygon;
        const qreal c = std::min(w, h) * 0.22;
        return {QPointF(l + c, t), QPointF(l + w - c, t), QPointF(l + w, t + c), QPointF(l + w, t + h - c),
                QPointF(l + w - c, t + h), QPointF(l + c, t + h), QPointF(l, t + h - c), QPointF(l, t + c)};
    }
    // One outline of 16 points, clockwise from the top-left corner. The four points around the
    // centre, such as (0.5, 0.34), are the notches between the arms.
    case Figure::Cross: {
        cls = ShapeClass::Polygon;
        const qreal a = 0.16; // arm thickness
        return {at(0, 0), at(a, 0), at(0.5, 0.5 - a), at(1 - a, 0), at(1, 0), at(1, a * 0.6),
                at(0.5 + a, 0.5), at(1, 1 - a * 0.6), at(1, 1), at(1 - a, 1), at(0.5, 0.5 + a), at(a, 1),
                at(0, 1), at(0, 1 - a * 0.6), at(0.5 - a, 0.5), at(0, a * 0.6)};
    }
    case Figure::ZigZag: {
        cls = ShapeClass::PolyLine;
        QList<QPointF> pts;
        // Seven points from top to bottom, swinging between 0.2 and 0.8 of the width. The division
        // is by 6.0 because an integer division would put all but the last point at the top.
        for (int i = 0; i <= 6; ++i)
            pts << at(i % 2 ? 0.8 : 0.2, i / 6.0);
        return pts;
    }
    case Figure::Wave: {
        cls = ShapeClass::PolyLine;
        QList<QPointF> pts;
        // Points and waves grow with the width, so a wave keeps about the same length on one tooth
        // and across an arch. A width of 56 gives 12 steps and 2 waves; the arch width of 956
        // gives 159 steps and about 34 waves.
        const int steps = std::max(12, int(w / 6));
        const qreal waves = std::max(2.0, w / 28);
        for (int i = 0; i <= steps; ++i) {
            const qreal fx = qreal(i) / steps;
            pts << at(fx, 0.5 + 0.5 * qSin(fx * waves * 2 * M_PI));
        }
        return pts;
    }
    case Figure::Screw: {
        cls = ShapeClass::Polygon;
        QList<QPointF> left;
        QList<QPointF> right;
        const int threads = 6;
        // The left edge is collected from the crown to the tip and the right edge is prepended, so
        // it reads from the tip to the crown. Left, tip and right then join into one outline that
        // does not cross itself. The threads stop at 0.88 of the length, which leaves the rest for
        // the point.
        for (int i = 0; i <= threads; ++i) {
            const qreal fy = qreal(i) / threads * 0.88;
            const qreal inset = i % 2 ? 0.22 : 0.08;
            left << toward(inset, fy);
            right.prepend(toward(1 - inset, fy));
        }
        QList<QPointF> pts = left;
        pts << toward(0.4, 1.0) << toward(0.6, 1.0);
        pts << right;
        return pts;
    }
    case Figure::Triangle:
        cls = ShapeClass::Polygon;
        // The point faces the root and the base lies on the crown side, in both arches.
        return {toward(0.5, 1.0), toward(1, 0), toward(0, 0)};
    case Figure::HLine:
        cls = ShapeClass::Line;
        return {at(0, 0.5), at(1, 0.5)};
    case Figure::Slash:
        cls = ShapeClass::Line;
        return {at(0.1, 0), at(0.9, 1)};
    case Figure::Post: {
        // A core over the crown and a tapering post into the root; 36 units wide, centred on the
        // tooth by the chart's move of 10 units from the tooth's left edge.
        cls = ShapeClass::Polygon;
        // In a band 120 units high the core takes 0.32 * 120 = 38.4 units. The post below it
        // narrows from 0.28 of the width to 0.16 at the tip.
        return {toward(0, 0), toward(1, 0), toward(1, 0.32), toward(0.64, 0.38), toward(0.58, 1.0),
                toward(0.42, 1.0), toward(0.36, 0.38), toward(0, 0.32)};
    }
    case Figure::Loop: {
        cls = ShapeClass::PolyLine;
        QList<QPointF> pts;
        // Half an ellipse from the left edge to the right, starting and ending at mid-height. It
        // bulges toward the top of the box in both arches, since at is used and not toward.
        for (int i = 0; i <= 16; ++i) {
            const qreal a = M_PI * i / 16;
            pts << at(0.5 - 0.5 * qCos(a), 0.5 - 0.45 * qSin(a));
        }
        return pts;
    }
    }
    // Each case above returns, so this is reached only by a value outside the enumerators; cls is
    // set here too, so that add never gets points without a class.
    cls = ShapeClass::Rectangle;
    return {r.topLeft(), r.bottomRight()};
}

// The filling symbol: the five surfaces (middle square, and the sides above, right, below and left
// of it, as trapezoids) with those of the mask filled, as one polygon. Surfaces: 1 "am" middle,
// 2 "au" upper, 4 "ad" lower, 8 "ar" right, 16 "al" left.
QList<QPointF> fillingPoints(const QRectF& r, int mask)
{
    const QPointF otl = r.topLeft(), otr = r.topRight(), obr = r.bottomRight(), obl = r.bottomLeft();
    const QRectF inner = r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
    const QPointF itl = inner.topLeft(), itr = inner.topRight(), ibr = inner.bottomRight(), ibl = inner.bottomLeft();
    // Only the five low bits count. With no surface filled, the walk below would go round the
    // inner square and then cut it out again, leaving nothing to see, so mask 0 gets the plain
    // outer box, the same as mask 31.
    if ((mask & 31) == 0 || (mask & 31) == 31)
        return {otl, otr, obr, obl};
    struct Side
    {
        int bit;
        QPointF outerFrom, outerTo, innerFrom, innerTo;
    };
    // The sides run clockwise from the top, and each one ends at the corner where the next begins.
    // This order lets the walk form a closed outline. Mask 3 (middle and upper) gives otl, otr,
    // then itr, ibr, ibl and itl with repeats: the upper trapezoid joined to the square.
    const Side sides[] = {{2, otl, otr, itl, itr}, {8, otr, obr, itr, ibr}, {4, obr, obl, ibr, ibl}, {16, obl, otl, ibl, itl}};
    // Walk around the symbol: along the outer edge of a surface that is filled, along the inner
    // square's edge of one that is not.
    QList<QPointF> pts;
    for (const Side& s : sides) {
        const bool on = mask & s.bit;
        pts << (on ? s.outerFrom : s.innerFrom) << (on ? s.outerTo : s.innerTo);
    }
    // The inner square is walked against the direction of the outline, so its winding cancels out
    // and it stays a hole.
    if (!(mask & 1)) {
        // The middle is not filled: cut it out (the walk's region holds it), through a seam at the
        // top-left corner that encloses no area.
        pts << pts.first() << itl << ibl << ibr << itr << itl;
    }
    return pts;
}

// Shape must be the class that CreateShape makes for cls, because the result is cast without a
// check. The layer is passed on through CurrentLayerId, so it is set before AddNewShape, and it
// stays changed after the call. The shape itself is moved into the drawing; the returned pointer
// is for setting further properties.
template <class Shape>
Shape* add(TDrawing& d, qint32 layer, ShapeClass cls, const QString& name, QList<QPointF> points)
{
    auto shape = d.CreateShape(cls);
    shape->ThePoints = std::move(points);
    shape->Name = name;
    d.CurrentLayerId = layer;
    auto* placed = static_cast<Shape*>(d.AddNewShape(std::move(shape)));
    placed->Name = name;
    placed->UpdateCenterPoint();
    return placed;
}

// The look shared by all templates, whatever their shape class: an outline with a clear brush,
// with the gradient colours set as well.
void styleTemplate(TMyShape& s)
{
    s.Pen.Color = 0x0000FF;
    s.Pen.Width = 2;
    s.Brush.Style = TBrushStyle::bsClear;
    s.Brush.Color = 0x0000FF;
    s.ColorBegin = TColors::clWhite;
    s.ColorEnd = 0x0000FF;
    s.GradientStyle = TGradientStyle::gsRadialC;
    s.Tag = 0;
}

void addTeeth(TDrawing& d, qint32 dent)
{
    auto addTooth = [&](int tooth, bool visible) {
        // For a milk tooth this is the box of its permanent tooth: D54 lies exactly over D14 and
        // starts hidden.
        const QRectF box = toothBox(tooth);
        auto* image = add<TMyImage>(d, dent, ShapeClass::Image, QStringLiteral("D%1").arg(tooth),
                                    {box.topLeft(), box.bottomRight()});
        image->Bitmap = TPicture::fromImage(ToothPicture::draw(tooth, kPictureScale));
        image->Tag = tooth;
        image->Visible = visible;
        image->Locked = true;
        image->Caption = QString::number(tooth);
        image->Font.Name = QStringLiteral("DejaVu Sans");
        image->Font.setSize(9);
        image->Font.Color = tooth > 48 ? 0x94684A : 0x333333;
        // The caption point lies between picture and card: y is 45 for tooth 11, whose card ends
        // at 30, and 421 for tooth 41, whose card starts at 428.
        image->TextOutPoint = isUpper(tooth) ? QPointF(box.center().x() - 8, box.top() - 5)
                                             : QPointF(box.center().x() - 8, box.bottom() + 15);
    };
    for (int tooth : permanentTeeth())
        addTooth(tooth, true);
    for (int tooth : milkTeeth()) // after their permanent teeth, so that they lie over them
        addTooth(tooth, false);
}

void addToothCards(TDrawing& d, qint32 dent)
{
    // Milk teeth get no card of their own, as cardBox would return the one of their permanent
    // tooth. Names such as "i11" do not clash with templates such as "i1u", which end in a letter.
    for (int tooth : permanentTeeth()) {
        const QRectF box = cardBox(tooth);
        auto* card = add<TMyShape>(d, dent, ShapeClass::Rectangle, QStringLiteral("i%1").arg(tooth),
                                   {box.topLeft(), box.bottomRight()});
        card->Pen.Color = 0xB0B0B0;
        card->Brush.Style = TBrushStyle::bsClear;
        card->GradientStyle = TGradientStyle::gsRadialC;
        card->ColorBegin = TColors::clWhite;
        card->ColorEnd = 0xE8E8E8;
        card->Locked = true;
        card->Font.Name = QStringLiteral("DejaVu Sans");
        card->Font.Color = TColors::clBlack;
    }
}

void addSurfaceSelectors(TDrawing& d, qint32 dent)
{
    // The square stands right of the last tooth slot, which ends at x = 980. The 20 unit inset
    // leaves a middle of 24 by 24, and the five parts share their edges without overlapping. Their
    // names are the surfaces that fillingPoints takes as mask bits.
    const QRectF r(996, 196, 64, 64);
    const QRectF inner = r.adjusted(20, 20, -20, -20);
    const QList<std::pair<QString, QList<QPointF>>> parts = {
        {"am", {inner.topLeft(), inner.topRight(), inner.bottomRight(), inner.bottomLeft()}},
        {"au", {r.topLeft(), r.topRight(), inner.topRight(), inner.topLeft()}},
        {"ar", {r.topRight(), r.bottomRight(), inner.bottomRight(), inner.topRight()}},
        {"ad", {r.bottomRight(), r.bottomLeft(), inner.bottomLeft(), inner.bottomRight()}},
        {"al", {r.bottomLeft(), r.topLeft(), inner.topLeft(), inner.bottomLeft()}},
    };
    for (const auto& [name, points] : parts) {
        auto* s = add<TMyShape>(d, dent, ShapeClass::Polygon, name, points);
        s->Tag = 0;
        s->Pen.Color = 0x707070;
        s->Brush.Style = TBrushStyle::bsSolid;
        s->Brush.Color = 0xF0F0F0;
        s->ColorBegin = TColors::clWhite;
        s->ColorEnd = 0x2020E0;
        s->GradientStyle = TGradientStyle::gsNone;
        s->Locked = true;
    }
}

void addTemplates(TDrawing& d, qint32 edit)
{
    // Where an item template of each side sits before the chart places its copy.
    const int upperHome = 11;
    // Teeth 11 and 41 both have index 7 in their arch, so the upper and lower templates start from
    // the same x, 442.
    const int lowerHome = 41;
    for (const TemplateSpec& spec : specs()) {
        for (bool upper : {true, false}) {
            const int home = upper ? upperHome : lowerHome;
            QRectF target;
            if (spec.placement == TemplateSpec::ArchWide) {
                // The bands of the two outermost teeth are united, which gives x from 22 to 978.
                const QRectF first = bandRect(upper ? 18 : 48, spec.band);
                const QRectF last = bandRect(upper ? 28 : 38, spec.band);
                target = first.united(last);
            } else if (spec.figure == Figure::Post || spec.code == QLatin1String("r0")) {
                // A width of 36 centred on the tooth starts 10 units right of its left edge. For
                // h0u, y is 70..190, then 75..195 after the shift below and 71..191 after the
                // paste offset; the paste adds 4 and the chart's move takes 5, which gives 70..190
                // again.
                target = bandRect(home, spec.band, 36);
                // moved by the chart 5 units up after the paste
                target.translate(0, 5);
            } else {
                target = bandRect(home, spec.band);
            }
            // For b0u the band on tooth 11 is 150..192 and the template is stored at 146..188; the
            // paste brings it back.
            target.translate(-kPasteOffset, -kPasteOffset);
            ShapeClass cls = ShapeClass::Rectangle;
            // figurePoints sets cls, so it runs in a statement of its own before add reads cls.
            QList<QPointF> points = figurePoints(spec.figure, target, upper, cls);
            styleTemplate(*add<TMyShape>(d, edit, cls, spec.code + (upper ? "u" : "d"), points));
        }
    }
    // Fillings: an upper copy is moved under its tooth, a lower one keeps its height above the
    // lower arch; both are moved to their tooth's left edge.
    for (int mask = 0; mask < 32; ++mask) {
        // One set of 32 serves both arches, so these names carry no "u" or "d".
        QRectF target = fillingBox(lowerHome).translated(-kPasteOffset, -kPasteOffset);
        styleTemplate(*add<TMyShape>(d, edit, ShapeClass::Polygon, QStringLiteral("a%1").arg(mask),
                                     fillingPoints(target, mask)));
    }
    // Root canal treatments: one template per tooth, placed where it stays.
    for (int tooth : permanentTeeth()) {
        const QRectF box = toothBox(tooth).translated(-kPasteOffset, -kPasteOffset);
        const int position = tooth % 10;
        // Teeth 6 to 8 get three canals, an upper 4 gets two and the others one: 16 and 46 have
        // three, 14 two, 44 one. This count is separate from the number of roots in the tooth
        // picture.
        const int canals = position >= 6 ? 3 : (position == 4 && isUpper(tooth) ? 2 : 1);
        const bool upper = isUpper(tooth);
        // Measures from the root end of the box in both arches, so the same numbers serve upper
        // and lower teeth.
        auto y = [&](qreal fromTop) { return upper ? box.top() + fromTop : box.bottom() - fromTop; };
        QList<QPointF> pts;
        const qreal cx = box.center().x();
        const qreal chamber = y(112);
        if (canals == 1) {
            pts << QPointF(cx, chamber) << QPointF(cx + 1, y(20));
        } else {
            const qreal spread = canals == 3 ? 14 : 9;
            for (int c = 0; c < canals; ++c) {
                // The canals spread evenly around cx: -9 and +9 for two, -14, 0 and +14 for three.
                // The divisor is at least 1, because a single canal is handled above.
                const qreal x = cx - spread + (2 * spread) * c / (canals - 1);
                // Each canal starts from the chamber again, so a single polyline can draw them all
                // by running back over itself. The middle one of three ends 8 units short of the
                // others.
                pts << QPointF(cx, chamber) << QPointF(x, y(canals == 3 && c == 1 ? 30 : 22));
            }
            pts << QPointF(cx, chamber);
        }
        const QString side = upper ? QStringLiteral("u") : QStringLiteral("d");
        // Tooth 14 gives "f0141u". templateNames builds this name by itself and must follow the
        // same pattern.
        styleTemplate(*add<TMyShape>(d, edit, ShapeClass::PolyLine, QStringLiteral("f0") + QString::number(tooth) + QStringLiteral("1") + side, pts));
    }
}

} // namespace

namespace ChartTemplate {

QStringList templateCodes()
{
    // "a0" and "f0" stand for the filling and root canal families, which have no row in specs.
    QStringList codes{QStringLiteral("a0"), QStringLiteral("f0")};
    for (const TemplateSpec& spec : specs())
        codes << spec.code;
    return codes;
}

QStringList templateNames()
{
    QStringList names;
    for (const TemplateSpec& spec : specs())
        names << spec.code + "u" << spec.code + "d";
    for (int mask = 0; mask < 32; ++mask)
        names << QStringLiteral("a%1").arg(mask);
    for (int tooth : ChartLayout::permanentTeeth())
        names << QStringLiteral("f0") + QString::number(tooth) + QStringLiteral("1") + (ChartLayout::isUpper(tooth) ? "u" : "d");
    return names;
}

void build(TDrawing& d)
{
    // Clearing first lets build run on a drawing that already has content.
    d.DeleteAllShapes();
    d.RemoveAllLayers();
    d.Width = int(kDrawingWidth);
    d.Height = int(kDrawingHeight);
    d.ColorOfBackGround = TColors::clWhite;
    d.TheUNIT = TUnits::uPixel;
    const qint32 dent = d.AddLayer(QStringLiteral("Dent"), true);
    const qint32 treat = d.AddLayer(QStringLiteral("Treat"), true);
    const qint32 edit = d.AddLayer(QStringLiteral("Edit"), false);
    addTeeth(d, dent);
    addToothCards(d, dent);
    addSurfaceSelectors(d, dent);
    addTemplates(d, edit);
    // add leaves the last layer it used as the current one, so this has to come after all the add
    // functions.
    d.CurrentLayerId = treat;
}

} // namespace ChartTemplate
