/*
 * Gives the tests one drawing with enough in it to show fields that a save or load loses. build()
 * fills the drawing, creates a shape of each class and runs it through fillBase() and fillTail();
 * the two dump() functions turn a drawing or a shape into lines of text, so comparing drawings is
 * comparing string lists. The halves belong together: a property added to a shape needs a value in
 * the fill functions and a place in dump(), or its loss goes unnoticed.
 */
#pragma once

// A drawing with a shape of every class, every property away from its default, and a full-text
// dump of a drawing for comparing two of them.

#include "platform/drawing/Drawing.h"

#include <QImage>
#include <QPainter>
#include <QStringList>

namespace sample {

// The black top-left quarter makes a mirrored or upside-down picture differ from the original.
// Halves round down: 7 x 4 gets a black area of 3 x 2.
inline TPicture picture(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, Qt::black);
    return TPicture::fromImage(image);
}

// i is the index of the shape's class; worked into names, points and tags, it makes two shapes
// that were swapped differ in the dump.
inline void fillBase(TMyShape& s, int i)
{
    s.Name = QStringLiteral("S%1_x").arg(i);
    // Only provisional: build() sets the layer again once the shape has been added.
    s.LayerID = 2;
    // Runs through -1, 0 and 1 as i goes 0, 1, 2, so a negative number is stored as well.
    s.ParentShapeNo = i % 3 - 1;
    s.ChildShapesNo = {i + 1, i + 2};
    s.LinkShapesNo = {i};
    // These fractions are exact in binary, so storing them as 32-bit floats changes nothing and
    // the dumps can be compared as text.
    s.ThePoints = {QPointF(1.25 + i, 2.5), QPointF(30.75, 40.5 + i), QPointF(-3, 7)};
    s.LinkPoints = {QPointF(0.5, 0.25)};
    s.TextOutPoint = QPointF(9.5, -1.5);
    s.Tag = 1000 + i;
    s.Angle = 33.25f;
    // A brush picture takes the place of the colour and style, which a load then leaves alone.
    if (i == 3) {
        s.Brush.Bitmap = picture(5, 5, Qt::green);
    } else {
        s.Brush.Color = 0x0000FF00 + i;
        s.Brush.Style = TBrushStyle::bsDiagCross;
    }
    // Arabic letters, so that text outside ASCII goes through the string encoding.
    s.Caption = QStringLiteral("\u0633\u0646 %1").arg(i);
    s.ColorBegin = 0x00112233;
    s.ColorEnd = TColors::clRed;
    s.Font.Name = QStringLiteral("Arial");
    s.Font.Charset = 178;
    s.Font.Color = 0x00445566;
    s.Font.setSize(14); // the height follows the size, as it does after a load
    s.Font.Pitch = TFontPitch::fpFixed;
    s.Font.Style = TFontStyle::fsBold | TFontStyle::fsStrikeOut;
    s.GradientStyle = TGradientStyle::gsLinearV;
    s.Info = QStringLiteral("info %1").arg(i);
    s.Pen.Color = 0x00778899;
    s.Pen.Mode = TPenMode::pmXor;
    s.Pen.Style = TPenStyle::psDashDot;
    s.Pen.Width = 4;
    s.UserData.AddKeyandValue("a", "1");
    s.UserData.AddKeyandValue("b", QString(255, 'v'));
    s.IsFlipHorz = true;
    s.IsFlipVert = true;
    s.Visible = false;
    // The empty middle line has to survive: dump() shows the list as m1||m3.
    s.MultiInfo = {"m1", "", "m3"};
    s.MultiInfoAlignment = TAlignment::taRightJustify;
    s.LogHeight = 21;
    s.LogWidth = 22;
    s.LogUse = true;
    s.Locked = true;
    s.PenStyleEndCapType = TPenStyleEndCap::psectFLAT;
    s.PenStyleJoinType = TPenStyleJoin::psjtMITER;
    s.HotShow = false;
    s.ResizeEnable = false;
    s.RotateEnable = false;
}

// The casts are separate tests, not a chain of else-if, because a class that derives from another
// one listed must get the fields of both. dump() asks the same questions in the same order.
inline void fillTail(TMyShape& s)
{
    if (auto* line = dynamic_cast<TMyLine*>(&s)) {
        line->ArrowAngle = 55;
        line->ArrowLength = 14;
        line->ArrowOffset = 6;
        line->ArrowStyle = TArrowStyle::ARight;
    }
    if (auto* link = dynamic_cast<TMyLinkLine*>(&s)) {
        link->StartSpNo = 1;
        link->StartSpPtId = 2;
        link->EndSpNo = 3;
        link->EndSpPtId = 4;
        link->LinkLineDrawStyle = TLinkLineDrawStyle::lldsFree;
    }
    if (auto* rule = dynamic_cast<TMyRuleLine*>(&s)) {
        rule->ShowUserInfo = true;
        rule->TickStyle = TTickStyle::tsNone;
        rule->UserInfo = QStringLiteral("mm");
    }
    if (auto* arc = dynamic_cast<TMyElliArc*>(&s)) {
        arc->ArcMode = TArcMode::amEllipse;
        arc->ArcStyle = TArcStyle::asSector;
    }
    if (auto* text = dynamic_cast<TMyText*>(&s)) {
        text->IsBorder = true;
        text->IsSolid = false;
        text->Lines = {"first", "second"};
        text->VAlignment = TVAlignment::vaBottom;
        text->HAlignment = TAlignment::taLeftJustify;
        text->WordWrap = true;
    }
    if (auto* image = dynamic_cast<TMyImage*>(&s)) {
        image->Bitmap = picture(7, 4, Qt::blue);
        image->Brightness = 200;
        image->Contrast = -5;
        image->Transparent = true;
        image->Border = true;
        image->GrayScale = true;
        image->TransparentColor = 0x00FFFFFF;
        image->TransparentMode = TTransparentMode::tmFixed;
    }
    if (auto* linkPoint = dynamic_cast<TMyLinkPoint*>(&s))
        linkPoint->Size = 12;
}

// Expects a new drawing: layers and user data are added to what is there, and the layer ids given
// to the shapes below count on the three layers being numbered 1 to 3.
inline void build(TDrawing& d)
{
    d.ColorOfBackGround = 0x00ABCDEF;
    d.Width = 971;
    d.Height = 431;
    d.TheUNIT = TUnits::uMM;
    d.BkBitmap = picture(6, 3, Qt::red);
    d.BkBitmapMode = TBkBitmapMode::bmStretch;
    d.Ratio = 0.375;
    d.Tag = -17;
    d.UserData.AddKeyandValue("owner", QStringLiteral("\u0639\u064A\u0627\u062F\u0629"));
    d.UserData.AddKeyandValue("empty", "");
    d.AddLayer("Dent");
    d.CurrentLayerId = d.AddLayer("Treat");
    d.AddLayer("Edit", false);
    for (int c = 0; c < kShapeClassCount; ++c) {
        std::unique_ptr<TMyShape> s = d.CreateShape(static_cast<ShapeClass>(c));
        fillBase(*s, c);
        fillTail(*s);
        // Ownership moves into the drawing and s is null from here on, so the returned pointer is
        // the one to use.
        TMyShape* added = d.AddNewShape(std::move(s));
        // Set after the add, so this value stands whatever AddNewShape() did to the layer; c = 0,
        // 1, 2, 3 gives layers 1, 2, 3, 1.
        added->LayerID = 1 + c % 3;
    }
}

inline QString pts(const QList<QPointF>& points)
{
    QStringList out;
    for (const QPointF& p : points)
        out << QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    return out.join(' ');
}

inline QString nums(const QList<qint32>& numbers)
{
    QStringList out;
    for (qint32 n : numbers)
        out << QString::number(n);
    return out.join(',');
}

inline QString pairs(const TUserData& data)
{
    QStringList out;
    for (const TUserDataRec& r : data.UserDataRecord())
        out << r.Key + '=' + r.Value;
    return out.join(';');
}

// Stands for the picture by its size, byte count and a hash of its BMP bytes, which keeps a failed
// comparison readable; equal hashes make equal bytes very likely, not certain.
inline QString pic(const TPicture& p)
{
    return p.isEmpty() ? QStringLiteral("none")
                       : QStringLiteral("%1x%2 %3 bytes %4").arg(p.width()).arg(p.height()).arg(p.bmpBytes().size()).arg(qHash(p.bmpBytes()));
}

// Each line holds one property or a small group, so a mismatch points at the field. Chained arg()
// calls fill the lowest placeholder left, so values must come in placeholder order, and text
// inserted before other values must not contain a % with a digit. The angle is printed with six
// significant digits: 33.25 shows in full, but a difference further down would not.
inline QStringList dump(const TMyShape& s)
{
    QStringList o;
    o << "class " + s.ClassName() << "name " + s.Name << "id " + QString::number(s.ShapeId)
      << "no " + QString::number(s.ShapeNo) << "layer " + QString::number(s.LayerID)
      << "parent " + QString::number(s.ParentShapeNo) << "children " + nums(s.ChildShapesNo)
      << "links " + nums(s.LinkShapesNo) << "points " + pts(s.ThePoints) << "linkpoints " + pts(s.LinkPoints)
      << "textout " + pts({s.TextOutPoint}) << "tag " + QString::number(s.Tag) << "angle " + QString::number(s.Angle)
      << QStringLiteral("brush %1 %2 %3").arg(pic(s.Brush.Bitmap)).arg(s.Brush.Color).arg(s.Brush.Style)
      << "caption " + s.Caption << QStringLiteral("colours %1 %2").arg(s.ColorBegin).arg(s.ColorEnd)
      << QStringLiteral("font %1 %2 %3 %4 %5 %6 %7 %8").arg(s.Font.Name).arg(s.Font.Charset).arg(s.Font.Color)
             .arg(s.Font.Height).arg(s.Font.Size).arg(s.Font.Pitch).arg(s.Font.PixelsPerInch).arg(s.Font.Style)
      << "gradient " + QString::number(s.GradientStyle) << "info " + s.Info
      << QStringLiteral("pen %1 %2 %3 %4").arg(s.Pen.Color).arg(s.Pen.Mode).arg(s.Pen.Style).arg(s.Pen.Width)
      << "userdata " + pairs(s.UserData)
      << QStringLiteral("flags %1 %2 %3").arg(s.IsFlipHorz).arg(s.IsFlipVert).arg(s.Visible)
      << "multi " + s.MultiInfo.join('|') + " " + QString::number(s.MultiInfoAlignment)
      << QStringLiteral("log %1 %2 %3 %4").arg(s.LogHeight).arg(s.LogUse).arg(s.LogWidth).arg(s.Locked)
      << QStringLiteral("penstyle %1 %2 %3 %4 %5").arg(s.PenStyleEndCapType).arg(s.PenStyleJoinType)
             .arg(s.HotShow).arg(s.ResizeEnable).arg(s.RotateEnable);
    if (const auto* line = dynamic_cast<const TMyLine*>(&s))
        o << QStringLiteral("line %1 %2 %3 %4").arg(line->ArrowAngle).arg(line->ArrowLength).arg(line->ArrowOffset).arg(line->ArrowStyle);
    if (const auto* link = dynamic_cast<const TMyLinkLine*>(&s))
        o << QStringLiteral("link %1 %2 %3 %4 %5").arg(link->StartSpNo).arg(link->StartSpPtId).arg(link->EndSpNo)
                 .arg(link->EndSpPtId).arg(link->LinkLineDrawStyle);
    if (const auto* rule = dynamic_cast<const TMyRuleLine*>(&s))
        o << QStringLiteral("rule %1 %2 %3").arg(rule->ShowUserInfo).arg(rule->TickStyle).arg(rule->UserInfo);
    if (const auto* arc = dynamic_cast<const TMyElliArc*>(&s))
        o << QStringLiteral("arc %1 %2").arg(arc->ArcMode).arg(arc->ArcStyle);
    if (const auto* text = dynamic_cast<const TMyText*>(&s))
        o << QStringLiteral("text %1 %2 %3 %4 %5 %6").arg(text->IsBorder).arg(text->IsSolid).arg(text->Lines.join('|'))
                 .arg(text->VAlignment).arg(text->HAlignment).arg(text->WordWrap);
    if (const auto* image = dynamic_cast<const TMyImage*>(&s))
        o << QStringLiteral("image %1 %2 %3 %4 %5 %6 %7 %8").arg(pic(image->Bitmap)).arg(image->Brightness)
                 .arg(image->Contrast).arg(image->Transparent).arg(image->Border).arg(image->GrayScale)
                 .arg(image->TransparentColor).arg(image->TransparentMode);
    if (const auto* linkPoint = dynamic_cast<const TMyLinkPoint*>(&s))
        o << "linkpoint " + QString::number(linkPoint->Size);
    return o;
}

// Covers what is printed here and no more: zoom, selection and the next free ids are left out, so
// equal dumps say nothing about them.
inline QStringList dump(const TDrawing& d)
{
    QStringList o;
    o << QStringLiteral("drawing %1 %2x%3 %4 %5 %6 %7 %8").arg(d.ColorOfBackGround).arg(d.Width).arg(d.Height)
             .arg(d.TheUNIT).arg(pic(d.BkBitmap)).arg(d.BkBitmapMode).arg(d.Ratio).arg(d.Tag)
      << "userdata " + pairs(d.UserData) << "current " + QString::number(d.CurrentLayerId);
    for (const LayerRec& l : d.Layers)
        o << QStringLiteral("layer %1 %2 %3").arg(l.LayerName).arg(l.LayerId).arg(l.Visible);
    for (const auto& s : d.Shapes())
        o << dump(*s);
    return o;
}

} // namespace sample
