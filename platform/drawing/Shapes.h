#pragma once

#include "platform/drawing/Picture.h"
#include "platform/drawing/ShapeEnums.h"
#include "platform/drawing/UserData.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Geometry conventions of the drawing model (the file reader and writer, the canvas and the chart
// template generator all keep to them):
//  - Coordinates are drawing units: pixels of the drawing at zoom 1.0, origin at the top left,
//    y growing downwards, whatever `TheUNIT` says (that is only the unit shown to the user).
//  - ThePoints per class:
//      rectangle family (TMyRectangle, TMyEllipse, TMyGroup, TMyCombine, TMyText, TMyImage,
//      TMyLinkPoint, TMyLineLinkLine): 2 points, left-top then right-bottom of the box;
//      TMyLine, TMyRuleLine: 2 points, start then end;
//      TMyPolyLine, TMyFreeLine, TMyLinkLine: 2 or more points from start to end;
//      TMyPolygon: 3 or more vertices, closed implicitly;
//      TMyElliArc: 4 points, left-top and right-bottom of the ellipse's box, then the points
//      fixing where the arc starts and ends (counter-clockwise);
//      TMyPolyBezier: 3n + 1 points (start, then control, control, end for each segment);
//      TMyBLine: 4 points, start, two control points, end.
//    A file may hold other counts; they are kept as read, and the geometry below copes.
//  - LinkPoints and TextOutPoint are in drawing units too (absolute, not relative to the shape).
//  - ShapeNo is the 0-based index of the shape in the drawing's shape list; ParentShapeNo,
//    ChildShapesNo, LinkShapesNo, StartSpNo and EndSpNo refer to shapes by it; -1 means none.
//  - Handles 0..7: LeftTop, RightTop, RightBottom, LeftBottom, MedTop, RightMed, MedBottom,
//    LeftMed of the bounding box.

// The 17 classes, in the order of the class-name table of drawing files.
enum class ShapeClass : quint8 {
    Rectangle, LinkPoint, LineLinkLine, Ellipse, Line, FreeLine, RuleLine, PolyLine, Polygon,
    PolyBezier, Text, Image, ElliArc, LinkLine, Combine, Group, BLine
};
inline constexpr int kShapeClassCount = 17;

QString ShapeClassName(ShapeClass cls);
// Exact, case-sensitive lookup in the class-name table.
std::optional<ShapeClass> ShapeClassFromName(const QString& name);
// The same for a name given as single-byte text (as files hold it).
std::optional<ShapeClass> ShapeClassFromLatin1(QByteArrayView name);

enum class ShapeHandle : int { LeftTop, RightTop, RightBottom, LeftBottom, MedTop, RightMed, MedBottom, LeftMed };

struct TPenData
{
    qint32 Color = TColors::clBlack;
    quint8 Mode = TPenMode::pmCopy;
    quint8 Style = TPenStyle::psSolid;
    qint32 Width = 1;
    bool operator==(const TPenData&) const = default;
};

struct TBrushData
{
    TPicture Bitmap; // when not empty the shape is filled with it
    qint32 Color = TColors::clWhite;
    quint8 Style = TBrushStyle::bsSolid;
    bool operator==(const TBrushData&) const = default;
};

struct TFontData
{
    QString Name = QStringLiteral("Tahoma");
    quint8 Charset = 1; // DEFAULT_CHARSET
    qint32 Color = TColors::clBlack;
    qint32 Height = -11; // pixels; negative: character height without internal leading
    qint32 Size = 8;     // points
    quint8 Pitch = TFontPitch::fpDefault;
    qint32 PixelsPerInch = 96;
    quint8 Style = 0; // TFontStyle bits

    // Sets the size in points and the height that it gives at the font's pixels per inch.
    void setSize(qint32 points);
    bool operator==(const TFontData&) const = default;
};

// The drawing's current settings that a new shape starts from.
struct TShapeDefaults
{
    TPenData Pen;
    TBrushData Brush;
    TFontData Font;
    quint8 PenStyleEndCapType = TPenStyleEndCap::psectROUND;
    quint8 PenStyleJoinType = TPenStyleJoin::psjtROUND;
    bool HotShow = true;
    bool ResizeEnable = true;
    bool RotateEnable = true;
    qint32 ArrowAngle = 30;
    quint8 ArrowLength = 10;
    quint8 ArrowOffset = 0;
    quint8 ArrowStyle = TArrowStyle::ANone;
    quint8 LinkLineDrawStyle = TLinkLineDrawStyle::lldsHV;
    quint8 ArcMode = TArcMode::amCircle;
};

class TMyShape
{
public:
    virtual ~TMyShape() = default;

    virtual ShapeClass shapeClass() const = 0;
    QString ClassName() const { return ShapeClassName(shapeClass()); }
    // A deep copy (the pictures share their bytes, which never change in place).
    virtual std::unique_ptr<TMyShape> clone() const = 0;
    // Takes the drawing's current settings, as a newly created shape does.
    virtual void applyDefaults(const TShapeDefaults& defaults);

    // Geometry, in drawing units.
    QRectF BoundingRect() const;
    QPointF HandlePoint(ShapeHandle handle) const;
    void UpdateCenterPoint() { CenterPoint = BoundingRect().center(); }
    void MoveBy(QPointF offset);
    // Drags one handle to the point: every point is mapped from the old box to the new one.
    void SizeByHandle(ShapeHandle handle, QPointF point);

    // Stored properties.
    QString Name;
    quint32 ShapeId = 0;
    quint32 ShapeNo = 0;
    qint32 LayerID = 0;
    qint32 ParentShapeNo = -1;
    QList<qint32> ChildShapesNo;
    QList<qint32> LinkShapesNo;
    QList<QPointF> ThePoints;
    QList<QPointF> LinkPoints;
    QPointF TextOutPoint;
    qint32 Tag = 0;
    float Angle = 0;
    TBrushData Brush;
    QString Caption;
    qint32 ColorBegin = TColors::clWhite;
    qint32 ColorEnd = TColors::clBlack;
    TFontData Font;
    quint8 GradientStyle = TGradientStyle::gsNone;
    QString Info;
    TPenData Pen;
    TUserData UserData;
    bool IsFlipHorz = false;
    bool IsFlipVert = false;
    bool Visible = true;
    QStringList MultiInfo;
    quint8 MultiInfoAlignment = TAlignment::taLeftJustify;
    qint32 LogHeight = 10;
    qint32 LogWidth = 10;
    bool LogUse = false;
    bool Locked = false;
    quint8 PenStyleEndCapType = TPenStyleEndCap::psectROUND;
    quint8 PenStyleJoinType = TPenStyleJoin::psjtROUND;
    bool HotShow = true;
    bool ResizeEnable = true;
    bool RotateEnable = true;

    // Run-time only.
    QPointF CenterPoint;
    bool CaptionShow = true;

protected:
    TMyShape() = default;
    TMyShape(const TMyShape&) = default;
    TMyShape& operator=(const TMyShape&) = default;
};

// Gives a class its identity and its copy.
template <class Self, class Base, ShapeClass Cls>
class TShapeOf : public Base
{
public:
    ShapeClass shapeClass() const override { return Cls; }
    std::unique_ptr<TMyShape> clone() const override
    {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

class TMyRectangle : public TShapeOf<TMyRectangle, TMyShape, ShapeClass::Rectangle> {};
class TMyEllipse : public TShapeOf<TMyEllipse, TMyRectangle, ShapeClass::Ellipse> {};
class TMyGroup : public TShapeOf<TMyGroup, TMyRectangle, ShapeClass::Group> {};
class TMyCombine : public TShapeOf<TMyCombine, TMyGroup, ShapeClass::Combine> {};

class TMyText : public TShapeOf<TMyText, TMyRectangle, ShapeClass::Text>
{
public:
    static bool isClassOf(ShapeClass c) { return c == ShapeClass::Text; }

    bool IsBorder = false;
    bool IsSolid = true;
    QStringList Lines;
    quint8 VAlignment = TVAlignment::vaMiddle;
    quint8 HAlignment = TAlignment::taCenter;
    bool WordWrap = false;
};

class TMyImage : public TShapeOf<TMyImage, TMyRectangle, ShapeClass::Image>
{
public:
    static bool isClassOf(ShapeClass c) { return c == ShapeClass::Image; }

    TPicture Bitmap;
    qint32 Brightness = 0; // 0 normal; the chart dims a tooth with 200
    qint32 Contrast = 0;
    bool Transparent = false;
    bool Border = false;
    bool GrayScale = false;
    qint32 TransparentColor = TColors::clDefault;
    quint8 TransparentMode = TTransparentMode::tmAuto;
};

class TMyLinkPoint : public TShapeOf<TMyLinkPoint, TMyRectangle, ShapeClass::LinkPoint>
{
public:
    static bool isClassOf(ShapeClass c) { return c == ShapeClass::LinkPoint || c == ShapeClass::LineLinkLine; }

    quint8 Size = 8;
};
class TMyLineLinkLine : public TShapeOf<TMyLineLinkLine, TMyLinkPoint, ShapeClass::LineLinkLine> {};

class TMyLine : public TShapeOf<TMyLine, TMyShape, ShapeClass::Line>
{
public:
    static bool isClassOf(ShapeClass c)
    {
        return c == ShapeClass::Line || c == ShapeClass::PolyLine || c == ShapeClass::FreeLine
               || c == ShapeClass::Polygon || c == ShapeClass::LinkLine || c == ShapeClass::RuleLine;
    }
    void applyDefaults(const TShapeDefaults& defaults) override;

    qint32 ArrowAngle = 30;
    quint8 ArrowLength = 10;
    quint8 ArrowOffset = 0;
    quint8 ArrowStyle = TArrowStyle::ANone;
};
class TMyPolyLine : public TShapeOf<TMyPolyLine, TMyLine, ShapeClass::PolyLine> {};
class TMyFreeLine : public TShapeOf<TMyFreeLine, TMyPolyLine, ShapeClass::FreeLine> {};
class TMyPolygon : public TShapeOf<TMyPolygon, TMyPolyLine, ShapeClass::Polygon> {};

class TMyLinkLine : public TShapeOf<TMyLinkLine, TMyLine, ShapeClass::LinkLine>
{
public:
    static bool isClassOf(ShapeClass c) { return c == ShapeClass::LinkLine; }
    void applyDefaults(const TShapeDefaults& defaults) override;

    qint32 StartSpNo = -1;
    qint32 StartSpPtId = -1;
    qint32 EndSpNo = -1;
    qint32 EndSpPtId = -1;
    quint8 LinkLineDrawStyle = TLinkLineDrawStyle::lldsHV;
};

class TMyRuleLine : public TShapeOf<TMyRuleLine, TMyLine, ShapeClass::RuleLine>
{
public:
    static bool isClassOf(ShapeClass c) { return c == ShapeClass::RuleLine; }
    TMyRuleLine();
    void applyDefaults(const TShapeDefaults& defaults) override;

    bool ShowUserInfo = false;
    quint8 TickStyle = TTickStyle::tsLine;
    QString UserInfo;

private:
    void applyRuleLineLook();
};

class TMyElliArc : public TShapeOf<TMyElliArc, TMyShape, ShapeClass::ElliArc>
{
public:
    static bool isClassOf(ShapeClass c) { return c == ShapeClass::ElliArc; }
    void applyDefaults(const TShapeDefaults& defaults) override;

    quint8 ArcMode = TArcMode::amCircle;
    quint8 ArcStyle = TArcStyle::asArc;
};

class TMyPolyBezier : public TShapeOf<TMyPolyBezier, TMyShape, ShapeClass::PolyBezier> {};
class TMyBLine : public TShapeOf<TMyBLine, TMyShape, ShapeClass::BLine> {};

// The shape as one of the classes that carry a tail (TMyLine, TMyLinkLine, TMyRuleLine, TMyElliArc,
// TMyText, TMyImage, TMyLinkPoint), or null when it is not of that class or a class below it.
template <class T>
T* ShapeCast(TMyShape* shape)
{
    return shape && T::isClassOf(shape->shapeClass()) ? static_cast<T*>(shape) : nullptr;
}
template <class T>
const T* ShapeCast(const TMyShape* shape)
{
    return shape && T::isClassOf(shape->shapeClass()) ? static_cast<const T*>(shape) : nullptr;
}

// An empty shape of the class with the given settings.
std::unique_ptr<TMyShape> CreateShape(ShapeClass cls, const TShapeDefaults& defaults = {});
