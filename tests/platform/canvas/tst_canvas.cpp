/*
 * Drives a TMyCAD with simulated mouse events and direct calls, then checks selection, dragging,
 * resizing, layer visibility and painted pixels. Most tests start from makeCanvas, which gives
 * three red squares at zoom 2; the painting tests with their own contents fill a bare canvas
 * instead. Positions are written in drawing units and pass through widgetPos before they reach the
 * mouse functions or a grabbed image. Images from PrintPreview are sampled directly, in drawing
 * units times the scale given.
 */
#include "platform/canvas/TMyCAD.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Corners are given in drawing units. The colour keeps red in its low byte, so the default
// 0x0000FF paints red and 0xFF0000 paints blue.
TMyShape* addRect(TDrawing& d, const QString& name, QRectF r, qint32 layer, qint32 brushColor = 0x0000FF,
                  quint8 brushStyle = TBrushStyle::bsSolid)
{
    auto shape = d.CreateShape(ShapeClass::Rectangle);
    shape->ThePoints = {r.topLeft(), r.bottomRight()};
    shape->Brush.Color = brushColor;
    shape->Brush.Style = brushStyle;
    // AddNewShape takes no layer argument, so the layer has to be made current before the call. It
    // stays current afterwards.
    d.CurrentLayerId = layer;
    // The shape is moved into the drawing here, so from now on it can be reached only through the
    // returned pointer.
    TMyShape* placed = d.AddNewShape(std::move(shape));
    placed->Name = name;
    return placed;
}

QPoint widgetPos(const TMyCAD& cad, QPointF drawingPoint)
{
    // Rounds to the nearest whole pixel, since mouse events and pixel lookups need integers. At
    // zoom 2 the point (30, 30) becomes pixel (60, 60).
    return cad.toWidget(drawingPoint).toPoint();
}
} // namespace

class TestCanvas : public QObject
{
    Q_OBJECT

private:
    // Squares A, B and C are 40 units wide with gaps of 60 between them, so a click in the middle
    // of one cannot touch another. Their centres are (30, 30), (130, 30) and (230, 30).
    std::unique_ptr<TMyCAD> makeCanvas()
    {
        auto cad = std::make_unique<TMyCAD>();
        TDrawing& d = cad->drawing();
        d.Width = 300;
        d.Height = 100;
        const qint32 dent = d.AddLayer(QStringLiteral("Dent"));
        d.AddLayer(QStringLiteral("Edit"));
        addRect(d, QStringLiteral("A"), QRectF(10, 10, 40, 40), dent);
        addRect(d, QStringLiteral("B"), QRectF(110, 10, 40, 40), dent);
        addRect(d, QStringLiteral("C"), QRectF(210, 10, 40, 40), dent);
        // 300 x 100 units at zoom 2 fill exactly 600 x 200 pixels, so every shape lies inside the
        // widget and can be clicked.
        cad->resize(600, 200);
        cad->setZoom(2.0);
        return cad;
    }

private slots:
    // A picture lying exactly over another (a milk tooth over its permanent tooth): the first click
    // takes the one shown on top, the next click the one beneath, then the top one again; a shape
    // outside the stack (a treatment) is never taken by the round, and a hidden one never at all.
    void clicksReachEveryShapeOfAStack()
    {
        auto cad = makeCanvas();
        TDrawing& d = cad->drawing();
        const qint32 dent = d.GetLayerIdByName(QStringLiteral("Dent"));
        addRect(d, QStringLiteral("D14"), QRectF(10, 60, 30, 30), dent);
        // Same rectangle as D14 but added later, which puts it on top. The clear treat1 is added
        // last and covers both.
        addRect(d, QStringLiteral("D54"), QRectF(10, 60, 30, 30), dent);
        addRect(d, QStringLiteral("treat1"), QRectF(0, 50, 50, 50), dent, 0x0000FF, TBrushStyle::bsClear);
        // (25, 75) is the centre of all three rectangles, so one position serves for every click.
        const QPoint middle = widgetPos(*cad, {25, 75});
        // Gives an empty string when GetSelectedShape returns null, which happens with several
        // shapes selected as well as with none.
        const auto selected = [&cad] { return cad->GetSelectedShape() ? cad->GetSelectedShape()->Name : QString(); };

        // Without a filter the top shape under the mouse is taken every time.
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
        QCOMPARE(selected(), QStringLiteral("treat1"));
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
        QCOMPARE(selected(), QStringLiteral("treat1"));

        d.GetShapeByName(QStringLiteral("treat1"))->Visible = false;
        cad->setStackedClickFilter([](const TMyShape& s) { return s.Name.startsWith(QLatin1Char('D')); });
        QStringList taken;
        // Two shapes pass the filter, so the third click shows that the round starts again at the
        // top.
        for (int click = 0; click < 3; ++click) {
            QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
            taken << selected();
        }
        QCOMPARE(taken, (QStringList{"D54", "D14", "D54"}));

        // The treatment over both is not part of the round.
        d.GetShapeByName(QStringLiteral("treat1"))->Visible = true;
        // Drops the selection left by the loop, so that treat1 has to be picked from a fresh
        // start.
        cad->DeSelectedAllShapesByCode();
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
        // A second click at the same spot would step on to D54 if treat1 took part in the round;
        // its name does not begin with D, so it stays selected.
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
        QCOMPARE(selected(), QStringLiteral("treat1"));

        // A hidden picture is never reached: the one shown stays.
        d.GetShapeByName(QStringLiteral("treat1"))->Visible = false;
        d.GetShapeByName(QStringLiteral("D54"))->Visible = false;
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
        // With D54 hidden, D14 is the only candidate left, and a repeated click must come back to
        // it rather than select nothing.
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, middle);
        QCOMPARE(selected(), QStringLiteral("D14"));
    }

    void selectionKeepsTheOrderOfClicks()
    {
        auto cad = makeCanvas();
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {30, 30}));
        // Shift and Control both add to the selection. C is clicked before B so that the click
        // order differs from the order in which the shapes were added and from left to right.
        QTest::mouseClick(cad.get(), Qt::LeftButton, Qt::ShiftModifier, widgetPos(*cad, {230, 30}));
        QTest::mouseClick(cad.get(), Qt::LeftButton, Qt::ControlModifier, widgetPos(*cad, {130, 30}));
        QStringList names;
        for (TMyShape* s : cad->GetSelectedShapes())
            names << s->Name;
        QCOMPARE(names, (QStringList{"A", "C", "B"}));
        QVERIFY(cad->GetSelectedShape() == nullptr); // more than one selected

        // Shift on a shape that is already selected takes it out again, and the others keep their
        // order.
        QTest::mouseClick(cad.get(), Qt::LeftButton, Qt::ShiftModifier, widgetPos(*cad, {230, 30}));
        names.clear();
        for (TMyShape* s : cad->GetSelectedShapes())
            names << s->Name;
        QCOMPARE(names, (QStringList{"A", "B"}));

        // A plain click on one of several selected shapes reduces the selection to that shape;
        // GetSelectedShape would return null if A were still selected.
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {130, 30}));
        QCOMPARE(cad->GetSelectedShape()->Name, QStringLiteral("B"));
    }

    void lockedShapeIsSelectedButNotDragged()
    {
        auto cad = makeCanvas();
        TMyShape* a = cad->GetShapeByName(QStringLiteral("A"));
        // The lock has to stop both ways of moving: the mouse drag and the direct Move call, which
        // reports the refusal by returning false.
        a->Locked = true;
        const QRectF before = a->BoundingRect();
        QTest::mousePress(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {30, 30}));
        QTest::mouseMove(cad.get(), widgetPos(*cad, {60, 60}));
        QTest::mouseRelease(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {60, 60}));
        QCOMPARE(cad->GetSelectedShape(), a);
        QCOMPARE(a->BoundingRect(), before);
        QVERIFY(!cad->Move(a, 5, 5));
        QCOMPARE(a->BoundingRect(), before);
    }

    void unlockedShapeIsDraggedInDrawingUnits()
    {
        auto cad = makeCanvas();
        TMyShape* b = cad->GetShapeByName(QStringLiteral("B"));
        QSignalSpy dragged(cad.get(), &TMyCAD::shapesDragged);
        QTest::mousePress(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {130, 30}));
        QTest::mouseMove(cad.get(), widgetPos(*cad, {140, 35}));
        // The pointer travels 20 by 10 pixels, which at zoom 2 is 10 by 5 units, so the corner
        // goes from (110, 10) to (120, 15). Press, move and release together raise one signal.
        QTest::mouseRelease(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {140, 35}));
        QCOMPARE(b->BoundingRect().topLeft(), QPointF(120, 15));
        QCOMPARE(dragged.count(), 1);
    }

    void hiddenLayerIsNeitherHitNorPainted()
    {
        auto cad = makeCanvas();
        TDrawing& d = cad->drawing();
        TMyShape* hidden = addRect(d, QStringLiteral("H"), QRectF(10, 60, 30, 30), d.GetLayerIdByName("Edit"));
        // Confirms that the shape can be hit while its layer is shown; without this the null
        // result below would prove nothing.
        QVERIFY(cad->shapeAt({20, 70}) == hidden);
        cad->InVisibleLayerByName(QStringLiteral("Edit"));
        QVERIFY(cad->shapeAt({20, 70}) == nullptr);
        const QImage shown = cad->grab().toImage();
        QCOMPARE(shown.pixelColor(widgetPos(*cad, {25, 75})), QColor(Qt::white));
        // Square A on the visible layer must still be red, which shows that the white pixel above
        // comes from the hidden layer and not from an empty picture.
        QCOMPARE(shown.pixelColor(widgetPos(*cad, {30, 30})), QColor(Qt::red));
    }

    void resizeByHandleRaisesTheEventButSizeShapeDoesNot()
    {
        auto cad = makeCanvas();
        TMyShape* c = cad->GetShapeByName(QStringLiteral("C"));
        QSignalSpy finished(cad.get(), &TMyCAD::shapeResizeFinished);
        // Moves the corner of C from (250, 50) to (260, 60) in code. This must not raise the
        // signal, which is kept for resizing by mouse.
        QVERIFY(cad->SizeShape(c, 2, QPointF(260, 60))); // RightBottom
        QCOMPARE(finished.count(), 0);
        // The returned point is in drawing units although the canvas is at zoom 2.
        QCOMPARE(cad->GetPointInZoom(*c, 2), QPointF(260, 60));

        // C is selected first, then pressed exactly on the corner that SizeShape has just placed,
        // so the drag takes the handle.
        QTest::mouseClick(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {230, 30}));
        QTest::mousePress(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {260, 60}));
        QTest::mouseMove(cad.get(), widgetPos(*cad, {270, 80}));
        QTest::mouseRelease(cad.get(), Qt::LeftButton, {}, widgetPos(*cad, {270, 80}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(cad->GetPointInZoom(*c, 2), QPointF(270, 80));
        // The opposite corner has not moved, so the drag resized the shape instead of shifting it.
        QCOMPARE(cad->GetPointInZoom(*c, 0), QPointF(210, 10));
    }

    void mouseUpReportsDrawingUnits()
    {
        auto cad = makeCanvas();
        QSignalSpy up(cad.get(), &TMyCAD::mouseUp);
        // Given in widget pixels on purpose: (100, 60) divided by zoom 2 is (50, 30). That point
        // lies on the right edge of A, which counts as a hit.
        QTest::mouseClick(cad.get(), Qt::RightButton, {}, QPoint(100, 60));
        QCOMPARE(up.count(), 1);
        // Argument 0 of the signal is the button and argument 2 the position.
        QCOMPARE(up.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
        QCOMPARE(up.at(0).at(2).toPointF(), QPointF(50, 30));
        QCOMPARE(cad->GetSelectedShape()->Name, QStringLiteral("A")); // the button selects too
    }

    void brushStyleOutsideTheListCountsAsClear_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("centre");
        QTest::newRow("solid") << int(TBrushStyle::bsSolid) << QColor(Qt::red);
        QTest::newRow("clear") << int(TBrushStyle::bsClear) << QColor(Qt::white);
        QTest::newRow("outside") << 9 << QColor(Qt::white);
        // The largest value a quint8 can hold, so the cast in the test keeps it unchanged.
        QTest::newRow("outside 255") << 255 << QColor(Qt::white);
    }
    void brushStyleOutsideTheListCountsAsClear()
    {
        QFETCH(int, style);
        QFETCH(QColor, centre);
        TMyCAD cad;
        TDrawing& d = cad.drawing();
        d.Width = 100;
        d.Height = 100;
        const qint32 layer = d.AddLayer(QStringLiteral("L"));
        addRect(d, QStringLiteral("R"), QRectF(10, 10, 80, 80), layer, 0x0000FF, quint8(style));
        // At scale 1.0 one unit is one pixel, so (50, 50) is the middle of the square, well away
        // from its outline. White there is the paper showing through.
        const QImage image = cad.PrintPreview({layer}, 1.0);
        QCOMPARE(image.pixelColor(50, 50), centre);
    }

    void imageBrightnessDims()
    {
        TMyCAD cad;
        TDrawing& d = cad.drawing();
        d.Width = 40;
        d.Height = 20;
        const qint32 layer = d.AddLayer(QStringLiteral("Dent"));
        d.CurrentLayerId = layer;
        QImage black(10, 10, QImage::Format_RGB32);
        black.fill(Qt::black);
        // Places two black pictures side by side: the first spans x 0 to 20 with Brightness 0, the
        // second x 20 to 40 with Brightness 200. The samples at x 10 and 30 hit their middles.
        for (int i = 0; i < 2; ++i) {
            auto shape = d.CreateShape(ShapeClass::Image);
            // The cast holds because the shape was created as ShapeClass::Image. The fields are
            // filled before the shape is moved into the drawing.
            auto* image = static_cast<TMyImage*>(shape.get());
            image->Bitmap = TPicture::fromImage(black);
            image->Brightness = i == 0 ? 0 : 200;
            image->ThePoints = {QPointF(i * 20, 0), QPointF(i * 20 + 20, 20)};
            d.AddNewShape(std::move(shape));
        }
        const QImage out = cad.PrintPreview({layer}, 1.0);
        QCOMPARE(out.pixelColor(10, 10), QColor(Qt::black));
        // Checked as a lower limit, so the exact result of the blending is left open.
        QVERIFY(out.pixelColor(30, 10).red() >= 190); // dimmed towards white
    }

    void printPreviewDrawsOnlyTheChosenLayers()
    {
        auto cad = makeCanvas();
        TDrawing& d = cad->drawing();
        addRect(d, QStringLiteral("E"), QRectF(10, 60, 30, 30), d.GetLayerIdByName("Edit"), 0xFF0000);
        const QImage dentOnly = cad->PrintPreview({d.GetLayerIdByName("Dent")}, 1.0);
        QCOMPARE(dentOnly.size(), QSize(300, 100));
        QCOMPARE(dentOnly.pixelColor(30, 30), QColor(Qt::red));
        // This is the middle of E, which lies on the Edit layer and so must be missing here.
        QCOMPARE(dentOnly.pixelColor(25, 75), QColor(Qt::white));
        const QImage both = cad->PrintPreview({d.GetLayerIdByName("Dent"), d.GetLayerIdByName("Edit")}, 0.5);
        QCOMPARE(both.size(), QSize(150, 50));
        // The middle of E at half scale: (25, 75) becomes (12.5, 37.5), taken as pixel (12, 37).
        QCOMPARE(both.pixelColor(12, 37), QColor(Qt::blue));
    }

    void loadFromFileFailureLeavesAnEmptyDrawing()
    {
        auto cad = makeCanvas();
        QVERIFY(!cad->LoadFromFile(QStringLiteral("/nonexistent/Data.idx"))); // no loader set
        // The three squares from makeCanvas are gone too: a failed load does not keep the earlier
        // drawing.
        QCOMPARE(cad->drawing().ShapeCount(), 0);
        cad->setFileLoader([](const QString&, TDrawing& into) {
            into.AddLayer(QStringLiteral("Treat"));
            return true;
        });
        QVERIFY(cad->LoadFromFile(QStringLiteral("x")));
        QCOMPARE(cad->GetLayerIdByName(QStringLiteral("Treat")) >= 0, true);
        // The zoom set in makeCanvas survives both the failed and the successful load.
        QCOMPARE(cad->Zoom(), 2.0);
    }
};

// Supplies a main with a full QApplication, which the widget under test needs.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
