// The dental chart with the screens it opens, while another patient is made current; runs on both
// engines: CUSPWELL_BOTH_ENGINES
#include "accounts/TfrmAddLab.h"
#include "chart/ChartSession.h"
#include "chart/PrescriptionScreens.h"
#include "chart/TfrmAddToothInfo.h"
#include "chart/TfrmDent.h"
#include "data/LoginValues.h"
#include "data/RecordDialog.h"
#include "data/ScreenOpener.h"
#include "data/ScreenTable.h"
#include "data/SettingsFiles.h"
#include "data/TfrmGlobals.h"
#include "platform/canvas/TMyCAD.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/report/ReportPreview.h"
#include "shell/ScreenTabs.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/ProgramScreens.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// daysAgo serves twice: as the patient number and as the age of the Date column. Sara with 1 day
// therefore comes before Omar with 3 when patients are ordered latest first.
qint64 addPatient(const TestProgramFolder& f, const QString& first, int daysAgo)
{
    return insertRow(f, QStringLiteral("Patients"),
                     {{"PatNo", daysAgo}, {"FirstName", first}, {"LastName", QStringLiteral("Test")}, {"Sub2", QString()},
                      {"BirthDay", SqlDates::toDb(QDateTime(QDate(1990, 5, 1), QTime(0, 0)))},
                      {"Date", SqlDates::toDb(QDateTime::currentDateTime().addDays(-daysAgo))}});
}

// Runs `act` on the next modal dialog that opens, then closes it.
void onNextModal(std::function<void(QDialog*)> act)
{
    // A modal dialog blocks the call that opens it, so this has to be armed before that call; the
    // timer then fires inside the dialog's own event loop. What act captures by reference must
    // still be alive by then.
    QTimer::singleShot(20, [act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no dialog open after 20 ms nothing runs and nothing fails, so callers check a value
        // that act would have set.
        if (!dialog)
            return;
        act(dialog);
        // A failed QVERIFY inside act returns from act alone, so the dialog is still closed and
        // the test does not hang.
        dialog->reject();
    });
}

// Runs pdftotext, which writes to standard output for "-" and ends a page with a form feed;
// splitting there gives an entry per page. If the tool prints nothing, the result is a list
// holding one empty string.
QStringList pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
}

int pdfImages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    p.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines of listing mean one image; no output at all gives 0 - 2, which is raised to 0.
    return int(std::max<qsizetype>(0, lines.size() - 2)); // two heading lines
}

} // namespace

// Checks that a chart and the screens opened from it keep to the patient the chart was opened for.
// init logs a user in and stands the shared patient query on Sara; a chart built then takes her as
// its patient, and tests call makeCurrent to move the query to Omar before going on. Results are
// read from the database by patient or row ID, so a row stored for the wrong patient shows up.
// Modal dialogs are handled through onNextModal, questions through a ScriptedPrompter.
class TestChartPatient : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_f;
    std::unique_ptr<TfrmGlobals> m_globals;
    std::unique_ptr<ProgramScreens> m_screens;
    qint64 m_sara = 0;
    qint64 m_omar = 0;

    // Opens a chart for the patient the query stands on at this moment. The caller owns it, so
    // ignoring the result destroys the chart at the end of the statement.
    std::unique_ptr<TfrmDent> openChart()
    {
        auto chart = std::make_unique<TfrmDent>(nullptr, m_globals.get());
        chart->resize(1200, 700);
        chart->show();
        return chart;
    }
    // Refreshes the query before searching, so that it works on current rows. A QVERIFY failing
    // here leaves this helper and not the test, which is marked failed but runs on.
    void makeCurrent(qint64 patId)
    {
        m_globals->FDQueryPatients->refresh();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), patId));
    }
    // Selects the shape and calls the chart's mouse handler directly, without a window event, so
    // the chart need not be exposed. The point is the shape's first one, or the centre of its
    // bounds if it has no points.
    static void click(TfrmDent& chart, const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        TMyShape* s = chart.canvas()->GetShapeByName(name);
        QVERIFY2(s, qPrintable(name));
        chart.canvas()->SelectShapeByCode(s->ShapeId, true);
        chart.MyCAD1MouseUp(button, {}, s->ThePoints.isEmpty() ? s->BoundingRect().center() : s->ThePoints.first());
    }
    // The tooth card the chart opened last, wherever it stands.
    static TfrmAddToothInfo* openedToothCard()
    {
        // Closed cards are passed over by the visibility test, and null comes back if none is
        // open. If several were visible the last in Qt's list would win; the tests here open one
        // card each.
        TfrmAddToothInfo* card = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TfrmAddToothInfo*>(window); found && found->isVisible())
                card = found;
        return card;
    }
    // Places the treatment with code c0 through the chart's popup handler: the shape named D plus
    // the tooth number is selected, and a made-up menu action carries the code and a MainEdit ID.
    // The returned ID is the highest in Edit for Sara, so it fits a chart of hers; with nothing
    // stored it is 0, which a caller can test for.
    qint64 placeCrown(TfrmDent& chart, int tooth)
    {
        chart.canvas()->DeSelectedAllShapesByCode();
        chart.canvas()->SelectShapeByCode(chart.canvas()->GetShapeByName(QStringLiteral("D%1").arg(tooth))->ShapeId, true);
        QAction item;
        item.setStatusTip(QStringLiteral("c0"));
        item.setData(scalar(*m_f, QStringLiteral("Select Min(ID) From MainEdit Where Code='c0'")));
        chart.PopUpClick(&item);
        return scalar(*m_f, QStringLiteral("Select Max(ID) From Edit Where PatID=?"), {m_sara}).toLongLong();
    }

private slots:
    // The order matters: the folder and its database come first, then the patients and the user,
    // then the globals that connect and log that user in. ChartSession is reset because its state
    // is kept outside this class.
    void init()
    {
        ChartSession::reset();
        CUSPWELL_NEW_TEST_FOLDER(m_f);
        QVERIFY(useAsProgramFolder(*m_f, ProgramStage::NobodyLoggedIn));
        QVERIFY(m_f->addChartTemplate());
        m_sara = addPatient(*m_f, QStringLiteral("Sara"), 1);
        m_omar = addPatient(*m_f, QStringLiteral("Omar"), 3);
        const int user = m_f->addUser(QStringLiteral("u"), QStringLiteral("p"));
        m_globals = std::make_unique<TfrmGlobals>();
        m_globals->ensureConnected();
        QVERIFY(m_globals->checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        G().GUserID = user;
        m_globals->FDQueryPatients->open();
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_sara));
        m_screens = std::make_unique<ProgramScreens>();
    }

    // Takes things down in the reverse order of init: the globals, with their connection, go
    // before the folder the database lies in.
    void cleanup()
    {
        m_screens.reset();
        m_globals.reset();
        m_f.reset();
        setProgramFolder({});
    }

    void theLaboratoryWorkStaysWithTheChartsPatient()
    {
        auto chart = openChart();
        const qint64 crown = placeCrown(*chart, 26); // a laboratory item: its work is raised
        // Placing the crown stored a row in Works that points back to it through EditID; both
        // dialogs below must open this one row.
        const qint64 work = scalar(*m_f, QStringLiteral("Select ID From Works Where EditID=?"), {crown}).toLongLong();
        QVERIFY(work > 0);
        makeCurrent(m_omar);
        QList<qint64> dialogPatients;
        // Arms the handler for one dialog. The note is captured by value because the timer runs
        // after this lambda has returned, when its parameter may be gone; work and dialogPatients
        // live until the test ends.
        auto saveTheWork = [&](const QString& note) {
            onNextModal([&, note](QDialog* dialog) {
                auto* lab = qobject_cast<TfrmAddLab*>(dialog);
                QVERIFY(lab);
                dialogPatients << lab->patient().patId;
                QCOMPARE(lab->workId(), work);
                lab->txtNote->setText(note);
                QVERIFY(lab->SaveRecord());
            });
        };
        // The laboratory button with the crown selected, then the right button on it.
        saveTheWork(QStringLiteral("first"));
        chart->canvas()->SelectShapeByCode(chart->canvas()->GetShapeByName(QStringLiteral("treat%1").arg(crown))->ShapeId, true);
        chart->CmdLabClick();
        saveTheWork(QStringLiteral("shade A2"));
        click(*chart, QStringLiteral("treat%1").arg(crown), Qt::RightButton);
        // Two entries show that both ways opened a dialog, since a dialog that failed to open
        // would add none.
        QCOMPARE(dialogPatients, (QList<qint64>{m_sara, m_sara}));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select PatID From Works Where ID=?"), {work}).toLongLong(), m_sara);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Note From Works Where ID=?"), {work}).toString(), QStringLiteral("shade A2"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From Works Where PatID=?"), {m_omar}).toInt(), 0);
    }

    void theToothCardIsSavedForTheChartsPatient()
    {
        auto chart = openChart();
        makeCurrent(m_omar);
        click(*chart, QStringLiteral("i16"));
        QPointer<TfrmAddToothInfo> card = openedToothCard();
        QVERIFY(card);
        QCOMPARE(card->patient().patId, m_sara);
        QCOMPARE(card->toothNo(), QStringLiteral("i16"));
        card->txtCountNote->setText(QStringLiteral("3 canals"));
        card->cmdSaveNewClick();
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From ToothInfo Where PatID=?"), {m_sara}).toInt(), 1);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From ToothInfo Where PatID=?"), {m_omar}).toInt(), 0);
        // After a refresh the chart shows the stored count note as the caption of the tooth's
        // shape.
        chart->CmdRefreshAllClick();
        QCOMPARE(chart->canvas()->GetShapeByName(QStringLiteral("i16"))->Caption, QStringLiteral("3 canals"));
        // The card is a window of its own, so the test has to delete it; left open, it could be
        // found by openedToothCard in a later test.
        delete card.data();
    }

    // The chart's tab says whose chart it is, and still does after another patient is made current.
    void theChartsTabSaysWhoseItIs()
    {
        ScreenTabs tabs;
        tabs.resize(1200, 700);
        tabs.show();
        auto* chart = new TfrmDent(nullptr, m_globals.get());
        tabs.addScreenTab(chart);
        QCOMPARE(tabs.tabText(tabs.indexOf(chart)), QStringLiteral("Dental Chart :Sara Test"));
        makeCurrent(m_omar);
        QCoreApplication::processEvents();
        QCOMPARE(tabs.tabText(tabs.indexOf(chart)), QStringLiteral("Dental Chart :Sara Test"));
        QCOMPARE(chart->windowTitle(), QStringLiteral("Dental Chart :Sara Test"));
    }

    // The tooth card is a window of its own: closing the chart, or another screen taking the
    // chart's tab, leaves it open with what was typed, still for the chart's patient.
    void theToothCardOutlivesItsChart_data()
    {
        QTest::addColumn<bool>("byAnotherScreen");
        QTest::newRow("another screen takes the tab") << true;
        QTest::newRow("the chart's close button") << false;
    }

    void theToothCardOutlivesItsChart()
    {
        QFETCH(bool, byAnotherScreen);
        ScriptedPrompter prompter;
        QWidget mainWindow;
        // The opener's default parent is a widget that outlives the chart. It is a local of this
        // test, which is why the pointer is set back to null at the end.
        ScreenOpener::instance().setDefaultParent(&mainWindow);
        ScreenTabs tabs;
        tabs.resize(1200, 700);
        tabs.show();
        QPointer<TfrmDent> chart = new TfrmDent(nullptr, m_globals.get());
        tabs.addScreenTab(chart);
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        TMyCAD* canvas = chart->canvas();
        TMyShape* cardShape = canvas->GetShapeByName(QStringLiteral("i16"));
        QVERIFY(cardShape);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(cardShape->BoundingRect().center()).toPoint());
        QPointer<TfrmAddToothInfo> card = openedToothCard();
        QVERIFY(card);
        QCOMPARE(card->toothNo(), QStringLiteral("i16"));
        card->txtCountNote->setFocus();
        QTest::keyClicks(card->txtCountNote, QStringLiteral("3 canals"));
        makeCurrent(m_omar);

        if (byAnotherScreen)
            QVERIFY(tabs.closeTab(chart));
        else
            QTest::mouseClick(chart->findChild<QPushButton*>(QStringLiteral("CmdClose")), Qt::LeftButton);
        // The chart is deleted through a posted DeferredDelete event; without sending it here the
        // chart pointer would not be null yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chart.isNull());
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QCOMPARE(card->txtCountNote->text(), QStringLiteral("3 canals"));
        QVERIFY(prompter.shown().isEmpty());

        QTest::mouseClick(card->saveButton(), Qt::LeftButton);
        QCOMPARE(scalar(*m_f, QStringLiteral("Select CountNote From ToothInfo Where PatID=?"), {m_sara}).toString(),
                 QStringLiteral("3 canals"));
        QCOMPARE(scalar(*m_f, QStringLiteral("Select Count(*) From ToothInfo Where PatID=?"), {m_omar}).toInt(), 0);
        delete card.data();
        ScreenOpener::instance().setDefaultParent(nullptr);
    }

    // Text typed in the chart's treatment boxes and not saved is asked about before the chart goes,
    // by its close button or because another screen takes its tab, as a record dialog asks: Yes
    // stores it through "حفظ", No drops it, Cancel (or a save that fails) keeps the chart and its tab.
    void typedTreatmentBoxesAreAskedAboutBeforeTheChartGoes_data()
    {
        QTest::addColumn<bool>("byAnotherScreen");
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("stays");
        const int yes = int(Prompter::Answer::Yes), no = int(Prompter::Answer::No), cancel = int(Prompter::Answer::Cancel);
        const QString price = QStringLiteral("750");
        // Read a row as: way of closing, right to edit, typed price, answer, whether the boxes
        // reach the table, whether the chart stays. Cancel stores nothing and keeps the chart in
        // both ways of closing.
        QTest::newRow("close button, Yes") << false << true << price << yes << true << false;
        QTest::newRow("close button, No") << false << true << price << no << false << false;
        QTest::newRow("close button, Cancel") << false << true << price << cancel << false << true;
        QTest::newRow("another screen, Yes") << true << true << price << yes << true << false;
        QTest::newRow("another screen, No") << true << true << price << no << false << false;
        QTest::newRow("another screen, Cancel") << true << true << price << cancel << false << true;
        // The middle character is the letter O, so 7O0 does not convert to a number: the save
        // asked for by Yes fails, nothing is stored and the chart stays.
        QTest::newRow("Yes, a price that is no number") << false << true << QStringLiteral("7O0") << yes << false << true;
        // Without the right to edit, the answers change their meaning: Yes lets the chart go and
        // drops the text, No keeps it open. Nothing is stored either way.
        QTest::newRow("no right to save, close") << true << false << price << yes << false << false;
        QTest::newRow("no right to save, stay") << false << false << price << no << false << true;
    }

    void typedTreatmentBoxesAreAskedAboutBeforeTheChartGoes()
    {
        QFETCH(bool, byAnotherScreen);
        QFETCH(bool, mayEdit);
        QFETCH(QString, price);
        QFETCH(int, answer);
        QFETCH(bool, stored);
        QFETCH(bool, stays);
        ScriptedPrompter prompter;
        ScreenTabs tabs;
        tabs.resize(1300, 760);
        tabs.show();
        QPointer<TfrmDent> chart = new TfrmDent(nullptr, m_globals.get());
        ScreenRights rights;
        rights.canView = rights.canAdd = rights.canDelete = rights.canPrint = true;
        rights.canEdit = mayEdit;
        ScreenOpener::applyButtonRights(chart, *ScreenTable::find(QStringLiteral("TfrmDent")), rights);
        tabs.addScreenTab(chart);
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));
        const qint64 crown = placeCrown(*chart, 21);
        QVERIFY(crown > 0);
        // Reads from the table on each call, so it serves before and after the save. The column
        // name goes into the SQL text because a name cannot be bound as a parameter.
        const auto column = [&](const char* name) {
            return scalar(*m_f, QStringLiteral("Select %1 From Edit Where ID=?").arg(QLatin1String(name)), {crown});
        };
        const QVariant storedPlan = column("Plan");
        const QString storedNote = column("Note").toString();

        // The crown clicked on the chart, then its doctor, price and note typed over.
        TMyCAD* canvas = chart->canvas();
        TMyShape* shape = canvas->GetShapeByName(QStringLiteral("treat%1").arg(crown));
        QVERIFY(shape);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->toWidget(shape->ThePoints.first()).toPoint());
        QCOMPARE(chart->boxesTreatmentId(), crown);
        // Selects the old text and types over it with key events, so the box changes as it does
        // under a user's hands and not by a call that sets the text.
        const auto typeOver = [&](const char* box, const QString& text) {
            auto* combo = chart->findChild<QComboBox*>(QString::fromLatin1(box));
            QVERIFY(combo);
            combo->setFocus();
            QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(combo, text);
            QCOMPARE(combo->currentText(), text);
        };
        typeOver("CmbPlan", QStringLiteral("Dr Sami"));
        typeOver("CmbPrice", price);
        typeOver("CmbNote", QStringLiteral("shade A2"));
        QVERIFY(prompter.shown().isEmpty());

        prompter.queueAnswer(Prompter::Answer(answer));
        if (byAnotherScreen) {
            // What the main window does when a screen is added: the other tabs are closed once
            // the handler that added it has returned.
            auto* account = new QWidget;
            account->setObjectName(QStringLiteral("frmPatAcc"));
            tabs.addScreenTab(account);
            tabs.closeTabLater(chart);
        } else {
            QTest::mouseClick(chart->findChild<QPushButton*>(QStringLiteral("CmdClose")), Qt::LeftButton);
        }
        // closeTabLater waits for the event loop, so one pass is needed to run it; the deletion it
        // leads to is a posted event of its own and is sent in the next line.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Asked once, in the record dialog's words, naming the chart.
        QStringList questions;
        for (const ScriptedPrompter::Shown& shown : prompter.shown())
            if (shown.kind == ScriptedPrompter::Kind::Question)
                questions << shown.text;
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.first().startsWith(QStringLiteral("لم تُحفظ التعديلات المكتوبة في «Dental Chart :Sara Test»")),
                 qPrintable(questions.first()));
        QCOMPARE(questions.first().contains(QStringLiteral("ولا تملك صلاحية حفظها")), !mayEdit);

        QCOMPARE(chart.isNull(), !stays);
        if (stays) {
            QVERIFY(tabs.indexOf(chart) >= 0);
            QCOMPARE(tabs.currentWidget(), chart.data());
            QCOMPARE(chart->findChild<QComboBox*>(QStringLiteral("CmbPlan"))->currentText(), QStringLiteral("Dr Sami"));
            // Of the rows where the chart stays, Yes occurs for the price 7O0 alone, and the last
            // message must name that text.
            if (answer == int(Prompter::Answer::Yes)) // the save said why it stored nothing
                QVERIFY(prompter.lastText().contains(price));
        }
        if (stored) {
            QCOMPARE(column("Plan").toString(), QStringLiteral("Dr Sami"));
            QCOMPARE(column("Price").toDouble(), 750.0);
            QCOMPARE(column("TotalPrice").toDouble(), 750.0);
            QVERIFY(column("Note").toString().endsWith(QStringLiteral("shade A2")));
        } else {
            QCOMPARE(column("Plan"), storedPlan);
            // 600 is the price the crown got when it was placed; the typed 750 must not have
            // reached it.
            QCOMPARE(column("Price").toDouble(), 600.0);
            QCOMPARE(column("Note").toString(), storedNote);
        }
        // Another screen adds one tab and a kept chart counts as one: Cancel with another screen
        // gives 2, Yes on the close button gives 0.
        QCOMPARE(tabs.count(), (stays ? 1 : 0) + (byAnotherScreen ? 1 : 0));
    }

    // Nothing typed since the treatment was shown, or typed and saved with "حفظ": no question.
    void aChartWithNothingUnsavedGoesWithoutAQuestion_data()
    {
        QTest::addColumn<bool>("typeAndSave");
        QTest::newRow("treatment shown, nothing typed") << false;
        QTest::newRow("typed, then saved") << true;
    }

    void aChartWithNothingUnsavedGoesWithoutAQuestion()
    {
        QFETCH(bool, typeAndSave);
        ScriptedPrompter prompter;
        ScreenTabs tabs;
        tabs.resize(1300, 760);
        tabs.show();
        QPointer<TfrmDent> chart = new TfrmDent(nullptr, m_globals.get());
        tabs.addScreenTab(chart);
        const qint64 crown = placeCrown(*chart, 22);
        // Shows the crown in the boxes without typing; filling the boxes from the table must not
        // count as an unsaved edit.
        click(*chart, QStringLiteral("treat%1").arg(crown));
        QCOMPARE(chart->boxesTreatmentId(), crown);
        if (typeAndSave) {
            auto* plan = chart->findChild<QComboBox*>(QStringLiteral("CmbPlan"));
            plan->setFocus();
            QTest::keyClicks(plan, QStringLiteral("Dr Rana"));
            // The save has to settle what counts as typed, otherwise the closing below would ask.
            QTest::mouseClick(chart->findChild<QPushButton*>(QStringLiteral("CmdSave")), Qt::LeftButton);
        }
        tabs.addScreenTab(new QWidget);
        tabs.closeTabLater(chart);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chart.isNull());
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.texts().join(QLatin1Char('\n'))));
        if (typeAndSave)
            QCOMPARE(scalar(*m_f, QStringLiteral("Select Plan From Edit Where ID=?"), {crown}).toString(), QStringLiteral("Dr Rana"));
    }

    void thePaymentIsForTheChartsPatientAndRefusedWithoutTheRight()
    {
        auto chart = openChart();
        makeCurrent(m_omar);
        // Stays 0 if no record dialog opens, so the comparison below also proves that one did.
        qint64 dialogPatient = 0;
        onNextModal([&](QDialog* dialog) {
            if (auto* record = qobject_cast<RecordDialog*>(dialog))
                dialogPatient = record->patient().patId;
        });
        chart->CmdAddPaymentsClick();
        QCOMPARE(dialogPatient, m_sara);
        QVERIFY(!G().GNewRecord);

        // Without CanView the payment dialog and the account are refused with the opener's message.
        const int paymentForm = ScreenTable::find(QStringLiteral("TfrmAddPayment"))->formId;
        const int accountForm = ScreenTable::find(QStringLiteral("TfrmPatAcc"))->formId;
        QVERIFY(exec(*m_f, QStringLiteral("Update TblUser Set CanView=0 Where FormID=? Or FormID=?"), {paymentForm, accountForm}));
        // Logging in again makes the changed rights count for this session.
        QVERIFY(m_globals->checkLogin(QStringLiteral("u"), QStringLiteral("p")) > 0);
        ScriptedPrompter prompter;
        // No handler is armed here: the opener has to refuse before a modal dialog opens, since
        // one would block the test.
        chart->CmdAddPaymentsClick();
        QCOMPARE(prompter.lastText(), ScreenOpener::refusalMessage());
        QVERIFY(!G().GNewRecord);
        chart->CmdAccountsClick();
        QCOMPARE(int(prompter.shown().size()), 2);
        QCOMPARE(prompter.lastText(), ScreenOpener::refusalMessage());
    }

    void opensAreStampedInTheOrderTheyHappen()
    {
        // The chart (Sara), then a new prescription (Omar), then the chart again (Sara): each one
        // stamps the time of day, so the patient opened last comes first.
        openChart();
        // Just over a second, so the two stamps differ even if the time is stored in whole
        // seconds.
        QThread::msleep(1100);
        PrescriptionBook(*m_globals->FDMyCN, {m_omar, 3, QStringLiteral("Omar"), QStringLiteral("Test")}).addPrescription({});
        const QDateTime sara = SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_sara}));
        const QDateTime omar = SqlDates::fromDb(scalar(*m_f, QStringLiteral("Select Date From Patients Where PatID=?"), {m_omar}));
        QVERIFY2(omar > sara, qPrintable(sara.toString() + QLatin1Char(' ') + omar.toString()));
        // Closing and opening again makes the query read its order anew; with no search done, the
        // current row is the first, which must be the patient opened last.
        m_globals->FDQueryPatients->close();
        m_globals->FDQueryPatients->open();
        QCOMPARE(m_globals->FDQueryPatients->asInt(QStringLiteral("PatID")), m_omar);
        QThread::msleep(1100);
        QVERIFY(m_globals->FDQueryPatients->locate(QStringLiteral("PatID"), m_sara));
        openChart();
        m_globals->FDQueryPatients->close();
        m_globals->FDQueryPatients->open();
        QCOMPARE(m_globals->FDQueryPatients->asInt(QStringLiteral("PatID")), m_sara);
    }

    void theChartPrintsItsTreatmentsAndPicture_data()
    {
        QTest::addColumn<bool>("withTreatment");
        QTest::newRow("a crown") << true;
        QTest::newRow("no treatment") << false;
    }
    void theChartPrintsItsTreatmentsAndPicture()
    {
        QFETCH(bool, withTreatment);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
            QSKIP("pdftotext and pdfimages are not installed");
        QVERIFY(m_f->addReports({QStringLiteral("Dental.fr3"), QStringLiteral("ClinicHeader.fr3")}));
        auto chart = openChart();
        if (withTreatment)
            QVERIFY(placeCrown(*chart, 14) > 0); // placed after the chart was shown: printed all the same
        const QString pdf = m_f->filePath(QStringLiteral("chart.pdf"));
        // The starting value -1 is no possible count, so the comparison at the end fails if the
        // preview did not open.
        int treatShapesDuringPreview = -1;
        bool selectorsShown = false;
        onNextModal([&](QDialog* dialog) {
            auto* preview = qobject_cast<ReportPreview*>(dialog);
            QVERIFY(preview);
            QVERIFY(preview->exportTo(ReportPreview::Format::Pdf, pdf));
            TDrawing& d = chart->canvas()->drawing();
            treatShapesDuringPreview = int(d.GetShapesByLayerId(d.GetLayerIdByName(QStringLiteral("Treat"))).size());
            selectorsShown = d.GetShapeByName(QStringLiteral("am"))->Visible;
            // The picture sent to the report holds no surface selector: their area stays blank.
            QRectF selectors;
            for (const char* name : {"am", "au", "ad", "ar", "al"})
                selectors |= d.GetShapeByName(QString::fromLatin1(name))->BoundingRect();
            const QImage picture = chart->findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().toImage();
            // The picture is drawn at 0.7 of the drawing's size, so a corner at (100, 50) lies at
            // pixel (70, 35). toAlignedRect rounds outwards, which keeps the whole selector area
            // inside the scan.
            const QRect area = QRectF(selectors.topLeft() * 0.7, selectors.bottomRight() * 0.7).toAlignedRect();
            int marked = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    marked += picture.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
            QVERIFY(!picture.isNull());
            QCOMPARE(marked, 0);
        });
        chart->CmdPrintClick();
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(treatShapesDuringPreview, withTreatment ? 1 : 0); // the chart on screen stays drawn
        QVERIFY(selectorsShown);
        const QString text = pdfText(pdf).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("Sara")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("تاج خزفي معدني")) == withTreatment, qPrintable(text));
        QVERIFY(pdfImages(pdf) >= 1); // the chart picture
    }

    void theToothCardPrintsFromItsTemplate()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QVERIFY(m_f->addReports({QStringLiteral("2002.fr3"), QStringLiteral("ClinicHeader.fr3")}));
        auto chart = openChart();
        click(*chart, QStringLiteral("i36"));
        // Takes ownership, because the card does not belong to the chart; being declared later, it
        // is also destroyed first.
        std::unique_ptr<TfrmAddToothInfo> card(openedToothCard());
        QVERIFY(card);
        card->txtCountNote->setText(QStringLiteral("MB2"));
        card->txtNote->setText(QStringLiteral("apex 21mm"));
        card->cmdSaveNewClick();
        const QString pdf = m_f->filePath(QStringLiteral("card.pdf"));
        onNextModal([&](QDialog* dialog) {
            auto* preview = qobject_cast<ReportPreview*>(dialog);
            QVERIFY(preview);
            QVERIFY(preview->exportTo(ReportPreview::Format::Pdf, pdf));
        });
        card->cmdPrintClick();
        // The typed notes, the tooth and the patient are looked for in the PDF's text, with the
        // pages joined so that it does not matter on which page they stand.
        const QString text = pdfText(pdf).join(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("apex 21mm")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("MB2")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("i36")));
        QVERIFY(text.contains(QStringLiteral("Sara")));
    }
};

// Supplies main() with a QApplication, which the widgets need; the moc file below belongs to the
// Q_OBJECT class in this source.
QTEST_MAIN(TestChartPatient)
#include "tst_chartpatient.moc"
