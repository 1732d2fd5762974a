// Runs on both engines: CUSPWELL_BOTH_ENGINES
#include "platform/db/DbConnection.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryRows.h"
#include "platform/db/SqlDates.h"
#include "platform/dialogs/Prompter.h"
#include "platform/scheduler/DateNavigator.h"
#include "platform/scheduler/DayViewLayout.h"
#include "platform/scheduler/RecurrenceDialog.h"
#include "platform/scheduler/SchedulerStorage.h"
#include "platform/scheduler/SchedulerView.h"
#include "tests/support/TestProgramFolder.h"
#include "tests/support/TestSql.h"
#include "tests/support/ZoneScope.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <optional>

#include <QAction>
#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Checks the scheduler's column layout, its storage over the Tasks table and the widget joining
// the two. Layout tests feed events straight into a DayViewLayout. The others open a connection
// from a test folder, seed Tasks with raw SQL, send mouse or key events or call the storage, then
// compare the stored row and often the drawn boxes with the expected times. Answers to questions
// are queued in a ScriptedPrompter before the action that asks. Rows written past the storage are
// seen after a refresh or another load. Dates are counted from one fixed Monday.
const QDate kMonday(2026, 3, 2);

// The offset is in days from kMonday and may be negative: at(-7, 9) is 09:00 a week earlier.
// Midnight at the end of a day is written as hour 0 of the next, so at(5, 0) closes a five-day
// range; QTime has no hour 24.
QDateTime at(int dayOffset, int hour, int minute = 0)
{
    return QDateTime(kMonday.addDays(dayOffset), QTime(hour, minute));
}

// The id is derived from the start, so two events with the same start get the same id even in
// different clinics. Layout tests therefore address events by index. Tests that insert through the
// storage first reset the id to null, because the new row brings its own.
SchedulerEvent makeEvent(const QDateTime& start, const QDateTime& finish, const QVariant& resource = 1)
{
    SchedulerEvent e;
    e.id = QVariant(qlonglong(start.toSecsSinceEpoch()));
    e.start = start;
    e.finish = finish;
    e.resourceId = resource;
    return e;
}

// Names the reminder column and two extra columns that travel in SchedulerEvent::customFields.
// Tasks also has a Mobile column that is not named here; the update test uses it to see that a
// column outside this map keeps its value.
SchedulerFieldMap tasksMap()
{
    SchedulerFieldMap map;
    map.reminderMinutes = QStringLiteral("ReminderMinutes");
    map.customFields = {QStringLiteral("SyncIDField"), QStringLiteral("PatID")};
    return map;
}

// The order here is the order of columns within a day. With two clinics, a column is day * 2 +
// position: clinic 2 on the third day is 2 * 2 + 1 = 5. The column numbers written out in the
// tests rest on this.
SchedulerResources twoClinics()
{
    return {{1, QStringLiteral("العيادة 1")}, {2, QStringLiteral("العيادة 2")}};
}

// One stored row of Tasks by id, every column.
QueryRows storedRow(DbConnection& db, const QVariant& id)
{
    return fetchAllRows(db, QStringLiteral("Select * From Tasks Where ID=:ID"), {{QStringLiteral("ID"), id}});
}

// Looks the name up without regard to case, so the tests do not depend on how an engine spells the
// field names it returns. A null result can mean an SQL null, no row, or no such column; an isNull
// check is thus only as good as the spelling of the name.
QVariant column(const QueryRows& rows, const QString& name)
{
    for (int i = 0; i < rows.fields.size(); ++i) {
        if (rows.fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return rows.rows.isEmpty() ? QVariant() : rows.rows.first().at(i);
    }
    return {};
}

// Renders a date column from its separate date and time parts, without building a QDateTime. The
// local zone therefore cannot shift the value or reject it, which matters for the clock-change
// tests and for the far end date of endless series. A value that cannot be split gives an empty
// string.
QString storedText(const QVariant& value)
{
    QDate day;
    QTime time;
    if (!SqlDates::partsOf(value, day, time))
        return {};
    return day.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

// The expected side of comparisons with storedText(). Both must come out as "yyyy-MM-dd HH:mm:ss",
// so a change in the text SqlDates::toDb gives has to be matched in storedText().
QString text(const QDateTime& moment)
{
    return SqlDates::toDb(moment).toString();
}

// A row of Tasks as another workstation or an older program would have written it.
struct TaskRow
{
    QDateTime start;
    QDateTime finish;
    int resource = 1;
    // Left empty, it is written as SQL null.
    QByteArray recurrence;
    // Goes to the Type column: 0 is an ordinary appointment. The tests also query 2 for an
    // occurrence changed alone and 3 for one that was deleted from its series.
    int type = 0;
    QVariant actualStart;  // null: the start
    QVariant actualFinish; // null: the finish
    QVariant parent;
    // Zero-based number of the occurrence within the parent series; a negative value is written as
    // SQL null.
    int index = -1;
    // The opening test relies on this default: a series still captioned "x" was not touched by the
    // edit.
    QString caption = QStringLiteral("x");
};

TaskRow ordinary(const QDateTime& start, const QDateTime& finish, int resource)
{
    TaskRow row;
    row.start = start;
    row.finish = finish;
    row.resource = resource;
    return row;
}

// The pattern goes into the row as given, readable or not, which lets tests store damaged ones.
// actualFinish is the end of the last occurrence, or the far end date as text for an endless
// series. It has to be passed: a null falls back in addTask to the first occurrence's finish, and
// the row would then claim to cover one occurrence.
TaskRow series(const QDateTime& start, const QDateTime& finish, int resource, const QByteArray& pattern,
               const QVariant& actualFinish)
{
    TaskRow row = ordinary(start, finish, resource);
    row.recurrence = pattern;
    row.type = SchedulerEvent::Series;
    row.actualFinish = actualFinish;
    return row;
}

// Builds the row that replaces one occurrence of a series. parent is the series' id and index says
// which occurrence it stands for, whatever its own start is. It goes into the first clinic, like
// the series made by addMondaysAndWednesdays().
TaskRow changedOccurrence(const QDateTime& start, const QDateTime& finish, const QVariant& parent, int index)
{
    TaskRow row = ordinary(start, finish, 1);
    row.type = SchedulerEvent::ChangedOccurrence;
    row.parent = parent;
    row.index = index;
    return row;
}

// Writes past SchedulerDbStorage, so a storage or view that has already loaded does not show the
// row until it reads again. Absent recurrence and index values are bound as nulls that still carry
// their type, so the parameter's kind does not depend on a value being there. Returns the new
// row's id.
QVariant addTask(DbConnection& db, const TaskRow& row)
{
    return db
        .exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, ResourceID, RecurrenceInfo, "
                             "Type, ParentID, RecurrenceIndex, Caption) Values (:S, :F, :AS, :AF, :R, :RI, :T, :P, :I, :C)"),
              {{QStringLiteral("S"), SqlDates::toDb(row.start)},
               {QStringLiteral("F"), SqlDates::toDb(row.finish)},
               {QStringLiteral("AS"), row.actualStart.isNull() ? SqlDates::toDb(row.start) : row.actualStart},
               {QStringLiteral("AF"), row.actualFinish.isNull() ? SqlDates::toDb(row.finish) : row.actualFinish},
               {QStringLiteral("R"), row.resource},
               {QStringLiteral("RI"), row.recurrence.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                                                               : QVariant(row.recurrence)},
               {QStringLiteral("T"), row.type},
               {QStringLiteral("P"), row.parent},
               {QStringLiteral("I"), row.index < 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(row.index)},
               {QStringLiteral("C"), row.caption}})
        .lastInsertId;
}

// What the view draws: each box's column and start, in order of start and column.
struct Drawn
{
    int column;
    QDateTime start;
    QDateTime finish;
    // The bare id for a row with its own record; an occurrence worked out from a series is
    // addressed as the series' id, "#" and its number, as in selectKey() below.
    QString key;
    // In the layout's coordinates. Mouse events need it passed through SchedulerView::toWidget
    // first.
    QRect rect;
};

// Reads the layout's boxes after the view has placed them, joining each box to its event by
// eventIndex. The sort makes positions in the list predictable, so tests can say "the first box,
// the second box". Two boxes with the same start and the same column have no defined order between
// them.
QList<Drawn> drawn(const SchedulerView& view)
{
    QList<Drawn> out;
    for (const DayViewLayout::EventBox& box : view.layoutModel().eventBoxes()) {
        const SchedulerEvent& e = view.layoutModel().events().at(box.eventIndex);
        out.append({box.column, e.start, e.finish, e.key(), box.rect});
    }
    std::sort(out.begin(), out.end(), [](const Drawn& a, const Drawn& b) {
        return a.start != b.start ? a.start < b.start : a.column < b.column;
    });
    return out;
}

// Since drawn() sorts by start, this is the earliest box on that day. Callers verify the result
// before using it, because an empty day gives nullopt.
std::optional<Drawn> drawnOn(const QList<Drawn>& boxes, const QDate& day)
{
    for (const Drawn& d : boxes) {
        if (d.start.date() == day)
            return d;
    }
    return std::nullopt;
}

// Drags from one widget point to another in small steps, as a hand does.
void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    // The pointer passes one third and two thirds of the way before it arrives, so the widget sees
    // a press, several moves and a release at the final point. A way of 11 pixels, for instance,
    // goes over 4 and 7 to 11.
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QTest::mouseMove(widget, from + (to - from) / 3);
    QTest::mouseMove(widget, from + (to - from) * 2 / 3);
    QTest::mouseMove(widget, to);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// Tests compare stored patterns byte for byte, so the order of the keys and the spelling of the
// days matter as much as the meaning.
const QByteArray kMondaysAndWednesdays = "v=1;repeat=weekly;every=1;days=mon,wed;end=never";
} // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot. Tests that
// need a database make their own folder, so rows do not leak between runs. The folder is declared
// before the prompter and the Book, which makes the Book go first at the end of a test, while its
// database folder still exists.
class TestScheduler : public QObject
{
    Q_OBJECT

private:
    // The member order is an ownership rule. Members are destroyed from the last to the first, so
    // the view goes before the storage it points to, and the storage before the connection it
    // points to. Both links are raw pointers; reordering the members would leave them dangling
    // during teardown.
    struct Book
    {
        std::unique_ptr<DbConnection> db;
        std::unique_ptr<SchedulerDbStorage> storage;
        std::unique_ptr<SchedulerView> view;
    };

    // A five-day view from kMonday over Tasks with two resources, shown at a fixed size.
    static void makeBook(TestProgramFolder& folder, Book& book, int slot = 15, int days = 5,
                         const QDate& firstDay = kMonday)
    {
        // Fills a Book passed by reference instead of returning one, because QVERIFY contains a
        // plain return and so needs a void function. Rows already in Tasks are shown when this is
        // done; rows added afterwards need refresh().
        book.db = folder.openConnection();
        book.storage = std::make_unique<SchedulerDbStorage>(book.db.get(), QStringLiteral("Tasks"), tasksMap());
        book.view = std::make_unique<SchedulerView>();
        book.view->setLayoutDirection(Qt::RightToLeft);
        book.view->resize(1200, 700);
        book.view->setResources(twoClinics());
        // Days, clinics and slot length are set before the storage is attached, so the first
        // reading is for the final range.
        book.view->setFirstDay(firstDay);
        book.view->setDayCount(days);
        book.view->setSlotMinutes(slot);
        book.view->setStorage(book.storage.get());
        // Brings the morning hours into the 700-pixel window, since most tests press and release
        // around 09:00.
        book.view->scrollToTime(QTime(8, 0));
        book.view->show();
        // Mouse positions are meaningful only once the window has been exposed and laid out at its
        // fixed size.
        QVERIFY(QTest::qWaitForWindowExposed(book.view.get()));
    }

    // minute counts from midnight, so 9 * 60 is the 09:00 slot. The slot's centre is taken to stay
    // clear of the boundaries between slots, then turned from layout into widget coordinates,
    // which QTest's mouse functions expect.
    static QPoint slotPoint(const SchedulerView& view, int column, int minute, int dy = 0)
    {
        return view.toWidget(view.layoutModel().slotRect(column, minute).center() + QPoint(0, dy));
    }

    // A series on Mondays and Wednesdays at 09:00-09:30 in the first clinic since the Monday
    // before kMonday (occurrence 2 on kMonday, 3 on the Wednesday after), never ending.
    static QVariant addMondaysAndWednesdays(DbConnection& db)
    {
        return addTask(db, series(at(-7, 9), at(-7, 9, 30), 1, kMondaysAndWednesdays, QStringLiteral("9999-12-31 00:00:00")));
    }

private slots:
    // Qt Test calls this after every test run. The runner set by a test is a lambda holding
    // references to that test's locals and is kept statically, so it has to be dropped before a
    // later test could open the dialog.
    void cleanup() { RecurrenceDialog::setRunner({}); }

    // Layout ---------------------------------------------------------------------------------

    void columnsRunInReadingOrderOnBothSides_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }

    // Column numbers follow reading order, so column 0 is at the left edge of the days in one
    // direction and at the right edge in the other, while dates and clinics per column stay the
    // same. The width is chosen for whole numbers: ten columns of 100 pixels leave 64 of the 1064
    // for the ruler.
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
        // Going from a column to its rectangle and back must return the same number; a mirrored
        // layout with only one of the two directions turned round would fail here.
        for (int c = 0; c < layout.columnCount(); ++c)
            QCOMPARE(layout.columnAt(layout.columnRect(c).center().x()), c);
        // Column 3 is 3 / 2 = day 1, with remainder 1 for the second clinic, whose id is 2.
        QCOMPARE(layout.dateOfColumn(3), kMonday.addDays(1));
        QCOMPARE(layout.resourceIdOfColumn(3).toInt(), 2);
        // An event of a resource that is no column stands in no column.
        QCOMPARE(layout.columnOf(kMonday.addDays(2), 99), -1);
        QCOMPARE(layout.columnOf(kMonday.addDays(2), 2), 5);
        // The five days shown are offsets 0 to 4, so offset 5 is the first day outside and has no
        // column.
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
        // 24 hours in quarter-hour slots are 1440 / 15 = 96 rows, as the working hours are ignored
        // while the switch is off.
        QTest::newRow("whole day at 15") << 15 << QTime(8, 0) << QTime(14, 0) << false << 0 << 96;
        QTest::newRow("working hours at 60") << 60 << QTime(8, 0) << QTime(14, 0) << true << 480 << 6;
        // Opening and closing both at midnight count as not set. The switch is on, yet the whole
        // day appears: 1440 / 10 = 144 rows, not an empty view.
        QTest::newRow("unset hours show the day") << 10 << QTime(0, 0) << QTime(0, 0) << true << 0 << 144;
        // The opening is rounded down and the closing up to whole slots: 08:30 to 13:30 becomes
        // 08:00 to 14:00, which is minute 480 and six rows. Without widening, the first and last
        // half hours would be cut off or the rows would start off the grid.
        QTest::newRow("half hours widen to slots") << 60 << QTime(8, 30) << QTime(13, 30) << true << 480 << 6;
    }

    // The layout gets no size, clinics or events here; the first minute and the number of rows
    // follow from the options alone.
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
                // A format without a foreground has a brush of style NoBrush whose colour means
                // nothing, so the style is tested before the colour.
                const bool red = text.style() != Qt::NoBrush && text.color() == QColor(Qt::red);
                // Comparing with equality checks both directions at once: Friday has to be red,
                // and the other six days must not be.
                QVERIFY2(red == (day == Qt::Friday), qPrintable(QString::number(day)));
            }
        }
    }

    // Boxes share a column's width only with events that overlap them in the same clinic. The
    // first two events overlap from 09:30 to 10:00 and get half each. The third starts at 10:30,
    // exactly when the second ends, and touching is not overlapping. The fourth has the first
    // one's hours but stands in the other clinic's column.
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
        // The few pixels of tolerance allow for gaps between boxes and for rounding when a width
        // is halved.
        QVERIFY(qAbs(a.width() - columnWidth / 2) <= 3);
        QVERIFY(qAbs(b.width() - columnWidth / 2) <= 3);
        QVERIFY(!a.intersects(b));
        QVERIFY(qAbs(c.width() - columnWidth) <= 3); // starts when the others have ended
        QVERIFY(qAbs(other.width() - columnWidth) <= 3);
        QCOMPARE(layout.boxOf(3)->column, 1);
        // What is under a point: the event body, its edges, an empty slot, the ruler.
        QCOMPARE(layout.hitTest(a.center()).kind, DayViewLayout::Hit::EventBody);
        QCOMPARE(layout.hitTest(a.center()).eventIndex, 0);
        // One pixel inside the border already counts as the edge, not the body. The drag tests
        // below take hold of edges at the same offset.
        QCOMPARE(layout.hitTest(QPoint(c.center().x(), c.top() + 1)).kind, DayViewLayout::Hit::EventTopEdge);
        QCOMPARE(layout.hitTest(QPoint(c.center().x(), c.bottom() - 1)).kind, DayViewLayout::Hit::EventBottomEdge);
        // Noon is free in the first clinic. The point is the centre of the slot, and the hit
        // reports the slot's start, not the exact minute under the pointer.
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
        // Bytes that cannot be read as a pattern. They are also compared literally at the end, so
        // the check does not rest only on two readings agreeing with each other.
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
        // Taken before the storage touches the row, as the reference for the columns that must not
        // change.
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
        // The stored end was day 21 at 09:30. The start moved from day 0 09:00 to day 1 10:00,
        // which carries the end to day 22 10:30; the length went from 30 to 60 minutes, which adds
        // the last half hour and gives 11:00.
        QCOMPARE(SqlDates::fromDb(column(after, "ActualFinish")), at(22, 11));
        QCOMPARE(column(after, "ResourceID").toInt(), 2);
        QCOMPARE(column(after, "Caption").toString(), QStringLiteral("Ali Hasan"));
    }

    // An update that finds no row must fail with a DbError and not insert the event again, or an
    // appointment cancelled on one workstation would return from another. After the failure the
    // storage no longer lists the event either, and removing it by its old id fails in the same
    // way.
    void anEventDeletedElsewhereIsNotWrittenBack()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        storage.load(at(0, 0), at(5, 0));
        SchedulerEvent e = makeEvent(at(0, 9), at(0, 10));
        // A null id marks the event as not stored yet. insertEvent() writes the new row's id back
        // into e, which is what isStored() checks next.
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

    // The range includes its start and excludes its end. An event beginning exactly at at(5, 0) is
    // left out, while one ending at that moment is read. The last two rows added differ in just
    // that.
    void theRangeReadsOnlyEventsInView()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        // Takes ActualStart separately so that one row can be stored without it.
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
        // Called with the event before it is written, so what is filled in here reaches the row.
        // Counting the calls shows which mouse actions count as editing.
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
        // The slot under the release is included in the selection: letting go on 09:45 with
        // 15-minute slots ends the event at 10:00.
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
        // Ids are compared as text, so it does not matter which variant type a query or an insert
        // returned them in.
        QCOMPARE(view.selectedEventId().toString(), id.toString());

        // Move it by its body to Tuesday's second clinic, an hour and a quarter later.
        const QRect box = view.layoutModel().boxOf(0)->rect;
        // Takes the box 30 pixels below its top, well inside the body, because nearer the border
        // the press would start a resize.
        const QPoint grab = view.toWidget(QPoint(box.center().x(), box.top() + 30));
        const int grabMinute = view.layoutModel().minuteAtY(box.top() + 30);
        QTest::mousePress(&view, Qt::LeftButton, {}, grab);
        // The target is worked out from the minute that was gripped, not from the event's start:
        // what counts is the distance moved. 75 minutes later turns 09:00 into 10:15, and column 3
        // is Tuesday in the second clinic. The one-hour length stays.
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
        // Moving writes the row without calling the editing hook, so the count remains at the one
        // creation.
        QCOMPARE(edits, 1);

        // Resize by its bottom edge, half an hour longer (snapped to the slot boundary).
        const QRect moved = view.layoutModel().boxOf(0)->rect;
        const QPoint edge = view.toWidget(QPoint(moved.center().x(), moved.bottom() - 1));
        QTest::mousePress(&view, Qt::LeftButton, {}, edge);
        // Two rows of 15 minutes plus 3 pixels to be past the boundary, so 11:15 becomes 11:45 and
        // the surplus pixels add nothing.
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
        // One row up is a quarter of an hour: 10:15 becomes 10:00, the finish stays, and
        // ActualStart has to follow the start or the range query would use an outdated beginning.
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
        // Press and release at one point with no move between them. Only the selection changes, to
        // column 2, which is Tuesday in the first clinic.
        QTest::mouseClick(book.view.get(), Qt::LeftButton, {}, slotPoint(*book.view, 2, 10 * 60));
        QCOMPARE(book.db->scalar(QStringLiteral("Select Count(*) From Tasks")).toInt(), 0);
        QCOMPARE(book.view->selectedColumn(), 2);
    }

    // Opening an existing event passes it to the hook with its id and isNew false, and the hook's
    // changes are saved to the same row. The count at the end shows that the double-click did not
    // also create an event in the slot beneath.
    void doubleClickOpensTheEventThroughTheHook()
    {
        CUSPWELL_TEST_FOLDER(folder);
        Book book;
        makeBook(folder, book);
        book.db->exec(QStringLiteral("Insert Into Tasks (Start, Finish, ActualStart, ActualFinish, Caption, ResourceID) "
                                     "Values (:S, :F, :S, :F, 'old', 2)"),
                      {{QStringLiteral("S"), SqlDates::toDb(at(0, 9))}, {QStringLiteral("F"), SqlDates::toDb(at(0, 10))}});
        // The row was inserted directly, after the view had loaded.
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

    // The question is asked while the key press is being handled, so each answer has to be queued
    // before keyClick(). "No" leaves the row in place; "Yes" deletes it and also clears the
    // selection and the storage's list, so nothing still refers to the removed event.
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

    // A refresh reads the rows again but must leave the scroll position, the first day and the
    // selected event alone, or the user would lose their place whenever someone else books.
    void refreshKeepsTheViewWhereItWas()
    {
        CUSPWELL_TEST_FOLDER(folder);
        Book book;
        makeBook(folder, book);
        const QVariant id = book.view->createEventAt(4, 14 * 60, 30);
        book.view->selectEvent(id);
        book.view->scrollToTime(QTime(13, 0));
        const int scroll = book.view->layoutModel().scrollOffset();
        // With an offset of zero the later comparison would hold even if refresh() scrolled back
        // to the top.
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

    // Needs no storage: the menu is built from a column and a minute and can be inspected without
    // being shown. The default slot length is the checked entry, and triggering another one
    // changes the view and sends the signal once.
    void theRulerMenuOffersNewEventsAndSlotLengths()
    {
        SchedulerView view;
        view.setLayoutDirection(Qt::RightToLeft);
        QSignalSpy changed(&view, &SchedulerView::slotMinutesChanged);
        // Made without a parent, so the unique_ptr is its sole owner.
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

    // Clinics without a column ----------------------------------------------------------------

    void anEventOfAClinicWithoutAColumnStandsInNone()
    {
        DayViewLayout layout;
        DayViewOptions options;
        options.firstDay = kMonday;
        layout.setSize(QSize(464, 2400));
        layout.setOptions(options);
        const SchedulerEvents events{makeEvent(at(0, 9), at(0, 10), 1), makeEvent(at(0, 10), at(0, 11), 3),
                                     makeEvent(at(0, 11), at(0, 12), QVariant())};
        layout.setResources(twoClinics());
        layout.setEvents(events);
        QCOMPARE(layout.eventBoxes().size(), 1);
        QCOMPARE(layout.eventBoxes().first().eventIndex, 0);
        QVERIFY(!layout.boxOf(1));
        QVERIFY(!layout.boxOf(2));
        // Without clinic columns every appointment stands in its day.
        layout.setResources({});
        // Changing the clinics places the same events again, without a second setEvents() call.
        QCOMPARE(layout.eventBoxes().size(), 3);
    }

    // Recurring appointments -------------------------------------------------------------------

    void aSeriesIsOneRowCoveringAllItsOccurrences_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("firstStart");
        QTest::addColumn<QString>("actualFinish");
        // The start is a Tuesday, which the pattern does not contain, so the row begins at the
        // first match, Wednesday 4 March. Four occurrences are 4, 9, 11 and 16 March, and the last
        // one's finish is the stored end.
        QTest::newRow("weekly, four times, from a Tuesday")
            << QByteArray("v=1;repeat=weekly;every=1;days=mon,wed;end=count:4") << at(1, 9) << at(2, 9)
            << QStringLiteral("2026-03-16 09:30:00");
        // An endless series gets a far end date in place of a null, so a comparison on
        // ActualFinish still finds it for any later week.
        QTest::newRow("every other day, never ending")
            << QByteArray("v=1;repeat=daily;every=2;end=never") << at(0, 9) << at(0, 9)
            << QStringLiteral("9999-12-31 00:00:00");
        // Starting on 2 March, the first 31st is 31 March. The limit of 15 June falls after 31
        // May, which is therefore the last occurrence; the stored end is that occurrence's finish,
        // not the limit.
        QTest::newRow("the 31st to a day") << QByteArray("v=1;repeat=monthly;every=1;day=31;end=until:2026-06-15")
                                           << at(0, 9) << QDateTime(QDate(2026, 3, 31), QTime(9, 0))
                                           << QStringLiteral("2026-05-31 09:30:00");
    }

    // Start and Finish hold the first occurrence, ActualStart and ActualFinish the span from the
    // first to the last. The range query can then pick a series by its span, without working out
    // its occurrences in SQL. The pattern must be stored exactly as the text it was read from.
    void aSeriesIsOneRowCoveringAllItsOccurrences()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, firstStart);
        QFETCH(QString, actualFinish);
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        storage.load(at(0, 0), at(5, 0));
        SchedulerEvent e = makeEvent(start, start.addSecs(30 * 60));
        e.id = QVariant();
        e.setRecurrence(*RecurrenceInfo::fromText(pattern));
        storage.insertEvent(e);
        const QueryRows row = storedRow(*db, e.id);
        QCOMPARE(column(row, "Type").toInt(), int(SchedulerEvent::Series));
        QCOMPARE(column(row, "RecurrenceInfo").toByteArray(), pattern);
        QCOMPARE(storedText(column(row, "Start")), text(firstStart));
        QCOMPARE(storedText(column(row, "Finish")), text(firstStart.addSecs(30 * 60)));
        QCOMPARE(storedText(column(row, "ActualStart")), text(firstStart));
        QCOMPARE(storedText(column(row, "ActualFinish")), actualFinish);
        QVERIFY(column(row, "ParentID").isNull());
    }

    // Expected columns and starts are paired by position, in the order drawn() gives. In the week
    // view Monday's second clinic is column 1 and Wednesday's are 4 and 5; in the day view
    // starting on Wednesday the same two boxes are columns 0 and 1.
    void everyOccurrenceIsDrawnInItsClinicsColumn_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<QDateTime>>("starts");
        QTest::newRow("week view") << 7 << kMonday << QList<int>{1, 5, 4}
                                   << QList<QDateTime>{at(0, 9), at(2, 9), at(2, 11)};
        QTest::newRow("day view") << 1 << kMonday.addDays(2) << QList<int>{1, 0}
                                  << QList<QDateTime>{at(2, 9), at(2, 11)};
    }

    void everyOccurrenceIsDrawnInItsClinicsColumn()
    {
        QFETCH(int, days);
        QFETCH(QDate, firstDay);
        QFETCH(QList<int>, columns);
        QFETCH(QList<QDateTime>, starts);
        CUSPWELL_TEST_FOLDER(folder);
        {
            auto db = folder.openConnection();
            // Mondays and Wednesdays in the second clinic since two weeks before.
            addTask(*db, series(at(-14, 9), at(-14, 9, 30), 2, kMondaysAndWednesdays, QStringLiteral("9999-12-31 00:00:00")));
            addTask(*db, ordinary(at(2, 11), at(2, 12), 1));
        }
        Book book;
        makeBook(folder, book, 15, days, firstDay);
        const QList<Drawn> boxes = drawn(*book.view);
        // Compared first, so that the loop below cannot index past the end of the expected lists.
        QCOMPARE(boxes.size(), starts.size());
        for (int i = 0; i < boxes.size(); ++i) {
            QCOMPARE(boxes.at(i).start, starts.at(i));
            QCOMPARE(boxes.at(i).column, columns.at(i));
        }
    }

    // Covers which rows are read and which occurrences come of them. A series is read when its
    // span meets the days shown, and its changed occurrences are read with it wherever they stand.
    // Without the row moved two weeks on, Monday's occurrence would be drawn as if nothing had
    // happened to it.
    void theBookReadsTheSeriesThatMeetItsDaysWithTheirOwnOccurrences()
    {
        CUSPWELL_TEST_FOLDER(folder);
        auto db = folder.openConnection();
        // Ended before the days shown, open since a year, starting after them.
        addTask(*db, series(at(-28, 9), at(-28, 9, 30), 1, "v=1;repeat=weekly;every=1;days=mon;end=count:2",
                            SqlDates::toDb(at(-21, 9, 30))));
        // Day -364 is 52 weeks before kMonday. At two occurrences a week, 104 came before it, so
        // kMonday's own has number 104 and Wednesday's 105.
        const QVariant open = addTask(*db, series(at(-364, 9), at(-364, 9, 30), 1, kMondaysAndWednesdays,
                                                  QStringLiteral("9999-12-31 00:00:00")));
        addTask(*db, series(at(14, 9), at(14, 9, 30), 1, kMondaysAndWednesdays, QStringLiteral("9999-12-31 00:00:00")));
        // kMonday's occurrence (number 104) was moved two weeks on, out of the days shown.
        const QVariant moved = addTask(*db, changedOccurrence(at(14, 12), at(14, 12, 30), open, 104));
        SchedulerDbStorage storage(db.get(), QStringLiteral("Tasks"), tasksMap());
        storage.load(at(0, 0), at(5, 0));
        QStringList read;
        for (const SchedulerEvent& e : storage.events())
            read << e.id.toString();
        // Sorted because the order in which the rows are read is not part of what is checked.
        read.sort();
        QStringList expected{open.toString(), moved.toString()};
        expected.sort();
        QCOMPARE(read, expected);
        // Only Wednesday's occurrence is in these days: Monday's stands elsewhere now.
        QCOMPARE(storage.shownEvents().size(), 1);
        QCOMPARE(storage.shownEvents().first().start, at(2, 9));
        QCOMPARE(storage.shownEvents().first().occurrenceIndex, 105);
    }

    // In the question about an occurrence, Yes means this one alone, No the whole series, and
    // Cancel leaves everything as it was. The deletion test uses the same table.
    void changingAnOccurrenceAsksForItOrTheSeries_data()
    {
        QTest::addColumn<int>("answer"); // Prompter::Answer
        QTest::newRow("this occurrence") << int(Prompter::Answer::Yes);
        QTest::newRow("the whole series") << int(Prompter::Answer::No);
        QTest::newRow("cancelled") << int(Prompter::Answer::Cancel);
    }

    // Drags Wednesday's occurrence an hour later and follows each answer into the rows. Alone, it
    // becomes a row of its own tied to the series by ParentID and number; for the whole series,
    // the one row moves and every occurrence with it; cancelled, the rows and the boxes stay.
    void changingAnOccurrenceAsksForItOrTheSeries()
    {
        QFETCH(int, answer);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant series = addMondaysAndWednesdays(*book.db);
        book.view->refresh();
        const std::optional<Drawn> wednesday = drawnOn(drawn(*book.view), kMonday.addDays(2));
        QVERIFY(wednesday);
        QCOMPARE(wednesday->column, 4);
        // Its body moved an hour later.
        const QPoint grab = book.view->toWidget(QPoint(wednesday->rect.center().x(), wednesday->rect.top() + 8));
        prompter.queueAnswer(Prompter::Answer(answer));
        // Four rows of 15 minutes are one hour.
        drag(book.view.get(), grab, grab + QPoint(0, 4 * book.view->layoutModel().rowHeight()));
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Question);
        const QueryRows seriesRow = storedRow(*book.db, series);
        const QList<Drawn> after = drawn(*book.view);
        QCOMPARE(after.size(), 2);
        if (answer == int(Prompter::Answer::Yes)) {
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 2);
            const QVariant own = book.db->scalar(QStringLiteral("Select ID From Tasks Where Type=2"));
            const QueryRows row = storedRow(*book.db, own);
            QCOMPARE(column(row, "ParentID").toString(), series.toString());
            // The series began a week before kMonday, so its occurrences are numbered 0 and 1 in
            // that week, 2 on kMonday and 3 on this Wednesday.
            QCOMPARE(column(row, "RecurrenceIndex").toInt(), 3);
            QCOMPARE(storedText(column(row, "Start")), text(at(2, 10)));
            QCOMPARE(storedText(column(row, "Finish")), text(at(2, 10, 30)));
            QCOMPARE(storedText(column(row, "ActualFinish")), text(at(2, 10, 30)));
            QCOMPARE(storedText(column(seriesRow, "Start")), text(at(-7, 9)));
            QCOMPARE(after.at(0).start, at(0, 9));
            QCOMPARE(after.at(1).start, at(2, 10));
            // A changed occurrence has a row, so its key is that row's id and no longer the
            // series' id with a number.
            QCOMPARE(after.at(1).key, own.toString());
        } else if (answer == int(Prompter::Answer::No)) {
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 1);
            QCOMPARE(storedText(column(seriesRow, "Start")), text(at(-7, 10)));
            QCOMPARE(storedText(column(seriesRow, "Finish")), text(at(-7, 10, 30)));
            QCOMPARE(storedText(column(seriesRow, "ActualStart")), text(at(-7, 10)));
            // The far end date means "never" and is not a real end, so unlike the other three
            // times it must not be shifted by the hour.
            QCOMPARE(storedText(column(seriesRow, "ActualFinish")), QStringLiteral("9999-12-31 00:00:00"));
            QCOMPARE(after.at(0).start, at(0, 10));
            QCOMPARE(after.at(1).start, at(2, 10));
        } else {
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 1);
            QCOMPARE(storedText(column(seriesRow, "Start")), text(at(-7, 9)));
            QCOMPARE(after.at(1).start, at(2, 9));
        }
    }

    // Moving the whole series from Wednesday to Thursday shifts the pattern's weekdays as well as
    // the start: mon,wed becomes tue,thu, and day -7 becomes day -6. If only the start moved, the
    // pattern would put the occurrences back on the old days.
    void aSeriesMovedByADayMovesItsWeekdays()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant series = addMondaysAndWednesdays(*book.db);
        // Its Monday occurrence was changed alone before; it keeps its own place.
        addTask(*book.db, changedOccurrence(at(0, 12), at(0, 12, 30), series, 2));
        book.view->refresh();
        const std::optional<Drawn> wednesday = drawnOn(drawn(*book.view), kMonday.addDays(2));
        QVERIFY(wednesday);
        const QPoint grab = book.view->toWidget(QPoint(wednesday->rect.center().x(), wednesday->rect.top() + 8));
        // Column 6 is Thursday in the first clinic, 3 * 2 + 0. Keeping the same height means that
        // only the day changes.
        const QPoint thursday = book.view->toWidget(QPoint(book.view->layoutModel().columnRect(6).center().x(), grab.y()));
        prompter.queueAnswer(Prompter::Answer::No);
        drag(book.view.get(), grab, thursday);
        const QueryRows row = storedRow(*book.db, series);
        QCOMPARE(column(row, "RecurrenceInfo").toByteArray(), QByteArray("v=1;repeat=weekly;every=1;days=tue,thu;end=never"));
        QCOMPARE(storedText(column(row, "Start")), text(at(-6, 9)));
        QCOMPARE(count(*book.db, "Select Count(*) From Tasks Where Type=2"), 1);
        // Tuesday's occurrence is number 2, the one changed alone, which stays where it was put.
        const QList<Drawn> after = drawn(*book.view);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.at(0).start, at(0, 12));
        QCOMPARE(after.at(1).start, at(3, 9));
        // Occurrence 3, now on Thursday at its old hour. Numbers are kept through the move, so the
        // row holding number 2 still replaces the same occurrence.
        QCOMPARE(after.at(1).column, 6);
    }

    void deletingAnOccurrenceAsksForItOrTheSeries_data() { changingAnOccurrenceAsksForItOrTheSeries_data(); }

    // The series has a changed Monday occurrence, and Wednesday's is deleted. Alone, this adds a
    // Type 3 row recording the gap, since the pattern itself would go on producing that
    // occurrence. For the whole series, the row that depends on it is deleted too; left behind, it
    // would point to a missing parent.
    void deletingAnOccurrenceAsksForItOrTheSeries()
    {
        QFETCH(int, answer);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant series = addMondaysAndWednesdays(*book.db);
        addTask(*book.db, changedOccurrence(at(0, 12), at(0, 12, 30), series, 2));
        book.view->refresh();
        // An occurrence has no row to select by id, so it is selected by its key: the series' id
        // and its number, 3 for this Wednesday.
        book.view->selectKey(series.toString() + QStringLiteral("#3"));
        QVERIFY(!book.view->selectedKey().isEmpty());
        prompter.queueAnswer(Prompter::Answer(answer));
        prompter.queueAnswer(Prompter::Answer::Yes); // the confirmation that follows
        QTest::keyClick(book.view.get(), Qt::Key_Delete);
        const QList<Drawn> after = drawn(*book.view);
        if (answer == int(Prompter::Answer::Yes)) {
            // The series, the changed Monday and the new record of the deleted Wednesday. Deleting
            // one occurrence makes the table longer.
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 3);
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks Where Type=3 And RecurrenceIndex=3 And PatID Is Null"), 1);
            QCOMPARE(book.db->scalar(QStringLiteral("Select ParentID From Tasks Where Type=3")).toString(), series.toString());
            QCOMPARE(after.size(), 1);
            QCOMPARE(after.first().start, at(0, 12));
        } else if (answer == int(Prompter::Answer::No)) {
            QCOMPARE(prompter.shown().at(1).kind, ScriptedPrompter::Kind::DestructiveQuestion);
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 0); // with its changed occurrence
            QVERIFY(after.isEmpty());
        } else {
            // Cancelling ends it at the first question, so the second queued answer is not used.
            QCOMPARE(prompter.shown().size(), 1);
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 2);
            QCOMPARE(after.size(), 2);
        }
    }

    void openingAnOccurrenceAsksForItOrTheSeries_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::newRow("this occurrence") << true;
        QTest::newRow("the whole series") << false;
    }

    // The answer decides which event the editing hook receives. For this occurrence alone it is a
    // copy without a row, saved as a new Type 2 row; for the whole series it is the stored series
    // itself, so the caption changes there and no further row appears.
    void openingAnOccurrenceAsksForItOrTheSeries()
    {
        QFETCH(bool, alone);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant series = addMondaysAndWednesdays(*book.db);
        book.view->refresh();
        bool wasOccurrence = false;
        bool wasSeries = false;
        book.view->setBeforeEditing([&](SchedulerEvent& e, bool) {
            // An occurrence opened on its own has no id until it is saved, whereas the series
            // already has its row. These two flags tell the cases apart.
            wasOccurrence = e.isOccurrence() && !e.isStored();
            wasSeries = e.isSeries() && e.isStored();
            e.caption = QStringLiteral("renamed");
            return true;
        });
        const std::optional<Drawn> wednesday = drawnOn(drawn(*book.view), kMonday.addDays(2));
        QVERIFY(wednesday);
        prompter.queueAnswer(alone ? Prompter::Answer::Yes : Prompter::Answer::No);
        QTest::mouseDClick(book.view.get(), Qt::LeftButton, {}, book.view->toWidget(wednesday->rect.center()));
        QCOMPARE(wasOccurrence, alone);
        QCOMPARE(wasSeries, !alone);
        QCOMPARE(column(storedRow(*book.db, series), "Caption").toString(),
                 alone ? QStringLiteral("x") : QStringLiteral("renamed"));
        QCOMPARE(count(*book.db, "Select Count(*) From Tasks Where Type=2 And RecurrenceIndex=3 And Caption='renamed'"),
                 alone ? 1 : 0);
    }

    void aNewPatternAsksBeforeOccurrencesChangedAloneGo_data()
    {
        QTest::addColumn<QString>("change"); // "pattern" or "stop"
        QTest::addColumn<bool>("agreed");
        QTest::newRow("another pattern, agreed") << "pattern" << true;
        QTest::newRow("another pattern, refused") << "pattern" << false;
        QTest::newRow("stopped, agreed") << "stop" << true;
    }

    // Changed occurrences are tied to their series by number, and a new pattern gives the numbers
    // to other days: number 2 is kMonday under the old pattern but day -5 under the daily one. So
    // the view asks before removing them. Refusing drops the whole edit, and both the old pattern
    // and the changed occurrence stay.
    void aNewPatternAsksBeforeOccurrencesChangedAloneGo()
    {
        QFETCH(QString, change);
        QFETCH(bool, agreed);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant series = addMondaysAndWednesdays(*book.db);
        addTask(*book.db, changedOccurrence(at(0, 12), at(0, 12, 30), series, 2));
        book.view->refresh();
        // Stands in for the editing dialog: it changes only the recurrence, and which way depends
        // on the data row.
        book.view->setBeforeEditing([&](SchedulerEvent& e, bool) {
            if (change == QLatin1String("stop"))
                e.clearRecurrence();
            else
                e.setRecurrence(*RecurrenceInfo::fromText("v=1;repeat=daily;every=1;end=count:3"));
            return true;
        });
        const std::optional<Drawn> wednesday = drawnOn(drawn(*book.view), kMonday.addDays(2));
        QVERIFY(wednesday);
        prompter.queueAnswer(Prompter::Answer::No); // the whole series
        prompter.queueAnswer(agreed ? Prompter::Answer::Yes : Prompter::Answer::No);
        QTest::mouseDClick(book.view.get(), Qt::LeftButton, {}, book.view->toWidget(wednesday->rect.center()));
        // The first question is which event to open, the second whether the changed occurrences
        // may go.
        QCOMPARE(prompter.shown().size(), 2);
        const QueryRows row = storedRow(*book.db, series);
        QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), agreed ? 1 : 2);
        if (!agreed) {
            QCOMPARE(column(row, "RecurrenceInfo").toByteArray(), kMondaysAndWednesdays);
        } else if (change == QLatin1String("stop")) {
            QCOMPARE(column(row, "Type").toInt(), 0);
            QVERIFY(column(row, "RecurrenceInfo").isNull());
            // Without a pattern the row covers just itself, so the stored end falls back from the
            // far end date to its own finish.
            QCOMPARE(storedText(column(row, "ActualFinish")), text(at(-7, 9, 30)));
        } else {
            QCOMPARE(column(row, "RecurrenceInfo").toByteArray(), QByteArray("v=1;repeat=daily;every=1;end=count:3"));
            // Three daily occurrences from day -7 are days -7, -6 and -5, and the last one ends at
            // 09:30.
            QCOMPARE(storedText(column(row, "ActualFinish")), text(at(-5, 9, 30)));
        }
    }

    void theRulerMenuMakesARecurringAppointment_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    // Runs the recurrence dialog without showing it: the runner is called in place of the dialog's
    // own loop, works the controls and clicks a button. That happens inside trigger(), so the
    // runner must be set before the menu entry is used.
    void theRulerMenuMakesARecurringAppointment()
    {
        QFETCH(bool, accepted);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        RecurrenceDialog::setRunner([&](RecurrenceDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("تكرار الموعد"));
            QVERIFY(dialog.rbWeekly->isChecked());
            QVERIFY(dialog.dayBox(Qt::Monday)->isChecked()); // the day it was made on
            // No weekday: refused with a message, the dialog stays.
            dialog.dayBox(Qt::Monday)->setChecked(false);
            dialog.btnOk->click();
            // A refused OK must not set the outcome, so it still has the value it had before the
            // click.
            QCOMPARE(dialog.outcome(), RecurrenceDialog::Outcome::Cancelled);
            QCOMPARE(prompter.lastText(), QStringLiteral("اختر يوماً واحداً على الأقل من أيام الأسبوع."));
            dialog.dayBox(Qt::Monday)->setChecked(true);
            dialog.dayBox(Qt::Wednesday)->setChecked(true);
            dialog.rbEndAfter->setChecked(true);
            dialog.spnCount->setValue(3);
            QCOMPARE(dialog.lblSummary->text(), QStringLiteral("أسبوعياً: الاثنين، الأربعاء، عدد المرات: 3"));
            (accepted ? dialog.btnOk : dialog.btnCancel)->click();
        });
        std::unique_ptr<QMenu> menu(book.view->makeTimeRulerMenu(0, 9 * 60, nullptr));
        menu->findChild<QAction*>(QStringLiteral("actNewRecurringEvent"))->trigger();
        if (!accepted) {
            QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 0);
            return;
        }
        QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 1);
        const QueryRows row = storedRow(*book.db, book.db->scalar(QStringLiteral("Select ID From Tasks")));
        QCOMPARE(column(row, "Type").toInt(), int(SchedulerEvent::Series));
        QCOMPARE(column(row, "RecurrenceInfo").toByteArray(), QByteArray("v=1;repeat=weekly;every=1;days=mon,wed;end=count:3"));
        // Three times on Mondays and Wednesdays are days 0, 2 and 7. The appointment is one
        // 15-minute slot long, hence 09:15.
        QCOMPARE(storedText(column(row, "ActualFinish")), text(at(7, 9, 15)));
        const QList<Drawn> boxes = drawn(*book.view);
        // The third occurrence falls on the next Monday, outside the five days shown.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0).start, at(0, 9));
        QCOMPARE(boxes.at(1).start, at(2, 9));
    }

    void aPatternThatCannotBeReadShowsTheAppointmentOnce_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("another program's bytes") << QByteArray::fromHex("00ff10204000fe7f");
        QTest::newRow("text of no pattern") << QByteArray("every monday");
        QTest::newRow("a damaged pattern") << QByteArray("v=1;repeat=weekly;every=1;days=;end=never");
        QTest::newRow("very long") << QByteArray(5000, 'v');
    }

    // A pattern that cannot be read gives no occurrences, so the appointment is drawn once at its
    // own start and can be moved like an ordinary one, without the question about the series. The
    // bytes must survive the move, whatever they hold, because the program that wrote them may
    // still need them.
    void aPatternThatCannotBeReadShowsTheAppointmentOnce()
    {
        QFETCH(QByteArray, stored);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        // The row is marked as a series whose span runs for three weeks, yet only one box may
        // result.
        const QVariant id = addTask(*book.db, series(at(0, 9), at(0, 9, 30), 1, stored, SqlDates::toDb(at(21, 9, 30))));
        book.view->refresh();
        const QList<Drawn> boxes = drawn(*book.view);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().start, at(0, 9));
        // Moved, it keeps the bytes as they were.
        const QPoint grab = book.view->toWidget(QPoint(boxes.first().rect.center().x(), boxes.first().rect.top() + 8));
        drag(book.view.get(), grab, grab + QPoint(0, 4 * book.view->layoutModel().rowHeight()));
        const QueryRows row = storedRow(*book.db, id);
        QCOMPARE(storedText(column(row, "Start")), text(at(0, 10)));
        QCOMPARE(column(row, "RecurrenceInfo").toByteArray(), stored);
        QVERIFY(prompter.shown().isEmpty());
    }

    // Two workstations ---------------------------------------------------------------------

    void aWorkstationShowingAStaleRowIsRefused_data()
    {
        QTest::addColumn<QString>("first");  // what the first workstation does
        QTest::addColumn<QString>("second"); // what the second, still showing the old row, does
        QTest::newRow("resize after a move") << "move" << "resize";
        QTest::newRow("move after a resize") << "resize" << "move";
        QTest::newRow("delete after a move") << "move" << "delete";
        QTest::newRow("another clinic after a move") << "move" << "clinic";
    }

    // Both storages load the same row, the first changes it, and the second then acts on its old
    // copy. The second must be refused whichever change came first, even if the two touch
    // different columns, because its user decided on the basis of times that no longer hold.
    void aWorkstationShowingAStaleRowIsRefused()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        CUSPWELL_TEST_FOLDER(folder);
        auto dbA = folder.openConnection();
        auto dbB = folder.openConnection();
        const QVariant id = addTask(*dbA, ordinary(at(0, 9), at(0, 9, 30), 1));
        SchedulerDbStorage a(dbA.get(), QStringLiteral("Tasks"), tasksMap());
        SchedulerDbStorage b(dbB.get(), QStringLiteral("Tasks"), tasksMap());
        // Both load before anything changes; if b loaded later it would hold the new row and have
        // nothing to refuse.
        a.load(at(0, 0), at(5, 0));
        b.load(at(0, 0), at(5, 0));
        // Takes the event by value, so the storage's own copy stays as loaded until the update.
        // Anything other than a move or a resize means the change to the second clinic.
        const auto change = [](SchedulerEvent e, const QString& how) {
            if (how == QLatin1String("move")) {
                e.start = at(0, 11);
                e.finish = at(0, 11, 30);
            } else if (how == QLatin1String("resize")) {
                e.finish = at(0, 10);
            } else {
                e.resourceId = 2;
            }
            return e;
        };
        a.updateEvent(change(*a.find(id), first));
        const SchedulerEvent stored = *a.find(id);
        // Remains empty if nothing is thrown, which makes the comparison with the expected message
        // fail.
        QString refusal;
        try {
            if (second == QLatin1String("delete"))
                b.removeEvent(id);
            else
                b.updateEvent(change(*b.find(id), second));
        } catch (const DbError& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, SchedulerDbStorage::changedMessage());
        const QueryRows row = storedRow(*dbA, id);
        QCOMPARE(storedText(column(row, "Start")), text(stored.start));
        QCOMPARE(storedText(column(row, "Finish")), text(stored.finish));
        // The first workstation changes times only, so clinic 1 here shows that the second one's
        // change of clinic was not written.
        QCOMPARE(column(row, "ResourceID").toInt(), 1);
        // The second workstation now shows the row as stored.
        QVERIFY(b.find(id));
        QCOMPARE(b.find(id)->start, stored.start);
        QCOMPARE(b.find(id)->finish, stored.finish);
    }

    // A view reads its whole range again after a write, whether the write was refused or went
    // through, so changes made elsewhere appear at that moment. The first half checks this after a
    // refused move, the second after an update that succeeds.
    void afterEveryPostTheBookReadsWhatItShows()
    {
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book);
        const QVariant mine = addTask(*book.db, ordinary(at(0, 9), at(0, 9, 30), 1));
        book.view->refresh();
        auto other = folder.openConnection();
        SchedulerDbStorage otherBook(other.get(), QStringLiteral("Tasks"), tasksMap());
        otherBook.load(at(0, 0), at(5, 0));
        // The other workstation books one and moves mine; then this one moves mine again.
        addTask(*other, ordinary(at(1, 9), at(1, 10), 2));
        SchedulerEvent moved = *otherBook.find(mine);
        moved.start = at(0, 13);
        moved.finish = at(0, 13, 30);
        otherBook.updateEvent(moved);
        const QList<Drawn> before = drawn(*book.view);
        QCOMPARE(before.size(), 1);
        QCOMPARE(before.first().start, at(0, 9)); // not read yet
        const QPoint grab = book.view->toWidget(QPoint(before.first().rect.center().x(), before.first().rect.top() + 8));
        drag(book.view.get(), grab, grab + QPoint(0, 4 * book.view->layoutModel().rowHeight()));
        QCOMPARE(prompter.lastText(), SchedulerDbStorage::changedMessage());
        // The other workstation's time stands; the refused drag would have made it 10:00.
        QCOMPARE(storedText(column(storedRow(*book.db, mine), "Start")), text(at(0, 13)));
        const QList<Drawn> after = drawn(*book.view);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.at(0).start, at(0, 13));
        QCOMPARE(after.at(1).start, at(1, 9));
        // A post that goes through reads again too.
        prompter.clear();
        const QVariant third = book.view->createEventAt(4, 15 * 60, 30);
        QVERIFY(!third.isNull());
        addTask(*other, ordinary(at(3, 9), at(3, 10), 1));
        SchedulerEvent again = *book.storage->find(third);
        again.start = at(4, 16);
        again.finish = at(4, 16, 30);
        book.storage->updateEvent(again);
        // My appointment, the other's two bookings and the third made here. The second of the
        // other's was added after createEventAt() had read, so it can only come from the reading
        // that follows updateEvent().
        QCOMPARE(book.storage->events().size(), 4);
        QVERIFY(prompter.shown().isEmpty());
    }

    // Resizing -------------------------------------------------------------------------------

    void anEdgeMovesOnlyWhereItCrossesASlotBoundary_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("finish");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<int>("pixels"); // the pointer's way from the press
        QTest::addColumn<QTime>("newStart");
        QTest::addColumn<QTime>("newFinish");
        // With 30-minute slots the next boundary below 09:10 is 09:30. Eleven pixels do not reach
        // it, so the odd finish stays and is not rounded.
        QTest::newRow("short, a few pixels down") << 30 << QTime(9, 0) << QTime(9, 10) << true << 11 << QTime(9, 0)
                                                  << QTime(9, 10);
        QTest::newRow("short, past the boundary") << 30 << QTime(9, 0) << QTime(9, 10) << true << 30 << QTime(9, 0)
                                                  << QTime(9, 30);
        QTest::newRow("short, a few pixels up") << 30 << QTime(9, 20) << QTime(9, 25) << false << -11 << QTime(9, 20)
                                                << QTime(9, 25);
        // The edge stops at the last boundary the pointer passed. From 09:40 it has passed 09:45
        // but not 10:00, so the finish becomes 09:45.
        QTest::newRow("let go short of the next boundary")
            << 15 << QTime(9, 0) << QTime(9, 40) << true << 26 << QTime(9, 0) << QTime(9, 45);
        QTest::newRow("top let go short of a boundary")
            << 15 << QTime(10, 0) << QTime(11, 0) << false << -42 << QTime(9, 45) << QTime(11, 0);
        // An edge dragged past the opposite one stops one slot short of it: the end stays at 09:00
        // plus 15 minutes, and in the next row the start at 10:00 minus 15. A drag can thus not
        // turn an event round or shrink it to nothing.
        QTest::newRow("end dragged over the start") << 15 << QTime(9, 0) << QTime(10, 0) << true << -120
                                                    << QTime(9, 0) << QTime(9, 15);
        QTest::newRow("start dragged over the end") << 15 << QTime(9, 0) << QTime(10, 0) << false << 120
                                                    << QTime(9, 45) << QTime(10, 0);
    }

    // The press is one pixel inside the chosen edge. Before dragging, the centre of the box is
    // checked to be still the body, which matters for the events of five and ten minutes: their
    // small boxes must leave room for moving between the two edges.
    void anEdgeMovesOnlyWhereItCrossesASlotBoundary()
    {
        QFETCH(int, slot);
        QFETCH(QTime, start);
        QFETCH(QTime, finish);
        QFETCH(bool, bottom);
        QFETCH(int, pixels);
        QFETCH(QTime, newStart);
        QFETCH(QTime, newFinish);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book, slot);
        const QVariant id = addTask(*book.db, ordinary(QDateTime(kMonday, start), QDateTime(kMonday, finish), 1));
        book.view->refresh();
        const QRect box = book.view->layoutModel().boxOf(0)->rect;
        const QPoint edge = book.view->toWidget(QPoint(box.center().x(), bottom ? box.bottom() - 1 : box.top() + 1));
        QCOMPARE(book.view->layoutModel().hitTest(book.view->layoutModel().boxOf(0)->rect.center()).kind,
                 DayViewLayout::Hit::EventBody);
        drag(book.view.get(), edge, edge + QPoint(0, pixels));
        const QueryRows row = storedRow(*book.db, id);
        QCOMPARE(storedText(column(row, "Start")), text(QDateTime(kMonday, newStart)));
        QCOMPARE(storedText(column(row, "Finish")), text(QDateTime(kMonday, newFinish)));
        QVERIFY(prompter.shown().isEmpty());
    }

    // Clock changes --------------------------------------------------------------------------

    void clockChanges_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("gapDay");  // its first hour is skipped
        QTest::addColumn<QDate>("foldDay"); // its last hour is shown twice
        QTest::newRow("Beirut") << QByteArray("Asia/Beirut") << QDate(2024, 3, 31) << QDate(2024, 10, 26);
        QTest::newRow("Cairo") << QByteArray("Africa/Cairo") << QDate(2024, 4, 26) << QDate(2024, 10, 31);
        QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22) << QDate(2021, 9, 21);
    }

    void aMoveOntoTheRepeatedHourKeepsItsLength_data() { clockChanges_data(); }
    // Moves a half-hour appointment to 23:30 on the day whose last hour comes twice. The stored
    // text has no offset, so 23:30 names two moments, 30 and 90 minutes before midnight. The
    // finish must still be written as midnight, and reading the row back must give a length of
    // half an hour.
    void aMoveOntoTheRepeatedHourKeepsItsLength()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, foldDay);
        // Has to come before any local QDateTime is built and before the view is made, since both
        // use the zone in force at that time.
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book, 15, 1, foldDay);
        const QVariant id = addTask(*book.db, ordinary(QDateTime(foldDay, QTime(20, 0)), QDateTime(foldDay, QTime(20, 30)), 1));
        book.view->refresh();
        // The press at 20:00 and the release at 23:30 both have to lie within the visible part of
        // the widget.
        book.view->scrollToTime(QTime(19, 0));
        const QRect box = book.view->layoutModel().boxOf(0)->rect;
        const QPoint grab = book.view->toWidget(QPoint(box.center().x(), box.top() + 8));
        // The last half hour of the day, inside the hour the clocks show twice.
        drag(book.view.get(), grab, slotPoint(*book.view, 0, 23 * 60 + 30));
        const QueryRows row = storedRow(*book.db, id);
        const QString start = storedText(column(row, "Start"));
        const QString finish = storedText(column(row, "Finish"));
        QCOMPARE(start, foldDay.toString(Qt::ISODate) + QStringLiteral(" 23:30:00"));
        QCOMPARE(finish, foldDay.addDays(1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00"));
        QCOMPARE(storedText(column(row, "ActualFinish")), finish);
        // Read back on a fresh storage it lasts its thirty real minutes.
        SchedulerDbStorage again(book.db.get(), QStringLiteral("Tasks"), tasksMap());
        again.load(QDateTime(foldDay, QTime(12, 0)), QDateTime(foldDay.addDays(2), QTime(0, 0)));
        QCOMPARE(WallClock::secondsBetween(again.find(id)->start, again.find(id)->finish), 30 * 60);
        QVERIFY(prompter.shown().isEmpty());
    }

    void anAppointmentMadeInTheSkippedHourExists_data() { clockChanges_data(); }
    // The grid offers the slots 00:15 and 00:30 although those times do not exist on this day.
    // Both ways of creating an appointment must start it at 01:00, the first moment after the gap,
    // with a finish that exists and comes later than the start.
    void anAppointmentMadeInTheSkippedHourExists()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, gapDay);
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        makeBook(folder, book, 15, 1, gapDay);
        book.view->scrollToTime(QTime(0, 0));
        // From the menu at 00:15, and by a double-click on the 00:30 slot of the other clinic.
        const QVariant fromMenu = book.view->createEventAt(0, 15, 30);
        QTest::mouseDClick(book.view.get(), Qt::LeftButton, {}, slotPoint(*book.view, 1, 30));
        QCOMPARE(count(*book.db, "Select Count(*) From Tasks"), 2);
        for (const QVariant& id : {fromMenu, book.db->scalar(QStringLiteral("Select ID From Tasks Where ResourceID=2"))}) {
            const QueryRows row = storedRow(*book.db, id);
            QCOMPARE(storedText(column(row, "Start")), gapDay.toString(Qt::ISODate) + QStringLiteral(" 01:00:00"));
            QVERIFY(QDateTime(gapDay, QTime(1, 0)).isValid());
            const QDateTime finish = SqlDates::fromDb(column(row, "Finish"));
            QVERIFY(QDateTime(finish.date(), finish.time()).isValid()); // a time that exists
            // Text of this form sorts in the same order as the times it stands for, so comparing
            // strings is enough.
            QVERIFY(storedText(column(row, "Finish")) > storedText(column(row, "Start")));
        }
        QVERIFY(prompter.shown().isEmpty());
    }

    void aSeriesMovedAcrossAClockChangeKeepsItsRange_data() { clockChanges_data(); }
    // Drags a weekly series from the day before the clock change onto the day itself, where only
    // 23 hours lie between the two 09:00s. The move has to count in calendar days and clock times.
    // Adding 24 hours to the start would give 10:00, and adding the 23 elapsed hours to the stored
    // end would give 08:30.
    void aSeriesMovedAcrossAClockChangeKeepsItsRange()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, gapDay);
        ZoneScope scope(zone);
        CUSPWELL_TEST_FOLDER(folder);
        ScriptedPrompter prompter;
        Book book;
        const QDate eve = gapDay.addDays(-1);
        makeBook(folder, book, 15, 2, eve);
        // dayOfWeek() counts from 1 for Monday, hence the minus one. The day before Beirut's
        // change is a Saturday: 6 - 1 = 5 gives "sat".
        static const char* const keys[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
        const QByteArray pattern =
            QByteArray("v=1;repeat=weekly;every=1;days=") + keys[eve.dayOfWeek() - 1] + ";end=count:4";
        // Four weekly occurrences end 21 days after the first.
        const QVariant id = addTask(*book.db, series(QDateTime(eve, QTime(9, 0)), QDateTime(eve, QTime(9, 30)), 1, pattern,
                                                     SqlDates::toDb(QDateTime(eve.addDays(21), QTime(9, 30)))));
        book.view->refresh();
        const QRect box = book.view->layoutModel().boxOf(0)->rect;
        const QPoint grab = book.view->toWidget(QPoint(box.center().x(), box.top() + 8));
        // With two days and two clinics, column 2 is the second day in the first clinic; the
        // height stays the same so that the hour does not change.
        const QPoint nextDay = book.view->toWidget(QPoint(book.view->layoutModel().columnRect(2).center().x(), grab.y()));
        prompter.queueAnswer(Prompter::Answer::No); // the whole series
        drag(book.view.get(), grab, nextDay);
        const QueryRows row = storedRow(*book.db, id);
        QCOMPARE(storedText(column(row, "Start")), gapDay.toString(Qt::ISODate) + QStringLiteral(" 09:00:00"));
        QCOMPARE(storedText(column(row, "ActualStart")), gapDay.toString(Qt::ISODate) + QStringLiteral(" 09:00:00"));
        QCOMPARE(storedText(column(row, "ActualFinish")),
                 gapDay.addDays(21).toString(Qt::ISODate) + QStringLiteral(" 09:30:00"));
    }
};

// Supplies main() with an application object for widgets. The generated moc code is included below
// it because a class with Q_OBJECT declared in a .cpp file has to have that code compiled in the
// same file.
QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
