/*
 * Drives the report designer, its template editor and the print preview through the widgets and
 * actions a user would operate. Before each test a small two-band template is written to a
 * temporary folder, then loaded by a ReportEngine whose template the ReportDesigner edits in
 * place. Results are checked in that shared template or, after saving, by reading the file into a
 * fresh object. A ScriptedPrompter records the messages and supplies queued answers, so it has to
 * exist before the step that asks.
 */
#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TemplateXml.h"
#include "tests/platform/report/ReportTestData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The tests address this template by index: band 0 is the title and band 1 the data band, each
// with one text at index 0. Its bytes are also compared with the file on disk to show that nothing
// was written.
const QByteArray kTemplate = R"(<CuspwellReport>
  <Band type="ReportTitle" name="ReportTitle1" height="12">
    <Text name="Memo0" x="100" y="0" width="90" height="8">عنوان</Text>
  </Band>
  <Band type="MasterData" name="MasterData1" height="8" dataset="frxDBDatasetEdit">
    <Text name="Memo1" x="100" y="0" width="90" height="8">[frxDBDatasetEdit."Name"]</Text>
  </Band>
</CuspwellReport>)";

// Finds the scene item of a template object by name, or returns null. The item carries only a band
// and an object index, so the name is looked up in the engine's template; this holds while scene
// and template are in step.
DesignObjectItem* itemOf(ReportDesigner& designer, const QString& name, ReportEngine& engine)
{
    auto* view = designer.findChild<QGraphicsView*>(QStringLiteral("designView"));
    for (QGraphicsItem* item : view->scene()->items()) {
        // The scene holds other kinds of items too, for which the cast gives null.
        auto* object = dynamic_cast<DesignObjectItem*>(item);
        if (object && engine.reportTemplate().bands[object->band()].objects[object->object()].name == name)
            return object;
    }
    return nullptr;
}

}  // namespace

class TestDesigner : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. The folder is shared by all of them, so
    // rewriting the template here undoes whatever the previous test saved or broke.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("1007.fr3"));
        QFile file(m_path);
        // WriteOnly truncates, so no tail of a longer earlier version remains. The file is flushed
        // and closed when it goes out of scope at the end of init.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kTemplate);
        m_model = makeDataset({QStringLiteral("Name"), QStringLiteral("Price")},
                              {{QStringLiteral("أول"), 5}, {QStringLiteral("ثاني"), 7}}, this);
    }

    // Makes one edit of each kind in a single session, saves, and compares the reloaded file. The
    // edits build on each other through the designer's current selection, so their order matters.
    void editSavedAndLoadedAgain()
    {
        ScriptedPrompter prompter;
        ReportEngine engine;
        engine.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_model);
        // The same model under a second name gives the dataset list another entry to switch to.
        engine.registerDataset(QStringLiteral("frxDBDatasetDep"), m_model);
        QVERIFY(engine.loadFromFile(m_path));
        ReportDesigner designer(&engine, m_path);
        designer.show();

        // Edit a text through the panel.
        designer.selectObject(0, 0);
        auto* text = designer.findChild<QPlainTextEdit*>(QStringLiteral("objectText"));
        QVERIFY(text && text->isEnabled());
        text->setPlainText(QStringLiteral("كشف [Page#]"));

        // Move and resize an object as a drag would.
        DesignObjectItem* item = itemOf(designer, QStringLiteral("Memo1"), engine);
        QVERIFY(item);
        // Scene units are millimetres times kScale. Memo1 starts at x 100, y 0, so it ends at x
        // 80, y 1 with a size of 50 by 6 mm, the figures checked after reloading.
        item->setPos(item->pos() + QPointF(-20 * ReportDesigner::kScale, 1 * ReportDesigner::kScale));
        item->setRect(0, 0, 50 * ReportDesigner::kScale, 6 * ReportDesigner::kScale);
        // setPos and setRect move only the scene item. No mouse release follows here, so the test
        // passes the new rectangle on to the designer itself.
        designer.objectGeometryChanged(item->band(), item->object(), item->objectRect());
        QCoreApplication::processEvents();

        // The band's dataset from the panel's list.
        designer.selectBand(1);
        auto* dataset = designer.findChild<QComboBox*>(QStringLiteral("bandDataset"));
        // findText gives -1 for an absent entry; checking it first tells a missing dataset apart
        // from a choice that was not applied.
        QVERIFY(dataset->findText(QStringLiteral("frxDBDatasetDep")) >= 0);
        dataset->setCurrentText(QStringLiteral("frxDBDatasetDep"));

        // A new summary band with a text in it, a font change, then delete the title's object.
        designer.findChild<QAction*>(QStringLiteral("actionAddSummary"))->trigger();
        // The new band becomes the selected one, and the text added next goes into the selected
        // band. The type is checked through that selection because the band's index is the
        // designer's choice.
        QCOMPARE(engine.reportTemplate().bands[designer.selectedBand()].type, BandType::Summary);
        designer.findChild<QAction*>(QStringLiteral("actionAddText"))->trigger();
        QVERIFY(designer.selectedObject() >= 0);
        auto* name = designer.findChild<QLineEdit*>(QStringLiteral("objectName"));
        name->setText(QStringLiteral("MemoTotEdit"));
        // QLineEdit sends editingFinished only for Return or loss of focus, not for setText, so
        // the signal is emitted by hand.
        emit name->editingFinished();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(14);
        font.setBold(true);
        // The font goes straight to the editor, with the selection telling it which object is
        // meant.
        QVERIFY(designer.editor().setObjectFont(designer.selectedBand(), designer.selectedObject(), font));
        // A new line is selected when added, so the delete action that follows removes the line
        // and not the text. The summary band therefore ends up with one object.
        designer.findChild<QAction*>(QStringLiteral("actionAddLine"))->trigger();
        designer.findChild<QAction*>(QStringLiteral("actionDeleteObject"))->trigger();

        designer.resize(1100, 700);
        QCoreApplication::processEvents();
        // Setting a check box or spin box from code still emits its change signal, so these two
        // take the same way into the template as a click or a typed value.
        designer.findChild<QCheckBox*>(QStringLiteral("pageLandscape"))->setChecked(true);
        designer.findChild<QDoubleSpinBox*>(QStringLiteral("marginTop"))->setValue(15);
        designer.findChild<QAction*>(QStringLiteral("actionSave"))->trigger();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(u'\n')));
        QVERIFY(designer.savedOnce());

        // A second engine reads the file, so the checks below see what was written and not what
        // the first engine still has in memory.
        ReportEngine again;
        QVERIFY(again.loadFromFile(m_path));
        const ReportTemplate& t = again.reportTemplate();
        QCOMPARE(t.bands.size(), 3);
        QVERIFY(t.page.landscape);
        QCOMPARE(t.page.topMargin, 15.0);
        QCOMPARE(t.bands[0].objects[0].text, QStringLiteral("كشف [Page#]"));
        QCOMPARE(t.bands[1].dataset, QStringLiteral("frxDBDatasetDep"));
        const QRectF moved = t.bands[1].objects[0].rect;
        // Compared in tenths of a millimetre, as the position went through scene units and back:
        // 80.04 mm and 79.96 mm both count as 800.
        QCOMPARE(qRound(moved.x() * 10), 800);
        QCOMPARE(qRound(moved.y() * 10), 10);
        QCOMPARE(qRound(moved.width() * 10), 500);
        QCOMPARE(qRound(moved.height() * 10), 60);
        QCOMPARE(t.bands[2].type, BandType::Summary);
        QCOMPARE(t.bands[2].objects.size(), 1);  // the line was deleted again
        const ReportObject* total = again.reportTemplate().findObject(QStringLiteral("MemoTotEdit"));
        QVERIFY(total);
        QCOMPARE(total->font.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(total->font.pointSizeF(), 14.0);
        QVERIFY(total->font.bold());

        // Closing after saving asks nothing.
        designer.reject();
        QVERIFY(prompter.shown().isEmpty());
    }

    // Sends real mouse events to the view's viewport, so hit testing, dragging and the write back
    // into the template are covered, unlike the direct calls in editSavedAndLoadedAgain.
    void dragMovesAndResizes()
    {
        ReportEngine engine;
        QVERIFY(engine.loadFromFile(m_path));
        ReportDesigner designer(&engine, m_path);
        designer.resize(1000, 700);
        designer.show();
        // Until the window is exposed its layout may not be final, and the pixel positions
        // computed below could miss the item.
        QVERIFY(QTest::qWaitForWindowExposed(&designer));
        auto* view = designer.findChild<QGraphicsView*>(QStringLiteral("designView"));
        DesignObjectItem* item = itemOf(designer, QStringLiteral("Memo1"), engine);
        QVERIFY(item);
        const QRectF before = engine.reportTemplate().bands[1].objects[0].rect;

        // Drag the middle 10 mm to the left.
        const QPoint start = view->mapFromScene(item->mapToScene(item->rect().center()));
        // Using kScale as pixels per millimetre holds while the view shows one scene unit as one
        // pixel; with a zoomed view the distance would be wrong.
        const QPoint end = start - QPoint(qRound(10 * ReportDesigner::kScale), 0);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        // A short move precedes the full one, so the drag has an intermediate position as it would
        // under a hand.
        QTest::mouseMove(view->viewport(), start - QPoint(5, 0));
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
        QCoreApplication::processEvents();
        const QRectF moved = engine.reportTemplate().bands[1].objects[0].rect;
        QCOMPARE(designer.selectedObject(), 0);
        // Pixels are whole numbers, so the position cannot be met exactly: x should be 90 mm, and
        // 89.5 passes while 89.3 does not.
        QVERIFY2(qAbs(moved.x() - (before.x() - 10)) < 0.6, qPrintable(QString::number(moved.x())));
        // Pressing in the middle must move only; a changed size would mean that the press was
        // taken for the resize corner.
        QCOMPARE(moved.size(), before.size());

        // Drag the bottom-right corner 5 mm further right.
        item = itemOf(designer, QStringLiteral("Memo1"), engine);
        // Two units inside the corner, because a press exactly on the edge could fall beside the
        // item.
        const QPoint corner = view->mapFromScene(item->mapToScene(item->rect().bottomRight() - QPointF(2, 2)));
        const QPoint wider = corner + QPoint(qRound(5 * ReportDesigner::kScale), 0);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, corner);
        QTest::mouseMove(view->viewport(), corner + QPoint(3, 0));
        QTest::mouseMove(view->viewport(), wider);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, wider);
        QCoreApplication::processEvents();
        const QRectF resized = engine.reportTemplate().bands[1].objects[0].rect;
        // The width should grow from 90 to 95 mm, within 0.8 mm for the rounding to pixels.
        QVERIFY2(qAbs(resized.width() - (before.width() + 5)) < 0.8, qPrintable(QString::number(resized.width())));
        QCOMPARE(resized.topLeft(), moved.topLeft());
        QVERIFY(designer.editor().isModified());
        // Clears the flag so that nothing counts as unsaved when the designer goes away; this test
        // has no ScriptedPrompter to answer a question.
        designer.editor().setModified(false);
    }

    // Closes twice with an unsaved deletion, answering Cancel and then No, and shows that neither
    // way writes the file.
    void closingUnsavedAsks()
    {
        ScriptedPrompter prompter;
        ReportEngine engine;
        QVERIFY(engine.loadFromFile(m_path));
        ReportDesigner designer(&engine, m_path);
        designer.selectBand(0);
        designer.findChild<QAction*>(QStringLiteral("actionDeleteBand"))->trigger();
        // Each answer has to be queued before reject(), which asks its question while it runs.
        prompter.queueAnswer(Prompter::Answer::Cancel);
        designer.reject();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Question);
        prompter.queueAnswer(Prompter::Answer::No);
        designer.reject();
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte equality also rules out a save that would only have reformatted the XML.
        QCOMPARE(file.readAll(), kTemplate);
    }

    // A file that cannot be parsed may still hold work someone wants to rescue, so save() has to
    // refuse it even though the designer has new content.
    void malformedTemplateIsNotOverwritten()
    {
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The text stops in the middle of a tag, so parsing fails. A malformed file makes
        // loadFromFile return false, whereas a file that does not exist loads as an empty report.
        file.write("<CuspwellReport><Band");
        // Closed explicitly so that the bytes are on disk for the engine, and so that the same
        // QFile can be opened again for reading further down.
        file.close();
        ScriptedPrompter prompter;
        ReportEngine engine;
        QVERIFY(!engine.loadFromFile(m_path));
        ReportDesigner designer(&engine, m_path);
        designer.findChild<QAction*>(QStringLiteral("actionAddText"))->trigger();
        // Drops what was shown while loading and editing, so the single message counted next comes
        // from save().
        prompter.clear();
        QVERIFY(!designer.save());
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY(prompter.lastText().contains(QDir::toNativeSeparators(m_path)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<CuspwellReport><Band"));
        // Another name may be chosen; the broken file still stays as it is.
        const QString other = m_dir.filePath(QStringLiteral("1007-new.fr3"));
        QVERIFY(designer.saveAs(other));
        ReportEngine again;
        QVERIFY(again.loadFromFile(other));
        // The failed load left no bands, so the one band here was created to hold the text added
        // above.
        QCOMPARE(again.reportTemplate().bands.size(), 1);
    }

    void previewPagesZoomAndExport()
    {
        QList<QVariantList> rows;
        // 80 rows of 8 mm and the 12 mm title take 652 mm, more than two A4 sheets of 297 mm can
        // hold, hence the three pages expected below.
        for (int i = 0; i < 80; ++i)
            rows.append({QStringLiteral("row %1").arg(i), i});
        auto* model = makeDataset({QStringLiteral("Name"), QStringLiteral("Price")}, rows, this);
        ScriptedPrompter prompter;
        ReportEngine engine;
        engine.registerDataset(QStringLiteral("frxDBDatasetEdit"), model);
        QVERIFY(engine.loadFromFile(m_path));
        // The preview is handed the finished pages; paging, zooming and exporting work on these
        // and do not run the report again.
        ReportPreview preview(engine.prepare());
        preview.show();
        QCOMPARE(preview.pageCount(), 3);
        // Page numbers count from 1, so goToPage(3) is the last of three.
        QCOMPARE(preview.currentPage(), 1);
        preview.goToPage(3);
        QCOMPARE(preview.currentPage(), 3);
        preview.findChild<QAction*>(QStringLiteral("actionFirstPage"))->trigger();
        QCOMPARE(preview.currentPage(), 1);
        preview.findChild<QAction*>(QStringLiteral("actionZoomIn"))->trigger();
        QCOMPARE(preview.zoom(), 1.25);
        preview.findChild<QAction*>(QStringLiteral("actionNextPage"))->trigger();
        QCOMPARE(preview.currentPage(), 2);
        // repaint() paints at once instead of waiting for the event loop, so drawing page 2 at the
        // new zoom happens within the test.
        preview.repaint();

        const QString pdf = m_dir.filePath(QStringLiteral("preview.pdf"));
        QVERIFY(preview.exportAndConfirm(ReportPreview::Format::Pdf, pdf));
        // Page 2 is on screen at this point, yet the export holds the whole report.
        QCOMPARE(pdfPages(pdf).size(), 3);
        // Each export by the user says where it went.
        QCOMPARE(prompter.lastText(), QStringLiteral("تم التصدير إلى \"%1\"").arg(QDir::toNativeSeparators(pdf)));
        QVERIFY(preview.exportAndConfirm(ReportPreview::Format::Xlsx, m_dir.filePath(QStringLiteral("p.xlsx"))));
        QVERIFY(preview.exportAndConfirm(ReportPreview::Format::Xls, m_dir.filePath(QStringLiteral("p.xls"))));
        QVERIFY(preview.exportAndConfirm(ReportPreview::Format::Rtf, m_dir.filePath(QStringLiteral("p.rtf"))));
        QVERIFY(prompter.lastText().contains(QStringLiteral("p.rtf")));
        // One message for each of the four successful exports, none of them doubled.
        QCOMPARE(prompter.shown().size(), 4);
        // The folder x/y does not exist, so the file cannot be created. The call returns false and
        // adds a fifth message, this time an error.
        QVERIFY(!preview.exportAndConfirm(ReportPreview::Format::Pdf, m_dir.filePath(QStringLiteral("x/y/z.pdf"))));
        QCOMPARE(prompter.shown().size(), 5);
        QVERIFY(prompter.shown().last().kind == ScriptedPrompter::Kind::Error);
    }

    // A group header set to repeat on every page and a text set not to grow keep it when saved.
    void repeatAndGrowthAreSaved()
    {
        ScriptedPrompter prompter;
        ReportEngine engine;
        engine.registerDataset(QStringLiteral("frxDBDatasetEdit"), m_model);
        QVERIFY(engine.loadFromFile(m_path));
        ReportDesigner designer(&engine, m_path);
        designer.show();
        designer.findChild<QAction*>(QStringLiteral("actionAddGroupHeader"))->trigger();
        // The designer decides where the new band goes, so its index is read from the selection.
        // It stays valid for the reloaded template because no band is added or moved afterwards.
        const int header = designer.selectedBand();
        QCOMPARE(engine.reportTemplate().bands[header].type, BandType::GroupHeader);
        auto* repeat = designer.findChild<QCheckBox*>(QStringLiteral("bandReprint"));
        QVERIFY(repeat->isEnabled());
        repeat->setChecked(true);
        // The title is still band 0 after the insertion, as a group header belongs below it.
        designer.selectObject(0, 0);
        auto* grows = designer.findChild<QCheckBox*>(QStringLiteral("objectStretch"));
        QVERIFY(grows->isChecked());  // texts grow unless told otherwise
        grows->setChecked(false);
        QVERIFY(designer.save());
        ReportTemplate saved;
        QString error;
        QVERIFY2(TemplateXml::loadFile(m_path, &saved, &error), qPrintable(error));
        QVERIFY(saved.bands[header].reprintOnNewPage);
        QVERIFY(!saved.bands[0].objects[0].stretch);
        // The last band is the data band with Memo1, which was not touched: switching growth off
        // applies to the selected text alone.
        QVERIFY(saved.bands.last().objects[0].stretch);
    }

    // Works on TemplateEditor and a bare template without any window, so these rules hold for each
    // caller and not just for the designer's buttons.
    void editorRules()
    {
        ReportTemplate tpl;
        TemplateEditor editor(&tpl);
        // This index is 0 when returned and goes stale with the next call: the title is inserted
        // at 0 and pushes the data band to 1. That is why the code below uses the literal 1.
        const int data = editor.addBand(BandType::MasterData);
        const int title = editor.addBand(BandType::ReportTitle);
        const int footer = editor.addBand(BandType::PageFooter);
        // Bands without a place given go in their usual order.
        QCOMPARE(title, 0);
        QCOMPARE(tpl.bands[1].type, BandType::MasterData);
        QCOMPARE(footer, 2);
        Q_UNUSED(data);
        // The text would reach from 180 to 220 mm, past a printable width of 190, so it is shifted
        // left to 190 - 40 = 150. The negative y becomes 0 and the size is kept.
        const int text = editor.addObject(1, ObjectKind::Text, QRectF(180, -5, 40, 6));
        QCOMPARE(tpl.bands[1].objects[text].name, QStringLiteral("Memo1"));
        // Kept on the band: inside the printable width, not above the band.
        QCOMPARE(tpl.bands[1].objects[text].rect, QRectF(150, 0, 40, 6));
        const int second = editor.addObject(1, ObjectKind::Text, QRectF(0, 0, 10, 6));
        // Uniqueness ignores case: memo1 is refused because Memo1 is already taken.
        QVERIFY(!editor.setObjectName(1, second, QStringLiteral("memo1")));  // names stay unique
        QVERIFY(editor.setObjectName(1, second, QStringLiteral("MemoTotDep")));
        // Indexes outside the template are refused with false; they are not treated as a
        // programming error.
        QVERIFY(!editor.removeObject(1, 7));
        QVERIFY(!editor.removeBand(9));
        tpl.bands[0].includeFile = QStringLiteral("ClinicHeader.fr3");
        // A band that takes its content from an include file accepts no objects of its own, and -1
        // reports that.
        QCOMPARE(editor.addObject(0, ObjectKind::Line, QRectF(0, 0, 10, 0)), -1);
        // The second argument is the step: -1 moves the footer from index 2 to 1, ahead of the
        // data band. The first band has nowhere further up to go, so the same step is refused for
        // it.
        QVERIFY(editor.moveBand(2, -1));
        QCOMPARE(tpl.bands[1].type, BandType::PageFooter);
        QVERIFY(!editor.moveBand(0, -1));
        QVERIFY(editor.isModified());
    }

private:
    // One folder for the whole run, removed together with the test object; files with other names
    // stay between tests, only 1007.fr3 is renewed.
    QTemporaryDir m_dir;
    QString m_path;
    // Replaced by init before each test, so a pointer kept from an earlier test is not the one
    // registered now.
    QStandardItemModel* m_model = nullptr;
};

// The application object made here is needed before any of the widgets above can be constructed.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
