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
#include "platform/scheduler/RecurrenceDialog.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "tests/support/ProgramFolderLogin.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"
#include "tests/support/TypedKeys.h"
#include "tests/support/ZoneScope.h"

#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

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
// Checks the appointment book, its dialogs and their settings against a real database in a test
// program folder. Most tests write rows straight into the tables, drive the widgets by mouse, keys
// or direct handler calls, and read the row back from Tasks, so that what was stored is judged and
// not only what is on screen. Runners set on the dialog classes take the place of a user in a
// modal dialog, and a ScriptedPrompter records messages and gives queued answers; both must be in
// place before the action that needs them. Login values, runners and the program folder outlive a
// test, so init and cleanup reset them.
qint64 addPatient(DbConnection& db, int patNo, const QString& first, const QString& last)
{
    return db.exec(QStringLiteral("Insert Into Patients (PatNo, FirstName, LastName, FatherName) Values (:N, :F, :L, '')"),
                   {{QStringLiteral("N"), patNo}, {QStringLiteral("F"), first}, {QStringLiteral("L"), last}})
        .lastInsertId.toLongLong();
}

// The book opens on the current date, so rows that must be in view are written relative to today
// and not on a fixed day.
QDateTime today(int hour, int minute = 0)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

// Reads the row afresh from the database, past the copies that the book and the dialogs hold. The
// result has no rows once the appointment is deleted.
QueryRows task(DbConnection& db, const QVariant& id)
{
    return fetchAllRows(db, QStringLiteral("Select * From Tasks Where ID=:ID"), {{QStringLiteral("ID"), id}});
}

// Finds the column without regard to case, as engines may report names differently. A column that
// does not exist and a result without rows both give an invalid value, which converts to 0 or an
// empty text.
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
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    book.Scheduler->scrollToTime(QTime(8, 0));
}

// The centre of a slot in widget coordinates, for the mouse events. Columns run through the
// clinics of one day before the next day: with two clinics, column 1 is today's second clinic and
// column 2 is tomorrow's first. The view must be shown and scrolled first, since the conversion
// depends on what is in view.
QPoint slotPoint(const SchedulerView& view, int column, int minute)
{
    return view.toWidget(view.layoutModel().slotRect(column, minute).center());
}

// Reads the date and the time as separate parts and builds no QDateTime, so that a time zone
// cannot shift what was stored. A value that holds no date gives an empty text.
QString storedText(const QVariant& value)
{
    QDate day;
    QTime time;
    if (!SqlDates::partsOf(value, day, time))
        return {};
    return day.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

// The expected side of storedText, in the same form. All parts have a fixed width, as in
// 2026-03-18 09:30:00, so comparing two such texts also compares the times.
QString text(const QDate& day, const QTime& time)
{
    return day.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

// A row of Tasks for patient 7 as the book or another workstation wrote it.
QVariant addTask(DbConnection& db, const QDateTime& start, const QDateTime& finish, const QByteArray& recurrence = {},
                 int type = 0, const QString& actualFinish = {}, const QVariant& parent = {}, int index = -1,
                 const QString& message = {})
{
    // ActualStart takes the value of Start, and ActualFinish takes the appointment's own end
    // unless the caller gives the end of a whole series. No pattern and a negative index are
    // stored as typed nulls. The tests use type 0 for a single appointment, 1 for a series, 2 for
    // an occurrence changed alone and 3 for an occurrence deleted alone; the last two name their
    // series as parent.
    return db
        .exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, ResourceID, RecurrenceInfo, "
                             "Type, ParentID, RecurrenceIndex, Caption, PatID, Message, Location) "
                             "Values (:S, :F, :S, :AF, 1, :RI, :T, :P, :I, 'ليلى خوري', 7, :M, 'العيادة 1')"),
              {{QStringLiteral("S"), SqlDates::toDb(start)},
               {QStringLiteral("F"), SqlDates::toDb(finish)},
               {QStringLiteral("AF"), actualFinish.isEmpty() ? SqlDates::toDb(finish) : QVariant(actualFinish)},
               {QStringLiteral("RI"), recurrence.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(recurrence)},
               {QStringLiteral("T"), type},
               {QStringLiteral("P"), parent},
               {QStringLiteral("I"), index < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(index)},
               {QStringLiteral("M"), message}})
        .lastInsertId;
}

// The first number must stay the PatID that addTask writes, or the patient's dialog would not list
// those rows. No row is added to Patients for it.
RecordPatient layla()
{
    return {7, 107, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
}

// The list row of an appointment by its id.
int listRow(TfrmAddApp& dialog, const QVariant& id)
{
    // Keys are compared as text, because the key from an insert and the one in the dataset may be
    // variants of different types. The result is -1 when the list does not hold the appointment.
    Dataset* rows = dialog.rowList();
    for (int r = 0; r < rows->recordCount(); ++r) {
        if (rows->value(r, QStringLiteral("ID")).toString() == id.toString())
            return r;
    }
    return -1;
}

// Rows shared by the two tests about skipped midnights. On each of these days the clocks go from
// 00:00 straight to 01:00, so the day has no midnight for a date box to hold.
void zones()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("gapDay"); // its midnight is skipped
    QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2024, 3, 31);
    QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26);
    QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22);
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data supplies the rows for the test of the same name, and init and cleanup run around each row,
// not just once for each test.
class TestAppointments : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A test that sets GClinicID or another login value would otherwise pass it on to the next
        // one.
        resetLoginValues();
        TfrmAppointment::setDialogRunner({});
    }

    void cleanup()
    {
        // The runners are lambdas that may hold references to locals of the test that has just
        // ended, so they must not stay set.
        TfrmAppointment::setDialogRunner({});
        RecurrenceDialog::setRunner({});
        // The folder of the test is already gone here, so the program must not go on pointing to
        // it.
        setProgramFolder({});
    }

    // Settings -------------------------------------------------------------------------------

    void slotLengthFromTheSettings_data()
    {
        QTest::addColumn<int>("timeScal");
        QTest::addColumn<int>("appLingth");
        QTest::addColumn<int>("slot");
        // A saved scale of 0 means that nothing was chosen yet: the length of 30 is ignored and
        // the slot is 15 minutes.
        QTest::newRow("no saved scale") << 0 << 30 << 15;
        QTest::newRow("saved 60") << 60 << 60 << 60;
        // The scale only says that a choice was saved; the minutes come from the length, so a
        // scale of 1 with a length of 10 gives 10.
        QTest::newRow("saved 10") << 1 << 10 << 10;
        // From here on a scale is saved but its length is unusable: zero, not among the offered
        // lengths, or negative. Each case falls back to 15 minutes.
        QTest::newRow("saved zero length") << 1 << 0 << 15;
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
        QTest::newRow("Arabic 12-hour") << QStringLiteral("5:45 م") << QTime(17, 45);
        QTest::newRow("Arabic morning") << QStringLiteral("09:15:00 ص") << QTime(9, 15);
        // A text that cannot be read gives a null QTime. That differs from midnight, QTime(0, 0),
        // so the two cannot be mixed up.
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
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        // In place before the book is created, so that a message shown while it opens is recorded
        // and fails the check at the end of the test.
        ScriptedPrompter prompter;
        TfrmAppointment book(*db);
        QCOMPARE(book.windowTitle(), QStringLiteral("المواعيد"));
        QCOMPARE(book.Scheduler->slotMinutes(), 15);
        QCOMPARE(book.CmbOpen->time(), QTime(0, 0));
        // Opening and closing hours that are both 00:00 stand for the whole day, as the slot count
        // below confirms.
        QCOMPARE(book.cmbClose->time(), QTime(0, 0));
        QVERIFY(!book.ChkViewW->isChecked());
        QCOMPARE(book.Scheduler->dayCount(), 5);
        QCOMPARE(book.Scheduler->firstDay(), QDate::currentDate());
        QCOMPARE(book.Scheduler->layoutModel().firstMinute(), 0);
        // A whole day of 15-minute slots: 24 * 60 / 15 = 96.
        QCOMPARE(book.Scheduler->layoutModel().slotCount(), 96);
        // The book is not shown in this test, so isVisible would be false for every button.
        // isVisibleTo tells whether the button would appear once the book is shown.
        QVERIFY(!book.CmdPrint->isVisibleTo(&book));
        QVERIFY(!book.CmdDesign->isVisibleTo(&book));
        QVERIFY(!book.Button1->isVisibleTo(&book));
        QVERIFY(prompter.shown().isEmpty());
    }

    void closeButtonStoresTheSlotLengthAndATabCloseNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        {
            // Created on the heap because the close button leads to the book being deleted. The
            // QPointer becomes null when that happens.
            QPointer<TfrmAppointment> book = new TfrmAppointment(*db);
            // The menu is built without a parent, so the test owns it. Its action is found by
            // object name and triggered without opening the menu.
            std::unique_ptr<QMenu> menu(book->Scheduler->makeTimeRulerMenu(0, 8 * 60, nullptr));
            menu->findChild<QAction*>(QStringLiteral("actSlot30"))->trigger();
            book->CmbOpen->setTime(QTime(8, 30));
            book->cmbClose->setTime(QTime(17, 0));
            book->ChkViewW->setChecked(true);
            QCOMPARE(book->Scheduler->slotMinutes(), 30); // the boxes wait for the next opening
            QCOMPARE(book->Scheduler->workingHoursOnly(), false);
            book->CmdCloseClick();
            // The deletion may wait for the event loop, which this check keeps running until the
            // pointer is null or the time is up.
            QTRY_VERIFY(book.isNull());
        }
        IniFile ini(SettingsFiles::mainIni());
        // The slot length is written to both sections, and to App as a length too. slotMinutes
        // needs a scale other than 0 before it uses the length, so the next opening depends on
        // both values.
        QCOMPARE(ini.readString("Login", "TimeScal"), QStringLiteral("30"));
        QCOMPARE(ini.readString("App", "TimeScal"), QStringLiteral("30"));
        QCOMPARE(ini.readString("App", "AppLingth"), QStringLiteral("30"));
        QCOMPARE(ini.readString("App", "OpenHour"), QStringLiteral("08:30"));
        QCOMPARE(ini.readString("App", "CloseHour"), QStringLiteral("17:00"));
        QCOMPARE(ini.readString("App", "WorkTime"), QStringLiteral("1"));
        {
            TfrmAppointment book(*db);
            QCOMPARE(book.Scheduler->slotMinutes(), 30);
            // The second book reads the file that the first one wrote, so hours and working time
            // that had no effect before now apply.
            QCOMPARE(book.Scheduler->workStart(), QTime(8, 30));
            QVERIFY(book.Scheduler->workingHoursOnly());
            QCOMPARE(book.Scheduler->layoutModel().firstMinute(), 8 * 60 + 30);
            // From 08:30 to 17:00 is 510 minutes, and 510 / 30 = 17 slots.
            QCOMPARE(book.Scheduler->layoutModel().slotCount(), 17);
            // Another scale chosen, then the tab closed some other way: nothing is stored.
            book.Scheduler->setSlotMinutes(60);
            book.close();
        }
        // A new IniFile reads the settings after the book has closed. The length is still 30, not
        // the 60 that was chosen last.
        QCOMPARE(IniFile(SettingsFiles::mainIni()).readString("App", "AppLingth"), QStringLiteral("30"));
    }

    void onlyAppointmentClinicsAreColumns()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        // Clinic 1 is already in the test folder with its flag set. The clinic added here becomes
        // the second column of each day, and the one with flag 0 is left out.
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'Room B', 1)"));
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (3, 'Front desk', 0)"));
        {
            TfrmAppointment book(*db);
            const SchedulerResources& columns = book.Scheduler->resources();
            QCOMPARE(columns.size(), 2);
            QCOMPARE(columns.at(0).id.toInt(), 1);
            QCOMPARE(columns.at(1).name, QStringLiteral("Room B"));
            // Five days with two clinics each give ten columns.
            QCOMPARE(book.Scheduler->layoutModel().columnCount(), 10);
        }
        db->exec(QStringLiteral("Update Clinic Set ISDefoalt=0"));
        TfrmAppointment book(*db);
        QVERIFY(book.Scheduler->resources().isEmpty());
        // Without an appointment clinic the book still draws one column for each day, five in all.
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
        // An event with an empty caption takes its name and patient from the current patient. In
        // the rows that open with a caption, that caption and the event's own patient are kept,
        // even when there is a current patient.
        QTest::newRow("new with a current patient")
            << true << "" << "" << "" << QStringLiteral("سامر حداد") << QStringLiteral("سامر حداد") << QStringLiteral("سامر");
        QTest::newRow("new without one") << false << "" << "" << "" << "" << "" << "none";
        QTest::newRow("existing caption kept")
            << true << "Old Name" << "" << "" << "Old Name" << "Old Name" << "old";
        QTest::newRow("picked row") << true << "" << "pick" << QStringLiteral("رنا") << QStringLiteral("سامر حداد")
                                    << QStringLiteral("رنا عيسى") << QStringLiteral("رنا");
        QTest::newRow("typed text unlinks") << true << "" << "type" << QStringLiteral("رن") << QStringLiteral("سامر حداد")
                                            << QStringLiteral("رن") << "";
        QTest::newRow("typed over an existing caption")
            << false << "Old Name" << "type" << "Old Nam" << "Old Name" << "Old Nam" << "";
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
        // An event that already has a caption also has a patient. The number 77 marks that old
        // link, so the checks can tell it from one made by the dialog.
        if (!caption.isEmpty())
            event.customFields.insert(QStringLiteral("PatID"), 77);
        // The dialog writes into this event directly, which is why the checks below read the event
        // and not the dialog. A patient id of 0 means that there is no current patient.
        TfrmAddTask dialog(*db, event, withCurrent ? samer : 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("اضافة موعد"));
        QCOMPARE(dialog.txtPaName->text(), shown);
        QCOMPARE(dialog.cxGrid1DBTableView1->visibleFields(), (QStringList{"LastName", "FatherName", "FirstName"}));
        if (action == QLatin1String("pick")) {
            // locate only moves the dataset to the patient's row. The click handler is then called
            // with that row, in place of a mouse click on the cell.
            QVERIFY(dialog.FDQueryPatients->locate(QStringLiteral("FirstName"), argument));
            dialog.cxGrid1DBTableView1CellClick(dialog.FDQueryPatients->currentRow());
            QCOMPARE(dialog.txtPaName->text(), expectedCaption);
        } else if (action.startsWith(QLatin1String("type"))) {
            QTest::keyClick(dialog.txtPaName, Qt::Key_End);
            // Takes off the last letter and types it again: Old Name, Old Nam, Old Name. The text
            // in between has no patient, as the row before this one shows, so the old link must
            // come back when the name matches again. The letter is fixed here, and the row's
            // argument is not used.
            if (action == QLatin1String("type back")) {
                QTest::keyClick(dialog.txtPaName, Qt::Key_Backspace);
                QTest::keyClicks(dialog.txtPaName, QStringLiteral("e"));
            } else {
                // Replaces the whole name with typed keys, so that the dialog sees an edit by the
                // user.
                dialog.txtPaName->selectAll();
                typeKeys(dialog.txtPaName, argument);
            }
        }
        // Closing with "إغلاق" keeps what the dialog wrote.
        dialog.Button1->click();
        QCOMPARE(event.caption, expectedCaption);
        const QVariant patId = event.customFields.value(QStringLiteral("PatID"));
        // An event that got no patient at all must be told apart from one unlinked by typing: the
        // first has no PatID, the second has PatID 0.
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
        // With no text typed, the picker lists all three patients.
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 3);
        QTest::keyClicks(dialog.txtPaName, QStringLiteral("ram"));
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 2); // Latin letters match in any case
        // The box now holds "rami n", which runs from the first name into the last name. Only Rami
        // Nader matches, so the filter looks at the joined name and not at each column alone.
        QTest::keyClicks(dialog.txtPaName, QStringLiteral("i n"));
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 1);
        // Typing links no patient, even when a single row is left. Only picking the row does.
        QCOMPARE(event.customFields.value(QStringLiteral("PatID")).toLongLong(), 0);
        // Row 0 is counted in the filtered list, where only one patient is left.
        dialog.cxGrid1DBTableView1CellClick(0);
        QCOMPARE(event.caption, QStringLiteral("Rami Nader"));
        QCOMPARE(event.customFields.value(QStringLiteral("PatID")).toLongLong(), rami);
        // The filter row narrows by column.
        dialog.txtPaName->selectAll();
        // Deleted by a key and not by clear(), which would not emit textEdited.
        QTest::keyClick(dialog.txtPaName, Qt::Key_Backspace);
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 3);
        // Only the last name is filtered here, and "khou" finds Khoury in any case.
        dialog.filterLastName->setText(QStringLiteral("khou"));
        QCOMPARE(dialog.FDQueryPatients->recordCount(), 1);
    }

    // The book and the dialog together --------------------------------------------------------

    void aDraggedAppointmentGetsThePickedPatient()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const qint64 rana = addPatient(*db, 502, QStringLiteral("رنا"), QStringLiteral("عيسى"));
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'Room B', 1)"));
        TfrmAppointment book(*db);
        showBook(book);
        bool wasSet = false;
        // Runs in place of the modal dialog, while the mouse release below is still being handled.
        // The current event is compared here because the book clears the pointer once the dialog
        // is done. A QVERIFY that fails in a lambda leaves only the lambda, so the result is also
        // kept in a flag that the test checks later.
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            wasSet = G().GSchedulerEvent == &dialog.event();
            QVERIFY(dialog.FDQueryPatients->locate(QStringLiteral("PatID"), rana));
            dialog.cxGrid1DBTableView1CellClick(dialog.FDQueryPatients->currentRow());
            dialog.Button2->click();
        });
        SchedulerView& view = *book.Scheduler;
        // Today's second clinic, 10:00 to 10:30.
        QTest::mousePress(&view, Qt::LeftButton, {}, slotPoint(view, 1, 10 * 60));
        // The drag goes from the 10:00 slot into the one that begins at 10:15. The last slot
        // counts whole, so the appointment ends at 10:30.
        QTest::mouseMove(&view, slotPoint(view, 1, 10 * 60 + 8));
        QTest::mouseMove(&view, slotPoint(view, 1, 10 * 60 + 15));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, slotPoint(view, 1, 10 * 60 + 15));
        // Also shows that the dialog was opened at all, since the flag is set only in the runner.
        QVERIFY(wasSet);
        QVERIFY(G().GSchedulerEvent == nullptr);
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 1);
        const QueryRows row = task(*db, db->scalar(QStringLiteral("Select ID From Tasks")));
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), today(10));
        QCOMPARE(SqlDates::fromDb(field(row, "Finish")), today(10, 30));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualStart")), today(10));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualFinish")), today(10, 30));
        // Column 1 must be stored as the id of its clinic, which is 2, and not as the column
        // number.
        QCOMPARE(field(row, "ResourceID").toInt(), 2);
        QCOMPARE(field(row, "Caption").toString(), QStringLiteral("رنا عيسى"));
        QCOMPARE(field(row, "PatID").toLongLong(), rana);
        // An appointment without a pattern is stored as type 0.
        QCOMPARE(field(row, "Type").toInt(), 0);
        QVERIFY(prompter.shown().isEmpty());
    }

    void anAppointmentDeletedWhileItsDialogIsOpenIsNotWritten()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID, PatID) "
                                "Values (:S, :F, :S, :F, 'Old', 1, 4)"),
                 {{QStringLiteral("S"), SqlDates::toDb(today(9))}, {QStringLiteral("F"), SqlDates::toDb(today(9, 30))}});
        TfrmAppointment book(*db);
        showBook(book);
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            // The change gives the dialog something to store, so that the row deleted just after
            // it matters.
            QTest::keyClicks(dialog.txtPaName, QStringLiteral(" X"));
            db->exec(QStringLiteral("Delete From Tasks")); // another workstation
        });
        // The table holds one appointment, so event 0 is the one wanted, and the centre of its box
        // is the point to double-click.
        const QRect box = book.Scheduler->layoutModel().boxOf(0)->rect;
        QTest::mouseDClick(book.Scheduler, Qt::LeftButton, {}, book.Scheduler->toWidget(box.center()));
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 0);
        QVERIFY(G().GSchedulerEvent == nullptr);
        // The book finds no row to update. It reports that, inserts no new one and drops the
        // appointment from its own list.
        QCOMPARE(prompter.lastText(), SchedulerDbStorage::deletedMessage());
        QVERIFY(book.SchedulerDBStorage->events().isEmpty());
    }

    void theDialogChangesOnlyTheNameOfAnAppointmentMovedMeanwhile()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID, PatID) "
                                "Values (:S, :F, :S, :F, 'Old', 1, 4)"),
                 {{QStringLiteral("S"), SqlDates::toDb(today(9))}, {QStringLiteral("F"), SqlDates::toDb(today(9, 30))}});
        TfrmAppointment book(*db);
        showBook(book);
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            // Only the name is edited. The book must store this edit without writing back the
            // times it read before the dialog opened.
            QTest::keyClicks(dialog.txtPaName, QStringLiteral(" X"));
            // Another workstation moves it while the dialog is open.
            db->exec(QStringLiteral("Update Tasks Set Start=:S, Finish=:F, ActualStart=:S, ActualFinish=:F"),
                     {{QStringLiteral("S"), SqlDates::toDb(today(15))}, {QStringLiteral("F"), SqlDates::toDb(today(16))}});
        });
        const QRect box = book.Scheduler->layoutModel().boxOf(0)->rect;
        QTest::mouseDClick(book.Scheduler, Qt::LeftButton, {}, book.Scheduler->toWidget(box.center()));
        const QueryRows row = task(*db, db->scalar(QStringLiteral("Select ID From Tasks")));
        // The stored row joins both changes: the name from the dialog and the times from the other
        // workstation. The patient goes from 4 to 0 because typing in the name unlinks it.
        QCOMPARE(field(row, "Caption").toString(), QStringLiteral("Old X"));
        QCOMPARE(field(row, "PatID").toInt(), 0);
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), today(15));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualFinish")), today(16));
        QVERIFY(prompter.shown().isEmpty());
    }

    void thePatientDialogAndTheBookAgree()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (2, 'Room B', 1)"));
        db->exec(QStringLiteral("Insert Into Clinic (ID, ClinicName, ISDefoalt) Values (3, 'Front desk', 0)"));
        const RecordPatient patient{7, 107, QStringLiteral("ليلى"), QStringLiteral("خوري"), true, true};
        // The login clinic decides where the dialog puts a new appointment. Clinic 2 takes
        // appointments, so it is used as it is.
        G().GClinicID = 2;
        TfrmAddApp dialog(*db, patient);
        // The dialog is not shown on screen here, so the handler that prepares it is called by
        // hand.
        dialog.FormShow(true);
        dialog.cmbStart->setDateTime(today(11));
        dialog.CmbFinish->setDateTime(today(11)); // ends when it starts
        dialog.CmdSaveClick();
        const QVariant id = db->scalar(QStringLiteral("Select ID From Tasks"));
        QueryRows row = task(*db, id);
        QCOMPARE(field(row, "ResourceID").toInt(), 2);
        // An end equal to the start is moved 15 minutes on, so 11:00 to 11:00 is stored as 11:00
        // to 11:15.
        QCOMPARE(SqlDates::fromDb(field(row, "Finish")), today(11, 15));
        QCOMPARE(SqlDates::fromDb(field(row, "ActualFinish")), today(11, 15));
        // The login clinic is no appointment clinic: the first one.
        G().GClinicID = 3;
        dialog.cmdSaveNewClick();
        // Clinic 3 has flag 0, so the new appointment goes to clinic 1. It is then deleted, to
        // leave the book with one event.
        QCOMPARE(count(*db, "Select Count(*) From Tasks Where ResourceID=1"), 1);
        db->exec(QStringLiteral("Delete From Tasks Where ResourceID=1"));

        TfrmAppointment book(*db);
        showBook(book);
        SchedulerView& view = *book.Scheduler;
        QCOMPARE(book.SchedulerDBStorage->events().size(), 1);
        const DayViewLayout::EventBox* box = view.layoutModel().boxOf(0);
        QVERIFY(box);
        // Clinic 2 is the second of two appointment clinics, which is column 1 on the first day.
        QCOMPARE(box->column, 1);
        QCOMPARE(book.SchedulerDBStorage->events().first().caption, QStringLiteral("ليلى خوري"));

        // Moved in the book to tomorrow's first clinic at 13:00.
        const QPoint grab = view.toWidget(QPoint(box->rect.center().x(), box->rect.top() + 3 * DayViewLayout::kEdgeGrip));
        // The box is held a little below its top edge, clear of the strip given by kEdgeGrip. The
        // minutes between the box's start and that point are added to the target as well, so the
        // start of the appointment, and not the held point, lands on 13:00.
        const int grabMinute = view.layoutModel().minuteAtY(box->rect.top() + 3 * DayViewLayout::kEdgeGrip);
        // With two clinics a day, column 2 is tomorrow's first clinic.
        const QPoint target = slotPoint(view, 2, 13 * 60 + (grabMinute - 11 * 60));
        QTest::mousePress(&view, Qt::LeftButton, {}, grab);
        QTest::mouseMove(&view, (grab + target) / 2);
        QTest::mouseMove(&view, target);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, target);
        // Read by the same id as before, so the move must have updated the row and not replaced it
        // with a new one.
        row = task(*db, id);
        const QDateTime tomorrow13(QDate::currentDate().addDays(1), QTime(13, 0));
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), tomorrow13);
        QCOMPARE(field(row, "ResourceID").toInt(), 1);
        // The patient dialog shows the new time.
        dialog.rowList()->refresh();
        // After the refresh the list still has one row. Choosing it fills the date boxes from the
        // values that the book stored.
        dialog.chooseRow(0);
        QCOMPARE(dialog.cmbStart->dateTime(), tomorrow13);
        // The move keeps the length of 15 minutes.
        QCOMPARE(dialog.CmbFinish->dateTime(), tomorrow13.addSecs(15 * 60));
        QVERIFY(prompter.shown().isEmpty());
    }

    // Series in the patient's list ---------------------------------------------------------

    void thePatientsListShowsASeriesOnceWithItsPattern()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const QDate monday(2026, 3, 2);
        // March 2, 2026 is a Monday. Ten occurrences on Mondays and Wednesdays end on April 1,
        // which is why ActualFinish holds that day and not the end of the first occurrence.
        const QVariant series = addTask(*db, QDateTime(monday, QTime(9, 0)), QDateTime(monday, QTime(9, 30)),
                                        "v=1;repeat=weekly;every=1;days=mon,wed;end=count:10", 1, "2026-04-01 09:30:00");
        // Occurrences count from 0, so index 1 is Wednesday, March 4. It was moved alone to
        // Thursday at 12:00 and has a row of its own.
        const QVariant changed = addTask(*db, QDateTime(monday.addDays(3), QTime(12, 0)),
                                         QDateTime(monday.addDays(3), QTime(12, 30)), {}, 2, {}, series, 1);
        // Index 2 is Monday, March 9. Its row only records that this occurrence was deleted.
        addTask(*db, QDateTime(monday.addDays(7), QTime(9, 0)), QDateTime(monday.addDays(7), QTime(9, 30)), {}, 3, {},
                series, 2);
        const QVariant single = addTask(*db, QDateTime(monday, QTime(15, 0)), QDateTime(monday, QTime(15, 20)));
        TfrmAddApp dialog(*db, layla());
        dialog.FormShow(true);
        // Four rows are in the table, and the one of type 3 must not be listed.
        QCOMPARE(dialog.rowList()->recordCount(), 3); // the occurrence deleted alone is no appointment
        QVERIFY(dialog.grid()->visibleFields().contains(QStringLiteral("RecurrenceInfo")));
        // The words for the series come from its pattern. The occurrence changed alone has no
        // pattern, so its words can only come from its type, and a single appointment has none.
        const struct
        {
            QVariant id;
            QString words;
        } expected[] = {{series, QStringLiteral("أسبوعياً: الاثنين، الأربعاء، عدد المرات: 10")},
                        {changed, QStringLiteral("موعد من سلسلة متكررة، عُدّل وحده")},
                        {single, QString()}};
        for (const auto& e : expected) {
            const int r = listRow(dialog, e.id);
            QVERIFY(r >= 0);
            dialog.chooseRow(r);
            QCOMPARE(dialog.lblRecurrence->text(), e.words);
            // The same words must come from the stored values alone, so that the label and the
            // list cannot disagree.
            QCOMPARE(TfrmAddApp::recurrenceWords(dialog.rowList()->value(r, QStringLiteral("RecurrenceInfo")).toByteArray(),
                                                 dialog.rowList()->value(r, QStringLiteral("Type")).toInt()),
                     e.words);
        }
        QVERIFY(prompter.shown().isEmpty());
    }

    void savingASeriesKeepsItsRangeAndPattern_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("days");     // the start moved by so many days
        QTest::addColumn<QTime>("time");   // to this time
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QString>("actualFinish");
        // Six occurrences on Mondays and Wednesdays from March 2 fall on March 2, 4, 9, 11, 16 and
        // 18, so the series ends on March 18 at 09:30. Saving without a change must give the same
        // values again.
        QTest::newRow("saved as it is") << QByteArray("UTC") << 0 << QTime(9, 0)
                                        << QByteArray("v=1;repeat=weekly;every=1;days=mon,wed;end=count:6")
                                        << QStringLiteral("2026-03-18 09:30:00");
        // When the start moves by a day, the weekdays of the pattern move with it and so does the
        // last occurrence, from March 18 to March 19.
        QTest::newRow("a day later") << QByteArray("UTC") << 1 << QTime(9, 0)
                                     << QByteArray("v=1;repeat=weekly;every=1;days=tue,thu;end=count:6")
                                     << QStringLiteral("2026-03-19 09:30:00");
        // Only the time of day moves: the pattern stays, and the end of the last occurrence goes
        // from 09:30 to 10:30.
        QTest::newRow("an hour later") << QByteArray("UTC") << 0 << QTime(10, 0)
                                       << QByteArray("v=1;repeat=weekly;every=1;days=mon,wed;end=count:6")
                                       << QStringLiteral("2026-03-18 10:30:00");
        // Across Beirut's clock change of 2026-03-29: the last occurrence keeps its wall time.
        QTest::newRow("Beirut, a week later") << QByteArray("Asia/Beirut") << 14 << QTime(9, 0)
                                              << QByteArray("v=1;repeat=weekly;every=1;days=mon,wed;end=count:6")
                                              << QStringLiteral("2026-04-01 09:30:00");
    }

    void savingASeriesKeepsItsRangeAndPattern()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, days);
        QFETCH(QTime, time);
        QFETCH(QByteArray, pattern);
        QFETCH(QString, actualFinish);
        // Set before the first QDateTime is built, so that the whole test runs in the row's zone.
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const QDate monday(2026, 3, 2);
        const QVariant id = addTask(*db, QDateTime(monday, QTime(9, 0)), QDateTime(monday, QTime(9, 30)),
                                    "v=1;repeat=weekly;every=1;days=mon,wed;end=count:6", 1, "2026-03-18 09:30:00");
        TfrmAddApp dialog(*db, layla());
        dialog.FormShow(true);
        dialog.chooseRow(listRow(dialog, id));
        const QDate day = monday.addDays(days);
        dialog.cmbStart->setDateTime(QDateTime(day, time));
        // The end keeps its distance of 30 minutes, so a difference in ActualFinish can come only
        // from the series.
        dialog.CmbFinish->setDateTime(QDateTime(day, time.addSecs(30 * 60)));
        dialog.CmdSaveClick();
        QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
        const QueryRows row = task(*db, id);
        QCOMPARE(field(row, "Type").toInt(), 1);
        QCOMPARE(field(row, "RecurrenceInfo").toByteArray(), pattern);
        QCOMPARE(storedText(field(row, "Start")), text(day, time));
        QCOMPARE(storedText(field(row, "ActualStart")), text(day, time));
        // For the row in Beirut the start moves to March 16, and the six occurrences are March 16,
        // 18, 23, 25, 30 and April 1. The clocks change between the fourth and the fifth. The
        // texts are compared as stored, so an end shifted by an hour would show.
        QCOMPARE(storedText(field(row, "ActualFinish")), actualFinish);
        // The save must change the row of the series and add none.
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 1);
    }

    // Two workstations in the patient's list ---------------------------------------------------

    void thePatientsListRefusesARowChangedMeanwhile_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("moved") << false;
        QTest::newRow("deleted") << true;
    }

    void thePatientsListRefusesARowChangedMeanwhile()
    {
        QFETCH(bool, deleting);
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const QVariant id = addTask(*db, today(9), today(9, 30));
        TfrmAddApp dialog(*db, layla());
        dialog.FormShow(true);
        // The dialog takes in the row here, with the start at 09:00. This must come before the
        // update below, which makes that copy out of date.
        dialog.chooseRow(listRow(dialog, id));
        // The book on another workstation moves it to the afternoon.
        auto other = folder.openConnection();
        // The update needs no condition, because the table holds a single row.
        other->exec(QStringLiteral("Update Tasks Set Start=:S, Finish=:F, ActualStart=:S, ActualFinish=:F"),
                    {{QStringLiteral("S"), SqlDates::toDb(today(15))}, {QStringLiteral("F"), SqlDates::toDb(today(16))}});
        if (deleting) {
            // Queued first, because deleting asks for confirmation before it looks at the row.
            prompter.queueAnswer(Prompter::Answer::Yes);
            dialog.deleteCurrentAppointment();
        } else {
            // Differs both from the old time and from the new one of the other workstation, so the
            // checks show whose value was kept.
            dialog.cmbStart->setDateTime(today(11));
            dialog.CmbFinish->setDateTime(today(11, 30));
            dialog.CmdSaveClick();
        }
        QCOMPARE(prompter.lastText(), TfrmAddApp::changedMessage());
        // For both rows of data the appointment must still be there, with the times of the other
        // workstation.
        const QueryRows row = task(*db, id);
        QCOMPARE(row.rows.size(), 1);
        QCOMPARE(SqlDates::fromDb(field(row, "Start")), today(15));
        QCOMPARE(SqlDates::fromDb(field(row, "Finish")), today(16));
        // The test does not refresh the list. The dialog must read it again after the refusal, so
        // that the next attempt starts from the current times.
        QCOMPARE(SqlDates::fromDb(dialog.rowList()->value(listRow(dialog, id), QStringLiteral("Start"))), today(15));
    }

    // Dates a box could not take --------------------------------------------------------------

    void aDayTheBoxCouldNotTakeIsNeverSavedInSilence_data() { zones(); }
    // Two outcomes are accepted, as a date box may refuse the skipped midnight or move to a time
    // that exists. Either nothing is saved and one message names the typed day, or the appointment
    // is saved on that day.
    void aDayTheBoxCouldNotTakeIsNeverSavedInSilence()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, gapDay);
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddApp dialog(*db, layla());
        dialog.resize(900, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The box starts on the day before, in the same month, so that typing the day number alone
        // asks for midnight of the skipped day, as in 30 to 31 March for Beirut.
        dialog.cmbStart->setDateTime(QDateTime(gapDay.addDays(-1), QTime(0, 0)));
        dialog.CmbFinish->setDateTime(QDateTime(gapDay.addDays(-1), QTime(0, 0)));
        // The day typed over the day section: the day whose midnight the clocks skip.
        dialog.cmbStart->setFocus();
        // The keys must replace the day number only. The month, the year and the time stay as set
        // above.
        dialog.cmbStart->setCurrentSection(QDateTimeEdit::DaySection);
        dialog.cmbStart->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(dialog.cmbStart, QString::number(gapDay.day()));
        dialog.txtNote->setFocus(); // the focus leaves the box, as the click on "حفظ" does
        dialog.CmdSaveClick();
        const int saved = count(*db, "Select Count(*) From Tasks");
        if (saved == 0) {
            // One message, which names the day the user typed, since the box may already show
            // another one.
            QCOMPARE(prompter.shown().size(), 1);
            QVERIFY2(prompter.lastText().contains(QStringLiteral("الموعد يبدأ من")), qPrintable(prompter.lastText()));
            QVERIFY(prompter.lastText().contains(gapDay.toString(QStringLiteral("yyyy/MM/dd"))));
        } else {
            // A box that took the day: it is saved on that day, at a time that exists.
            QCOMPARE(SqlDates::dayOf(db->scalar(QStringLiteral("Select Start From Tasks"))), gapDay);
        }
        // Reported once: saving again stores what the box shows.
        prompter.clear();
        // The second save stores what is in the box without a message, so there is one row more
        // than after the first save, whichever outcome that had.
        dialog.cmdSaveNewClick();
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), saved + 1);
    }

    // The same zones and days as above, but here the date is set by code and not typed, and it
    // must be saved without a message.
    void aTypedDayIsSavedAsTyped_data() { zones(); }
    void aTypedDayIsSavedAsTyped()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, gapDay);
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        TfrmAddApp dialog(*db, layla());
        dialog.FormShow(true);
        // The skipped midnight as the box may hold it: the first minute after the gap.
        dialog.cmbStart->setDate(gapDay);
        // Both boxes go to the skipped day, so the end must still come out later than the start.
        dialog.CmbFinish->setDate(gapDay);
        dialog.CmdSaveClick();
        QVERIFY(prompter.shown().isEmpty());
        const QueryRows row = task(*db, db->scalar(QStringLiteral("Select ID From Tasks")));
        QCOMPARE(SqlDates::dayOf(field(row, "Start")), gapDay);
        QDate day;
        QTime time;
        // The parts are read without a zone, and the next check asks whether that day and time
        // exist in the row's zone.
        QVERIFY(SqlDates::partsOf(field(row, "Start"), day, time));
        QVERIFY2(QDateTime(day, time).isValid(), qPrintable(storedText(field(row, "Start")))); // stored at a time that exists
        QVERIFY(storedText(field(row, "Finish")) > storedText(field(row, "Start")));
    }

    // Columns --------------------------------------------------------------------------------

    void startAndEndStayInViewAt1280Pixels()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        // A note of 300 letters makes its column far wider than the window, which would push the
        // columns after it out of view.
        addTask(*db, today(9), today(9, 30), {}, 0, {}, {}, -1, QString(300, QLatin1Char('n')));
        TfrmAddApp dialog(*db, layla());
        dialog.resize(1280, 700);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Gives the note its full width, the hardest case for the two columns.
        dialog.grid()->resizeColumnsToContents();
        QHeaderView* header = dialog.grid()->horizontalHeader();
        const QRect viewport = dialog.grid()->viewport()->rect();
        for (const char* name : {"Start", "Finish"}) {
            const int c = dialog.grid()->columnOf(QString::fromLatin1(name));
            // columnOf gives the column's number in the model, while visualIndex gives its place
            // on screen. Start and Finish must hold the first two places in either order.
            QVERIFY(header->visualIndex(c) <= 1);
            // visualRect is in viewport coordinates, so the cell can be compared directly. The
            // whole cell must be in view, not just a part of it.
            const QRect cell = dialog.grid()->visualRect(dialog.grid()->model()->index(0, c));
            QVERIFY2(viewport.contains(cell), name);
        }
    }

    // Recurrence from an appointment of a series ----------------------------------------------

    void aSeriesOpenedInTheBookTakesANewPattern()
    {
        CUSPWELL_TEST_FOLDER(folder);
        QVERIFY(useAsProgramFolder(folder, ProgramStage::NobodyLoggedIn));
        auto db = folder.openConnection();
        ScriptedPrompter prompter;
        const QDate day = QDate::currentDate();
        // A daily series of five from today ends four days from now, so the five days shown hold
        // one occurrence each.
        const QVariant id = addTask(*db, today(9), today(9, 30), "v=1;repeat=daily;every=1;end=count:5", 1,
                                    text(day.addDays(4), QTime(9, 30)));
        TfrmAppointment book(*db);
        showBook(book);
        QCOMPARE(book.SchedulerDBStorage->shownEvents().size(), 5);
        bool offered = false;
        // The click on the pattern button opens the second dialog from inside this one. Its runner
        // is set below, before the double-click that starts it all.
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            offered = dialog.btnRecurrence->isVisibleTo(&dialog);
            dialog.btnRecurrence->click();
            QCOMPARE(dialog.lblRecurrence->text(), QStringLiteral("كل يومين، عدد المرات: 5"));
            dialog.Button2->click();
        });
        RecurrenceDialog::setRunner([](RecurrenceDialog& dialog) {
            // The pattern dialog must open with the stored pattern, daily and removable, and not
            // with an empty one.
            QVERIFY(dialog.rbDaily->isChecked());
            QVERIFY(dialog.btnRemove->isVisibleTo(&dialog));
            dialog.spnEvery->setValue(2);
            dialog.btnOk->click();
        });
        // Tomorrow's occurrence, opened for the whole series.
        const DayViewLayout::EventBox* box = nullptr;
        // The layout holds occurrences, not rows, so tomorrow's is found by its start date. The
        // pointer goes into the layout's own list and is used only before the book changes.
        for (const DayViewLayout::EventBox& b : book.Scheduler->layoutModel().eventBoxes()) {
            if (book.Scheduler->layoutModel().events().at(b.eventIndex).start.date() == day.addDays(1))
                box = &b;
        }
        QVERIFY(box);
        // The book asks whether only this occurrence is meant. No opens the whole series, and Yes,
        // further down, opens the occurrence alone.
        prompter.queueAnswer(Prompter::Answer::No);
        QTest::mouseDClick(book.Scheduler, Qt::LeftButton, {}, book.Scheduler->toWidget(box->rect.center()));
        QVERIFY(offered);
        const QueryRows row = task(*db, id);
        QCOMPARE(field(row, "RecurrenceInfo").toByteArray(), QByteArray("v=1;repeat=daily;every=2;end=count:5"));
        // Every second day, five times, gives days 0, 2, 4, 6 and 8, so the series now ends eight
        // days from today. Only the first three fall in the five days shown.
        QCOMPARE(storedText(field(row, "ActualFinish")), text(day.addDays(8), QTime(9, 30)));
        QCOMPARE(book.SchedulerDBStorage->shownEvents().size(), 3); // today, in two and in four days
        // An occurrence opened alone offers no pattern of its own.
        bool offeredAlone = true;
        TfrmAppointment::setDialogRunner([&](TfrmAddTask& dialog) {
            offeredAlone = dialog.btnRecurrence->isVisibleTo(&dialog);
            dialog.Button1->click();
        });
        // Taken after the series was stored, since the boxes were laid out anew for the changed
        // pattern.
        const DayViewLayout::EventBox& first = book.Scheduler->layoutModel().eventBoxes().first();
        prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::mouseDClick(book.Scheduler, Qt::LeftButton, {}, book.Scheduler->toWidget(first.rect.center()));
        QVERIFY(!offeredAlone);
        QCOMPARE(count(*db, "Select Count(*) From Tasks"), 1); // opened and closed unchanged: no row of its own
    }
};

// Supplies main with an application object for the tests. The class is declared in a source file,
// so its generated meta-object code has to be included after it.
QTEST_MAIN(TestAppointments)
#include "tst_appointments.moc"
