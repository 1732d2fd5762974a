/*
 * Loads a small hand-built drawing for each entry of kVersions and for an unknown version, and
 * checks every gated field for either its stored value or its default. The same Gates object
 * decides which bytes are written and which values are expected, so a row needs nothing but the
 * version name. The fields carry no labels, so a gate that the loader judges differently shifts
 * everything read after it, and the mismatch may show far from its cause. The text tail has its
 * own test with a drawing of one shape.
 */
#include "chart/drawingfile/DrawingFile.h"
#include "tests/chart/drawingfile/FixtureBuilder.h"

#include <QtTest>

using namespace fixture;

// Every version's gates, on a hand-built file of two shapes: a link line and an image.
class TestVersions : public QObject
{
    Q_OBJECT

private:
    // Builds the bytes in the order the loader reads them: header, drawing block, layers, current
    // layer, shape count, then one record per shape. Apart from names, ids and numbers, the shapes
    // keep the values of a default Base, which lets gates() compare them with a fresh Base.
    static QByteArray twoShapeFile(const QString& version)
    {
        const Gates g(version);
        Bytes b;
        header(b, version);
        drawingBlock(b, g);
        // The gap between ids 1 and 5 matters: the next layer id must be 6, one past the highest,
        // where counting layers would give 3.
        layers(b, {{"Dent", 1}, {"Treat", 5}});
        b.i32(5);  // current layer
        b.i32(2);  // shapes
        Base link;
        link.name = "Link1";
        b.fixed("TMyLinkLine", 16);
        baseRecord(b, g, link);
        b.i32(45).u8(12).u8(3).u8(2);           // line tail
        b.i32(0).i32(1).i32(1).i32(2);          // link-line tail
        if (g.linkStyle())
            b.u8(1);
        Base image;
        image.name = "Img1";
        // With ids 7 and 9 the next shape id must be 10, which neither the count of shapes nor the
        // first id would lead to.
        image.shapeId = 9;
        image.shapeNo = 1;
        b.fixed("TMyImage", 16);
        baseRecord(b, g, image);
        b.picture(bmp24(3, 2));
        if (g.imageAdjust())
            b.i32(200).i32(7).u8(1).u8(1).u8(1);
        // The mode is stored as 0x101 and expected as 1, so anything above the low byte has to be
        // dropped.
        if (g.imageTransparency())
            b.i32(0x00FF00FF).i32(0x101);
        return b.data;
    }

private slots:
    void gates_data()
    {
        QTest::addColumn<QString>("version");
        for (const QString& v : kVersions)
            QTest::newRow(qPrintable(v)) << v;
        // An unknown version must still load and keep its name; its fields follow whatever Gates
        // answers for it.
        QTest::newRow("unknown") << QStringLiteral("XP.z");
    }

    void gates()
    {
        QFETCH(QString, version);
        const Gates g(version);
        const Base expected;
        // Supplies the expected value for fields that a version does not store.
        const TShapeDefaults defaults;
        TDrawing drawing;
        DrawingLoadReport report;
        QVERIFY2(DrawingFile::LoadFromBytes(drawing, twoShapeFile(version), &report), qPrintable(report.error));

        QCOMPARE(drawing.DiskFileVersion, version);
        QCOMPARE(drawing.Width, 640);
        QCOMPARE(drawing.BkBitmapMode, quint8(2));
        QCOMPARE(drawing.Ratio, 2.5);
        QCOMPARE(drawing.Tag, g.drawingTag() ? 77 : 0);
        QCOMPARE(drawing.UserData.GetCount(), g.drawingTag() ? 1 : 0);
        if (g.drawingTag())
            QCOMPARE(drawing.UserData.GetValueByKey("dk"), QStringLiteral("dv"));
        QCOMPARE(drawing.Layers.size(), 2);
        QCOMPARE(drawing.CurrentLayerId, 5);
        QCOMPARE(drawing.NextLayerId, 6);
        QCOMPARE(drawing.NextShapeId, 10u);
        QCOMPARE(drawing.ShapeCount(), 2);

        for (int i = 0; i < 2; ++i) {
            const TMyShape& s = *drawing.ShapeAt(i);
            QCOMPARE(s.ShapeId, i == 0 ? 7u : 9u);
            QCOMPARE(s.LayerID, 1);
            QCOMPARE(s.ParentShapeNo, 3);
            QCOMPARE(s.ChildShapesNo, expected.children);
            QCOMPARE(s.ThePoints.size(), 2);
            // Coordinates are kept in either number format. The centre is the middle of the two
            // points: (1.5 + 10.25) / 2 = 5.875 across and (2.5 + 20.75) / 2 = 11.625 down.
            if (g.singlePoints() || g.extendedPoints()) {
                QCOMPARE(s.ThePoints, expected.points);
                QCOMPARE(s.LinkPoints, expected.linkPoints);
                QCOMPARE(s.CenterPoint, QPointF((1.5 + 10.25) / 2, (2.5 + 20.75) / 2));
            } else {
                // Without stored coordinates the number of points still holds: two points, both at
                // the origin.
                QCOMPARE(s.ThePoints, QList<QPointF>(2, QPointF(0, 0)));
            }
            if (g.singlePoints() || g.extendedPoints()) {
                QCOMPARE(s.TextOutPoint, expected.textOut);
                QCOMPARE(s.Tag, expected.tag);
                QCOMPARE(s.Angle, expected.angle);
            } else {
                // One group of versions stores the text position but neither tag nor angle, so it
                // is checked apart from the points.
                QCOMPARE(s.TextOutPoint, g.pointOnlyExtended() ? expected.textOut : QPointF());
                QCOMPARE(s.Tag, 0);
                QCOMPARE(s.Angle, 0.0f);
            }
            QCOMPARE(s.Brush.Color, expected.brushColor);
            QCOMPARE(s.Brush.Style, expected.brushStyle);
            QCOMPARE(s.Caption, QStringLiteral("Cap"));
            QCOMPARE(s.ColorEnd, expected.colorEnd);
            QCOMPARE(s.Font.Name, QStringLiteral("Arial"));
            QCOMPARE(s.Font.Size, 15);
            // 15 * 96 / 72 = 20. The stored 120 pixels per inch is kept as a property but must not
            // enter the height, which would then be -25.
            QCOMPARE(s.Font.Height, -20); // the size at 96 pixels per inch decides it
            QCOMPARE(s.Font.PixelsPerInch, 120);
            QCOMPARE(s.Font.Style, quint8(5));
            QCOMPARE(s.GradientStyle, quint8(9));
            QCOMPARE(s.Info, QStringLiteral("Info"));
            QCOMPARE(s.Pen.Width, 3);
            QCOMPARE(s.UserData.GetCount(), g.userData() ? 2 : 0);
            if (g.userData())
                QCOMPARE(s.UserData.GetValueByKey("k"), QStringLiteral("v"));
            // The fixture stores the shape as hidden and flipped, the reverse of the defaults, so
            // stored and default values cannot be mistaken for each other.
            QCOMPARE(s.Visible, !g.flips());
            QCOMPARE(s.IsFlipHorz, g.flips());
            QCOMPARE(s.MultiInfo, g.multiInfo() ? QStringList({"a", "b"}) : QStringList());
            QCOMPARE(s.MultiInfoAlignment, quint8(g.multiInfo() ? 2 : 0));
            QCOMPARE(s.LogHeight, g.logLocked() ? 33 : 10);
            QCOMPARE(s.LogWidth, g.logLocked() ? 44 : 10);
            QCOMPARE(s.Locked, g.logLocked());
            QCOMPARE(s.PenStyleEndCapType, g.penCaps() ? quint8(2) : defaults.PenStyleEndCapType);
            QCOMPARE(s.HotShow, g.penCaps() ? false : defaults.HotShow);
        }

        // The cast succeeds only if the class name in the record produced the right class, and it
        // gives access to the fields of the tail.
        const auto* link = dynamic_cast<const TMyLinkLine*>(drawing.ShapeAt(0));
        QVERIFY(link);
        QCOMPARE(link->Name, QStringLiteral("Link1"));
        QCOMPARE(link->ArrowAngle, 45);
        QCOMPARE(link->ArrowStyle, quint8(2));
        QCOMPARE(link->EndSpPtId, 2);
        QCOMPARE(link->LinkLineDrawStyle, g.linkStyle() ? quint8(1) : defaults.LinkLineDrawStyle);

        const auto* image = dynamic_cast<const TMyImage*>(drawing.ShapeAt(1));
        QVERIFY(image);
        QCOMPARE(image->Bitmap.width(), 3);
        QCOMPARE(image->Bitmap.image().size(), QSize(3, 2));
        QCOMPARE(image->Brightness, g.imageAdjust() ? 200 : 0);
        QCOMPARE(image->GrayScale, g.imageAdjust());
        QCOMPARE(image->TransparentColor, g.imageTransparency() ? 0x00FF00FF : 0x20000000);
        QCOMPARE(image->TransparentMode, quint8(g.imageTransparency() ? 1 : 0));
    }

    // The text tail gains its lines and alignments with "XP.a".
    void textTail_data()
    {
        // The last version without the extra fields and the first one with them, to pin the gate
        // from both sides.
        QTest::addColumn<QString>("version");
        QTest::newRow("XP.9") << QStringLiteral("XP.9");
        QTest::newRow("XP.a") << QStringLiteral("XP.a");
    }

    void textTail()
    {
        QFETCH(QString, version);
        const Gates g(version);
        Bytes b;
        header(b, version);
        drawingBlock(b, g);
        layers(b, {{"L", 1}});
        b.i32(1).i32(1);
        b.fixed("TMyText", 16);
        Base base;
        baseRecord(b, g, base);
        b.u8(1).u8(0);
        // The stored alignments 2 and 0 differ from the defaults 1 and 2, and word wrap is stored
        // as on, so each loaded value can be told from a default.
        if (g.textExtra())
            b.i32(2).str("one").str("two").u8(2).u8(0).u8(1);
        TDrawing drawing;
        QVERIFY(DrawingFile::LoadFromBytes(drawing, b.data));
        const auto* text = dynamic_cast<const TMyText*>(drawing.ShapeAt(0));
        QVERIFY(text);
        QVERIFY(text->IsBorder);
        QVERIFY(!text->IsSolid);
        QCOMPARE(text->Lines, g.textExtra() ? QStringList({"one", "two"}) : QStringList());
        QCOMPARE(text->VAlignment, quint8(g.textExtra() ? 2 : 1));
        QCOMPARE(text->HAlignment, quint8(g.textExtra() ? 0 : 2));
        QCOMPARE(text->WordWrap, g.textExtra());
    }
};

QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
