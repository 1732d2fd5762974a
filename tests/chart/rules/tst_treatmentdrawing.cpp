/*
 * Places treatments on a chart drawing and checks the shapes that result: their position, colour,
 * caption, name and layer. Before each test a fresh copy of the generated template is loaded into
 * m_d, so changes to tags, visibility or shapes do not carry over. One path turns a selection into
 * teeth with toothList, draws copies with place, then either names them after a saved row or
 * removes them. The other path, redraw, rebuilds the copies from stored rows. The render slot
 * works on a drawing of its own and writes a picture only when asked.
 */
#include "chart/rules/ChartRules.h"
#include "chart/rules/TreatmentDrawing.h"

#include "chart/drawingfile/DrawingFile.h"
#include "platform/canvas/TMyCAD.h"

#include <QTest>

// Treatments placed and redrawn on the chart template drawing that the build generates.
class TestTreatmentDrawing : public QObject
{
    Q_OBJECT

    std::unique_ptr<TDrawing> m_d;

    TMyShape* shape(const QString& name) { return m_d->GetShapeByName(name); }
    // Keeps the order of the numbers given: teeth({14, 13}) yields D14, then D13. The range tests
    // compare whole lists, so order counts there.
    QList<TMyShape*> teeth(const QList<int>& numbers)
    {
        QList<TMyShape*> list;
        for (int n : numbers)
            list << shape(QStringLiteral("D%1").arg(n));
        return list;
    }
    // Treatment copies go on the Treat layer, and the template is expected to have none there, so
    // this number is the count of copies drawn so far.
    int treatShapes() { return int(m_d->GetShapesByLayerId(m_d->GetLayerIdByName("Treat")).size()); }

private slots:
    // Qt Test calls init before each test slot. If loading fails here, the slot itself is not run.
    void init()
    {
        m_d = std::make_unique<TDrawing>();
        QVERIFY(DrawingFile::LoadFromFile(*m_d, QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx")));
    }

    void fillingOnTwoTeethUsesTheMaskTemplate()
    {
        // place has no argument for these parts, so the choice is made in the drawing itself by
        // tagging the shapes before the call.
        shape("am")->Tag = 1;
        shape("ad")->Tag = 1;
        auto p = TreatmentDrawing::place(*m_d, teeth({15, 16}), "a0", QVariant(), 0, QDate(2026, 3, 1), "Composite");
        QCOMPARE(p.dentName, QStringLiteral("15-16-"));
        QCOMPARE(p.dentCount, 2);
        QCOMPARE(p.copies.size(), 2);
        QVERIFY(p.missingTemplates.isEmpty());
        const QRectF tooth = shape("D16")->BoundingRect();
        // Copies follow the order of the teeth passed in, so index 1 belongs to D16, the second
        // tooth.
        const QRectF filling = p.copies.at(1)->BoundingRect();
        // Y grows downwards in the drawing, so a top equal to the tooth's bottom puts the filling
        // directly beneath it.
        QCOMPARE(filling.top(), tooth.bottom()); // under the upper tooth
        QCOMPARE(filling.left(), tooth.left());
        QCOMPARE(p.copies.at(1)->LayerID, m_d->GetLayerIdByName("Treat"));
        QCOMPARE(p.copies.at(1)->ColorEnd, 255); // null item colour draws red
        QCOMPARE(p.copies.at(1)->Pen.Color, 255); // status 0
        QVERIFY(p.copies.at(1)->Locked);
        QCOMPARE(p.copies.at(1)->Caption, QStringLiteral("01/03/2026-Composite"));
    }

    void milkTeethAreTreatedOnTheirOwnShapes()
    {
        // Milk teeth have to be switched on here, as the chart shows them only where one stands.
        shape("D54")->Visible = true;
        shape("D74")->Visible = true;
        auto p = TreatmentDrawing::place(*m_d, teeth({54, 74}), "j4", 33023, 0, QDate(2026, 3, 1), "Milk filling");
        QCOMPARE(p.dentCount, 2);
        QCOMPARE(p.dentName, QStringLiteral("54-74-"));
        QCOMPARE(p.copies.size(), 2);
        // Left and right must match the tooth exactly, while the height is checked only for
        // staying on the proper side of it.
        QCOMPARE(p.copies.at(0)->BoundingRect().left(), shape("D54")->BoundingRect().left());
        QCOMPARE(p.copies.at(0)->BoundingRect().right(), shape("D54")->BoundingRect().right());
        QVERIFY(p.copies.at(0)->BoundingRect().bottom() <= shape("D54")->BoundingRect().bottom()); // the upper side
        QVERIFY(p.copies.at(1)->BoundingRect().top() >= shape("D74")->BoundingRect().top());       // the lower side
        // A root canal of a milk tooth takes the template of its permanent tooth.
        auto canal = TreatmentDrawing::place(*m_d, teeth({85}), "f0", 0, 0, QDate(2026, 3, 1), "Pulpotomy");
        QVERIFY(canal.missingTemplates.isEmpty());
        // The recorded name keeps the milk number 85, even though the template is chosen by the
        // permanent tooth.
        QCOMPARE(canal.dentName, QStringLiteral("85-"));
    }

    void shapesThatAreNoToothDrawNothing()
    {
        auto p = TreatmentDrawing::place(*m_d, {shape("am"), shape("i16")}, "c0", 4227327, 0, QDate(2026, 3, 1), "Crown");
        QCOMPARE(p.dentCount, 0);
        QVERIFY(p.dentName.isEmpty());
        QCOMPARE(treatShapes(), 0);
    }

    void aRangeTakesTheMilkToothWhereOneStands()
    {
        shape("D52")->Visible = true;
        // With D52 visible, the range 11 to 13 takes it in place of D12. The result runs from 13
        // down to 11, as the teeth stand on the chart, not in the order of the two limits.
        const auto list = TreatmentDrawing::toothList(*m_d, teeth({11}), "c0", true, 11, 13);
        QCOMPARE(list, (QList<TMyShape*>{shape("D13"), shape("D52"), shape("D11")}));
    }

    void missingTemplateIsReportedAndTheRestDrawn()
    {
        m_d->DeleteShape(shape("c0d"));
        // Tooth 14 is in the upper jaw and 46 in the lower. Only 46 needs the deleted c0d, so it
        // is left out of dentName and the crown on 14 is still drawn.
        auto p = TreatmentDrawing::place(*m_d, teeth({14, 46}), "c0", 4227327, 4, QDate(2026, 3, 1), "Crown");
        QCOMPARE(p.missingTemplates, QStringList{"c0d"});
        QCOMPARE(p.dentName, QStringLiteral("14-"));
        // Colours keep red in the lowest byte and green in the next: 255 is full red and 255 * 256
        // = 65280 is full green.
        QCOMPARE(p.copies.first()->Pen.Color, 65280); // status 4 is lime
        QCOMPARE(p.copies.first()->BoundingRect().left(), shape("D14")->BoundingRect().left());
        QCOMPARE(p.copies.first()->BoundingRect().right(), shape("D14")->BoundingRect().right());
    }

    void extractionDimsTheTooth()
    {
        TreatmentDrawing::place(*m_d, teeth({46}), "x1", 0, 0, QDate(2026, 3, 1), "Extraction");
        // The change is made to the tooth's own shape, not to a copy. Brightness belongs to
        // TMyImage, so the cast relies on D46 being an image.
        QCOMPARE(static_cast<TMyImage*>(shape("D46"))->Brightness, 200);
    }

    void bridgeExpandsTheRange()
    {
        // A bridge fills in the range even with the range flag false. The limits may come in
        // either order and may cross the midline: 22 to 14 gives 14, 13, 12, 11, 21, 22.
        const auto list = TreatmentDrawing::toothList(*m_d, teeth({22}), "b0", false, 22, 14);
        QCOMPARE(list, teeth({14, 13, 12, 11, 21, 22}));
        // two teeth of different arches: the selection alone
        QCOMPARE(TreatmentDrawing::toothList(*m_d, teeth({22}), "b0", false, 22, 36), teeth({22}));
        // without the range box, another item keeps the selection
        QCOMPARE(TreatmentDrawing::toothList(*m_d, teeth({22}), "c0", false, 22, 14), teeth({22}));
        // The flag makes a crown use the same range: four teeth from 14 to 11 plus 21 and 22 make
        // 6.
        QCOMPARE(TreatmentDrawing::toothList(*m_d, teeth({22}), "c0", true, 22, 14).size(), 6);
    }

    void unsavedPlacementLeavesNoShapeAndSavedOneIsNamed()
    {
        auto p = TreatmentDrawing::place(*m_d, teeth({14, 15}), "c0", 4227327, 0, QDate(2026, 3, 1), "Crown");
        QCOMPARE(treatShapes(), 2);
        // Copying a Placement copies the list of pointers, not the shapes. Naming through saved
        // therefore changes the very shapes that p removes below, and neither list should be used
        // after that.
        TreatmentDrawing::Placement saved = p;
        TreatmentDrawing::nameAfterRow(saved, 17);
        for (TMyShape* copy : saved.copies) { // every copy carries the row
            QCOMPARE(copy->Name, QStringLiteral("treat17"));
            QCOMPARE(copy->Tag, 17);
        }
        TreatmentDrawing::removeCopies(*m_d, p);
        QCOMPARE(treatShapes(), 0);
    }

    void redrawOfAMilkToothUsesItsPermanentTemplate()
    {
        TreatmentDrawing::Row row;
        row.id = 5;
        row.code = "c0";
        row.dentName = "54-";
        row.penColour = 16711680;
        // A null fill colour falls back to 255, which the ColorEnd check below expects.
        row.fillColour = QVariant();
        row.date = QDate(2026, 3, 1);
        row.sub1 = "Crown";
        row.note = "ok";
        const QStringList missing = TreatmentDrawing::redraw(*m_d, {row});
        QVERIFY(missing.isEmpty());
        // A redrawn copy is found by "treat" plus the row id, here treat5, the same naming
        // nameAfterRow gives a saved placement.
        TMyShape* copy = shape("treat5");
        QVERIFY(copy);
        QCOMPARE(copy->Tag, 5);
        QCOMPARE(copy->BoundingRect().left(), shape("D54")->BoundingRect().left());
        QCOMPARE(copy->Pen.Color, 16711680);
        QCOMPARE(copy->ColorEnd, 255);
        QCOMPARE(copy->Caption, QStringLiteral("01/03/2026-Crown ok"));
        QVERIFY(copy->Locked); // the last copy drawn
        // a second redraw replaces, not adds
        TreatmentDrawing::redraw(*m_d, {row});
        QCOMPARE(treatShapes(), 1);
    }

    void resizedSingleToothTreatmentComesBackWhereItWasStored()
    {
        TreatmentDrawing::Row row;
        row.id = 9;
        row.code = "m0";
        row.dentName = "21-";
        row.date = QDate(2026, 3, 1);
        // The row has no handles yet, so this first redraw puts the band at its default place on
        // the tooth.
        TreatmentDrawing::redraw(*m_d, {row});
        TMyShape* band = shape("treat9");
        QVERIFY(band);
        // The user drags two corners; the eight handles are stored as the chart stores them.
        band->Locked = false;
        // Both targets are worked out before the first resize, so each is measured from the
        // original box. Moving one corner by (-17, -9) and the other by (23, 31) makes it 40 wider
        // and 40 higher.
        const QPointF leftTop = band->HandlePoint(ShapeHandle::LeftTop) + QPointF(-17, -9);
        const QPointF rightBottom = band->HandlePoint(ShapeHandle::RightBottom) + QPointF(23, 31);
        m_d->SizeShape(band, ShapeHandle::LeftTop, leftTop);
        m_d->SizeShape(band, ShapeHandle::RightBottom, rightBottom);
        QList<QPointF> corners;
        // All eight handles are stored as text, but only the first four, the corners, are kept as
        // points for the later comparison. Index 0 is the left top one, as the check after the
        // loop confirms.
        for (int k = 0; k < 8; ++k) {
            const QPointF p = band->HandlePoint(static_cast<ShapeHandle>(k));
            row.handles << ChartRules::handleText(p);
            if (k < 4)
                corners << p;
        }
        QCOMPARE(corners.at(0), leftTop);
        TreatmentDrawing::redraw(*m_d, {row});
        // The second redraw replaces the old copy, so the shape is looked up again by name and
        // band is not used any more.
        TMyShape* redrawn = shape("treat9");
        QVERIFY(redrawn);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(redrawn->HandlePoint(static_cast<ShapeHandle>(k)), corners.at(k));
    }

    // Not a check: CUSPWELL_RENDER_DIR=<folder> writes a chart with a filling, a crown and a bridge.
    void render()
    {
        const QByteArray dir = qgetenv("CUSPWELL_RENDER_DIR");
        if (dir.isEmpty())
            QSKIP("set CUSPWELL_RENDER_DIR to write the picture");
        TMyCAD cad;
        // The loader must be set before LoadFromFile, since the canvas reads the drawing through
        // this callback.
        cad.setFileLoader([](const QString& path, TDrawing& into) { return DrawingFile::LoadFromFile(into, path); });
        QVERIFY(cad.LoadFromFile(QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx")));
        TDrawing& d = cad.drawing();
        d.GetShapeByName("am")->Tag = 1;
        d.GetShapeByName("au")->Tag = 1;
        // Does the same as teeth(), but on the canvas's drawing instead of m_d.
        auto pick = [&](QList<int> ns) {
            QList<TMyShape*> l;
            for (int n : ns)
                l << d.GetShapeByName(QStringLiteral("D%1").arg(n));
            return l;
        };
        TreatmentDrawing::place(d, pick({16, 36}), "a0", 65535, 0, QDate(2026, 3, 1), "Composite");
        TreatmentDrawing::place(d, pick({46}), "c0", 4227327, 2, QDate(2026, 3, 1), "Crown");
        // The bridge is selected on 24 alone, and toothList widens it to 24, 25 and 26 before
        // place draws it.
        TreatmentDrawing::place(d, TreatmentDrawing::toothList(d, pick({24}), "b0", false, 24, 26), "b0", 16744448, 0,
                                QDate(2026, 3, 1), "Bridge");
        TreatmentDrawing::place(d, pick({38}), "x1", 0, 0, QDate(2026, 3, 1), "Extraction");
        TreatmentDrawing::place(d, pick({11}), "f0", 16711935, 1, QDate(2026, 3, 1), "Root canal");
        // Sets up a milk tooth by hand: D55 is shown, while D15 is dimmed and loses its caption.
        d.GetShapeByName("D55")->Visible = true;
        static_cast<TMyImage*>(d.GetShapeByName("D15"))->Brightness = 200;
        d.GetShapeByName("D15")->CaptionShow = false;
        cad.PrintPreview({d.GetLayerIdByName("Dent"), d.GetLayerIdByName("Treat")}, 1.5)
            .save(QString::fromLocal8Bit(dir) + "/chart-treatments.png");
    }
};

// Rendering a picture needs a GUI application object, which QTEST_MAIN provides and the guiless
// variant does not.
QTEST_MAIN(TestTreatmentDrawing)
#include "tst_treatmentdrawing.moc"
