// The dental chart screen on a fresh program folder; runs on both engines: CUSPWELL_BOTH_ENGINES
#include "chart/ChartData.h"
#include "chart/ChartSession.h"
#include "chart/TfrmDent.h"
#include "data/LoginValues.h"
#include "data/ScreenOpener.h"
#include "data/TfrmGlobals.h"
#include "platform/canvas/TMyCAD.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridNavigator.h"
#include "tests/support/AllOrNothing.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Stores a patient row and returns the id that insertRow gives back. The last name is fixed to
// "Test", so a first name of "Sara" shows in the chart as "Sara Test". The default birth date
// makes an adult, whose chart starts with permanent teeth; tests about milk teeth need a younger
// one. `stamp` fills the Date column, which opening the chart overwrites.
qint64 addPatient(const TestProgramFolder& f, const QString& first, const QDateTime& stamp, const QVariant& sub2 = QString(),
                  const QDate& birthDay = QDate(1990, 5, 1))
{
    return insertRow(f, QStringLiteral("Patients"),
                     {{"PatNo", 7}, {"FirstName", first}, {"LastName", QStringLiteral("Test")}, {"Sub2", sub2},
                      {"BirthDay", SqlDates::toDb(QDateTime(birthDay, QTime(0, 0)))}, {"Date", SqlDates::toDb(stamp)}});
}

} // namespace

// Qt Test calls init() before and cleanup() after each test, and once more for each row of a _data
// table, so a test starts with a new folder, new globals and one patient. The helpers drive the
// chart through its own handlers and then read the stored rows back with SQL, because the screen
// and the database can disagree.
class TestDentChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    // Declared after m_f, so that it is destroyed before it as well: the globals hold the
    // connection to the database in that folder.
    std::unique_ptr<TfrmGlobals> m_globals;
    // The patient whose rows the helpers look at. lastTreatment() and chartRowsOf() filter by this
    // id, so a test that moves on to another patient has to change it too, as render() does.
    qint64 m_pat = 0;

    // The chart opens for the patient on whom FDQueryPatients stands at that moment. The caller
    // owns the result; a call whose result is dropped opens the chart and destroys it again at the
    // end of the statement. The fixed size gives tests that don't resize the chart a common
    // layout.
    std::unique_ptr<TfrmDent> openChart()
    {
        auto chart = std::make_unique<TfrmDent>(nullptr, m_globals.get());
        chart->resize(1200, 700);
        chart->show();
        return chart;
    }
    // Null when the drawing has no shape of that name. A treatment on several teeth has several
    // shapes with one name, and this gives one of them; rectsOf() finds them all.
    static TMyShape* shape(TfrmDent& chart, const QString& name) { return chart.canvas()->GetShapeByName(name); }
    // Selects the shape and hands the release straight to the chart's handler, so no Qt mouse
    // event is sent. Tests about what lies under the mouse use QTest::mouseClick on the canvas
    // instead. When the shape is not found, QVERIFY2 records the failure but returns from this
    // helper alone: the calling test runs on.
    static void click(TfrmDent& chart, const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        TMyShape* s = shape(chart, name);
        QVERIFY2(s, qPrintable(name));
        chart.canvas()->SelectShapeByCode(s->ShapeId, true);
        // On the shape's outline, where the canvas finds it under the mouse.
        chart.MyCAD1MouseUp(button, {}, s->ThePoints.isEmpty() ? s->BoundingRect().center() : s->ThePoints.first());
    }
    // The old selection is dropped first, because `false` adds a shape to those already selected;
    // {14, 15, 16} ends with three teeth selected. The order of the list matters too: it is the
    // order in which the tests expect the teeth in DentName. The numbers must exist as shapes
    // "D<number>" in the drawing, since the result is used without a check.
    static void selectTeeth(TfrmDent& chart, const QList<int>& teeth)
    {
        chart.canvas()->DeSelectedAllShapesByCode();
        for (int t : teeth)
            chart.canvas()->SelectShapeByCode(shape(chart, QStringLiteral("D%1").arg(t))->ShapeId, false);
    }
    // Chooses the menu item whose code is `code` (the first one when there are several).
    static bool choose(TfrmDent& chart, const QString& menuCode, const QString& code)
    {
        // FillMenus builds the menu for the code, and each action carries its item's code in its
        // status tip. The action is passed to PopUpClick without showing the menu, which would
        // wait for a user. The loop ends at the first match, so one call carries out one command.
        // False means that the menu has no such code, which callers check with QVERIFY.
        chart.FillMenus(menuCode);
        for (QAction* a : chart.popupMenu()->actions()) {
            if (a->statusTip() == code) {
                chart.PopUpClick(a);
                return true;
            }
        }
        return false;
    }
    // The first crown of the catalogue: an item that goes to a laboratory.
    qint64 crownItem()
    {
        return scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0' And Posted=1")).toLongLong();
    }
    // Max(ID) is the newest row as long as ids grow with each insert. A patient without treatments
    // gives a null, which toLongLong turns into 0, so 0 stands for "none".
    qint64 lastTreatment() { return scalar(*m_f, QStringLiteral("Select Max(ID) From Edit Where PatID=?"), {m_pat}).toLongLong(); }
    // Places the catalogue row `id` (code `code`) on the teeth; the row's id.
    qint64 place(TfrmDent& chart, const QList<int>& teeth, const QString& code, qint64 id)
    {
        // Builds the action itself, with the code in its status tip and the catalogue id in its
        // data, so that a row can be placed that is not the first of its menu. Returns 0 when
        // nothing was saved.
        selectTeeth(chart, teeth);
        QAction item;
        item.setStatusTip(code);
        item.setData(id);
        // The highest id is read before and after, because after a refused placement Max(ID) still
        // gives the older row. With row 5 as the newest, a placement that makes row 6 returns 6,
        // and one that saves nothing finds 5 twice and returns 0.
        const qint64 before = lastTreatment();
        chart.PopUpClick(&item);
        const qint64 made = lastTreatment();
        return made == before ? 0 : made;
    }
    // The rectangles of the shapes drawn for a treatment row, in drawing order.
    static QList<QRectF> rectsOf(TfrmDent& chart, qint64 id)
    {
        // A treatment has one shape for each tooth it was drawn on, and they share the name
        // "treat<id>". The drawing's order is kept, so that the rectangle at index i can be
        // compared with the tooth at index i of the list that was placed.
        QList<QRectF> rects;
        for (const auto& shape : chart.canvas()->drawing().Shapes()) {
            if (shape->Name == QStringLiteral("treat%1").arg(id))
                rects << shape->BoundingRect();
        }
        return rects;
    }
    int treatShapes(TfrmDent& chart)
    {
        // Counts the shapes on the layer, not the treatments: one crown on 14, 15 and 16 counts as
        // 3. It takes in shapes whose row was not stored, which is how the tests notice a drawing
        // left behind by a failed save.
        TDrawing& d = chart.canvas()->drawing();
        return int(d.GetShapesByLayerId(d.GetLayerIdByName(QStringLiteral("Treat"))).size());
    }

    // The patient's treatment rows and laboratory works, and the tooth states, as text.
    QString chartRowsOf(DbConnection& db)
    {
        // The connection is a parameter so that the same state can be read through the chart's
        // connection and through a second one, and compared as plain text. Each query ends with
        // "--", so that a row which vanishes from one part can't be mistaken for one of the next.
        QString text;
        const auto add = [&](const QString& sql) {
            Dataset rows(&db, QStringLiteral("state"));
            rows.setSql(sql);
            rows.setParam(QStringLiteral("P"), m_pat);
            rows.open();
            for (int r = 0; r < rows.recordCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < rows.fieldCount(); ++c)
                    cells << AbstractDataset::displayText(rows.value(r, rows.fieldNames().at(c)));
                text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
            }
            text += QStringLiteral("--\n");
        };
        // Ordered by ID, here and in the next query, because without an order the database may
        // return equal rows in another sequence and two equal states would differ as text.
        add(QStringLiteral("Select ID, DentName, DentCount, TotalPrice From Edit Where PatID=:P Order By ID"));
        add(QStringLiteral("Select EditID, Labprice, DentCount From Works Where PatID=:P Order By ID"));
        QStringList teeth;
        // Builds the 32 column names Dent11 to Dent48: the quadrant 1 to 4 comes first, then the
        // tooth 1 to 8 counted from the middle, so q=1 and t=4 give Dent14.
        for (int q = 1; q <= 4; ++q)
            for (int t = 1; t <= 8; ++t)
                teeth << QStringLiteral("Dent%1%2").arg(q).arg(t);
        add(QStringLiteral("Select ") + teeth.join(QLatin1Char(',')) + QStringLiteral(" From PatPlans Where PatID=:P"));
        return text;
    }

private slots:
    // The order matters. The folder must be the program folder before TfrmGlobals connects, and
    // the chart template must be in it before a chart opens. The patient must be stored before
    // FDQueryPatients is opened, or locate() would not find the row.
    void init()
    {
        // The session is one object for the whole process, so the teeth and the treatment chosen
        // in the previous test would still be in it.
        ChartSession::reset();
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f, ProgramStage::NobodyLoggedIn));
        QVERIFY(m_f->addChartTemplate());
        // Stamped with yesterday, so that a test can tell the date written by opening the chart
        // from the one stored here.
        m_pat = addPatient(*m_f, QStringLiteral("Sara"), QDateTime::currentDateTime().addDays(-1));
        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        m_globals->FDQueryPatients->open();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_pat));
    }

    // The reverse of init(): the globals go first, since their connection is open on a database
    // inside the folder that is removed next. The program folder is then cleared, so that nothing
    // points to the removed one.
    void cleanup()
    {
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
    }

    // Each chart is destroyed at the end of its statement, so the second opening finds the tooth
    // plan stored by the first and must take it over instead of adding another. The Date column
    // has moved from yesterday to today.
    void openingTwiceCreatesOneToothPlan()
    {
        openChart();
        openChart();
        QCOMPARE(rowsOf(*m_f, QStringLiteral("PatPlans"), QStringLiteral("PatID=?"), {m_pat}), 1);
        QCOMPARE(ChartSession::instance().ChartPatID, m_pat);
        QCOMPARE(ChartSession::instance().ChartPatName, QStringLiteral("Sara Test"));
        QCOMPARE(SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat})).date(),
                 QDate::currentDate());
    }

    // init() leaves the program with nobody logged in, so the opener must refuse the screen. The
    // test then looks for the two writes that an opening makes, the tooth plan and the patient's
    // date, and finds neither. The date is compared with its value from before the call.
    void refusedUserWritesNothing()
    {
        ProgramScreens screens;
        ScriptedPrompter prompter;
        const QVariant before = scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat});
        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmDent"));
        QCOMPARE(result.outcome, OpenOutcome::Refused);
        QCOMPARE(rowsOf(*m_f, QStringLiteral("PatPlans"), QStringLiteral("PatID=?"), {m_pat}), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat}), before);
    }

    // In the main window's tab on the smallest screens: several treatment rows show, and the
    // totals column lies wholly inside the grid.
    void theTreatmentGridFitsTheSmallScreens_data()
    {
        // The row names the screen and the size is the area left for the tab: 118 pixels lower
        // than a screen of 768, and 120 lower than one of 720.
        QTest::addColumn<QSize>("area");
        QTest::newRow("1366x768") << QSize(1366, 650);
        QTest::newRow("1280x720") << QSize(1280, 600);
    }
    void theTreatmentGridFitsTheSmallScreens()
    {
        QFETCH(QSize, area);
        auto chart = openChart();
        // Checked before resizing, because a window with a layout does not shrink below its
        // minimum. A chart that needs 700 pixels would stay larger than an area of 600, and the
        // measurements below would be taken at the wrong size.
        QVERIFY2(chart->minimumSizeHint().height() <= area.height(), qPrintable(QString::number(chart->minimumSizeHint().height())));
        chart->resize(area);
        // The layout is recomputed when the events are handled; geometry read before that could
        // still be that of the first size.
        QCoreApplication::processEvents();
        DataGrid* grid = chart->grid();
        QVERIFY2(grid->viewport()->height() >= 3 * grid->verticalHeader()->defaultSectionSize(),
                 qPrintable(QString::number(grid->viewport()->height())));
        QHeaderView* header = grid->horizontalHeader();
        const int total = grid->columnOf(QStringLiteral("TotalPrice"));
        QVERIFY(total >= 0);
        // The position is counted from the viewport's left edge and is negative once the grid has
        // scrolled past it. Both ends are therefore checked: a column at 900 that is 80 wide ends
        // at 980 and fits a viewport of 1000, but not one of 950.
        const int left = header->sectionViewportPosition(total);
        QVERIFY2(left >= 0 && left + header->sectionSize(total) <= header->viewport()->width(),
                 qPrintable(QStringLiteral("%1+%2 in %3").arg(left).arg(header->sectionSize(total)).arg(header->viewport()->width())));
    }

    // At its first zoom the chart's whole width shows in its tab on the smallest screens, with the
    // tooth numbers large enough to read.
    void theChartFitsItsWidthWithReadableNumbers_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::newRow("1280x720") << QSize(1280, 582);
        QTest::newRow("1366x768") << QSize(1366, 630);
    }
    void theChartFitsItsWidthWithReadableNumbers()
    {
        QFETCH(QSize, area);
        auto chart = openChart();
        chart->resize(area);
        QCoreApplication::processEvents();
        TMyCAD* canvas = chart->canvas();
        TMyShape* number = shape(*chart, "D11");
        QVERIFY(number);
        // A font height may be negative, which is the usual way to give the height of the
        // characters and not of the cell, so its absolute value counts. Multiplied by the zoom it
        // is the size on the screen: a height of -14 at zoom 0.8 gives 11.2 pixels and passes, -12
        // gives 9.6 and fails.
        const double numberPixels = std::abs(number->Font.Height) * canvas->Zoom();
        QVERIFY2(numberPixels >= 10, qPrintable(QString::number(numberPixels)));
        // The canvas width is a fallback so that the width check can still report its numbers when
        // there is no scroll area; the test then fails at the check of `view`. A scroll bar
        // maximum of 0 means that there is nothing to scroll sideways.
        auto* view = chart->findChild<QScrollArea*>(QStringLiteral("scrMyCAD1"));
        const int room = view ? view->viewport()->width() : canvas->width();
        QVERIFY2(canvas->drawing().Width * canvas->Zoom() <= room,
                 qPrintable(QStringLiteral("%1 in %2").arg(canvas->drawing().Width * canvas->Zoom()).arg(room)));
        QVERIFY(view);
        QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    }

    // Larger is larger: the zoom bar shows the chart's zoom and enlarges it towards its right end,
    // by the mouse and by the keys, on the right-to-left screen.
    void theZoomBarMakesTheChartLarger()
    {
        // Qt mirrors a horizontal slider on a right-to-left screen, which would put the large
        // values at the left end. The test therefore fixes the direction by position and by key,
        // and not by the slider's value alone.
        auto chart = openChart();
        chart->resize(1280, 582);
        QCoreApplication::processEvents();
        TMyCAD* canvas = chart->canvas();
        auto* bar = chart->findChild<QSlider*>(QStringLiteral("zoom"));
        QVERIFY(bar);
        const double start = canvas->Zoom();
        // The bar counts in hundredths of the zoom: a zoom of 0.85 shows as 85. It must agree with
        // the canvas from the start, or the first touch of the bar would make the chart jump.
        QCOMPARE(bar->value(), qRound(start * 100));
        // Three pixels short of the right end, so that the click is still inside the bar.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
        const double clicked = canvas->Zoom();
        QVERIFY2(clicked > start, qPrintable(QStringLiteral("%1 after %2").arg(clicked).arg(start)));
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_Right);
        QVERIFY(canvas->Zoom() > clicked);
        // One step back must undo one step forward exactly, so the step may not depend on the zoom
        // it starts from.
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(canvas->Zoom(), clicked);
    }

    // Zoomed beyond its view the chart scrolls, so that its lower arch can be reached.
    void theZoomedChartScrolls()
    {
        auto chart = openChart();
        chart->resize(1280, 582);
        QCoreApplication::processEvents();
        TMyCAD* canvas = chart->canvas();
        auto* bar = chart->findChild<QSlider*>(QStringLiteral("zoom"));
        bar->setFocus();
        // The End key takes the bar to its maximum, which the next check expects to be a zoom of
        // 2.0.
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(canvas->Zoom(), 2.0);
        // The scroll area sets the ranges of its bars from the new canvas size while events are
        // handled, so they are read after this.
        QCoreApplication::processEvents();
        auto* view = chart->findChild<QScrollArea*>(QStringLiteral("scrMyCAD1"));
        QVERIFY(view);
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        // The bars reach the whole drawing: its last tooth, at the right end of the lower arch,
        // comes into the view.
        QVERIFY(canvas->width() >= canvas->drawing().Width * 2.0);
        QVERIFY(canvas->height() >= canvas->drawing().Height * 2.0);
        // toWidget applies the zoom and gives the tooth's place on the canvas. Taking away half
        // the viewport puts that place in the middle: a tooth at x = 1800 in a view 1000 wide asks
        // for a scroll value of 1300. The bars cut the value off at their maximum, so the test
        // asks whether the tooth is in view, not whether it is centred.
        const QPoint lowest = canvas->toWidget(shape(*chart, "D38")->BoundingRect().center()).toPoint();
        view->horizontalScrollBar()->setValue(lowest.x() - view->viewport()->width() / 2);
        view->verticalScrollBar()->setValue(lowest.y() - view->viewport()->height() / 2);
        QCoreApplication::processEvents();
        QVERIFY(view->viewport()->rect().contains(canvas->mapTo(view->viewport(), lowest)));
    }

    // Accounts rows are told apart by MainID as well as by PatID, and ids of different kinds can
    // be equal. Four rows carry this patient's number with the kinds 0, null, 10 and 20, and one
    // row of kind 0 belongs to the next number. Two must be returned, those with 0 and with null;
    // toInt() reads the null as 0, so one check covers both.
    void thePrintedAccountsAreThePatientsOwnRows()
    {
        // A laboratory (10) and a distributor (20) whose ids equal the patient's own.
        for (const QVariant& kind : {QVariant(0), QVariant(QMetaType(QMetaType::Int)), QVariant(10), QVariant(20)})
            QVERIFY(exec(*m_f, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Wit) Values (?, ?, 5, 0)"),
                         {m_pat, kind}));
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Accounts (PatID, MainID, Dep, Wit) Values (?, 0, 7, 0)"),
                     {m_pat + 1}));
        DbConnection& db = *m_globals->FDMyCN;
        Dataset accounts(&db, QStringLiteral("FDQueryAcc"));
        ChartData::openPatientAccounts(accounts, m_pat);
        QCOMPARE(accounts.recordCount(), 2);
        for (int row = 0; row < accounts.recordCount(); ++row) {
            QCOMPARE(accounts.value(row, QStringLiteral("PatID")).toLongLong(), m_pat);
            QCOMPARE(accounts.value(row, QStringLiteral("MainID")).toInt(), 0);
        }
    }

    // ToothNo holds the name of the card's shape, and CountNote becomes its caption. The row is
    // inserted before the chart opens, since opening is what fills the cards.
    void toothCardsShowTheirCaptions()
    {
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into ToothInfo (PatID, ToothNo, CountNote) Values (?, ?, ?)"),
                     {m_pat, QStringLiteral("i16"), QStringLiteral("3 canals")}));
        auto chart = openChart();
        TMyShape* card = shape(*chart, QStringLiteral("i16"));
        QVERIFY(card);
        QCOMPARE(card->Caption, QStringLiteral("3 canals"));
        QCOMPARE(card->ColorEnd, 255);
    }

    // Three teeth make one row, not three. Each number in DentName is followed by a dash, the last
    // one too, and the total is the price times the teeth: 3 x 600 = 1800. The drawing has one
    // shape for each tooth.
    void placingATreatmentSavesOneRowAndDraws()
    {
        auto chart = openChart();
        selectTeeth(*chart, {14, 15, 16});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 1);
        const qint64 id = lastTreatment();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {id}).toString(),
                 QStringLiteral("14-15-16-"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DentCount From Edit Where ID=?"), {id}).toInt(), 3);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 1800.0);
        QCOMPARE(treatShapes(*chart), 3);
        TMyShape* last = shape(*chart, QStringLiteral("treat%1").arg(id));
        QVERIFY(last);
        // The shape carries its row's id in Tag. Tag is a 32-bit number, hence the conversion
        // before it is compared with the 64-bit id.
        QCOMPARE(qint64(last->Tag), id);
        // The item goes to a laboratory: its work is raised with the row.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 1);
        QCOMPARE(chart->grid()->dataset()->recordCount(), 1);
    }

    // A cell of the treatment grid being typed in when the chart closes is written to its row.
    void aTreatmentCellBeingTypedIsKeptWhenTheChartCloses()
    {
        auto chart = openChart();
        selectTeeth(*chart, {21});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        DataGrid* grid = chart->grid();
        const QModelIndex doctor = grid->model()->index(0, grid->columnOf(QStringLiteral("Plan")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(doctor).center());
        for (const QChar c : QStringLiteral("Dr Sami")) {
            // The editor is looked up again for each key because there may be none before the
            // first one, which then goes to the grid itself; later keys must go to the editor.
            QWidget* editor = grid->indexWidget(doctor);
            QTest::keyClick(editor ? editor : grid, c.toLatin1());
        }
        // Proves that the text is still uncommitted at this point. If the editor had already
        // closed, the test would show an ordinary edit and not what closing the chart does.
        QVERIFY(grid->isEditing());
        QVERIFY(chart->close());
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Plan From Edit Where ID=?"), {id}).toString(), QStringLiteral("Dr Sami"));
    }

    // The inner block destroys the first chart, so the second has nothing but the stored row to
    // draw from. The edges must match those of the first drawing, and one shape shows that the
    // treatment was not drawn twice.
    void treatmentsAreRedrawnAfterReopening()
    {
        qint64 id = 0;
        QRectF placed;
        {
            auto chart = openChart();
            selectTeeth(*chart, {36});
            QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
            id = lastTreatment();
            placed = shape(*chart, QStringLiteral("treat%1").arg(id))->BoundingRect();
        }
        auto chart = openChart();
        TMyShape* redrawn = shape(*chart, QStringLiteral("treat%1").arg(id));
        QVERIFY(redrawn);
        QCOMPARE(redrawn->BoundingRect().left(), placed.left());
        QCOMPARE(redrawn->BoundingRect().right(), placed.right());
        QCOMPARE(treatShapes(*chart), 1);
    }

    // The patients dataset is shared with other screens and can move while a chart is open. Here
    // it moves to Omar, and the treatment must still go to the patient the chart was opened for,
    // with no tooth plan made for the other.
    void theChartStaysWithItsPatient()
    {
        const qint64 other = addPatient(*m_f, QStringLiteral("Omar"), QDateTime::currentDateTime().addDays(-3));
        auto chart = openChart();
        // Omar was stored after init() opened the dataset, so without the refresh locate() would
        // not find him.
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), other));
        selectTeeth(*chart, {21});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 1);
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {other}), 0);
        QCOMPARE(rowsOf(*m_f, QStringLiteral("PatPlans"), QStringLiteral("PatID=?"), {other}), 0);
    }

    // One deletion has to clear three places: the treatment row, its row in Works and the shape.
    // The click first makes the treatment the session's selected one, which the button then
    // deletes. The answer is queued before the button is pressed, because the question is asked
    // inside the call.
    void deletingRemovesTheRowItsWorksAndShapes()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        selectTeeth(*chart, {26});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 1);
        click(*chart, QStringLiteral("treat%1").arg(id));
        QCOMPARE(ChartSession::instance().SelectedTreatID, id);
        prompter.queueAnswer(Prompter::Answer::Yes);
        chart->cmdDeleteClick();
        QVERIFY(prompter.lastText().startsWith(QStringLiteral(" Delete Treatment...\r\n")));
        QVERIFY(prompter.shown().last().kind == ScriptedPrompter::Kind::DestructiveQuestion); // No by default
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 0);
        QCOMPARE(treatShapes(*chart), 0);
    }

    // The second way to delete a treatment, from the grid's own buttons. It must leave the same
    // result as the chart's button, and a row deleted through the dataset alone would leave its
    // work and its drawing behind.
    void deletingFromTheNavigatorRemovesTheWorksToo()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        selectTeeth(*chart, {27});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        auto* navigator = chart->findChild<GridNavigator*>();
        QVERIFY(navigator);
        prompter.queueAnswer(Prompter::Answer::Yes);
        navigator->trigger(GridNavigator::Delete);
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 0);
        QCOMPARE(treatShapes(*chart), 0);
    }

    // Each click on a permanent tooth makes it the first tooth and the former first the last.
    // After 14 and 22 the pair is 22 and 14; after 36 it is 36 and 22, and 14 has dropped out.
    void toothClicksSetFirstAndLastDent()
    {
        auto chart = openChart();
        click(*chart, QStringLiteral("D14"));
        click(*chart, QStringLiteral("D22"));
        click(*chart, QStringLiteral("D36"));
        QCOMPARE(ChartSession::instance().FirstDent, 36);
        QCOMPARE(ChartSession::instance().LastDent, 22);
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("lblFirstDent"))->text(), QStringLiteral("36"));
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("lblLastDent"))->text(), QStringLiteral("22"));
        // A milk tooth changes neither tooth nor the current treatment.
        click(*chart, QStringLiteral("D54"));
        QCOMPARE(ChartSession::instance().FirstDent, 36);
        QCOMPARE(ChartSession::instance().LastDent, 22);
        QCOMPARE(ChartSession::instance().SelectedTreatID, 0);
    }

    // The state is kept in the shape's Tag: a click turns 1 into 0 and another value into 1, and a
    // second click brings back the value from before. The shape must not stay selected, or the
    // next treatment command would find it among the selected shapes.
    void surfaceSelectorToggles()
    {
        auto chart = openChart();
        const qint32 before = shape(*chart, QStringLiteral("am"))->Tag;
        click(*chart, QStringLiteral("am"));
        QCOMPARE(shape(*chart, QStringLiteral("am"))->Tag, before == 1 ? 0 : 1);
        QCOMPARE(chart->canvas()->GetSelectedShapesCount(), 0);
        click(*chart, QStringLiteral("am"));
        QCOMPARE(shape(*chart, QStringLiteral("am"))->Tag, before);
        // The right button does nothing on a selector.
        click(*chart, QStringLiteral("am"), Qt::RightButton);
        QCOMPARE(shape(*chart, QStringLiteral("am"))->Tag, before);
    }

    // The boxes are loaded when the chosen treatment changes, not at each click. A second click on
    // the same treatment would otherwise replace a price or doctor that the user has typed but not
    // yet saved.
    void clickingATreatmentFillsTheBoxesOnce()
    {
        auto chart = openChart();
        selectTeeth(*chart, {11});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        auto* plan = chart->findChild<QComboBox*>(QStringLiteral("CmbPlan"));
        auto* price = chart->findChild<QComboBox*>(QStringLiteral("CmbPrice"));
        auto* notes = chart->findChild<QComboBox*>(QStringLiteral("CmbNote"));
        click(*chart, QStringLiteral("treat%1").arg(id));
        QCOMPARE(price->currentText(), QStringLiteral("600"));
        QVERIFY(notes->count() > 0); // the notes of code c0
        price->setCurrentText(QStringLiteral("999"));
        plan->setCurrentText(QStringLiteral("typed"));
        click(*chart, QStringLiteral("treat%1").arg(id)); // the same treatment again: nothing reloaded
        QCOMPARE(price->currentText(), QStringLiteral("999"));
        QCOMPARE(plan->currentText(), QStringLiteral("typed"));
    }

    // The row takes its date from the box at the time of placing. Today's date, set in the box
    // before the treatment is clicked, must not reach the row when other boxes are saved. Saving
    // twice without typing must add the note once; for one tooth the price of 500 is the total as
    // well.
    void savingKeepsTheDateAndDoesNotRepeatTheNote()
    {
        auto chart = openChart();
        auto* date = chart->findChild<QDateEdit*>(QStringLiteral("CmbDate"));
        date->setDate(QDate(2026, 3, 1));
        selectTeeth(*chart, {12});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        date->setDate(QDate::currentDate()); // not the user's change
        click(*chart, QStringLiteral("treat%1").arg(id));
        auto* notes = chart->findChild<QComboBox*>(QStringLiteral("CmbNote"));
        notes->setCurrentText(QStringLiteral("shade A2"));
        chart->findChild<QComboBox*>(QStringLiteral("CmbPrice"))->setCurrentText(QStringLiteral("500"));
        chart->CmdSaveClick();
        chart->CmdSaveClick();
        const QString note = scalar(*m_f, QStringLiteral("Select Note From Edit Where ID=?"), {id}).toString();
        QCOMPARE(note.count(QStringLiteral("shade A2")), 1);
        QCOMPARE(SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Edit Where ID=?"), {id})).date(),
                 QDate(2026, 3, 1));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 500.0);
    }

    // With the box checked, the treatment covers the arch between the last two teeth clicked. From
    // 14 to 22 the numbers fall to 11 at the middle and rise again from 21, which gives
    // 14-13-12-11-21-22. Those clicks are kept in the session, which outlives the chart, so an
    // opening must forget them: after a single click on 24 the result is "24-" and no range from
    // an earlier tooth.
    void rangeNeedsTwoClicksInThisChart()
    {
        {
            auto chart = openChart();
            click(*chart, QStringLiteral("D14"));
            click(*chart, QStringLiteral("D22"));
            chart->findChild<QCheckBox*>(QStringLiteral("ChkShift"))->setChecked(true);
            selectTeeth(*chart, {22});
            QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
            QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {lastTreatment()}).toString(),
                     QStringLiteral("14-13-12-11-21-22-"));
        }
        // Another opening: the clicks of the last one are not a range any more.
        auto chart = openChart();
        click(*chart, QStringLiteral("D24"));
        chart->findChild<QCheckBox*>(QStringLiteral("ChkShift"))->setChecked(true);
        selectTeeth(*chart, {24});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {lastTreatment()}).toString(),
                 QStringLiteral("24-"));
    }

    // Null and empty text are different values in SQL, where a comparison with null is not true.
    // Both must lead to the same menu.
    void menusOfAPatientWithoutPriceList_data()
    {
        QTest::addColumn<QVariant>("sub2");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
    }
    void menusOfAPatientWithoutPriceList()
    {
        QFETCH(QVariant, sub2);
        QVERIFY(exec(*m_f, QStringLiteral("Update Patients Set Sub2=? Where PatID=?"), {sub2, m_pat}));
        // The dataset was loaded by init() and would still hold the former Sub2, so it is
        // refreshed and placed on the patient again before the chart reads it.
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_pat));
        auto chart = openChart();
        chart->FillMenus(QStringLiteral("a0"));
        QCOMPARE(chart->popupMenu()->actions().size(), 4);
    }

    // A tooth's column holds 0 when the tooth is gone and its own number when it is the permanent
    // one, so Dent16 goes to 0 and back to 16. These commands change the tooth plan and must not
    // create a treatment row.
    void toothStateCommandsStore()
    {
        auto chart = openChart();
        selectTeeth(*chart, {16});
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n0")));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Dent16 From PatPlans Where PatID=?"), {m_pat}).toInt(), 0);
        selectTeeth(*chart, {16});
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n1")));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Dent16 From PatPlans Where PatID=?"), {m_pat}).toInt(), 16);
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 0);
    }

    // A milk tooth's picture covers its permanent tooth. A click takes the tooth the chart shows for
    // the patient, the next click the tooth beneath it; the formula's commands act on the tooth
    // taken, and say so when they apply to none of the teeth chosen.
    void clicksReachTheMilkToothAndThePermanentToothBeneath()
    {
        ScriptedPrompter prompter;
        // The birth date must be changed and the dataset refreshed before the chart opens, because
        // the first opening creates the tooth plan, and the patient's age decides which teeth it
        // starts with.
        QVERIFY(exec(*m_f, QStringLiteral("Update Patients Set BirthDay=? Where PatID=?"),
                     {SqlDates::toDb(QDateTime(QDate::currentDate().addYears(-4), QTime(0, 0))), m_pat}));
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_pat));
        auto chart = openChart();
        TMyCAD* canvas = chart->canvas();
        const QPoint at = canvas->toWidget(shape(*chart, "D14")->BoundingRect().center()).toPoint();
        const auto clickThere = [&] {
            // Sent to the canvas as a real mouse click, so that the canvas itself decides which of
            // the overlapping teeth is hit; click() would select a shape by name and skip that
            // decision.
            QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
            return canvas->GetSelectedShape() ? canvas->GetSelectedShape()->Name : QString();
        };
        const auto dent14 = [&] {
            return scalar(*m_f, QStringLiteral("Select Dent14 From PatPlans Where PatID=?"), {m_pat}).toInt();
        };
        // A milk tooth is stored under its own number, which is the permanent one plus 40: 14
        // becomes 54.
        QCOMPARE(dent14(), 54); // a child of four: a milk tooth at 14

        QCOMPARE(clickThere(), QStringLiteral("D54"));
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n1"))); // "permanent" on the milk tooth
        // The command fits none of the selected teeth, so there is one message and the stored
        // state stays at 54. The count is checked again after the next command, to show that a
        // command that does apply gives no message.
        QCOMPARE(prompter.shown().size(), 1);
        QVERIFY2(prompter.lastText().contains(QStringLiteral("لا ينطبق")), qPrintable(prompter.lastText()));
        QCOMPARE(dent14(), 54);

        QCOMPARE(clickThere(), QStringLiteral("D14"));
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("lblFirstDent"))->text(), QStringLiteral("14"));
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n1")));
        QCOMPARE(dent14(), 14);
        QVERIFY(!shape(*chart, "D54")->Visible); // the chart shows what is stored
        QCOMPARE(prompter.shown().size(), 1);

        // Now as an adult's: the permanent tooth is what a click takes, each time.
        QCOMPARE(clickThere(), QStringLiteral("D14"));
        QCOMPARE(clickThere(), QStringLiteral("D14"));
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n2")));
        QCOMPARE(dent14(), 54);
        QVERIFY(shape(*chart, "D54")->Visible);
        QCOMPARE(clickThere(), QStringLiteral("D54"));

        // A molar has no milk tooth: "milk" applies to none and says so.
        selectTeeth(*chart, {16});
        // Milk teeth replace the positions 1 to 5 of a quadrant, so 16 has none. Dent16 must not
        // become 56; it stays at 0, and the second message reports that nothing applied.
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n2")));
        QCOMPARE(prompter.shown().size(), 2);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Dent16 From PatPlans Where PatID=?"), {m_pat}).toInt(), 0);
    }

    // The chosen status button decides what is stored in TFClr when a treatment is placed, and
    // also what the filtered refresh draws. With two treatments of different status, the filter
    // leaves the one placed under OptClr4, and the full refresh brings both back.
    void statusColourAndRefreshOne()
    {
        auto chart = openChart();
        chart->findChild<QRadioButton*>(QStringLiteral("OptClr4"))->setChecked(true);
        selectTeeth(*chart, {46});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 planned = lastTreatment();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TFClr From Edit Where ID=?"), {planned}).toInt(), 65280);
        chart->findChild<QRadioButton*>(QStringLiteral("OptClr0"))->setChecked(true);
        selectTeeth(*chart, {45});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        chart->findChild<QRadioButton*>(QStringLiteral("OptClr4"))->setChecked(true);
        chart->CmdRefreshFillterClick();
        QCOMPARE(treatShapes(*chart), 1);
        QVERIFY(shape(*chart, QStringLiteral("treat%1").arg(planned)));
        chart->CmdRefreshAllClick();
        QCOMPARE(treatShapes(*chart), 2);
    }
    void aFailedSaveIsShownAndLeavesNoShape()
    {
        if (m_f->isMySql())
            QSKIP("the refusing trigger is written for SQLite");
        // The trigger makes the database refuse the insert itself, after the chart has accepted
        // the treatment. The row, the two shapes and the message are then checked: a shape without
        // a row would look like a saved treatment until the chart is reopened.
        QVERIFY(exec(*m_f, QStringLiteral("Create Trigger refuseEdit Before Insert On Edit Begin "
                                          "Select Raise(Abort, 'disk full'); End")));
        ScriptedPrompter prompter;
        auto chart = openChart();
        selectTeeth(*chart, {14, 15});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 0);
        QCOMPARE(treatShapes(*chart), 0);
        QVERIFY(prompter.lastText().contains(QStringLiteral("disk full")));
    }

    void aMissingTemplateIsNamedAndTheRestDrawn()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        TDrawing& d = chart->canvas()->drawing();
        // The template is taken out of the drawing in memory, not out of the file. Tooth 46 needs
        // this one and 14 does not, so the treatment is saved for 14 alone: DentName must list the
        // teeth that were drawn and not those that were selected.
        QVERIFY(d.DeleteShape(d.GetShapeByName(QStringLiteral("c0d"))));
        selectTeeth(*chart, {14, 46});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("c0d")});
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {lastTreatment()}).toString(),
                 QStringLiteral("14-"));
        QCOMPARE(treatShapes(*chart), 1);
    }

    void aResizedOrthodonticTreatmentKeepsItsPlace()
    {
        qint64 id = 0;
        QList<QPointF> corners;
        {
            auto chart = openChart();
            const qint64 band = scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='m0'")).toLongLong();
            id = place(*chart, {16}, QStringLiteral("m0"), band);
            QVERIFY(id > 0);
            TMyShape* shown = shape(*chart, QStringLiteral("treat%1").arg(id));
            QVERIFY(shown);
            shown->Locked = false;
            // The two handles are moved by different amounts, (-20, -10) and (+7, +12), so the
            // middle between them shifts by (-6.5, +1). Storing the new size without the new place
            // would therefore show up after reopening.
            chart->canvas()->SizeShape(shown, 0, chart->canvas()->GetPointInZoom(*shown, 0) - QPointF(20, 10));
            chart->canvas()->SizeShape(shown, 2, chart->canvas()->GetPointInZoom(*shown, 2) + QPointF(7, 12));
            // The handler for the end of a resize is called directly, since no mouse drag took
            // place. The change has to be stored from here, because the second chart reads the
            // database.
            chart->MyCAD1ShapeMouseResizeFinished(shown);
            for (int k = 0; k < 4; ++k)
                corners << shown->HandlePoint(static_cast<ShapeHandle>(k));
        }
        auto chart = openChart();
        TMyShape* redrawn = shape(*chart, QStringLiteral("treat%1").arg(id));
        QVERIFY(redrawn);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(redrawn->HandlePoint(static_cast<ShapeHandle>(k)), corners.at(k));
    }

    // Every template code of the catalogue, placed on teeth of both arches, is drawn on the teeth
    // it was placed on, and the chart reopened draws it exactly as it was placed.
    void placementAndRedrawAgreeForEveryCode()
    {
        // The three codes left out are the tooth state commands, which create no treatment row.
        // The rest are grouped, so each code is placed once, with its lowest catalogue id.
        QSqlQuery q(m_f->database());
        QVERIFY(q.exec(QStringLiteral("Select Code, Min(ID) From MainEdit Where Code Not In ('n0', 'n1', 'n2') "
                                      "Group By Code Order By Code")));
        QList<std::pair<QString, qint64>> items;
        while (q.next())
            items.append({q.value(0).toString().toLower(), q.value(1).toLongLong()});
        // Guards against a test that passes because the catalogue is empty or was only partly read
        // and the loop below has little or nothing to do.
        QVERIFY(items.size() > 60);
        // One tooth from each quadrant, so that upper and lower, left and right placement are
        // covered by a single row.
        const QList<int> teeth{16, 21, 36, 45};
        // These are drawn across the arch and not over a single tooth, so they are excused from
        // the sideways check below; the check for the right arch still applies to them.
        const QStringList archWide{"d0", "p0", "p4", "i1"};
        QHash<qint64, QList<QRectF>> placed;
        QHash<qint64, QString> codeOf;
        {
            auto chart = openChart();
            // The height halfway between the upper and the lower arch, from the bottom of 16 to
            // the top of 46. Y grows downwards, so an upper tooth's drawing must have its centre
            // above this, at a smaller y.
            const qreal middle = (shape(*chart, "D16")->BoundingRect().bottom() + shape(*chart, "D46")->BoundingRect().top()) / 2;
            for (const auto& [code, item] : items) {
                const qint64 id = place(*chart, teeth, code, item);
                QVERIFY2(id > 0, qPrintable(code));
                QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {id}).toString(),
                         QStringLiteral("16-21-36-45-"));
                const QList<QRectF> rects = rectsOf(*chart, id);
                QVERIFY2(rects.size() == teeth.size(), qPrintable(code));
                for (int i = 0; i < teeth.size(); ++i) {
                    const QRectF tooth = shape(*chart, QStringLiteral("D%1").arg(teeth.at(i)))->BoundingRect();
                    const QString what = QStringLiteral("%1 on %2: %3,%4 %5x%6")
                                             .arg(code)
                                             .arg(teeth.at(i))
                                             .arg(rects.at(i).x())
                                             .arg(rects.at(i).y())
                                             .arg(rects.at(i).width())
                                             .arg(rects.at(i).height());
                    const bool upper = teeth.at(i) <= 28;
                    QVERIFY2(upper ? rects.at(i).center().y() < middle : rects.at(i).center().y() > middle, qPrintable(what));
                    if (!archWide.contains(code))
                        QVERIFY2(rects.at(i).center().x() > tooth.left() && rects.at(i).center().x() < tooth.right(),
                                 qPrintable(what));
                }
                placed.insert(id, rects);
                codeOf.insert(id, code);
            }
        }
        // The first chart is gone, so these shapes come from the stored rows alone. Whole lists
        // are compared: a missing copy, another order or a moved rectangle fails the test and
        // names the code.
        auto chart = openChart();
        for (auto it = placed.cbegin(); it != placed.cend(); ++it)
            QVERIFY2(rectsOf(*chart, it.key()) == it.value(), qPrintable(codeOf.value(it.key())));
    }

    void milkTeethAreTreatedCountedAndPriced()
    {
        ScriptedPrompter prompter;
        QVERIFY(exec(*m_f, QStringLiteral("Update Patients Set BirthDay=? Where PatID=?"),
                     {SqlDates::toDb(QDateTime(QDate::currentDate().addYears(-6), QTime(0, 0))), m_pat}));
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_pat));
        qint64 id = 0;
        QList<QRectF> placedRects;
        {
            auto chart = openChart();
            selectTeeth(*chart, {16});
            // A first molar has no milk tooth, so this command changes nothing and gives a
            // message. The next one turns 14 and 34 into 54 and 74, which are then selected by
            // their own numbers.
            QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n2"))); // 14 and 74 become milk teeth
            selectTeeth(*chart, {14, 34});
            QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n2")));
            chart->CmdRefreshAllClick();
            QVERIFY(shape(*chart, "D54")->Visible);
            const qint64 milkFilling = scalar(*m_f, QStringLiteral("Select ID From MainEdit Where Code='j4'")).toLongLong();
            chart->canvas()->DeSelectedAllShapesByCode();
            chart->canvas()->SelectShapeByCode(shape(*chart, "D54")->ShapeId, false);
            chart->canvas()->SelectShapeByCode(shape(*chart, "D74")->ShapeId, false);
            QAction item;
            item.setStatusTip(QStringLiteral("j4"));
            item.setData(milkFilling);
            chart->PopUpClick(&item);
            id = lastTreatment();
            QVERIFY(id > 0);
            QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {id}).toString(), QStringLiteral("54-74-"));
            QCOMPARE(scalar(*m_f, QStringLiteral("Select DentCount From Edit Where ID=?"), {id}).toInt(), 2);
            // Two teeth at 80 each. Milk teeth must be counted like permanent ones; if they were
            // not recognised as teeth, the count and with it the total would be wrong.
            QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 160.0);
            placedRects = rectsOf(*chart, id);
            QCOMPARE(placedRects.size(), 2);
            QVERIFY(placedRects.at(0).intersects(shape(*chart, "D54")->BoundingRect()));
        }
        auto chart = openChart();
        QCOMPARE(rectsOf(*chart, id), placedRects);

        // A selection that yields no tooth saves nothing and says so.
        const int rows = rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat});
        // A tooth card can be selected like a tooth but is none, so the placement has no tooth
        // left to use. The number of rows must stay as it was, and a message must appear.
        chart->canvas()->SelectShapeByCode(shape(*chart, "i16")->ShapeId, true);
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), rows);
        QVERIFY(!prompter.shown().isEmpty());
    }

    // Selecting a treatment with the right button loads the boxes as well. After a left click on
    // the crown and a right click on the filling, saving must write to the filling; writing to the
    // crown would put the filling's values into another treatment's row. The crown's Sub1 is
    // compared to show that it was left alone.
    void saveWritesTheTreatmentTheBoxesShow()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        const qint64 crown = place(*chart, {11}, QStringLiteral("c0"),
                                   scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")).toLongLong());
        const qint64 filling = place(*chart, {12}, QStringLiteral("a0"),
                                     scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='a0'")).toLongLong());
        const QVariant crownSub1 = scalar(*m_f, QStringLiteral("Select Sub1 From Edit Where ID=?"), {crown});
        click(*chart, QStringLiteral("treat%1").arg(crown));
        prompter.queueAnswer(Prompter::Answer::No); // no laboratory work for the filling
        click(*chart, QStringLiteral("treat%1").arg(filling), Qt::RightButton);
        QCOMPARE(chart->boxesTreatmentId(), filling);
        QCOMPARE(chart->findChild<QComboBox*>(QStringLiteral("CmbPrice"))->currentText(), QStringLiteral("150"));
        click(*chart, QStringLiteral("treat%1").arg(filling)); // nothing new to load
        chart->CmdSaveClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Sub1 From Edit Where ID=?"), {crown}), crownSub1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {filling}).toDouble(), 150.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Main From Edit Where ID=?"), {filling}).toString(), QStringLiteral("حشوات"));

        // A right click on empty paper, with the filling still selected, does nothing.
        const int asked = int(prompter.shown().size());
        chart->canvas()->SelectShapeByCode(shape(*chart, QStringLiteral("treat%1").arg(filling))->ShapeId, true);
        // The point is near the top right corner of the paper, where no treatment is drawn. The
        // filling is still selected, so this shows that the handler goes by what lies under the
        // mouse and not by the selection.
        chart->MyCAD1MouseUp(Qt::RightButton, {}, QPointF(chart->canvas()->drawing().Width - 2, 2));
        QCOMPARE(int(prompter.shown().size()), asked);

        // Every copy of a treatment on several teeth chooses it.
        const qint64 bridge = place(*chart, {14, 15}, QStringLiteral("c0"),
                                    scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")).toLongLong());
        QCOMPARE(rectsOf(*chart, bridge).size(), 2);
    }

    void aPriceThatIsNoNumberIsRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        // The letter O in place of the zeros. A plain conversion to a number gives 0 for such
        // text, and the treatment would lose its price without notice.
        QTest::newRow("letters") << QStringLiteral("6OO");
    }
    void aPriceThatIsNoNumberIsRefused()
    {
        QFETCH(QString, typed);
        ScriptedPrompter prompter;
        auto chart = openChart();
        const qint64 id = place(*chart, {13}, QStringLiteral("c0"),
                                scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")).toLongLong());
        click(*chart, QStringLiteral("treat%1").arg(id));
        chart->findChild<QComboBox*>(QStringLiteral("CmbPrice"))->setCurrentText(typed);
        chart->findChild<QComboBox*>(QStringLiteral("CmbPlan"))->setCurrentText(QStringLiteral("Dr Typed"));
        chart->CmdSaveClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Price From Edit Where ID=?"), {id}).toDouble(), 600.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 600.0);
        // The refusal covers the whole save: a doctor typed together with the bad price is not
        // stored either, so a row is not left half updated.
        QVERIFY(scalar(*m_f, QStringLiteral("Select Plan From Edit Where ID=?"), {id}).toString() != QStringLiteral("Dr Typed"));
        QVERIFY(prompter.lastText().contains(typed));
    }

    // The treatment shown in the boxes was deleted meanwhile (the patient account, another
    // workstation): "حفظ" says that nothing was stored, and the typed text stays in the boxes.
    void savingATreatmentDeletedMeanwhileSaysSo()
    {
        // The delete goes straight to the database and the chart is not told. An update that
        // matches no row is no error in SQL, so the chart has to notice for itself that nothing
        // was changed.
        ScriptedPrompter prompter;
        auto chart = openChart();
        const qint64 id = place(*chart, {24}, QStringLiteral("c0"),
                                scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")).toLongLong());
        click(*chart, QStringLiteral("treat%1").arg(id));
        QVERIFY(exec(*m_f, QStringLiteral("Delete From Edit Where ID=?"), {id}));
        auto* plan = chart->findChild<QComboBox*>(QStringLiteral("CmbPlan"));
        plan->setCurrentText(QStringLiteral("Dr Typed"));
        // Drops what was shown up to here, so that the count of 1 below belongs to the save alone.
        prompter.clear();
        chart->CmdSaveClick();
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Error);
        QVERIFY(prompter.lastText().contains(QStringLiteral("فلم يُحفظ شيء")));
        QCOMPARE(plan->currentText(), QStringLiteral("Dr Typed"));
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 0);
    }

    void aDeletedPatientGetsNoWrite()
    {
        // The chart keeps the patient's id and name in memory, so it can go on writing for a
        // patient who no longer exists. Placing, setting a tooth state and saving must each be
        // refused, and the refresh must not create the tooth plan again.
        ScriptedPrompter prompter;
        auto chart = openChart();
        const qint64 id = place(*chart, {22}, QStringLiteral("c0"),
                                scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")).toLongLong());
        click(*chart, QStringLiteral("treat%1").arg(id));
        // Deleted on another workstation while the chart stays open.
        QVERIFY(exec(*m_f, QStringLiteral("Delete From Patients Where PatID=?"), {m_pat}));
        QVERIFY(exec(*m_f, QStringLiteral("Delete From PatPlans Where PatID=?"), {m_pat}));
        const int shown = int(prompter.shown().size());
        QCOMPARE(place(*chart, {23}, QStringLiteral("c0"),
                       scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")).toLongLong()),
                 0);
        selectTeeth(*chart, {17});
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n0")));
        chart->findChild<QComboBox*>(QStringLiteral("CmbPrice"))->setCurrentText(QStringLiteral("10"));
        chart->CmdSaveClick();
        chart->CmdRefreshAllClick();
        // This is the treatment placed before the patient was deleted, as the test deletes the
        // patient and the plan but not the treatments. Its total is still 600, so the price of 10
        // was not saved.
        QCOMPARE(rowsOf(*m_f, QStringLiteral("Edit"), QStringLiteral("PatID=?"), {m_pat}), 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 600.0);
        QCOMPARE(rowsOf(*m_f, QStringLiteral("PatPlans"), QStringLiteral("PatID=?"), {m_pat}), 0);
        // One message at least for each of the three refused writes. The text names the patient,
        // although the row that held the name is gone.
        QVERIFY(prompter.shown().size() >= shown + 3);
        QVERIFY(prompter.lastText().contains(QStringLiteral("Sara Test")));
    }

    void theChartStampsThePatientWithTheTimeOfDay()
    {
        // A second is allowed on either side, since the stored time may lose its fraction: an
        // opening at 10:15:30.700 can be stored as 10:15:30. A stamp with the date alone would
        // read as midnight and fall outside this range.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        openChart();
        const QDateTime stamp = SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat}));
        QVERIFY2(stamp >= before && stamp <= QDateTime::currentDateTime().addSecs(1), qPrintable(stamp.toString()));
    }

    void theGridLayoutIsStoredAndRestored()
    {
        {
            // Hides one column and saves, and the second chart must come up without that column
            // but with the others. The layout is a file in the program folder, so it is kept apart
            // from the patient's data.
            auto chart = openChart();
            chart->grid()->setColumnVisible(QStringLiteral("FirstDentName"), false);
            chart->CmdSaveGrdClick();
        }
        QVERIFY(QFile::exists(m_f->filePath(QStringLiteral("2001.lt1"))));
        {
            auto chart = openChart();
            QVERIFY(!chart->grid()->visibleFields().contains(QStringLiteral("FirstDentName")));
            QVERIFY(chart->grid()->visibleFields().contains(QStringLiteral("DentName")));
        }
        // A corrupt file is shown; the chart opens with its own columns.
        QFile file(m_f->filePath(QStringLiteral("2001.lt1")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("\x01\x02 not a layout [[[");
        file.close();
        ScriptedPrompter prompter;
        auto chart = openChart();
        QVERIFY(!prompter.shown().isEmpty());
        QVERIFY(chart->grid()->visibleFields().contains(QStringLiteral("FirstDentName")));
    }

    void aFailedLayoutSaveIsShown()
    {
        // A folder in the place of the file makes the write fail whatever rights the user running
        // the test has, which removing write permission would not do.
        QVERIFY(QDir(m_f->folder()).mkdir(QStringLiteral("2001.lt1"))); // the file cannot be written
        ScriptedPrompter prompter;
        auto chart = openChart();
        // Opening the chart may already have reported the unreadable layout, so the messages are
        // counted from here and the save must add exactly one.
        const int before = int(prompter.shown().size());
        chart->CmdSaveGrdClick();
        QCOMPARE(int(prompter.shown().size()), before + 1);
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
    }

    // Both cases must end alike: the file is named in a message, and the grid and the tooth plan
    // load as usual, so the treatments can still be seen without the picture.
    void aMissingOrBrokenTemplateIsNamedAndTheRestLoads_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("not a drawing") << true;
    }
    void aMissingOrBrokenTemplateIsNamedAndTheRestLoads()
    {
        QFETCH(bool, present);
        // Written straight into the table, because without the template there are no teeth in the
        // drawing to place a treatment on.
        QVERIFY(exec(*m_f, QStringLiteral("Insert Into Edit (PatID, Code, Date, DentName, DentCount, Sub1) "
                                          "Values (?, 'c0', '2026-03-01 00:00:00', '16-', 1, 'Crown')"),
                     {m_pat}));
        QFile::remove(m_f->filePath(QStringLiteral("Data.idx")));
        if (present) {
            // The file object ends with this block, which closes it and writes out its buffer
            // before the chart reads it.
            QFile file(m_f->filePath(QStringLiteral("Data.idx")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("garbage, not a drawing");
        }
        ScriptedPrompter prompter;
        auto chart = openChart();
        const QString shown = prompter.texts().join(QLatin1Char('|'));
        QVERIFY2(shown.contains(QStringLiteral("Data.idx")), qPrintable(shown));
        QCOMPARE(chart->grid()->dataset()->recordCount(), 1);
        QVERIFY(chart->grid()->visibleFields().contains(QStringLiteral("DentName")));
        QCOMPARE(rowsOf(*m_f, QStringLiteral("PatPlans"), QStringLiteral("PatID=?"), {m_pat}), 1);
    }
    // Goes through the cases in order: this item raises no work when it is placed, a right click
    // on a tooth asks nothing, the answer No stores nothing and the answer Yes stores one work.
    // The count is read after each step, so a work stored before the answer would be noticed.
    void aRightClickRaisesTheLaboratoryWorkAfterAsking()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        selectTeeth(*chart, {15});
        QVERIFY(choose(*chart, QStringLiteral("a0"), QStringLiteral("a0"))); // not a laboratory item
        const qint64 id = lastTreatment();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 0);
        click(*chart, QStringLiteral("D15"), Qt::RightButton); // a tooth: nothing
        QVERIFY(prompter.shown().isEmpty());
        prompter.queueAnswer(Prompter::Answer::No);
        click(*chart, QStringLiteral("treat%1").arg(id), Qt::RightButton);
        QVERIFY(prompter.lastText().startsWith(QStringLiteral(" Add Traetment To  Labratory ...\r\n")));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 0);
        prompter.queueAnswer(Prompter::Answer::Yes);
        click(*chart, QStringLiteral("treat%1").arg(id), Qt::RightButton);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 1);
        QCOMPARE(ChartSession::instance().SelectedTreatID, id);
    }

    // The counterpart to the test that keeps the date: here the box is changed after the treatment
    // was loaded into the boxes, so the new date is the user's own and must be stored.
    void aChangedDateBoxMovesTheRow()
    {
        auto chart = openChart();
        selectTeeth(*chart, {13});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        click(*chart, QStringLiteral("treat%1").arg(id));
        chart->findChild<QDateEdit*>(QStringLiteral("CmbDate"))->setDate(QDate(2026, 2, 2));
        chart->CmdSaveClick();
        QCOMPARE(SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Edit Where ID=?"), {id})).date(),
                 QDate(2026, 2, 2));
    }

    // Each saved note is added to the text with the date from the box in front. The repeat is
    // recognised by the day as well as by the words: the same words on 1 and 8 March give two
    // entries, separated by a space.
    void aLaterVisitWithTheSameWordsIsAdded()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        auto* date = chart->findChild<QDateEdit*>(QStringLiteral("CmbDate"));
        auto* notes = chart->findChild<QComboBox*>(QStringLiteral("CmbNote"));
        date->setDate(QDate(2026, 3, 1));
        selectTeeth(*chart, {21});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        const qint64 id = lastTreatment();
        click(*chart, QStringLiteral("treat%1").arg(id));
        notes->setCurrentText(QStringLiteral("pain on biting"));
        chart->CmdSaveClick();
        // The next visit: the same words on another day are that visit's note.
        date->setDate(QDate(2026, 3, 8));
        notes->setCurrentText(QStringLiteral("pain on biting"));
        chart->CmdSaveClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Note From Edit Where ID=?"), {id}).toString(),
                 QStringLiteral("01/03/2026 pain on biting 08/03/2026 pain on biting"));
        // Saved again without typing (the box shows the whole note): nothing more.
        chart->CmdSaveClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Note From Edit Where ID=?"), {id}).toString(),
                 QStringLiteral("01/03/2026 pain on biting 08/03/2026 pain on biting"));
    }

    // The row starts with 2 teeth at 100. A price of 150 gives 2 x 150 = 300, a count of 3 gives 3
    // x 100 = 300, and a discount of 30 gives 200 - 30 = 170. A typed total works the other way
    // round and sets the price: 250 / 2 = 125.
    void theGridTotalFollowsItsNumbers_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("total");
        QTest::newRow("price") << QStringLiteral("Price") << QVariant(QStringLiteral("150")) << 150.0 << 300.0;
        QTest::newRow("count") << QStringLiteral("DentCount") << QVariant(3) << 100.0 << 300.0;
        QTest::newRow("discount") << QStringLiteral("Del") << QVariant(QStringLiteral("30")) << 100.0 << 170.0;
        QTest::newRow("total") << QStringLiteral("TotalPrice") << QVariant(250.0) << 125.0 << 250.0;
    }
    void theGridTotalFollowsItsNumbers()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, typed);
        QFETCH(double, price);
        QFETCH(double, total);
        ScriptedPrompter prompter;
        // Set before the chart opens and places the item, so that the expected numbers do not
        // depend on the catalogue's own price.
        QVERIFY(exec(*m_f, QStringLiteral("Update MainEdit Set Price=100 Where ID=?"), {crownItem()}));
        auto chart = openChart();
        const qint64 id = place(*chart, {14, 15}, QStringLiteral("c0"), crownItem());
        QVERIFY(id > 0);
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("200"));

        auto* rows = qobject_cast<Dataset*>(chart->grid()->dataset());
        QVERIFY(rows);
        QVERIFY(rows->locate(QStringLiteral("ID"), id));
        const QModelIndex cell = rows->index(rows->currentRow(), rows->fieldIndex(column));
        // Writes through the dataset in the edit role, as a cell editor does, so the recalculation
        // is reached without opening an editor.
        QVERIFY(rows->setData(cell, typed, Qt::EditRole));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Price From Edit Where ID=?"), {id}).toDouble(), price);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), total);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalUnits From Edit Where ID=?"), {id}).toDouble(), total);
        // The stored row and the row held in memory are checked separately: a total corrected in
        // the database alone would leave the old number in the grid.
        QCOMPARE(rows->value(rows->currentRow(), QStringLiteral("TotalPrice")).toDouble(), total);
        // The balance follows the total.
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QString::number(total));
        QVERIFY(prompter.shown().isEmpty());
        // CUSPWELL_KEEP_SHOT=<file.png> keeps a picture of the chart for a look at it.
        if (const QString keep = qEnvironmentVariable("CUSPWELL_KEEP_SHOT"); !keep.isEmpty()) {
            chart->resize(1366, 768);
            QTest::qWait(200);
            chart->grab().save(keep);
        }
    }

    // The row is set to 2 x 100 - 50 = 150. With the price changed to 150 in the box, the total
    // must become 2 x 150 - 50 = 250; leaving out the discount would give 300. The update comes
    // before the click, so that the boxes load the new numbers.
    void theEditBoxTotalKeepsTheDiscount()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        const qint64 id = place(*chart, {14, 15}, QStringLiteral("c0"), crownItem());
        QVERIFY(exec(*m_f, QStringLiteral("Update Edit Set Price=100, TotalPrice=150, TotalUnits=150, Del=50 Where ID=?"), {id}));
        click(*chart, QStringLiteral("treat%1").arg(id));
        chart->findChild<QComboBox*>(QStringLiteral("CmbPrice"))->setCurrentText(QStringLiteral("150"));
        chart->CmdSaveClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 250.0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalUnits From Edit Where ID=?"), {id}).toDouble(), 250.0);
        QCOMPARE(chart->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("250"));
    }

    // A treatment for the laboratory writes two rows, one in Edit and one in Works, and they must
    // be stored together or not at all. The state is read by chartRowsOf(), also through a second
    // connection.
    void placingALaboratoryTreatmentIsOneChange()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        const auto observer = m_f->openConnection();
        AllOrNothing change(*m_globals->FDMyCN, *observer, [this](DbConnection& db) { return chartRowsOf(db); },
                            [&] {
                                // The action runs more than once, as failures are tried at its
                                // different steps. Selecting the teeth and building the menu item
                                // here gives each run the same start, whatever the one before left
                                // behind.
                                selectTeeth(*chart, {14, 15});
                                QAction item;
                                item.setStatusTip(QStringLiteral("c0"));
                                item.setData(crownItem());
                                chart->PopUpClick(&item);
                            });
        QVERIFY2(change.run(), qPrintable(change.failure()));
        QVERIFY(change.failures() >= 4); // the reads, both inserts and the commit
        const qint64 id = lastTreatment();
        QVERIFY(id > 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 1);
        // A failed placement leaves no drawing behind either: only the stored one is drawn.
        QCOMPARE(rectsOf(*chart, id).size(), 2);
        // The whole layer holds just the two shapes of the stored row, so none is left over from
        // the runs that failed.
        QCOMPARE(treatShapes(*chart), 2);
    }

    // Milk teeth are stored with 40 added, so 14, 15 and 44 become 54, 55 and 84. The three teeth
    // lie in two quadrants.
    void toothStateCommandsOnSeveralTeethAreOneChange_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("missing") << QStringLiteral("n0") << QList<int>{0, 0, 0};
        QTest::newRow("milk") << QStringLiteral("n2") << QList<int>{54, 55, 84};
        QTest::newRow("permanent") << QStringLiteral("n1") << QList<int>{14, 15, 44};
    }
    void toothStateCommandsOnSeveralTeethAreOneChange()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, stored);
        ScriptedPrompter prompter;
        auto chart = openChart();
        // An adult's teeth are already permanent, so this command would have nothing to change;
        // they are made missing first.
        if (command == QLatin1String("n1")) { // something to make permanent
            selectTeeth(*chart, {14, 15, 44});
            QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n0")));
        }
        const auto observer = m_f->openConnection();
        AllOrNothing change(*m_globals->FDMyCN, *observer, [this](DbConnection& db) { return chartRowsOf(db); },
                            [&] {
                                // All three teeth are changed by one command. A failure halfway
                                // must not leave 14 changed while 15 and 44 keep their former
                                // state.
                                selectTeeth(*chart, {14, 15, 44});
                                QAction item;
                                item.setStatusTip(command);
                                chart->PopUpClick(&item);
                            });
        QVERIFY2(change.run(), qPrintable(change.failure()));
        QVERIFY(change.failures() >= 2);
        QList<int> values;
        for (const char* column : {"Dent14", "Dent15", "Dent44"})
            values << scalar(*m_f, QStringLiteral("Select %1 From PatPlans Where PatID=?").arg(QLatin1String(column)), {m_pat}).toInt();
        QCOMPARE(values, stored);
        // Each failure was told, and the chart went back to what is stored.
        QVERIFY(!prompter.shown().isEmpty());
        QCOMPARE(prompter.shown().last().kind, ScriptedPrompter::Kind::Error);
    }

    // Not a check: CUSPWELL_RENDER_DIR=<folder> (under a display) writes the chart of a child with
    // milk teeth treated and of an adult with the first item of every menu, placed and reopened.
    void render()
    {
        // Skipped unless the variable is set, so an ordinary run writes no pictures. The folder
        // must already exist, since saving a picture does not create it.
        const QString dir = QString::fromLocal8Bit(qgetenv("CUSPWELL_RENDER_DIR"));
        if (dir.isEmpty())
            QSKIP("set CUSPWELL_RENDER_DIR to write the pictures");
        auto itemOf = [&](const QString& code) {
            return scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code=?"), {code}).toLongLong();
        };
        {
            auto chart = openChart();
            QSqlQuery q(m_f->database());
            QVERIFY(q.exec(QStringLiteral("Select MnuCode, Code, ID From MainEdit Where MnuCode<>'n0' Order By MnuCode, VerNo, ID")));
            QStringList menus;
            QList<std::pair<QString, qint64>> firsts;
            while (q.next()) {
                // The rows arrive sorted by menu, so the first one seen for a menu is its first
                // item and the others are passed over.
                if (menus.contains(q.value(0).toString()))
                    continue;
                menus << q.value(0).toString();
                firsts.append({q.value(1).toString().toLower(), q.value(2).toLongLong()});
            }
            const QList<int> teeth{18, 17, 16, 15, 13, 12, 21, 23, 25, 27, 48, 46, 44, 42, 31, 33, 35, 37, 38, 28};
            // Stops at the shorter of the two lists: with more menus than the 20 teeth, the
            // remaining items are not drawn. Each item gets a tooth of its own, so that the
            // pictures do not cover one another.
            for (int i = 0; i < firsts.size() && i < teeth.size(); ++i)
                place(*chart, {teeth.at(i)}, firsts.at(i).first, firsts.at(i).second);
            chart->grab().save(dir + QStringLiteral("/adult-placed.png"));
        }
        // The unnamed chart lives until the end of the statement, long enough to be drawn and
        // saved. It shows what is drawn from the stored rows, to be compared by eye with the
        // picture made just after placing.
        openChart()->grab().save(dir + QStringLiteral("/adult-reopened.png"));

        const qint64 child = addPatient(*m_f, QStringLiteral("Lina"), QDateTime::currentDateTime().addDays(-5), QString(),
                                        QDate::currentDate().addYears(-6));
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), child));
        // From here on the helpers that filter by patient must look at the child's rows.
        m_pat = child;
        {
            auto chart = openChart();
            selectTeeth(*chart, {14, 15, 24, 34, 35, 44, 45, 11});
            QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n2")));
            chart->CmdRefreshAllClick();
            // Selects by the milk teeth's own numbers, as the permanent teeth of the same
            // positions are separate shapes.
            auto milk = [&](const QList<int>& numbers) {
                chart->canvas()->DeSelectedAllShapesByCode();
                for (int n : numbers)
                    chart->canvas()->SelectShapeByCode(shape(*chart, QStringLiteral("D%1").arg(n))->ShapeId, false);
            };
            milk({54, 55});
            QAction filling;
            filling.setStatusTip(QStringLiteral("j4"));
            filling.setData(itemOf(QStringLiteral("j4")));
            chart->PopUpClick(&filling);
            milk({74});
            QAction crown;
            crown.setStatusTip(QStringLiteral("j1"));
            crown.setData(itemOf(QStringLiteral("j1")));
            chart->PopUpClick(&crown);
            milk({85});
            QAction extraction;
            extraction.setStatusTip(QStringLiteral("j5"));
            extraction.setData(itemOf(QStringLiteral("j5")));
            chart->PopUpClick(&extraction);
            chart->grab().save(dir + QStringLiteral("/child-placed.png"));
        }
        openChart()->grab().save(dir + QStringLiteral("/child-reopened.png"));
    }
};

// Creates a QApplication, which widgets need, and runs the test slots. The class is defined in a
// source file and not in a header, so the generated moc code has to be included below it.
QTEST_MAIN(TestDentChart)
#include "tst_dentchart.moc"
