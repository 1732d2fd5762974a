// CUSPWELL_BOTH_ENGINES
#include "data/LoginValues.h"
#include "data/SettingsFiles.h"
#include "patients/AppointmentRules.h"
#include "patients/TfrmAddApp.h"
#include "patients/TfrmAddTask.h"
#include "patients/TfrmAppointment.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbConnection.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/DataGrid.h"
#include "platform/ini/IniFile.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "tests/support/TestProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QtTest>

namespace {
// Tests the appointment book, its name dialog and the patient's own appointment dialog against a
// real database, driving the widgets with mouse and key events. Most tests open a program folder
// and a connection, put rows in with SQL, act on the window, then read the Tasks row back through
// task() and field() and compare it. A dialog runner set on TfrmAppointment stands in for the user
// while the name dialog is open, and it also plays a second workstation that changes the same row.
// Login values, program folder and runner are shared by the whole process, so init and cleanup
// reset them around every test.
int count(DbConnection& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Returns the generated PatID, which is what Tasks links to, and not the patNo passed in.
qint64 addPatient(DbConnection& db, int patNo, const QString& first, const QString& last)
{
    return db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, FatherName) Values (:N, :F, :L, '')"),
                   {{QStringLiteral("N"), patNo}, {QStringLiteral("F"), first}, {QStringLiteral("L"), last}})
        .lastInsertId.toLongLong();
}

// Times are built on the current date because the book opens with today as its first day; a fixed
// date would lie outside the five days shown.
QDateTime today(int hour, int minute = 0)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// Gives the whole row of one appointment, or no rows when it has been deleted.
QueryRows task(DbConnection& db, const QVariant& id)
{
    return fetchAllRows(db, QStringLiteral("Select * From Tasks Where ID=:ID"), {{QStringLiteral("ID"), id}});
}

// Column names are compared without regard to case, as the engines may report them differently. A
// missing column and an empty result both give an invalid QVariant, which toInt() turns into 0.
QVariant field(const QueryRows& rows, const char* name)
{
    for (int i = 0; i < rows.fields.size(); ++i) {
        if (rows.fields.at(i).compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
            return rows.rows.isEmpty() ? QVariant() : rows.rows.first().at(i);
    }
    return {};
}

// Shows the book at a fixed size, scrolled to the morning.
void showBook(TfrmAppointment& book)
{
    book.resize(1300, 760);
    book.show();
    // Mouse positions depend on a window that is really laid out. QVERIFY leaves just this helper
    // when it fails: the failure is recorded, the scrolling is skipped and the calling test goes
    // on.
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    book.Scheduler->scrollToTime(QTime(8, 0));
}

// Types text as key presses, Arabic letters included.
void typeText(QWidget* widget, const QString& text)
{
    // Each letter travels as the text of a key event with an unknown key code, since
    // QTest::keyClicks is made for Latin characters.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Gives the widget position of the middle of a slot. The minute counts from midnight, so 10 * 60
// is 10:00. Columns run clinic by clinic within a day: with two clinics 0 and 1 are today's and 2
// is tomorrow's first.
QPoint slotPoint(const SchedulerView& view, int column, int minute)
{
    return view.toWidget(view.layoutModel().slotRect(column, minute).center());
}
} // namespace

// Qt Test calls the private slots in turn, with init before and cleanup after each one and each
// data row. A slot ending in _data supplies the rows for the test of the same name.
class TestAppointments : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        resetLoginValues();
        TfrmAppointment::setDialogRunner({});
    }

    void cleanup()
    {
        // Runs after a failed test too. The runners capture local variables of their test by
        // reference, so one left in place would reach into a stack frame that is gone.
        TfrmAppointment::setDialogRunner({});
        setProgramFolder({});
    }

    // Settings -------------------------------------------------------------------------------

    void slotLengthFromTheSettings_data()
    {
        QTest::addColumn<int>("timeScal");
        QTest::addColumn<int>("appLingth");
        QTest::addColumn<int>("slot");
        // A timeScal of 0 means that nothing was saved, so the length of 30 is ignored and 15
        // minutes apply.
        QTest::newRow("no saved scale") << 0 << 30 << 15;
        QTest::newRow("saved 60") << 60 << 60 << 60;
        // With timeScal 1 the result is still 10: the slot comes from appLingth, and timeScal
        // merely has to be other than 0.
        QTest::newRow("saved 10") << 1 << 10 << 10;
        QTest::newRow("saved zero length") << 1 << 0 << 15;
        // A length that the book does not offer falls back to 15, just as zero and negative
        // lengths do.
        QTest::newRow("length not offered") << 7 << 7 << 15;
        QTest::newRow("negative length") << 1 << -30 << 15;
    }

    void slotLengthFromTheSettings()
    {
        QFETCH(int, timeScal);
        QFETCH(int, appLingth);
        QFETCH(int, slot);
        AppointmentSettings::Values values;
        values.timeScal = timeScal;
        values.appLingth = appLingth;
        QCOMPARE(AppointmentSettings::slotMinutes(values), slot);
    }

    void hoursReadInEitherForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QTime>("time");
        QTest::newRow("written form") << "08:30" << QTime(8, 30);
        QTest::newRow("one digit hour") << "8:05" << QTime(8, 5);
        QTest::newRow("with seconds") << "17:45:00" << QTime(17, 45);
        QTest::newRow("English 12-hour") << "5:45 PM" << QTime(17, 45);
        QTest::newRow("English 12-hour seconds") << "09:15:00 AM" << QTime(9, 15);
        // The Arabic day-half letters count like AM and PM, so 5:45 with the afternoon letter is
        // 17:45.
        QTest::newRow("Arabic 12-hour") << QStringLiteral("5:45 م") << QTime(17, 45);
        QTest::newRow("Arabic morning") << QStringLiteral("09:15:00 ص") << QTime(9, 15);
        // Text that is no time gives a null QTime, which differs from midnight, QTime(0, 0).
        QTest::newRow("unreadable") << "soon" << QTime();
    }

    void hoursReadInEitherForm()
    {
        QFETCH(QString, text);
        QFETCH(QTime, time);
        QCOMPARE(AppointmentSettings::parseTime(text), time);
    }

    void noAppSectionGivesFifteenMinutesAndTheWholeDay()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        // Takes the messages that would otherwise wait for a user, so the test can check at its
        // end that none appeared.
        ScriptedPrompter prompter;
        TfrmAppointment book(*db);
        QCOMPARE(book.windowTitle(), QStringLiteral("المواعيد"));
        QCOMPARE(book.Scheduler->slotMinutes(), 15);
        // Opening and closing both at 00:00 stand for the whole day, which the layout below
        // confirms: it starts at minute 0 and has 24 * 60 / 15 = 96 slots.
        QCOMPARE(book.CmbOpen->time(), QTime(0, 0));
        QCOMPARE(book.cmbClose->time(), QTime(0, 0));
        QVERIFY(!book.ChkViewW->isChecked());
        QCOMPARE(book.Scheduler->dayCount(), 5);
        QCOMPARE(book.Scheduler->firstDay(), QDate::currentDate());
        QCOMPARE(book.Scheduler->layoutModel().firstMinute(), 0);
        QCOMPARE(book.Scheduler->layoutModel().slotCount(), 96);
        // isVisibleTo asks whether the button would show along with the book. The book is never
        // shown here, so isVisible() would be false for every button and prove nothing.
        QVERIFY(!book.CmdPrint->isVisibleTo(&book));
        QVERIFY(!book.CmdDesign->isVisibleTo(&book));
        QVERIFY(!book.Button1->isVisibleTo(&book));
        QVERIFY(prompter.shown().isEmpty());
    }

    void closeButtonStoresTheSlotLengthAndATabCloseNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        {
            // The book deletes itself when its close button is used, so it lives on the heap and
            // the QPointer turns null once it is gone.
            QPointer<TfrmAppointment> book = new TfrmAppointment(*db);
            std::unique_ptr<QMenu> menu(book->Scheduler->makeTimeRulerMenu(0, 8 * 60, nullptr));
            menu->findChild<QAction*>(QStringLiteral("actSlot30"))->trigger();
            book->CmbOpen->setTime(QTime(8, 30));
            book->cmbClose->setTime(QTime(17, 0));
            book->ChkViewW->setChecked(true);
            // A slot length picked from the ruler menu takes effect at once, unlike the hours and
            // the check box.
            QCOMPARE(book->Scheduler->slotMinutes(), 30); // the boxes wait for the next opening
            QCOMPARE(book->Scheduler->workingHoursOnly(), false);
            book->CmdCloseClick();
            // Retries while events are processed, because the deletion may be waiting in the event
            // loop.
            QTRY_VERIFY(book.isNull());
        }
        IniFile ini(SettingsFiles::mainIni());
        // The same slot length is written to three keys in two sections; all three must stay in
        // step.
        QCOMPARE(ini.readString("Login", "TimeScal"), QStringLiteral("30"));
        QCOMPARE(ini.readString("App", "TimeScal"), QStringLiteral("30"));
        QCOMPARE(ini.readString("App", "AppLingth"), QStringLiteral("30"));
        QCOMPARE(ini.readString("App", "OpenHour"), QStringLiteral("08:30"));
        QCOMPARE(ini.readString("App", "CloseHour"), QStringLiteral("17:00"));
        QCOMPARE(ini.readString("App", "WorkTime"), QStringLiteral("1"));
        {
            TfrmAppointment book(*db);
            QCOMPARE(book.Scheduler->slotMinutes(), 30);
            QCOMPARE(book.Scheduler->workStart(), QTime(8, 30));
            QVERIFY(book.Scheduler->workingHoursOnly());
            QCOMPARE(book.Scheduler->layoutModel().firstMinute(), 8 * 60 + 30);
            // From 08:30 to 17:00 is 510 minutes, which makes 510 / 30 = 17 slots.
            QCOMPARE(book.Scheduler->layoutModel().slotCount(), 17);
            // Another scale chosen, then the tab closed some other way: nothing is stored.
            book.Scheduler->setSlotMinutes(60);
            book.close();
        }
        // Read through a new IniFile, so the value comes from what is stored: still 30, not the 60
        // chosen just before the close.
        QCOMPARE(IniFile(SettingsFiles::mainIni()).readString("App", "AppLingth"), QStringLiteral("30"));
    }

    void onlyAppointmentClinicsAreColumns()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'Room B', 1)"));
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (3, 'Front desk', 0)"));
        {
            TfrmAppointment book(*db);
            const SchedulerResources& columns = book.Scheduler->resources();
            // Clinic 1 comes with the test folder and Room B is flagged with ISDefoalt = 1; Front
            // desk has 0 and gets no column.
            QCOMPARE(columns.size(), 2);
            QCOMPARE(columns.at(0).id.toInt(), 1);
            QCOMPARE(columns.at(1).name, QStringLiteral("Room B"));
            // Two clinics times five days.
            QCOMPARE(book.Scheduler->layoutModel().columnCount(), 10);
        }
        db->exec(QStringLiteral("Update Clinic Set ISDefoalt=0"));
        TfrmAppointment book(*db);
        QVERIFY(book.Scheduler->resources().isEmpty());
        // Without any appointment clinic the book still opens and keeps one column for each of the
        // five days.
        QCOMPARE(book.Scheduler->layoutModel().columnCount(), 5);
    }

    // The dialog --------------------------------------------------------------------------

    void dialogNameAndPatient_data()
    {
        QTest::addColumn<bool>("withCurrent");   // سامر حداد is the current patient
        QTest::addColumn<QString>("caption");    // the event's caption when the dialog opens
        QTest::addColumn<QString>("action");     // "", "pick", "type", "type back"
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("shown");      // the name box after opening
        QTest::addColumn<QString>("expectedCaption");
        QTest::addColumn<QString>("expectedPatient"); // "" for PatID 0, "old" for the event's own
        QTest::newRow("new with a current patient")
            << true << "" << "" << "" << QStringLiteral("سامر حداد") << QStringLiteral("سامر حداد") << QStringLiteral("سامر");
        // "none" means PatID was never set, which is not the same as the 0 that typing leaves
        // behind.
        QTest::newRow("new without one") << false << "" << "" << "" << "" << "" << "none";
        QTest::newRow("existing caption kept")
            << true << "Old Name" << "" << "" << "Old Name" << "Old Name" << "old";
        QTest::newRow("picked row") << true << "" << "pick" << QStringLiteral("رنا") << QStringLiteral("سامر حداد")
                                    << QStringLiteral("رنا عيسى") << QStringLiteral("رنا");
        // Typing a name cuts the link to the patient: the caption becomes the typed text and PatID
        // becomes 0.
        QTest::newRow("typed text unlinks") << true << "" << "type" << QStringLiteral("رن") << QStringLiteral("سامر حداد")
                                            << QStringLiteral("رن") << "";
        QTest::newRow("typed over an existing caption")
            << false << "Old Name" << "type" << "Old Nam" << "Old Name" << "Old Nam" << "";
        // Deleting the last letter and typing it again passes through the unlinked state, yet the
        // old PatID must be back once the text equals the linked name.
        QTest::newRow("typed back to the linked name")
            << false << "Old Name" << "type back" << "Old Name" << "Old Name" << "Old Name" << "old";
    }

    void dialogNameAndPatient()
    {
        QFETCH(bool, withCurrent);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(QString, argument);
        QFETCH(QString, shown);
        QFETCH(QString, expectedCaption);
        QFETCH(QString, expectedPatient);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const qint64 samer = addPatient(*db, 501, QStringLiteral("سامر"), QStringLiteral("حداد"));
        const qint64 rana = addPatient(*db, 502, QStringLiteral("رنا"), QStringLiteral("عيسى"));
        addPatient(*db, 503, QStringLiteral("Rami"), QStringLiteral("Nader"));
        SchedulerEvent event;
        event.caption = caption;
        // An existing caption comes with a linked patient. The 77 is just a mark that can be
        // recognised later if the dialog leaves the link alone.
        if (!caption.isEmpty())
            event.customFields.insert(QStringLiteral("PatID"), 77);
        // The dialog writes straight into this event, so the checks further down read the local
        // variable. A patient key of 0 means there is no current patient.
        TfrmAddTask dialog(*db, event, withCurrent ? samer : 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("اضافة موعد"));
        QCOMPARE(dialog.txtPaName->text(), shown);
        QCOMPARE(dialog.cxGrid1DBTableView1->visibleFields(), (QStringList{"LastName", "FatherName", "FirstName"}));
        if (action == QLatin1String("pick")) {
            QVERIFY(dialog.FDQueryPatients->locate(QStringLiteral("FirstName"), argument));
            // Calls the click handler with the located row, so the test does not depend on where
            // the grid draws it.
            dialog.cxGrid1DBTableView1CellClick(dialog.FDQueryPatients->currentRow());
            QCOMPARE(dialog.txtPaName->text(), expectedCaption);
        } else if (action.startsWith(QLatin1String("type"))) {
            // Puts the cursor behind the last letter, so that the Backspace below removes that
            // letter.
            QTest::keyClick(dialog.txtPaName, Qt::Key_End);
            if (action == QLatin1String("type back")) {
                QTest::keyClick(dialog.txtPaName, Qt::Key_Backspace);
                QTest::keyClicks(dialog.txtPaName, QStringLiteral("e"));
            } else {
                // With everything selected, the first typed letter replaces the old name instead
                // of adding to it.
                dialog.txtPaName->selectAll();
                typeText(dialog.txtPaName, argument);
            }
        }
        // Closing with "إغلاق" keeps what the dialog wrote.
        dialog.Button1->click();
        QCOMPARE(event.caption, expectedCaption);
        const QVariant patId = event.customFields.value(QStringLiteral("PatID"));
        // A null PatID has to be tested with isNull(), since toLongLong() would give 0 for it and
        // look like the unlinked case.
        if (expectedPatient == QLatin1String("none"))
            QVERIFY(patId.isNull());
        else if (expectedPatient == QLatin1String("old"))
            QCOMPARE(patId.toLongLong(), 77);
        else if (expectedPatient.isEmpty())
            QCOMPARE(patId.toLongLong(), 0);
        else
            QCOMPARE(patId.toLongLong(), expectedPatient == QStringLiteral("رنا") ? rana : samer);
    }

    void typedTextFiltersThePicker()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        addPatient(*db, 501, QStringLiteral("سامر"), QStringLiteral("حداد"));
        const qint64 rami = addPatient(*db, 502, QStringLiteral("Rami"), QStringLiteral("Nader"));
        addPatient(*db, 503, QStringLiteral("Ramez"), QStringLiteral("Khoury"));
        SchedulerEvent event;
        TfrmAddTask dialog(*db, event, 0);
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 3);
        QTest::keyClicks(dialog.txtPaName, QStringLiteral("ram"));
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 2); // Latin letters match in any case
        // The box now holds "rami n". It matches across first and last name joined by a space, so
        // Ramez drops out and Rami Nader remains.
        QTest::keyClicks(dialog.txtPaName, QStringLiteral("i n"));
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 1);
        // One remaining match does not link the patient by itself; that takes a click on the row.
        QCOMPARE(event.customFields.value(QStringLiteral("PatID")).toLongLong(), 0);
        dialog.cxGrid1DBTableView1CellClick(0);
        QCOMPARE(event.caption, QStringLiteral("Rami Nader"));
        QCOMPARE(event.customFields.value(QStringLiteral("PatID")).toLongLong(), rami);
        // The filter row narrows by column.
        dialog.txtPaName->selectAll();
        // Clears the selected text, which lifts the name filter and brings all three patients back
        // before the column filter is tried alone.
        QTest::keyClick(dialog.txtPaName, Qt::Key_Backspace);
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 3);
        dialog.filterLastName->setText(QStringLiteral("khou"));
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 1);
    }

    // The book and the dialog together --------------------------------------------------------

    void aDraggedAppointmentGetsThePickedPatient()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 rana = addPatient(*db, 502, QStringLiteral("رنا"), QStringLiteral("عيسى"));
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'Room B', 1)"));
        TfrmAppointment book(*db);
        showBook(book);
        bool wasSet = false;
        // Called in place of the waiting dialog, with the dialog already filled from the new
        // appointment. What happens in here is what a user would do before closing it.
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            // While the dialog is open, the shared pointer must refer to the very event being
            // edited, so addresses are compared and not contents. It is noted here and checked
            // after the drag.
            wasSet = G().GSchedulerEvent == &dialog.event();
            QVERIFY(dialog.FDQueryPatients->locate(QStringLiteral("PatID"), rana));
            dialog.cxGrid1DBTableView1CellClick(dialog.FDQueryPatients->currentRow());
            dialog.Button2->click();
        });
        SchedulerView& view = *book.Scheduler;
        // Today's second clinic, 10:00 to 10:30.
        QTest::mousePress(&view, Qt::LeftButton, {}, slotPoint(view, 1, 10 * 60));
        // The drag goes from the 10:00 slot into the 10:15 slot. Both count as selected, so the
        // appointment ends at 10:15 + 15 minutes = 10:30.
        QTest::mouseMove(&view, slotPoint(view, 1, 10 * 60 + 8));
        QTest::mouseMove(&view, slotPoint(view, 1, 10 * 60 + 15));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, slotPoint(view, 1, 10 * 60 + 15));
        QVERIFY(wasSet);
        // The event belongs to the finished edit, so the shared pointer must not outlast it.
        QVERIFY(G().GSchedulerEvent == nullptr);
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 1);
        const QueryRows row = task(*db, db->scalar(QStringLiteral("Select ID From Tasks")));
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), today(10));
        QCOMPARE(SqlDates::fromDb(field(row, "Finish")), today(10, 30));
        // A new appointment stores its times twice, in Start and Finish and again in ActualStart
        // and ActualFinish; the two pairs must agree.
        QCOMPARE(SqlDates::fromDb(field(row, "ActualStart")), today(10));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualFinish")), today(10, 30));
        // Column 1 is today's second clinic, whose ID is 2.
        QCOMPARE(field(row, "ResourceID").toInt(), 2);
        QCOMPARE(field(row, "Caption").toString(), QStringLiteral("رنا عيسى"));
        QCOMPARE(field(row, "PatID").toLongLong(), rana);
        QCOMPARE(field(row, "Type").toInt(), 0);
        QVERIFY(prompter.shown().isEmpty());
    }

    void anAppointmentDeletedWhileItsDialogIsOpenIsNotWritten()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID, PatID) "
                                "Values (:S, :F, :S, :F, 'Old', 1, 4)"),
                 {{QStringLiteral("S"), SqlDates::toDb(today(9))}, {QStringLiteral("F"), SqlDates::toDb(today(9, 30))}});
        TfrmAppointment book(*db);
        showBook(book);
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            // Typing changes the event, so the book has something to store when the runner
            // returns. No button is clicked; the return alone ends the dialog.
            QTest::keyClicks(dialog.txtPaName, QStringLiteral(" X"));
            db->exec(QStringLiteral("Delete From Tasks")); // another workstation
        });
        // The box of the first loaded event is in layout coordinates; toWidget turns its centre
        // into the place to double-click, which opens the dialog for that appointment.
        const QRect box = book.Scheduler->layoutModel().boxOf(0)->rect;
        QTest::mouseDClick(book.Scheduler, Qt::LeftButton, {}, book.Scheduler->toWidget(box.center()));
        // The book must not bring the deleted row back by inserting it again.
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 0);
        QVERIFY(G().GSchedulerEvent == nullptr);
        QCOMPARE(prompter.lastText(), SchedulerDbStorage::deletedMessage());
        // Besides telling the user, the storage drops the appointment from its own list, so it
        // leaves the screen as well.
        QVERIFY(book.SchedulerDBStorage->events().isEmpty());
    }

    void theDialogChangesOnlyTheNameOfAnAppointmentMovedMeanwhile()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID, PatID) "
                                "Values (:S, :F, :S, :F, 'Old', 1, 4)"),
                 {{QStringLiteral("S"), SqlDates::toDb(today(9))}, {QStringLiteral("F"), SqlDates::toDb(today(9, 30))}});
        TfrmAppointment book(*db);
        showBook(book);
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            QTest::keyClicks(dialog.txtPaName, QStringLiteral(" X"));
            // Another workstation moves it while the dialog is open.
            db->exec(QStringLiteral("Update Tasks Set Start=:S, Finish=:F, ActualStart=:S, ActualFinish=:F"),
                     {{QStringLiteral("S"), SqlDates::toDb(today(15))}, {QStringLiteral("F"), SqlDates::toDb(today(16))}});
        });
        const QRect box = book.Scheduler->layoutModel().boxOf(0)->rect;
        QTest::mouseDClick(book.Scheduler, Qt::LeftButton, {}, book.Scheduler->toWidget(box.center()));
        const QueryRows row = task(*db, db->scalar(QStringLiteral("Select ID From Tasks")));
        QCOMPARE(field(row, "Caption").toString(), QStringLiteral("Old X"));
        // The typed " X" made the name differ from the linked one, so the link to patient 4 is
        // given up along with the caption change.
        QCOMPARE(field(row, "PatID").toInt(), 0);
        // The book still held 09:00 when it stored the name. Finding 15:00 here shows that the
        // dialog's result is written as changed fields, not as a whole row that would undo the
        // other workstation's move.
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), today(15));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualFinish")), today(16));
        QVERIFY(prompter.shown().isEmpty());
    }

    void thePatientDialogAndTheBookAgree()
    {
        CUSPWELL_TEST_FOLDER(folder);
        setProgramFolder(folder.folder());
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'Room B', 1)"));
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (3, 'Front desk', 0)"));
        const RecordPatient patient{7, 107, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
        // The login clinic is an appointment clinic here, so the patient dialog is to book into
        // it.
        G().GClinicID = 2;
        TfrmAddApp dialog(*db, patient);
        dialog.FormShow(true);
        dialog.cmbStart->setDateTime(today(11));
        dialog.CmbFinish->setDateTime(today(11)); // ends when it starts
        dialog.CmdSaveClick();
        const QVariant id = db->scalar(QStringLiteral("Select ID From Tasks"));
        QueryRows row = task(*db, id);
        QCOMPARE(field(row, "ResourceID").toInt(), 2);
        // An appointment that ends when it starts would have no length, so saving stretches it to
        // 15 minutes, in both pairs of times.
        QCOMPARE(SqlDates::fromDb(field(row, "Finish")), today(11, 15));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualFinish")), today(11, 15));
        // The login clinic is no appointment clinic: the first one.
        G().GClinicID = 3;
        dialog.cmdSaveNewClick();
        // Clinic 3 has ISDefoalt = 0, so the second appointment goes to clinic 1 instead of an ID
        // the book has no column for.
        QCOMPARE(count(*db, "Select Count(*) From Tasks Where ResourceID=1"), 1);
        // Leaves just the first appointment, so that index 0 in the book and row 0 in the dialog
        // below mean the same row.
        db->exec(QStringLiteral("Delete From Tasks Where ResourceID=1"));

        TfrmAppointment book(*db);
        showBook(book);
        SchedulerView& view = *book.Scheduler;
        QCOMPARE(book.SchedulerDBStorage->events().size(), 1);
        const DayViewLayout::EventBox* box = view.layoutModel().boxOf(0);
        QVERIFY(box);
        // Clinics 1 and 2 are today's columns 0 and 1, so an appointment in clinic 2 sits in
        // column 1.
        QCOMPARE(box->column, 1);
        QCOMPARE(book.SchedulerDBStorage->events().first().caption, QStringLiteral("ليلى خوري"));

        // Moved in the book to tomorrow's first clinic at 13:00.
        const QPoint grab = view.toWidget(QPoint(box->rect.center().x(), box->rect.top() + 3 * DayViewLayout::kEdgeGrip));
        const int grabMinute = view.layoutModel().minuteAtY(box->rect.top() + 3 * DayViewLayout::kEdgeGrip);
        // Aims as far below 13:00 as the grab point lies below 11:00, so that the start of the
        // box, not the grabbed spot, lands on 13:00. Column 2 is tomorrow's first clinic.
        const QPoint target = slotPoint(view, 2, 13 * 60 + (grabMinute - 11 * 60));
        QTest::mousePress(&view, Qt::LeftButton, {}, grab);
        // A stop halfway gives the view a real drag movement before the pointer reaches the
        // target.
        QTest::mouseMove(&view, (grab + target) / 2);
        QTest::mouseMove(&view, target);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, target);
        row = task(*db, id);
        const QDateTime tomorrow13(QDate::currentDate().addDays(1), QTime(13, 0));
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), tomorrow13);
        QCOMPARE(field(row, "ResourceID").toInt(), 1);
        // The patient dialog shows the new time.
        dialog.rowList()->refresh();
        // Choosing the row loads its times into the edit boxes again; until then they keep what
        // was entered before the move.
        dialog.chooseRow(0);
        QCOMPARE(dialog.cmbStart->dateTime(), tomorrow13);
        // Moving keeps the length: the 15 minutes given at saving are still there at the new time.
        QCOMPARE(dialog.CmbFinish->dateTime(), tomorrow13.addSecs(15 * 60));
        QVERIFY(prompter.shown().isEmpty());
    }
};

// Supplies main with a Qt application object and runs the class. The moc include after it is
// needed because a Q_OBJECT class is defined in this source file itself.
QTEST_MAIN(TestAppointments)
#include "tst_appointments.moc"
