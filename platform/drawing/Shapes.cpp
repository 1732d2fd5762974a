/*
 * Creates shapes by class, gives them the drawing's settings and does the geometry they share.
 * CreateShape builds the object first and then calls the virtual applyDefaults, where a derived
 * class lets its base go first and adds its own settings after. The geometry starts from the box
 * around ThePoints: handles are places on that box, and sizing maps the points from the old box to
 * a new one. Moving and sizing also carry the link points, the text point and the centre along.
 */
#include "platform/drawing/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// A name's position is the numeric value of its ShapeClass, and the lookups below convert both
// ways by it. The two orders must change together.
const std::array<QString, kShapeClassCount>& classNames()
{
    static const std::array<QString, kShapeClassCount> names = {
        QStringLiteral("TMyRectangle"), QStringLiteral("TMyLinkPoint"), QStringLiteral("TMyLineLinkLine"),
        QStringLiteral("TMyEllipse"),   QStringLiteral("TMyLine"),      QStringLiteral("TMyFreeLine"),
        QStringLiteral("TMyRuleLine"),  QStringLiteral("TMyPolyLine"),  QStringLiteral("TMyPolygon"),
        QStringLiteral("TMyPolyBezier"), QStringLiteral("TMyText"),     QStringLiteral("TMyImage"),
        QStringLiteral("TMyElliArc"),   QStringLiteral("TMyLinkLine"),  QStringLiteral("TMyCombine"),
        QStringLiteral("TMyGroup"),     QStringLiteral("TMyBLine"),
    };
    return names;
}

// Windows' MulDiv: a * b / c rounded half away from zero (-1 when c is 0).
qint64 mulDiv(qint64 a, qint64 b, qint64 c)
{
    if (c == 0)
        return -1;
    constexpr qint64 kExact = qint64(1) << 31; // factors below this multiply exactly in 64 bits
    if (a > -kExact && a < kExact && b > -kExact && b < kExact && c > -kExact && c < kExact) {
        const qint64 product = a * b;
        qint64 quotient = product / c;
        const qint64 remainder = product % c;
        // Division cuts toward zero, so a remainder of at least half the divisor moves the result
        // one further out: 11 * 96 / 72 is 14 with remainder 48, giving 15. The sign comes from
        // the operands because the quotient may be 0, as in -1 * 1 / 2, which gives -1.
        if (2 * std::abs(remainder) >= std::abs(c))
            quotient += (product < 0) != (c < 0) ? -1 : 1;
        return quotient;
    }
    // Factors outside that range could overflow the product, so this path is only as exact as long
    // double.
    const long double exact = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(c);
    return static_cast<qint64>(std::llround(exact));
}

qint32 clampToInt32(qint64 v)
{
    return static_cast<qint32>(std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

QString ShapeClassName(ShapeClass cls)
{
    return classNames()[static_cast<size_t>(cls)];
}

std::optional<ShapeClass> ShapeClassFromLatin1(QByteArrayView name)
{
    const auto& names = classNames();
    for (size_t i = 0; i < names.size(); ++i) {
        // Compares the bytes in place, without building a QString from them; the whole length must
        // match.
        if (QLatin1String(name.data(), name.size()) == names[i])
            return static_cast<ShapeClass>(i);
    }
    return std::nullopt;
}

std::optional<ShapeClass> ShapeClassFromName(const QString& name)
{
    const auto& names = classNames();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<ShapeClass>(i);
    }
    return std::nullopt;
}

void TFontData::setSize(qint32 points)
{
    Size = points;
    // 8 points at 96 pixels per inch are 10.67, stored as -11. PixelsPerInch must be set before
    // this call, as a later change does not update Height.
    Height = clampToInt32(-mulDiv(points, PixelsPerInch, 72));
}

// Touches settings only: name, ids, layer and points stay as they are.
void TMyShape::applyDefaults(const TShapeDefaults& defaults)
{
    Pen = defaults.Pen;
    Brush = defaults.Brush;
    Font = defaults.Font;
    PenStyleEndCapType = defaults.PenStyleEndCapType;
    PenStyleJoinType = defaults.PenStyleJoinType;
    HotShow = defaults.HotShow;
    ResizeEnable = defaults.ResizeEnable;
    RotateEnable = defaults.RotateEnable;
}

QRectF TMyShape::BoundingRect() const
{
    // An empty shape has a null box, with its centre at (0, 0).
    if (ThePoints.isEmpty())
        return QRectF();
    // Starts from a real point, not from zero, which would stretch the box to the origin.
    qreal left = ThePoints.first().x();
    qreal right = left;
    qreal top = ThePoints.first().y();
    qreal bottom = top;
    for (const QPointF& p : ThePoints) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QPointF TMyShape::HandlePoint(ShapeHandle handle) const
{
    const QRectF r = BoundingRect();
    const QPointF c = r.center();
    switch (handle) {
    case ShapeHandle::LeftTop: return r.topLeft();
    case ShapeHandle::RightTop: return QPointF(r.right(), r.top());
    case ShapeHandle::RightBottom: return r.bottomRight();
    case ShapeHandle::LeftBottom: return QPointF(r.left(), r.bottom());
    case ShapeHandle::MedTop: return QPointF(c.x(), r.top());
    case ShapeHandle::RightMed: return QPointF(r.right(), c.y());
    case ShapeHandle::MedBottom: return QPointF(c.x(), r.bottom());
    case ShapeHandle::LeftMed: return QPointF(r.left(), c.y());
    }
    // A value that is none of the eight handles gives the centre.
    return c;
}

// Moves this shape alone; the shapes listed in ChildShapesNo stay where they are.
void TMyShape::MoveBy(QPointF offset)
{
    for (QPointF& p : ThePoints)
        p += offset;
    for (QPointF& p : LinkPoints)
        p += offset;
    TextOutPoint += offset;
    CenterPoint += offset;
}

void TMyShape::SizeByHandle(ShapeHandle handle, QPointF point)
{
    // Taken before any point changes, since all points must be mapped from the same old box.
    const QRectF old = BoundingRect();
    qreal left = old.left();
    qreal top = old.top();
    qreal right = old.right();
    qreal bottom = old.bottom();
    // Edges may cross. With a box from 0 to 10, dragging the left edge to 14 sends 0 to 14 and
    // leaves 10 in place, so the shape is mirrored.
    switch (handle) {
    case ShapeHandle::LeftTop: left = point.x(); top = point.y(); break;
    case ShapeHandle::RightTop: right = point.x(); top = point.y(); break;
    case ShapeHandle::RightBottom: right = point.x(); bottom = point.y(); break;
    case ShapeHandle::LeftBottom: left = point.x(); bottom = point.y(); break;
    case ShapeHandle::MedTop: top = point.y(); break;
    case ShapeHandle::RightMed: right = point.x(); break;
    case ShapeHandle::MedBottom: bottom = point.y(); break;
    case ShapeHandle::LeftMed: left = point.x(); break;
    }
    // A box without width (or height) cannot be scaled along that axis: its points move with
    // the edge that was dragged.
    auto mapAxis = [](qreal v, qreal oldLow, qreal oldHigh, qreal low, qreal high) {
        const qreal span = oldHigh - oldLow;
        // A drag changes at most one edge of an axis, so one of the two differences is 0. A level
        // line at y = 5 whose top handle goes to 9 gets 5 + 4 + 0 = 9.
        if (span == 0)
            return v + (low - oldLow) + (high - oldHigh);
        // Keeps each point's share of the span: when a box from 10 to 30 is widened to 50, a point
        // at 20 goes to 10 + 10 * 40 / 20 = 30. Points outside the box follow the same rule.
        return low + (v - oldLow) * (high - low) / span;
    };
    auto map = [&](QPointF& p) {
        p.setX(mapAxis(p.x(), old.left(), old.right(), left, right));
        p.setY(mapAxis(p.y(), old.top(), old.bottom(), top, bottom));
    };
    for (QPointF& p : ThePoints)
        map(p);
    for (QPointF& p : LinkPoints)
        map(p);
    map(TextOutPoint);
    // Has to come after the mapping, because it reads the new points.
    UpdateCenterPoint();
}

void TMyLine::applyDefaults(const TShapeDefaults& defaults)
{
    TMyShape::applyDefaults(defaults);
    ArrowAngle = defaults.ArrowAngle;
    ArrowLength = defaults.ArrowLength;
    ArrowOffset = defaults.ArrowOffset;
    ArrowStyle = defaults.ArrowStyle;
}

void TMyLinkLine::applyDefaults(const TShapeDefaults& defaults)
{
    TMyLine::applyDefaults(defaults);
    LinkLineDrawStyle = defaults.LinkLineDrawStyle;
}

TMyRuleLine::TMyRuleLine()
{
    // Gives the look to a rule line that is made without CreateShape as well.
    applyRuleLineLook();
}

void TMyRuleLine::applyDefaults(const TShapeDefaults& defaults)
{
    TMyLine::applyDefaults(defaults);
    // The base call has just replaced the arrows and the font with the drawing's, so the look is
    // set again after it. The arrow offset and the font's name and colour remain the drawing's.
    applyRuleLineLook();
}

void TMyRuleLine::applyRuleLineLook()
{
    ArrowAngle = 10;
    ArrowLength = 20;
    ArrowStyle = TArrowStyle::ADouble;
    // Uses the pixels per inch of the font now in place, so Height fits the drawing's font
    // settings.
    Font.setSize(8);
}

void TMyElliArc::applyDefaults(const TShapeDefaults& defaults)
{
    TMyShape::applyDefaults(defaults);
    ArcMode = defaults.ArcMode;
}

// A new ShapeClass value needs a case here, a name in classNames and a higher kShapeClassCount.
std::unique_ptr<TMyShape> CreateShape(ShapeClass cls, const TShapeDefaults& defaults)
{
    std::unique_ptr<TMyShape> shape;
    switch (cls) {
    case ShapeClass::Rectangle: shape = std::make_unique<TMyRectangle>(); break;
    case ShapeClass::LinkPoint: shape = std::make_unique<TMyLinkPoint>(); break;
    case ShapeClass::LineLinkLine: shape = std::make_unique<TMyLineLinkLine>(); break;
    case ShapeClass::Ellipse: shape = std::make_unique<TMyEllipse>(); break;
    case ShapeClass::Line: shape = std::make_unique<TMyLine>(); break;
    case ShapeClass::FreeLine: shape = std::make_unique<TMyFreeLine>(); break;
    case ShapeClass::RuleLine: shape = std::make_unique<TMyRuleLine>(); break;
    case ShapeClass::PolyLine: shape = std::make_unique<TMyPolyLine>(); break;
    case ShapeClass::Polygon: shape = std::make_unique<TMyPolygon>(); break;
    case ShapeClass::PolyBezier: shape = std::make_unique<TMyPolyBezier>(); break;
    case ShapeClass::Text: shape = std::make_unique<TMyText>(); break;
    case ShapeClass::Image: shape = std::make_unique<TMyImage>(); break;
    case ShapeClass::ElliArc: shape = std::make_unique<TMyElliArc>(); break;
    case ShapeClass::LinkLine: shape = std::make_unique<TMyLinkLine>(); break;
    case ShapeClass::Combine: shape = std::make_unique<TMyCombine>(); break;
    case ShapeClass::Group: shape = std::make_unique<TMyGroup>(); break;
    case ShapeClass::BLine: shape = std::make_unique<TMyBLine>(); break;
    }
    // A value outside the enumeration matches no case and leaves the pointer null, which is then
    // what the caller gets.
    if (shape)
        shape->applyDefaults(defaults);
    return shape;
}
