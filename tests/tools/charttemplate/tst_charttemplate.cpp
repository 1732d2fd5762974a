/*
 * Loads the generated chart drawing once and checks it from several sides: layers, teeth,
 * selectors, templates, positions and the saved form. initTestCase fills m_drawing and
 * m_fileBytes, and the check slots look shapes up in that shared pair by name. The expected names
 * and numbers come partly from ChartLayout and ChartTemplate and partly from literals written
 * here. render stands apart: it loads the same file again into its own TMyCAD and works only when
 * an environment variable asks for it.
 */
#include "tools/charttemplate/ChartLayout.h"
#include "tools/charttemplate/ChartTemplate.h"

#include "chart/drawingfile/DrawingFile.h"
#include "platform/canvas/TMyCAD.h"

#include <QFile>
#include <QTest>

// The generated chart template holds every name, layer, tag, class and visibility the chart relies on.
class TestChartTemplate : public QObject
{
    Q_OBJECT

    TDrawing m_drawing;
    // Kept beside the parsed drawing as the reference for savingAgainGivesTheSameBytes.
    QByteArray m_fileBytes;

private slots:
    void initTestCase()
    {
        const QString path = QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx");
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        m_fileBytes = file.readAll();
        // Parses the bytes just read instead of reopening the path, so the drawing and m_fileBytes
        // come from the same content. Qt Test runs no test slot when this one fails.
        QVERIFY(DrawingFile::LoadFromBytes(m_drawing, m_fileBytes));
    }

    void layers()
    {
        const LayerRec* dent = m_drawing.GetLayerByName(QStringLiteral("Dent"));
        const LayerRec* treat = m_drawing.GetLayerByName(QStringLiteral("Treat"));
        const LayerRec* edit = m_drawing.GetLayerByName(QStringLiteral("Edit"));
        // Guards the dereferences below, since a failed QVERIFY leaves the slot.
        QVERIFY(dent && treat && edit);
        QVERIFY(dent->Visible);
        QVERIFY(treat->Visible);
        QVERIFY(!edit->Visible);
        QCOMPARE(m_drawing.CurrentLayerId, treat->LayerId);
        QVERIFY(m_drawing.GetShapesByLayerId(treat->LayerId).isEmpty());
    }

    void teeth()
    {
        const qint32 dent = m_drawing.GetLayerIdByName(QStringLiteral("Dent"));
        for (int tooth : ChartLayout::permanentTeeth() + ChartLayout::milkTeeth()) {
            const QString name = QStringLiteral("D%1").arg(tooth);
            TMyShape* shape = m_drawing.GetShapeByName(name);
            QVERIFY2(shape, qPrintable(name));
            QCOMPARE(shape->shapeClass(), ShapeClass::Image);
            QCOMPARE(shape->Tag, tooth);
            QCOMPARE(shape->LayerID, dent);
            // Milk teeth are stored hidden: 16 is expected to be visible, 55 is not.
            QCOMPARE(shape->Visible, tooth <= 48);
            QVERIFY(!static_cast<TMyImage*>(shape)->Bitmap.isEmpty());
            // FDI gives milk teeth quadrants 5 to 8 where permanent teeth have 1 to 4, so taking
            // off 40 finds the same place: 55 lies over 15, and 85 over 45.
            if (tooth > 48) {
                // a milk tooth lies over its permanent tooth, later in drawing order
                TMyShape* permanent = m_drawing.GetShapeByName(QStringLiteral("D%1").arg(tooth - 40));
                QCOMPARE(shape->BoundingRect(), permanent->BoundingRect());
                QVERIFY(shape->ShapeNo > permanent->ShapeNo);
            }
        }
        // upper arch above the lower arch, in FDI order from left to right
        QVERIFY(m_drawing.GetShapeByName("D18")->BoundingRect().right() < m_drawing.GetShapeByName("D11")->BoundingRect().left());
        QVERIFY(m_drawing.GetShapeByName("D11")->BoundingRect().right() < m_drawing.GetShapeByName("D21")->BoundingRect().left());
        // The y axis runs downwards, so the upper tooth's bottom is the smaller value.
        QVERIFY(m_drawing.GetShapeByName("D11")->BoundingRect().bottom() < m_drawing.GetShapeByName("D41")->BoundingRect().top());
    }

    void toothCardsAndSurfaceSelectors()
    {
        for (int tooth : ChartLayout::permanentTeeth()) {
            TMyShape* card = m_drawing.GetShapeByName(QStringLiteral("i%1").arg(tooth));
            QVERIFY(card);
            QVERIFY(card->GradientStyle != TGradientStyle::gsNone); // so the red ColorEnd the chart sets shows
            QCOMPARE(card->Brush.Style, quint8(TBrushStyle::bsClear));
        }
        for (const char* name : {"am", "au", "ad", "ar", "al"}) {
            TMyShape* selector = m_drawing.GetShapeByName(QString::fromLatin1(name));
            QVERIFY2(selector, name);
            // A tooth has its own number in Tag; 0 keeps a selector from matching one.
            QCOMPARE(selector->Tag, 0);
            QVERIFY(m_drawing.IsShapeShown(*selector));
        }
    }

    void everyTemplateOnTheEditLayer()
    {
        const qint32 edit = m_drawing.GetLayerIdByName(QStringLiteral("Edit"));
        const QStringList names = ChartTemplate::templateNames();
        // All codes but two count for two names each, and two sets of 32 come on top: 68 codes
        // would give 66 * 2 + 64 = 196 names. The loop below sees only names that are in the list,
        // so this count is what catches a missing one.
        QCOMPARE(names.size(), (ChartTemplate::templateCodes().size() - 2) * 2 + 32 + 32);
        for (const QString& name : names) {
            TMyShape* shape = m_drawing.GetShapeByName(name);
            QVERIFY2(shape, qPrintable(name));
            QCOMPARE(shape->LayerID, edit);
            QCOMPARE(shape->Tag, 0);
        }
        // These names are written out, so they fail even if the list and the drawing both lost an
        // entry.
        QVERIFY(m_drawing.GetShapeByName(QStringLiteral("f0161u")));
        QVERIFY(m_drawing.GetShapeByName(QStringLiteral("f0361d")));
        QVERIFY(m_drawing.GetShapeByName(QStringLiteral("x1d")));
        QVERIFY(m_drawing.GetShapeByName(QStringLiteral("a31")));
    }

    void absolutelyPlacedTemplatesSitAtTheirTargetLessThePasteOffset()
    {
        // A root canal template's copy, pasted 4 units right and down, lies on its own tooth.
        TMyShape* canal = m_drawing.GetShapeByName(QStringLiteral("f0161u"));
        const QRectF tooth = m_drawing.GetShapeByName(QStringLiteral("D16"))->BoundingRect();
        QVERIFY(tooth.contains(canal->BoundingRect().translated(4, 4)));
        // A lower filling keeps its height: it lands just above the lower tooth.
        TMyShape* filling = m_drawing.GetShapeByName(QStringLiteral("a5"));
        const QRectF lower = m_drawing.GetShapeByName(QStringLiteral("D36"))->BoundingRect();
        // With y growing downwards, a lower tooth whose top is at 300 needs the stored filling to
        // end at 294: 294 + 4 = 298 = 300 - 2.
        QCOMPARE(filling->BoundingRect().translated(4, 4).bottom(), lower.top() - 2);
    }

    void savingAgainGivesTheSameBytes()
    {
        // Equal bytes ask more than equal shapes: the order of the records and each written value
        // must survive loading too.
        QCOMPARE(DrawingFile::SaveToBytes(m_drawing), m_fileBytes);
    }

    // Not a check: CUSPWELL_RENDER_DIR=<folder> writes the chart as pictures to look at.
    void render()
    {
        const QByteArray dir = qgetenv("CUSPWELL_RENDER_DIR");
        // An unset variable and an empty one both end here.
        if (dir.isEmpty())
            QSKIP("set CUSPWELL_RENDER_DIR to write the pictures");
        TMyCAD cad;
        // The loader must be set before LoadFromFile is called; the lambda only swaps the
        // arguments into the order DrawingFile takes.
        cad.setFileLoader([](const QString& path, TDrawing& into) { return DrawingFile::LoadFromFile(into, path); });
        QVERIFY(cad.LoadFromFile(QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx")));
        const QList<qint32> dentLayer{cad.GetLayerIdByName("Dent")};
        cad.PrintPreview(dentLayer, 1.5).save(QString::fromLocal8Bit(dir) + "/chart-dent.png");
        // The second picture adds the Edit layer, where the templates lie.
        const QList<qint32> all{cad.GetLayerIdByName("Dent"), cad.GetLayerIdByName("Edit")};
        cad.PrintPreview(all, 1.5).save(QString::fromLocal8Bit(dir) + "/chart-templates.png");
    }
};

QTEST_MAIN(TestChartTemplate)
#include "tst_charttemplate.moc"
