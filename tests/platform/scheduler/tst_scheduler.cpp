// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/scheduler/DateNavigator.h"
#include "platform/scheduler/DayViewLayout.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "tests/support/TestProgramFolder.h"

#include <QAction>
#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QDate kMonday(2026, 3, 2);

QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(kMonday.addDays(dayOffset), QTime(hour, minute));
}

SchedulerEvent makeEvent(const QDateTime& start, const QDateTime& finish, const QVariant& resource = 1)
{
    SchedulerEvent e;
    e.id = QVariant(qlonglong(start.toSecsSinceEpoch()));
    e.start = start;
    e.finish = finish;
    e.resourceId = resource;
    return e;
}

SchedulerFieldMap tasksMap()
{
    SchedulerFieldMap map;
    map.reminderMinutes = QStringLiteral("ReminderMinutes");
    map.customFields = {QStringLiteral("SyncIDField"), QStringLiteral("PatID")};
    return map;
}

SchedulerResources twoClinics()
{
    return {{1, QStringLiteral("العيادة 1")}, {2, QStringLiteral("العيادة 2")}};
}

// One stored row of Tasks by id, every column.
QueryRows storedRow(DbConnection& db, const QVariant& id)
{
    return fetchAllRows(db, QStringLiteral("Select * From Tasks Where ID=:ID"), {{QStringLiteral("ID"), id}});
}

QVariant column(const QueryRows& rows, const QString& name)
{
    for (int i = 0; i < rows.fields.size(); ++i) {
        if (rows.fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return rows.rows.isEmpty() ? QVariant() : rows.rows.first().at(i);
    }
    return {};
}
} // namespace

class TestScheduler : public QObject
{
    Q_OBJECT

private:
    struct Book
    {
        std::unique_ptr<DbConnection> db;
        std::unique_ptr<SchedulerDbStorage> storage;
        std::unique_ptr<SchedulerView> view;
    };

    // A five-day view from kMonday over Tasks with two resources, shown at a fixed size.
    static void makeBook(TestProgramFolder& folder, Book& book, int slot = 15)
    {
        book.db = folder.openConnection();
        book.storage = std::make_unique<SchedulerDbStorage>(book.db.get(), QStringLiteral("Tasks"), tasksMap());
        book.view = std::make_unique<SchedulerView>();
        book.view->setLayoutDirection(Qt::RightToLeft);
        book.view->resize(1200, 700);
        book.view->setResources(twoClinics());
        book.view->setFirstDay(kMonday);
        book.view->setDayCount(5);
        book.view->setSlotMinutes(slot);
        book.view->setStorage(book.storage.get());
        book.view->scrollToTime(QTime(8, 0));
        book.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(book.view.get()));
    }

    static QPoint slotPoint(const SchedulerView& view, int column, int minute, int dy = 0)
    {
        return view.toWidget(view.layoutModel().slotRect(column, minute).center() + QPoint(0, dy));
    }

private slots:
    // Layout ---------------------------------------------------------------------------------

    void columnsRunInReadingOrderOnBothSides_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    void columnsRunInReadingOrderOnBothSides()
    {
        QFETCH(bool, rtl);
        DayViewLayout layout;
        DayViewOptions options;
        options.firstDay = kMonday;
        options.dayCount = 5;
        options.rightToLeft = rtl;
        layout.setSize(QSize(1064, 600));
        layout.setResources(twoClinics());
        layout.setOptions(options);
        QCOMPARE(layout.columnCount(), 10);
        QCOMPARE(layout.rulerRect().left() == 0, !rtl);
        const QRect first = layout.columnRect(0);
        const QRect second = layout.columnRect(1);
        QCOMPARE(first.width(), 100);
        QCOMPARE(first.left() < second.left(), !rtl);
        for (int c = 0; c < layout.columnCount(); ++c)
            QCOMPARE(layout.columnAt(layout.columnRect(c).center().x()), c);
        QCOMPARE(layout.dateOfColumn(3), kMonday.addDays(1));
        QCOMPARE(layout.resourceIdOfColumn(3).toInt(), 2);
        // An event of a resource that is no column stands in no column.
        QCOMPARE(layout.columnOf(kMonday.addDays(2), 99), -1);
        QCOMPARE(layout.columnOf(kMonday.addDays(2), 2), 5);
        QCOMPARE(layout.columnOf(kMonday.addDays(5), 1), -1);
    }

    void shownHoursFollowWorkingHoursOnly_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QTime>("open");
        QTest::addColumn<QTime>("close");
        QTest::addColumn<bool>("only");
        QTest::addColumn<int>("firstMinute");
        QTest::addColumn<int>("slotRows");
        QTest::newRow("whole day at 15") << 15 << QTime(8, 0) << QTime(14, 0) << false << 0 << 96;
        QTest::newRow("working hours at 60") << 60 << QTime(8, 0) << QTime(14, 0) << true << 480 << 6;
        QTest::newRow("unset hours show the day") << 10 << QTime(0, 0) << QTime(0, 0) << true << 0 << 144;
        QTest::newRow("half hours widen to slots") << 60 << QTime(8, 30) << QTime(13, 30) << true << 480 << 6;
    }

    void shownHoursFollowWorkingHoursOnly()
    {
        QFETCH(int, slot);
        QFETCH(QTime, open);
        QFETCH(QTime, close);
        QFETCH(bool, only);
        QFETCH(int, firstMinute);
        QFETCH(int, slotRows);
        DayViewLayout layout;
        DayViewOptions options;
        options.slotMinutes = slot;
        options.workStart = open;
        options.workFinish = close;
        options.workingHoursOnly = only;
        layout.setOptions(options);
        QCOMPARE(layout.firstMinute(), firstMinute);
        QCOMPARE(layout.slotCount(), slotRows);
    }

    void fridayIsNoWorkingDay()
    {
        DayViewLayout layout;
        QVERIFY(!layout.isWorkingDay(QDate(2026, 3, 6))); // a Friday
        QVERIFY(layout.isWorkingDay(QDate(2026, 3, 7)));  // Saturday
        QVERIFY(layout.isWorkingDay(QDate(2026, 3, 8)));  // Sunday
        // The date navigator's months mark the same day off, not the locale's weekend.
        DateNavigator navigator(nullptr, 3);
        for (int row = 0; row < 3; ++row) {
            for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
                const QBrush text = navigator.month(row)->weekdayTextFormat(Qt::DayOfWeek(day)).foreground();
                const bool red = text.style() != Qt::NoBrush && text.color() == QColor(Qt::red);
                QVERIFY2(red == (day == Qt::Friday), qPrintable(QString::number(day)));
            }
        }
    }

    void overlappingEventsShareTheColumnWidth()
    {
        DayViewLayout layout;
        DayViewOptions options;
        options.firstDay = kMonday;
        layout.setSize(QSize(464, 2400));
        layout.setResources(twoClinics());
        layout.setOptions(options);
        const SchedulerEvents events{makeEvent(at(0, 9), at(0, 10)), makeEvent(at(0, 9, 30), at(0, 10, 30)),
                                     makeEvent(at(0, 10, 30), at(0, 11)), makeEvent(at(0, 9), at(0, 10), 2)};
        layout.setEvents(events);
        QCOMPARE(layout.eventBoxes().size(), 4);
        const int columnWidth = layout.columnRect(0).width();
        const QRect a = layout.boxOf(0)->rect;
        const QRect b = layout.boxOf(1)->rect;
        const QRect c = layout.boxOf(2)->rect;
        const QRect other = layout.boxOf(3)->rect;
        QVERIFY(qAbs(a.width() - columnWidth / 2) <= 3);
        QVERIFY(qAbs(b.width() - columnWidth / 2) <= 3);
        QVERIFY(!a.intersects(b));
        QVERIFY(qAbs(c.width() - columnWidth) <= 3); // starts when the others have ended
        QVERIFY(qAbs(other.width() - columnWidth) <= 3);
        QCOMPARE(layout.boxOf(3)->column, 1);
        // What is under a point: the event body, its edges, an empty slot, the ruler.
        QCOMPARE(layout.hitTest(a.center()).kind, DayViewLayout::Hit::EventBody);
        QCOMPARE(layout.hitTest(a.center()).eventIndex, 0);
        QCOMPARE(layout.hitTest(QPoint(c.center().x(), c.top() + 1)).kind, DayViewLayout::Hit::EventTopEdge);
        QCOMPARE(layout.hitTest(QPoint(c.center().x(), c.bottom() - 1)).kind, DayViewLayout::Hit::EventBottomEdge);
        const DayViewLayout::Hit empty = layout.hitTest(layout.slotRect(0, 12 * 60).center());
        QCOMPARE(empty.kind, DayViewLayout::Hit::Cell);
        QCOMPARE(empty.time, at(0, 12));
        QCOMPARE(layout.hitTest(QPoint(10, layout.yOfMinute(7 * 60) + 3)).kind, DayViewLayout::Hit::Ruler);
    }

    // Storage ------------------------------------------------------------------------------

    void columnsTheStorageDoesNotInterpretSurviveAnUpdate()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        const QByteArray recurrence = QByteArray::fromHex("00ff10204000fe7f");
        const ExecResult inserted = db->exec(
            QStringLiteral("Insert Into Tasks (ParentID, Type, Options, RecurrenceIndex, RecurrenceInfo, ResourceID, "
                           "Location, Message, ReminderDate, ReminderMinutes, State, LabelColor, Start, Finish, "
                           "ActualStart, ActualFinish, Caption, SyncIDField, PatID, Mobile) Values (3, 0, 7, 1, :R, 1, "
                           "'room', 'note', :RD, 15, 2, 255, :S, :F, :S, :AF, 'Ali', 'sync-1', 9, '0991')"),
            {{QStringLiteral("R"), recurrence},
             {QStringLiteral("RD"), SqlDates::toDb(at(0, 8, 45))},
             {QStringLiteral("S"), SqlDates::toDb(at(0, 9))},
             {QStringLiteral("F"), SqlDates::toDb(at(0, 9, 30))},
             {QStringLiteral("AF"), SqlDates::toDb(at(21, 9, 30))}});
        const QVariant id = inserted.lastInsertId;
        const QueryRows before = storedRow(*db, id);
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        storage.load(at(0, 0), at(5, 0));
        QCOMPARE(storage.events().size(), 1);
        SchedulerEvent e = storage.events().first();
        QVERIFY(e.hasRecurrence());
        QVERIFY(e.recurrenceUnreadable()); // another program's bytes: shown once, kept as stored
        QCOMPARE(e.start, at(0, 9)); // a series shows its first occurrence
        QCOMPARE(e.customFields.value(QStringLiteral("PatID")).toInt(), 9);
        QCOMPARE(e.customFields.value(QStringLiteral("SyncIDField")).toString(), QStringLiteral("sync-1"));
        e.start = at(1, 10);
        e.finish = at(1, 11);
        e.resourceId = 2;
        e.caption = QStringLiteral("Ali Hasan");
        storage.updateEvent(e);
        const QueryRows after = storedRow(*db, id);
        for (const char* name : {"ParentID", "Options", "RecurrenceIndex", "RecurrenceInfo", "Location", "Message",
                                 "ReminderDate", "ReminderMinutes", "State", "LabelColor", "SyncIDField", "PatID",
                                 "Mobile", "Type"}) {
            QCOMPARE(column(after, QString::fromLatin1(name)), column(before, QString::fromLatin1(name)));
        }
        QCOMPARE(column(after, "RecurrenceInfo").toByteArray(), recurrence);
        QCOMPARE(SqlDates::fromDb(column(after, "Start")), at(1, 10));
        QCOMPARE(SqlDates::fromDb(column(after, "Finish")), at(1, 11));
        // The series moved by a day and an hour and each occurrence grew by half an hour.
        QCOMPARE(SqlDates::fromDb(column(after, "ActualStart")), at(1, 10));
        QCOMPARE(SqlDates::fromDb(column(after, "ActualFinish")), at(22, 11));
        QCOMPARE(column(after, "ResourceID").toInt(), 2);
        QCOMPARE(column(after, "Caption").toString(), QStringLiteral("Ali Hasan"));
    }

    void anEventDeletedElsewhereIsNotWrittenBack()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        storage.load(at(0, 0), at(5, 0));
        SchedulerEvent e = makeEvent(at(0, 9), at(0, 10));
        e.id = QVariant();
        e.caption = QStringLiteral("Huda");
        storage.insertEvent(e);
        QVERIFY(e.isStored());
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 1);
        db->exec(QStringLiteral("Delete From Tasks"));
        e.start = at(0, 11);
        e.finish = at(0, 12);
        QVERIFY_THROWS_EXCEPTION(DbError, storage.updateEvent(e));
        QCOMPARE(db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 0);
        QCOMPARE(storage.events().size(), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, storage.removeEvent(e.id));
    }

    void theRangeReadsOnlyEventsInView()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        const auto add = [&](const QDateTime& start, const QDateTime& finish, const QVariant& actualStart) {
            db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption) "
                                    "Values (:S, :F, :AS, :F, 'x')"),
                     {{QStringLiteral("S"), SqlDates::toDb(start)},
                      {QStringLiteral("F"), SqlDates::toDb(finish)},
                      {QStringLiteral("AS"), actualStart}});
        };
        add(at(-1, 9), at(-1, 10), SqlDates::toDb(at(-1, 9)));  // the day before
        add(at(0, 9), at(0, 10), SqlDates::toDb(at(0, 9)));
        add(at(4, 23), at(5, 0), QVariant());                  // no range stored: its own times count
        add(at(5, 0), at(5, 1), SqlDates::toDb(at(5, 0)));      // the day after
        storage.load(at(0, 0), at(5, 0));
        QCOMPARE(storage.events().size(), 2);
        QCOMPARE(storage.events().at(0).start, at(0, 9));
        QCOMPARE(storage.events().at(1).start, at(4, 23));
    }

    // The widget's own mouse handling ----------------------------------------------------------

    void eventsAreCreatedMovedAndResizedWithTheMouse()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        SchedulerView& view = *book.view;
        int edits = 0;
        view.setBeforeEditing([&](SchedulerEvent& e, bool isNew) {
            ++edits;
            if (isNew) {
                e.caption = QStringLiteral("سامر حداد");
                e.customFields.insert(QStringLiteral("PatID"), 12);
            }
            return true;
        });

        // Drag over the 09:00 to 09:45 slots of the first clinic on Monday: 09:00-10:00.
        QTest::mousePress(&view, Qt::LeftButton, {}, slotPoint(view, 0, 9 * 60));
        QTest::mouseMove(&view, slotPoint(view, 0, 9 * 60 + 30));
        QTest::mouseMove(&view, slotPoint(view, 0, 9 * 60 + 45));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, slotPoint(view, 0, 9 * 60 + 45));
        QCOMPARE(edits, 1);
        QCOMPARE(book.db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 1);
        const QVariant id = book.db->scalar(QStringLiteral("Select ID From Tasks"));
        QueryRows row = storedRow(*book.db, id);
        QCOMPARE(SqlDates::fromDb(column(row, "Start")), at(0, 9));
        QCOMPARE(SqlDates::fromDb(column(row, "Finish")), at(0, 10));
        QCOMPARE(SqlDates::fromDb(column(row, "ActualStart")), at(0, 9));
        QCOMPARE(SqlDates::fromDb(column(row, "ActualFinish")), at(0, 10));
        QCOMPARE(column(row, "ResourceID").toInt(), 1);
        QCOMPARE(column(row, "Caption").toString(), QStringLiteral("سامر حداد"));
        QCOMPARE(column(row, "PatID").toInt(), 12);
        QCOMPARE(view.selectedEventId().toString(), id.toString());

        // Move it by its body to Tuesday's second clinic, an hour and a quarter later.
        const QRect box = view.layoutModel().boxOf(0)->rect;
        const QPoint grab = view.toWidget(QPoint(box.center().x(), box.top() + 30));
        const int grabMinute = view.layoutModel().minuteAtY(box.top() + 30);
        QTest::mousePress(&view, Qt::LeftButton, {}, grab);
        const QPoint target = slotPoint(view, 3, grabMinute + 75);
        QTest::mouseMove(&view, (grab + target) / 2);
        QTest::mouseMove(&view, target);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, target);
        row = storedRow(*book.db, id);
        QCOMPARE(SqlDates::fromDb(column(row, "Start")), at(1, 10, 15));
        QCOMPARE(SqlDates::fromDb(column(row, "Finish")), at(1, 11, 15));
        QCOMPARE(SqlDates::fromDb(column(row, "ActualStart")), at(1, 10, 15));
        QCOMPARE(SqlDates::fromDb(column(row, "ActualFinish")), at(1, 11, 15));
        QCOMPARE(column(row, "ResourceID").toInt(), 2);
        QCOMPARE(column(row, "Caption").toString(), QStringLiteral("سامر حداد")); // not an edit
        QCOMPARE(edits, 1);

        // Resize by its bottom edge, half an hour longer (snapped to the slot boundary).
        const QRect moved = view.layoutModel().boxOf(0)->rect;
        const QPoint edge = view.toWidget(QPoint(moved.center().x(), moved.bottom() - 1));
        QTest::mousePress(&view, Qt::LeftButton, {}, edge);
        const QPoint lower = edge + QPoint(0, 2 * view.layoutModel().rowHeight() + 3);
        QTest::mouseMove(&view, edge + QPoint(0, 10));
        QTest::mouseMove(&view, lower);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, lower);
        row = storedRow(*book.db, id);
        QCOMPARE(SqlDates::fromDb(column(row, "Start")), at(1, 10, 15));
        QCOMPARE(SqlDates::fromDb(column(row, "Finish")), at(1, 11, 45));
        QCOMPARE(SqlDates::fromDb(column(row, "ActualFinish")), at(1, 11, 45));

        // And its top edge, a quarter earlier.
        const QRect longer = view.layoutModel().boxOf(0)->rect;
        const QPoint top = view.toWidget(QPoint(longer.center().x(), longer.top() + 1));
        QTest::mousePress(&view, Qt::LeftButton, {}, top);
        const QPoint higher = top - QPoint(0, view.layoutModel().rowHeight());
        QTest::mouseMove(&view, top - QPoint(0, 8));
        QTest::mouseMove(&view, higher);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, higher);
        row = storedRow(*book.db, id);
        QCOMPARE(SqlDates::fromDb(column(row, "Start")), at(1, 10));
        QCOMPARE(SqlDates::fromDb(column(row, "ActualStart")), at(1, 10));
        QCOMPARE(SqlDates::fromDb(column(row, "Finish")), at(1, 11, 45));
        QVERIFY(prompter.shown().isEmpty());
    }

    void aClickWithoutDraggingCreatesNothing()
    {
        CUSPWELL_TEST_FOLDER(folder);
        Book book;
        makeBook(folder, book);
        QTest::mouseClick(book.view.get(), Qt::LeftButton, {}, slotPoint(*book.view, 2, 10 * 60));
        QCOMPARE(book.db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 0);
        QCOMPARE(book.view->selectedColumn(), 2);
    }

    void doubleClickOpensTheEventThroughTheHook()
    {
        CUSPWELL_TEST_FOLDER(folder);
        Book book;
        makeBook(folder, book);
        book.db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID) "
                                     "Values (:S, :F, :S, :F, 'old', 2)"),
                      {{QStringLiteral("S"), SqlDates::toDb(at(0, 9))}, {QStringLiteral("F"), SqlDates::toDb(at(0, 10))}});
        book.view->refresh();
        QVariant opened;
        book.view->setBeforeEditing([&](SchedulerEvent& e, bool isNew) {
            opened = e.id;
            e.caption = isNew ? QStringLiteral("new") : QStringLiteral("edited");
            return true;
        });
        const QRect box = book.view->layoutModel().boxOf(0)->rect;
        QCOMPARE(book.view->layoutModel().boxOf(0)->column, 1);
        QTest::mouseDClick(book.view.get(), Qt::LeftButton, {}, book.view->toWidget(box.center()));
        QVERIFY(!opened.isNull());
        QCOMPARE(book.db->scalar(QStringLiteral("Select Caption From Tasks")).toString(), QStringLiteral("edited"));
        QCOMPARE(book.db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 1);
    }

    void deleteKeyAsksFirst()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant id = book.view->createEventAt(0, 9 * 60, 30);
        QVERIFY(!id.isNull());
        book.view->selectEvent(id);
        prompter.queueAnswer(Prompter::Answer::No);
        QTest::keyClick(book.view.get(), Qt::Key_Delete);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::DestructiveQuestion);
        QCOMPARE(book.db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 1);
        prompter.queueAnswer(Prompter::Answer::Yes);
        QTest::keyClick(book.view.get(), Qt::Key_Delete);
        QCOMPARE(book.db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 0);
        QVERIFY(book.view->selectedEventId().isNull());
        QVERIFY(book.storage->events().isEmpty());
    }

    void refreshKeepsTheViewWhereItWas()
    {
        CUSPWELL_TEST_FOLDER(folder);
        Book book;
        makeBook(folder, book);
        const QVariant id = book.view->createEventAt(4, 14 * 60, 30);
        book.view->selectEvent(id);
        book.view->scrollToTime(QTime(13, 0));
        const int scroll = book.view->layoutModel().scrollOffset();
        QVERIFY(scroll > 0);
        // Another workstation books an appointment in view.
        book.db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID) "
                                     "Values (:S, :F, :S, :F, 'other', 1)"),
                      {{QStringLiteral("S"), SqlDates::toDb(at(1, 13))}, {QStringLiteral("F"), SqlDates::toDb(at(1, 14))}});
        book.view->refresh();
        QCOMPARE(book.storage->events().size(), 2);
        QCOMPARE(book.view->layoutModel().scrollOffset(), scroll);
        QCOMPARE(book.view->firstDay(), kMonday);
        QCOMPARE(book.view->selectedEventId().toString(), id.toString());
    }

    void theRulerMenuOffersNewEventsAndSlotLengths()
    {
        SchedulerView view;
        view.setLayoutDirection(Qt::RightToLeft);
        QSignalSpy changed(&view, &SchedulerView::slotMinutesChanged);
        std::unique_ptr<QMenu> menu(view.makeTimeRulerMenu(0, 9 * 60, nullptr));
        QStringList texts;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("موعد جديد"), QStringLiteral("موعد جديد لكامل اليوم"),
                                     QStringLiteral("موعد متكرر جديد"), QStringLiteral("60 دقيقة"),
                                     QStringLiteral("30 دقيقة"), QStringLiteral("15 دقيقة"),
                                     QStringLiteral("10 دقائق")}));
        QVERIFY(menu->findChild<QAction*>(QStringLiteral("actSlot15"))->isChecked());
        menu->findChild<QAction*>(QStringLiteral("actSlot60"))->trigger();
        QCOMPARE(view.slotMinutes(), 60);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 60);
    }
};

QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
