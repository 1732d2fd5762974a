/*
 * Exercises the drawing's data without a window: creating shapes, finding, selecting, deleting,
 * pasting, moving and sizing them, then font heights and bitmap bytes. Most tests build a
 * TDrawing, set its current layer and add rectangles through one helper, keeping plain pointers to
 * shapes the drawing owns. Two numbers identify a shape: ShapeId, which selection uses, and
 * ShapeNo, its position, which parent and child links use and which changes when an earlier shape
 * is deleted.
 */
#include "platform/drawing/Drawing.h"

#include <QtTest>

#include <limits>

// The data side of the canvas operations.
class TestModel : public QObject
{
    Q_OBJECT

private:
    // The shape lands on the layer that is current at the time of the call, so callers set
    // CurrentLayerId first. Ownership passes to the drawing, and the returned pointer is borrowed
    // from it.
    static TMyShape* addRect(TDrawing& d, const QString& name, QRectF r)
    {
        std::unique_ptr<TMyShape> s = d.CreateShape(ShapeClass::Rectangle);
        s->Name = name;
        s->ThePoints = {r.topLeft(), r.bottomRight()};
        // The points were written directly, so the centre has to be brought up to date by hand.
        s->UpdateCenterPoint();
        return d.AddNewShape(std::move(s));
    }

private slots:
    void classNamesRoundTrip()
    {
        // Running through the enum by number covers each class up to kShapeClassCount, so a class
        // added there without a name or a clone() of its own is caught.
        for (int i = 0; i < kShapeClassCount; ++i) {
            const auto cls = static_cast<ShapeClass>(i);
            const std::unique_ptr<TMyShape> s = CreateShape(cls);
            QCOMPARE(s->shapeClass(), cls);
            QCOMPARE(ShapeClassFromName(s->ClassName()), std::optional<ShapeClass>(cls));
            QCOMPARE(s->clone()->shapeClass(), cls);
        }
        // Names are matched with their case, and the base class has no enum value to map to.
        QVERIFY(!ShapeClassFromName("tmyline"));
        QVERIFY(!ShapeClassFromName("TMyShape"));
        QVERIFY(dynamic_cast<TMyRectangle*>(CreateShape(ShapeClass::Combine).get()));
        QVERIFY(dynamic_cast<TMyLinkPoint*>(CreateShape(ShapeClass::LineLinkLine).get()));
        QVERIFY(dynamic_cast<TMyPolyLine*>(CreateShape(ShapeClass::Polygon).get()));
        QVERIFY(!dynamic_cast<TMyLine*>(CreateShape(ShapeClass::PolyBezier).get()));
    }

    // The tail casts agree with the class hierarchy.
    void shapeCastFollowsTheHierarchy()
    {
        // dynamic_cast is the reference: for each class the quick cast must give the same pointer,
        // or null where the shape is of another type.
        for (int i = 0; i < kShapeClassCount; ++i) {
            const std::unique_ptr<TMyShape> s = CreateShape(static_cast<ShapeClass>(i));
            TMyShape* p = s.get();
            const TMyShape* c = p;
            QCOMPARE(ShapeCast<TMyLine>(p), dynamic_cast<TMyLine*>(p));
            QCOMPARE(ShapeCast<TMyLinkLine>(p), dynamic_cast<TMyLinkLine*>(p));
            QCOMPARE(ShapeCast<TMyRuleLine>(p), dynamic_cast<TMyRuleLine*>(p));
            QCOMPARE(ShapeCast<TMyElliArc>(p), dynamic_cast<TMyElliArc*>(p));
            QCOMPARE(ShapeCast<TMyText>(p), dynamic_cast<TMyText*>(p));
            QCOMPARE(ShapeCast<TMyImage>(c), dynamic_cast<const TMyImage*>(c));
            QCOMPARE(ShapeCast<TMyLinkPoint>(c), dynamic_cast<const TMyLinkPoint*>(c));
        }
        QCOMPARE(ShapeCast<TMyLine>(static_cast<TMyShape*>(nullptr)), nullptr);
    }

    void defaults()
    {
        TShapeDefaults settings;
        // 77 is an unusual value, chosen to show which shapes take the passed settings: the line
        // does, while the rule line below keeps its own angle of 10.
        settings.ArrowAngle = 77;
        settings.Pen.Width = 5;
        const auto line = CreateShape(ShapeClass::Line, settings);
        QCOMPARE(dynamic_cast<TMyLine&>(*line).ArrowAngle, 77);
        QCOMPARE(line->Pen.Width, 5);
        QCOMPARE(line->ParentShapeNo, -1);
        QCOMPARE(line->ColorBegin, 0xFFFFFF);
        QCOMPARE(line->GradientStyle, quint8(TGradientStyle::gsNone));
        QCOMPARE(line->LogHeight, 10);
        QVERIFY(line->Visible);
        QVERIFY(line->CaptionShow);
        auto rule = CreateShape(ShapeClass::RuleLine, settings);
        auto& r = dynamic_cast<TMyRuleLine&>(*rule);
        QCOMPARE(r.ArrowAngle, 10);
        QCOMPARE(r.ArrowLength, quint8(20));
        QCOMPARE(r.ArrowStyle, quint8(TArrowStyle::ADouble));
        QCOMPARE(r.Font.Size, 8);
        const auto image = CreateShape(ShapeClass::Image);
        QCOMPARE(dynamic_cast<TMyImage&>(*image).TransparentColor, 0x20000000);
        // The temporary shape lives until the end of the statement, long enough for this one
        // check.
        QCOMPARE(dynamic_cast<TMyLinkPoint&>(*CreateShape(ShapeClass::LinkPoint)).Size, quint8(8));
        const auto textShape = CreateShape(ShapeClass::Text); // owns the shape for the checks below
        const auto& text = dynamic_cast<TMyText&>(*textShape);
        QVERIFY(text.IsSolid);
        QCOMPARE(text.VAlignment, quint8(1));
        QCOMPARE(text.HAlignment, quint8(2));
    }

    void lookups()
    {
        TDrawing d;
        const qint32 dent = d.AddLayer("Dent");
        const qint32 treat = d.AddLayer("Treat");
        QCOMPARE(dent, 1);
        QCOMPARE(treat, 2);
        d.CurrentLayerId = dent;
        TMyShape* a = addRect(d, "D11", QRectF(0, 0, 10, 10));
        TMyShape* b = addRect(d, "D11", QRectF(20, 0, 10, 10));
        d.CurrentLayerId = treat;
        TMyShape* c = addRect(d, "d11", QRectF(40, 0, 10, 10));
        // Two shapes are called D11; the one added first is found. Case counts, so d11 is another
        // shape.
        QCOMPARE(d.GetShapeByName("D11"), a);
        QCOMPARE(d.GetShapeByName("d11"), c);
        QCOMPARE(d.GetShapeByName("D1"), nullptr);
        QCOMPARE(d.GetShapeById(b->ShapeId), b);
        // ShapeNo counts from 0 across the layers: a is 0, b is 1 and c is 2.
        QCOMPARE(b->ShapeNo, 1u);
        QCOMPARE(d.GetShapeByNo(2), c);
        QCOMPARE(d.GetShapesByLayerId(dent), (QList<TMyShape*>{a, b}));
        QCOMPARE(d.GetLayerIdByName("Treat"), treat);
        QCOMPARE(d.GetLayerIdByName("treat"), -1);
        // Hides the layer and returns whether one of that name exists. Its shapes then count as
        // not shown, although their own Visible flag was not touched.
        QVERIFY(d.InVisibleLayerByName("Dent"));
        QVERIFY(!d.IsLayerVisible(dent));
        QVERIFY(!d.IsShapeShown(*a));
        QVERIFY(d.IsShapeShown(*c));
        QVERIFY(!d.InVisibleLayerByName("None"));
    }

    void selectionKeepsOrder()
    {
        TDrawing d;
        d.CurrentLayerId = d.AddLayer("L");
        TMyShape* a = addRect(d, "a", QRectF(0, 0, 1, 1));
        TMyShape* b = addRect(d, "b", QRectF(0, 0, 1, 1));
        TMyShape* c = addRect(d, "c", QRectF(0, 0, 1, 1));
        // With false the shape joins the selection; with true, further down, it replaces it.
        QVERIFY(d.SelectShapeByCode(c->ShapeId, false));
        QVERIFY(d.SelectShapeByCode(a->ShapeId, false));
        // The order is that of selecting, c before a, not that of the drawing.
        QCOMPARE(d.GetSelectedShapes(), (QList<TMyShape*>{c, a}));
        // With two shapes selected there is no single one to return, hence null.
        QCOMPARE(d.GetSelectedShape(), nullptr);
        QVERIFY(d.SelectShapeByCode(b->ShapeId, true));
        QCOMPARE(d.GetSelectedShape(), b);
        QVERIFY(!d.SelectShapeByCode(999, true));
        d.SelectAllShapesByLayerId(d.CurrentLayerId);
        // b was already selected and must not be counted twice.
        QCOMPARE(d.GetSelectedShapesCount(), 3);
        d.DeSelectedAllShapesByCode();
        QCOMPARE(d.GetSelectedShapesCount(), 0);
    }

    void deleteSelectedIncludesLockedAndRenumbers()
    {
        TDrawing d;
        d.CurrentLayerId = d.AddLayer("L");
        TMyShape* group = addRect(d, "g", QRectF(0, 0, 1, 1));
        TMyShape* doomed = addRect(d, "x", QRectF(0, 0, 1, 1));
        TMyShape* child = addRect(d, "c", QRectF(0, 0, 1, 1));
        // Children are listed by ShapeNo: x is 1 and c is 2, while the group itself is 0.
        group->ChildShapesNo = {1, 2};
        child->ParentShapeNo = 0;
        doomed->Locked = true;
        d.SelectShapeByCode(doomed->ShapeId, true);
        d.DeleteSelectedShapes();
        QCOMPARE(d.ShapeCount(), 2);
        QCOMPARE(d.GetSelectedShapesCount(), 0);
        QCOMPARE(child->ShapeNo, 1u);
        // x leaves the list and c moves from 2 to 1, so {1, 2} becomes {1}. Dropping x without
        // renumbering would leave 2, which no longer names a shape.
        QCOMPARE(group->ChildShapesNo, QList<qint32>{1});
        // The parent stands before the deleted shape, so its number stays 0.
        QCOMPARE(child->ParentShapeNo, 0);
    }

    void copyPasteMakesOffsetDeepCopies()
    {
        TDrawing d;
        const qint32 dent = d.AddLayer("Dent");
        const qint32 treat = d.AddLayer("Treat");
        d.CurrentLayerId = dent;
        TMyShape* tmpl = addRect(d, "f0161u", QRectF(10, 20, 5, 5));
        tmpl->UserData.AddKeyandValue("k", "v");
        // The template sits on the Dent layer while Treat is current, which shows below that a
        // paste goes to the current layer and not to that of the source.
        d.CurrentLayerId = treat;
        d.SelectShapeByCode(tmpl->ShapeId, true);
        d.Copy();
        // Changed after Copy(), so the pasted shape must still carry "v": the copy holds its own
        // user data.
        tmpl->UserData.ChangeValueByKey("k", "changed");
        QCOMPARE(d.Paste(), 1);
        TMyShape* copy = d.GetSelectedShape();
        QVERIFY(copy && copy != tmpl);
        QCOMPARE(copy->LayerID, treat);
        QCOMPARE(copy->Name, QStringLiteral("Shape%1").arg(copy->ShapeId));
        QCOMPARE(copy->ShapeId, tmpl->ShapeId + 1);
        // A paste is shifted by 4 both ways: (10, 20) becomes (14, 24).
        QCOMPARE(copy->ThePoints.first(), QPointF(14, 24));
        QCOMPARE(copy->UserData.GetValueByKey("k"), QStringLiteral("v"));
        // A second paste lands at the same place, from the shapes copied.
        d.Paste();
        QCOMPARE(d.GetSelectedShape()->ThePoints.first(), QPointF(14, 24));
        QCOMPARE(d.ShapeCount(), 3);
    }

    void moveAndSizeRefuseLockedShapes()
    {
        TDrawing d;
        d.CurrentLayerId = d.AddLayer("L");
        TMyShape* group = addRect(d, "g", QRectF(0, 0, 10, 10));
        TMyShape* child = addRect(d, "c", QRectF(2, 2, 2, 2));
        group->ChildShapesNo = {1, 0}; // a group listing itself moves once
        QVERIFY(d.Move(group, 5, -1));
        QCOMPARE(group->ThePoints.first(), QPointF(5, -1));
        // The child follows its group by the same step: (2, 2) plus (5, -1) gives (7, 1).
        QCOMPARE(child->ThePoints.first(), QPointF(7, 1));
        QCOMPARE(group->CenterPoint, QPointF(10, 4));
        group->Locked = true;
        QVERIFY(!d.Move(group, 5, 5));
        QVERIFY(!d.SizeShape(group, ShapeHandle::RightBottom, QPointF(100, 100)));
        // A refused move or resize returns false and leaves the points as they were.
        QCOMPARE(group->ThePoints.first(), QPointF(5, -1));
    }

    void handlesAndSizing_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("handlePoint");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRectF>("result");
        const QRectF r(10, 20, 40, 20); // right 50, bottom 40
        // The handle numbers are the ShapeHandle values. A corner handle moves two edges and the
        // opposite corner stays: here (50, 40) is fixed, so dragging to (0, 0) gives a 50 by 40
        // rectangle.
        QTest::newRow("LeftTop") << 0 << QPointF(10, 20) << QPointF(0, 0) << QRectF(0, 0, 50, 40);
        QTest::newRow("RightTop") << 1 << QPointF(50, 20) << QPointF(60, 10) << QRectF(10, 10, 50, 30);
        QTest::newRow("RightBottom") << 2 << QPointF(50, 40) << QPointF(90, 80) << QRectF(10, 20, 80, 60);
        QTest::newRow("LeftBottom") << 3 << QPointF(10, 40) << QPointF(20, 30) << QRectF(20, 20, 30, 10);
        // A handle in the middle of an edge moves that edge alone, and 999 marks the coordinate
        // that must be ignored. Here the top goes from 20 to 0 with the bottom still at 40, so the
        // height becomes 40.
        QTest::newRow("MedTop") << 4 << QPointF(30, 20) << QPointF(999, 0) << QRectF(10, 0, 40, 40);
        QTest::newRow("RightMed") << 5 << QPointF(50, 30) << QPointF(70, 999) << QRectF(10, 20, 60, 20);
        QTest::newRow("MedBottom") << 6 << QPointF(30, 40) << QPointF(999, 60) << QRectF(10, 20, 40, 40);
        QTest::newRow("LeftMed") << 7 << QPointF(10, 30) << QPointF(30, 999) << QRectF(30, 20, 20, 20);
    }

    void handlesAndSizing()
    {
        QFETCH(int, handle);
        QFETCH(QPointF, handlePoint);
        QFETCH(QPointF, to);
        QFETCH(QRectF, result);
        TDrawing d;
        d.CurrentLayerId = d.AddLayer("L");
        TMyShape* s = addRect(d, "s", QRectF(10, 20, 40, 20));
        const auto h = static_cast<ShapeHandle>(handle);
        QCOMPARE(s->HandlePoint(h), handlePoint);
        QVERIFY(d.SizeShape(s, h, to));
        QCOMPARE(s->BoundingRect(), result);
        // The top and bottom middle handles (4 and 6) ignore the x they are dragged to and stay
        // centred; the other six end up at the x asked for.
        QCOMPARE(s->HandlePoint(h).x(), handle == 4 || handle == 6 ? result.center().x() : to.x());
        QCOMPARE(s->CenterPoint, result.center());
    }

    void sizingALineWithoutHeight()
    {
        std::unique_ptr<TMyShape> line = CreateShape(ShapeClass::Line);
        line->ThePoints = {QPointF(0, 5), QPointF(10, 5)};
        // A flat line has no height to scale, so both points move to the new y instead of being
        // stretched.
        line->SizeByHandle(ShapeHandle::MedBottom, QPointF(0, 9));
        QCOMPARE(line->ThePoints, (QList<QPointF>{QPointF(0, 9), QPointF(10, 9)}));
        line->SizeByHandle(ShapeHandle::RightMed, QPointF(20, 0));
        // The width can be scaled: the right end goes from 10 to 20, and the y of 0 is ignored.
        QCOMPARE(line->ThePoints.last(), QPointF(20, 9));
        std::unique_ptr<TMyShape> empty = CreateShape(ShapeClass::Polygon);
        empty->SizeByHandle(ShapeHandle::LeftTop, QPointF(3, 3)); // no points: nothing to do
        QVERIFY(empty->BoundingRect().isNull());
    }

    void fontSizeDecidesHeight()
    {
        TFontData f;
        f.setSize(12);
        // The height is the negated size times PixelsPerInch over 72: 12 * 96 / 72 is 16, so -16.
        // At 120, size 9 gives -15.
        QCOMPARE(f.Height, -16);
        // setSize() works with the resolution in force at that moment, so PixelsPerInch is set
        // before it.
        f.PixelsPerInch = 120;
        f.setSize(9);
        QCOMPARE(f.Height, -15);
        // Halves round away from zero, on either side.
        f.PixelsPerInch = 12;
        f.setSize(3); // 0.5
        QCOMPARE(f.Height, -1);
        f.setSize(-3);
        QCOMPARE(f.Height, 1);
        f.setSize(9); // 1.5
        QCOMPARE(f.Height, -2);
        // A negative resolution flips the sign: 5 * -100 / 72 is about -6.94, which rounds to -7
        // and is negated to 7.
        f.PixelsPerInch = -100;
        f.setSize(5); // -6.94
        QCOMPARE(f.Height, 7);
        f.PixelsPerInch = 0;
        f.setSize(9); // no crash on a nonsense resolution
        f.PixelsPerInch = std::numeric_limits<qint32>::max();
        // The product is far outside 32 bits. A negative size gives a positive height, so it stops
        // at the largest value, and the call after it stops at the smallest.
        f.setSize(std::numeric_limits<qint32>::min()); // the height is clamped, not overflowed
        QCOMPARE(f.Height, std::numeric_limits<qint32>::max());
        f.setSize(std::numeric_limits<qint32>::max());
        QCOMPARE(f.Height, std::numeric_limits<qint32>::min());
    }

    void pictureFromImage()
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(QColor(1, 2, 3));
        // One odd pixel in the last column and last row would show up rows stored in the wrong
        // order or read with the wrong padding.
        image.setPixelColor(2, 1, QColor(200, 100, 50));
        const TPicture p = TPicture::fromImage(image);
        QCOMPARE(p.bitsPerPixel(), 24);
        // 54 bytes are the file and info headers (14 + 40). A row of 3 pixels takes 9 bytes,
        // padded to 12, and there are 2 rows.
        QCOMPARE(p.bmpBytes().size(), 54 + 12 * 2); // rows padded to 4 bytes
        // Reading the bytes back gives an optional, which must be checked before the pixels are
        // read through it.
        const auto checked = TPicture::fromBmpBytes(p.bmpBytes().toByteArray());
        QVERIFY(checked.has_value());
        QCOMPARE(checked->image().pixelColor(2, 1), QColor(200, 100, 50));
        QCOMPARE(checked->image().pixelColor(0, 0), QColor(1, 2, 3));
        QVERIFY(TPicture::fromImage(QImage()).isEmpty());
    }
};

// Runs with a QCoreApplication, so nothing here may need a widget or a pixmap; QImage works
// without a GUI application.
QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
