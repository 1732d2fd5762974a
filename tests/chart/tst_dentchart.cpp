// The dental chart screen on a fresh program folder; runs on both engines: CUSPWELL_BOTH_ENGINES
#include "chart/ChartData.h"
#include "chart/ChartScreens.h"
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
#include "tests/support/TestProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

const QString kTemplate = QStringLiteral(CUSPWELL_BINARY_DIR "/tools/charttemplate/Data.idx");

QVariant scalar(const TestProgramFolder& f, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(f.database());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

bool run(const TestProgramFolder& f, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(f.database());
    if (!q.prepare(sql)) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

qint64 addPatient(const TestProgramFolder& f, const QString& first, const QDateTime& stamp, const QVariant& sub2 = QString(),
                  const QDate& birthDay = QDate(1990, 5, 1))
{
    run(f, QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, Sub2, BirthDay, Date) Values (?, ?, ?, ?, ?, ?)"),
        {7, first, QStringLiteral("Test"), sub2, SqlDates::toDb(QDateTime(birthDay, QTime(0, 0))), SqlDates::toDb(stamp)});
    return scalar(f, QStringLiteral("Select PatID From Patients Where FirstName=?"), {first}).toLongLong();
}

int count(const TestProgramFolder& f, const QString& table, qint64 patId)
{
    return scalar(f, QStringLiteral("Select Count(*) From %1 Where PatID=?").arg(table), {patId}).toInt();
}

} // namespace

class TestDentChart : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    std::unique_ptr<TfrmGlobals> m_globals;
    qint64 m_pat = 0;

    std::unique_ptr<TfrmDent> openChart()
    {
        auto chart = std::make_unique<TfrmDent>(nullptr, m_globals.get());
        chart->resize(1200, 700);
        chart->show();
        return chart;
    }
    static TMyShape* shape(TfrmDent& chart, const QString& name) { return chart.canvas()->GetShapeByName(name); }
    static void click(TfrmDent& chart, const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        TMyShape* s = shape(chart, name);
        QVERIFY2(s, qPrintable(name));
        chart.canvas()->SelectShapeByCode(s->ShapeId, true);
        chart.MyCAD1MouseUp(button, {}, {});
    }
    static void selectTeeth(TfrmDent& chart, const QList<int>& teeth)
    {
        chart.canvas()->DeSelectedAllShapesByCode();
        for (int t : teeth)
            chart.canvas()->SelectShapeByCode(shape(chart, QStringLiteral("D%1").arg(t))->ShapeId, false);
    }
    // Chooses the menu item whose code is `code` (the first one when there are several).
    static bool choose(TfrmDent& chart, const QString& menuCode, const QString& code)
    {
        chart.FillMenus(menuCode);
        for (QAction* a : chart.popupMenu()->actions()) {
            if (a->statusTip() == code) {
                chart.PopUpClick(a);
                return true;
            }
        }
        return false;
    }
    qint64 lastTreatment() { return scalar(*m_f, QStringLiteral("Select Max(ID) From Edit Where PatID=?"), {m_pat}).toLongLong(); }
    int treatShapes(TfrmDent& chart)
    {
        TDrawing& d = chart.canvas()->drawing();
        return int(d.GetShapesByLayerId(d.GetLayerIdByName(QStringLiteral("Treat"))).size());
    }

private slots:
    void init()
    {
        ChartSession::reset();
        resetLoginValues();
        if (const QString reason = TestProgramFolder::skipReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        m_f = std::make_unique<TestProgramFolder>();
        QVERIFY2(m_f->isReady(), qPrintable(m_f->errorText()));
        QVERIFY(m_f->writeConnectionDefs());
        setProgramFolder(m_f->folder());
        G().GDatabase = m_f->databaseName();
        G().GDriverID = m_f->driverId();
        G().GServer = m_f->server();
        G().GExePath = m_f->folder() + QLatin1Char('/');
        QVERIFY(QFile::copy(kTemplate, m_f->filePath(QStringLiteral("Data.idx"))));
        m_pat = addPatient(*m_f, QStringLiteral("Sara"), QDateTime::currentDateTime().addDays(-1));
        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        m_globals->FDQueryPatients->open();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_pat));
    }

    void cleanup()
    {
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
    }

    void openingTwiceCreatesOneToothPlan()
    {
        openChart();
        openChart();
        QCOMPARE(count(*m_f, QStringLiteral("PatPlans"), m_pat), 1);
        QCOMPARE(ChartSession::instance().ChartPatID, m_pat);
        QCOMPARE(ChartSession::instance().ChartPatName, QStringLiteral("Sara Test"));
        QCOMPARE(SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat})).date(),
                 QDate::currentDate());
    }

    void refusedUserWritesNothing()
    {
        registerChartScreens();
        ScriptedPrompter prompter;
        const QVariant before = scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat});
        const OpenResult result = ScreenOpener::instance().open(QStringLiteral("TfrmDent"));
        QCOMPARE(result.outcome, OpenOutcome::Refused);
        QCOMPARE(count(*m_f, QStringLiteral("PatPlans"), m_pat), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_pat}), before);
        ScreenRegistry::instance().remove(QStringLiteral("TfrmDent"));
    }

    void toothCardsShowTheirCaptions()
    {
        QVERIFY(run(*m_f, QStringLiteral("Insert Into ToothInfo (PatID, ToothNo, CountNote) Values (?, ?, ?)"),
                    {m_pat, QStringLiteral("i16"), QStringLiteral("3 canals")}));
        auto chart = openChart();
        TMyShape* card = shape(*chart, QStringLiteral("i16"));
        QVERIFY(card);
        QCOMPARE(card->Caption, QStringLiteral("3 canals"));
        QCOMPARE(card->ColorEnd, 255);
    }

    void placingATreatmentSavesOneRowAndDraws()
    {
        auto chart = openChart();
        selectTeeth(*chart, {14, 15, 16});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), m_pat), 1);
        const qint64 id = lastTreatment();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DentName From Edit Where ID=?"), {id}).toString(),
                 QStringLiteral("14-15-16-"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select DentCount From Edit Where ID=?"), {id}).toInt(), 3);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select TotalPrice From Edit Where ID=?"), {id}).toDouble(), 1800.0);
        QCOMPARE(treatShapes(*chart), 3);
        TMyShape* last = shape(*chart, QStringLiteral("treat%1").arg(id));
        QVERIFY(last);
        QCOMPARE(qint64(last->Tag), id);
        // The item goes to a laboratory: its work is raised with the row.
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 1);
        QCOMPARE(chart->grid()->dataset()->recordCount(), 1);
    }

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

    void theChartStaysWithItsPatient()
    {
        const qint64 other = addPatient(*m_f, QStringLiteral("Omar"), QDateTime::currentDateTime().addDays(-3));
        auto chart = openChart();
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), other));
        selectTeeth(*chart, {21});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), m_pat), 1);
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), other), 0);
        QCOMPARE(count(*m_f, QStringLiteral("PatPlans"), other), 0);
    }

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
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), m_pat), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 0);
        QCOMPARE(treatShapes(*chart), 0);
    }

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
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), m_pat), 0);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where EditID=?"), {id}).toInt(), 0);
        QCOMPARE(treatShapes(*chart), 0);
    }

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

    void menusOfAPatientWithoutPriceList_data()
    {
        QTest::addColumn<QVariant>("sub2");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
    }
    void menusOfAPatientWithoutPriceList()
    {
        QFETCH(QVariant, sub2);
        QVERIFY(run(*m_f, QStringLiteral("Update Patients Set Sub2=? Where PatID=?"), {sub2, m_pat}));
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_pat));
        auto chart = openChart();
        chart->FillMenus(QStringLiteral("a0"));
        QCOMPARE(chart->popupMenu()->actions().size(), 4);
    }

    void toothStateCommandsStore()
    {
        auto chart = openChart();
        selectTeeth(*chart, {16});
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n0")));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Dent16 From PatPlans Where PatID=?"), {m_pat}).toInt(), 0);
        selectTeeth(*chart, {16});
        QVERIFY(choose(*chart, QStringLiteral("n0"), QStringLiteral("n1")));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Dent16 From PatPlans Where PatID=?"), {m_pat}).toInt(), 16);
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), m_pat), 0);
    }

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
        QVERIFY(run(*m_f, QStringLiteral("Create Trigger refuseEdit Before Insert On Edit Begin "
                                         "Select Raise(Abort, 'disk full'); End")));
        ScriptedPrompter prompter;
        auto chart = openChart();
        selectTeeth(*chart, {14, 15});
        QVERIFY(choose(*chart, QStringLiteral("c0"), QStringLiteral("c0")));
        QCOMPARE(count(*m_f, QStringLiteral("Edit"), m_pat), 0);
        QCOMPARE(treatShapes(*chart), 0);
        QVERIFY(prompter.lastText().contains(QStringLiteral("disk full")));
    }

    void aMissingTemplateIsNamedAndTheRestDrawn()
    {
        ScriptedPrompter prompter;
        auto chart = openChart();
        TDrawing& d = chart->canvas()->drawing();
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
        auto chart = openChart();
        QVERIFY(run(*m_f, QStringLiteral("Insert Into Edit (PatID, Code, Date, DentName, DentCount, Clr, TFClr, ClrNDX, Sub1) "
                                         "Values (?, 'm0', '2026-03-01 00:00:00', '16-', 1, 255, 255, 0, 'Band')"),
                    {m_pat}));
        chart->CmdRefreshAllClick();
        const qint64 id = lastTreatment();
        TMyShape* band = shape(*chart, QStringLiteral("treat%1").arg(id));
        if (!band)
            QSKIP("the template drawing has no m0 template");
        band->Locked = false;
        const QPointF corner = chart->canvas()->GetPointInZoom(*band, 0);
        chart->canvas()->SizeShape(band, 0, corner - QPointF(20, 10));
        chart->MyCAD1ShapeMouseResizeFinished(band);
        QVERIFY(!scalar(*m_f, QStringLiteral("Select LeftTop From Edit Where ID=?"), {id}).toString().isEmpty());
    }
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
};

QTEST_MAIN(TestDentChart)
#include "tst_dentchart.moc"
