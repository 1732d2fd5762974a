/*
 * Drives date boxes prepared by setUpDateBox with key and mouse events and checks both the date
 * they take and the text they show. Most tests show a window, wait until it is exposed, choose a
 * selection through select(), type, and then leave the box with Tab so that it finishes the entry.
 * TwoBoxes supplies a right-to-left window with a second box, whose date must not change and which
 * receives the focus when Tab leaves the first. Other tests cover boxes shown as empty, days
 * without a midnight and the calendar that drops down.
 */
#include "platform/dialogs/DateBox.h"
#include "tests/support/TypedKeys.h"
#include "tests/support/ZoneScope.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// How the user has selected before typing.
enum class Selection { CtrlA, Dragged, Year, Month, Day, Hour, Nothing };

// The search is kept to direct children so that a line edit deeper inside the box, such as one in
// its calendar, is not taken for the box's own text.
QLineEdit* textOf(QDateTimeEdit* box)
{
    return box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

void select(QDateTimeEdit* box, Selection selection)
{
    // The focus comes first because a date box may choose a section by itself when it gets the
    // focus, which would undo a selection made earlier.
    box->setFocus();
    switch (selection) {
    case Selection::CtrlA:
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        break;
    case Selection::Dragged: // from the end of the text to its start, as a mouse drag leaves it
        // A negative length selects backwards: for the 10 characters of "2027/06/20" the selection
        // runs from 10 to 0 and leaves the cursor at the start, not at the end.
        textOf(box)->setSelection(int(textOf(box)->text().size()), -int(textOf(box)->text().size()));
        break;
    case Selection::Year:
        box->setSelectedSection(QDateTimeEdit::YearSection);
        break;
    case Selection::Month:
        box->setSelectedSection(QDateTimeEdit::MonthSection);
        break;
    case Selection::Day:
        box->setSelectedSection(QDateTimeEdit::DaySection);
        break;
    case Selection::Hour:
        box->setSelectedSection(QDateTimeEdit::HourSection);
        break;
    case Selection::Nothing:
        textOf(box)->deselect();
        break;
    }
}

// A right-to-left window with the box and a second box after it, where Tab goes.
struct TwoBoxes
{
    // The window is shown here but may not be on screen yet; the tests wait for its exposure
    // before they send keys.
    explicit TwoBoxes(bool withTime, const QDateTime& value)
    {
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        // A QDateEdit is a QDateTimeEdit, so one pointer serves both kinds and the tests need not
        // know which they got.
        box = withTime ? new QDateTimeEdit(value, &window) : new QDateEdit(value.date(), &window);
        setUpDateBox(box, withTime);
        // The tests compare the second box with this same date to see that no typing strayed into
        // it.
        next = new QDateEdit(QDate(2026, 12, 26), &window);
        setUpDateBox(next, false);
        layout->addWidget(box);
        layout->addWidget(next);
        window.show();
    }
    // The window is the parent of both boxes and deletes them, so the two pointers are valid for
    // as long as this struct lives.
    QWidget window;
    QDateTimeEdit* box = nullptr;
    QDateEdit* next = nullptr;
};
} // namespace

class TestDateBox : public QObject
{
    Q_OBJECT
private slots:
    // A date typed in the shown order is taken inside a right-to-left window, and "/" moves on
    // to the next section of the same box, not into the next box.
    void typedDateIsTakenInRightToLeftWindow_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("with separators") << QStringLiteral("1985/03/15");
        // The separator ends a month of one digit: "3/" is March, and "15" goes to the day.
        QTest::newRow("short month") << QStringLiteral("1985/3/15");
        // Without separators a full section passes the typing on: four digits for the year, then
        // 03 and 15.
        QTest::newRow("digits only") << QStringLiteral("19850315");
    }
    void typedDateIsTakenInRightToLeftWindow()
    {
        QFETCH(QString, typed);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QDateEdit(QDate(2026, 12, 26), &window);
        setUpDateBox(first, false);
        auto* second = new QDateEdit(QDate(2026, 12, 26), &window);
        setUpDateBox(second, false);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        first->setFocus();
        // Typing starts in the year, the first section of the shown order, even though the window
        // runs from right to left.
        first->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(first, typed);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(first->date(), QDate(1985, 3, 15));
        QCOMPARE(second->date(), QDate(2026, 12, 26));
        // The right-to-left window must not turn the order of the sections around.
        QCOMPARE(first->displayFormat(), QStringLiteral("yyyy/MM/dd"));
    }

    // A whole date typed over a selection replaces it, whatever is selected; a section typed over
    // its own selection changes that section only.
    void typingReplacesTheSelection_data()
    {
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("after");
        const QDateTime day(QDate(2027, 6, 20), QTime(0, 0));
        const QDateTime morning(QDate(2027, 6, 20), QTime(9, 30));
        const QDateTime birthday(QDate(1985, 4, 12), QTime(0, 0));
        QTest::newRow("whole text (Ctrl+A)") << false << day << int(Selection::CtrlA) << u"1985/04/12"_qs << birthday;
        QTest::newRow("whole text (dragged)") << false << day << int(Selection::Dragged) << u"1985/04/12"_qs << birthday;
        QTest::newRow("whole text, digits only") << false << day << int(Selection::CtrlA) << u"19850412"_qs << birthday;
        QTest::newRow("whole text, short parts") << false << day << int(Selection::CtrlA) << u"1985/4/12"_qs << birthday;
        QTest::newRow("whole text, Arabic digits") << false << day << int(Selection::CtrlA) << u"١٩٨٥/٠٤/١٢"_qs << birthday;
        // With just one section selected, a whole date still replaces the whole value, not merely
        // that section.
        QTest::newRow("year section") << false << day << int(Selection::Year) << u"1985/04/12"_qs << birthday;
        QTest::newRow("month section") << false << day << int(Selection::Month) << u"1985/04/12"_qs << birthday;
        QTest::newRow("day section") << false << day << int(Selection::Day) << u"1985/04/12"_qs << birthday;
        // Two digits fit the selected day, so the year and the month stay: 2027/06/20 becomes
        // 2027/06/12.
        QTest::newRow("day section, a day") << false << day << int(Selection::Day) << u"12"_qs
                                  << QDateTime(QDate(2027, 6, 12), QTime(0, 0));
        QTest::newRow("month section, a month") << false << day << int(Selection::Month) << u"4"_qs
                                      << QDateTime(QDate(2027, 4, 20), QTime(0, 0));
        // The year is taken alone, and the month and day of the old date, 06/20, remain.
        QTest::newRow("year only: the rest kept") << false << day << int(Selection::CtrlA) << u"1985"_qs
                                        << QDateTime(QDate(1985, 6, 20), QTime(0, 0));
        // After "2023/02/3" the date is 3 February. The final 0 would make it the 30th, which that
        // month lacks, so the key is refused and the 3rd stays.
        QTest::newRow("no such day: refused at its last digit") << false << day << int(Selection::CtrlA) << u"2023/02/30"_qs
                                                       << QDateTime(QDate(2023, 2, 3), QTime(0, 0));
        // Three digits do not make a year, so leaving the box brings the old date back.
        QTest::newRow("no whole year: nothing taken") << false << day << int(Selection::CtrlA) << u"198"_qs << day;
        QTest::newRow("date-time, whole text") << true << morning << int(Selection::CtrlA) << u"1985/04/12 10:15"_qs
                                     << QDateTime(QDate(1985, 4, 12), QTime(10, 15));
        // Typing a date alone leaves the time as it was, 09:30.
        QTest::newRow("date-time, the date only") << true << morning << int(Selection::CtrlA) << u"1985/04/12"_qs
                                        << QDateTime(QDate(1985, 4, 12), QTime(9, 30));
        QTest::newRow("date-time, day section") << true << morning << int(Selection::Day) << u"1985/04/12"_qs
                                      << QDateTime(QDate(1985, 4, 12), QTime(9, 30));
        // Typing begins at the selected day and the space leads on to the hour, so the year and
        // month are kept.
        QTest::newRow("date-time, day and time") << true << morning << int(Selection::Day) << u"12 10:15"_qs
                                       << QDateTime(QDate(2027, 6, 12), QTime(10, 15));
        QTest::newRow("date-time, hour section") << true << morning << int(Selection::Hour) << u"14"_qs
                                       << QDateTime(QDate(2027, 6, 20), QTime(14, 30));
    }
    void typingReplacesTheSelection()
    {
        QFETCH(bool, withTime);
        QFETCH(QDateTime, before);
        QFETCH(int, selection);
        QFETCH(QString, typed);
        QFETCH(QDateTime, after);
        TwoBoxes boxes(withTime, before);
        QVERIFY(QTest::qWaitForWindowExposed(&boxes.window));
        // The selection travels through the table as an int and becomes the enum again here.
        select(boxes.box, Selection(selection));
        typeKeys(boxes.box, typed);
        // Leaving the box is part of the test, as this is when an unfinished entry is completed or
        // dropped.
        QTest::keyClick(boxes.box, Qt::Key_Tab);
        QCOMPARE(boxes.box->date(), after.date());
        if (withTime)
            QCOMPARE(boxes.box->time(), after.time());
        // The text is checked as well as the value: after leaving, "1985/4/12" must be shown
        // padded as "1985/04/12".
        QCOMPARE(textOf(boxes.box)->text(), after.toString(withTime ? u"yyyy/MM/dd HH:mm"_qs : u"yyyy/MM/dd"_qs));
        QCOMPARE(boxes.next->date(), QDate(2026, 12, 26));
    }

    // While typing, the box shows what was typed in place of the selection.
    void whatIsTypedIsShown_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole text") << int(Selection::CtrlA) << u"1985/0"_qs << u"1985/0"_qs;
        // The fourth digit fills the year, and the separator appears without being typed.
        QTest::newRow("a full section moves on") << int(Selection::CtrlA) << u"1985"_qs << u"1985/"_qs;
        // Half a section is shown as typed, without a leading zero, and the sections around it
        // stay in view.
        QTest::newRow("day section") << int(Selection::Day) << u"1"_qs << u"2027/06/1 09:30"_qs;
        QTest::newRow("hour section") << int(Selection::Hour) << u"1"_qs << u"2027/06/20 1:30"_qs;
        // The typing starts on the month, but 198 can be no month. It is taken as the start of a
        // whole date, and the rest of the old text goes.
        QTest::newRow("a whole date over a section") << int(Selection::Month) << u"198"_qs << u"198"_qs;
        // There is no month 13, so the 3 is refused and the text stays at "1985/1".
        QTest::newRow("refused key") << int(Selection::Month) << u"1985/13"_qs << u"1985/1"_qs;
    }
    void whatIsTypedIsShown()
    {
        QFETCH(int, selection);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TwoBoxes boxes(true, QDateTime(QDate(2027, 6, 20), QTime(9, 30)));
        QVERIFY(QTest::qWaitForWindowExposed(&boxes.window));
        select(boxes.box, Selection(selection));
        // No Tab follows here, because leaving the box would finish the entry and replace the text
        // being checked.
        typeKeys(boxes.box, typed);
        QCOMPARE(textOf(boxes.box)->text(), shown);
    }

    // An empty box (its smallest date shown as a blank) takes a date typed into it, selected or not.
    void anEmptyBoxTakesATypedDate_data()
    {
        QTest::addColumn<int>("selection");
        QTest::newRow("nothing selected") << int(Selection::Nothing);
        QTest::newRow("blank selected") << int(Selection::Dragged);
    }
    void anEmptyBoxTakesATypedDate()
    {
        QFETCH(int, selection);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        auto* box = new QDateEdit(&window);
        setUpDateBox(box, false);
        // Qt shows the special text while the value equals the minimum, so the minimum and the
        // date must be the same day for the box to look empty.
        box->setMinimumDate(QDate(1899, 12, 30));
        box->setSpecialValueText(QStringLiteral(" "));
        box->setDate(QDate(1899, 12, 30));
        (new QVBoxLayout(&window))->addWidget(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // With the blank selected the typing replaces it; with nothing selected the blank is still
        // in the text when the first digit arrives.
        select(box, Selection(selection));
        QTest::keyClicks(box, u"1985/04/12"_qs);
        QCOMPARE(box->date(), QDate(1985, 4, 12)); // taken as typed, before the box is left
        // Return finishes the entry and must leave the date that was already taken as it is.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->date(), QDate(1985, 4, 12));
        QCOMPARE(textOf(box)->text(), u"1985/04/12"_qs);
    }

    // Tab after a whole date leaves the box; after a part of it, it goes to the next section.
    void tabGoesOnFromWhereTheTypingEnded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("a whole date") << u"1985/04/12"_qs << true;
        QTest::newRow("digits only") << u"19850412"_qs << true;
        // After the year alone there is still a month to fill in, so Tab stays in the box and goes
        // to that section.
        QTest::newRow("a year") << u"1985"_qs << false;
    }
    void tabGoesOnFromWhereTheTypingEnded()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaves);
        TwoBoxes boxes(false, QDateTime(QDate(2027, 6, 20), QTime(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(&boxes.window));
        // focusWidget() names a widget only while one of the application's windows is active, so
        // the window is activated and waited for.
        boxes.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&boxes.window));
        select(boxes.box, Selection::CtrlA);
        typeKeys(boxes.box, typed);
        QTest::keyClick(boxes.box, Qt::Key_Tab);
        // The cast makes both outcomes a QWidget pointer, the type that focusWidget() returns.
        QCOMPARE(QApplication::focusWidget(), leaves ? static_cast<QWidget*>(boxes.next) : boxes.box);
        if (!leaves)
            QCOMPARE(boxes.box->currentSection(), QDateTimeEdit::MonthSection);
    }

    // Escape takes the typing back; Up and Down still step the section.
    void escapeTakesTheTypingBack()
    {
        TwoBoxes boxes(false, QDateTime(QDate(2027, 6, 20), QTime(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(&boxes.window));
        select(boxes.box, Selection::CtrlA);
        QTest::keyClicks(boxes.box, u"1985/04/1"_qs);
        // The date follows the typing key by key: "1985/04/1" already counts as the first of
        // April.
        QCOMPARE(boxes.box->date(), QDate(1985, 4, 1));
        QTest::keyClick(boxes.box, Qt::Key_Escape);
        // Escape goes back to the date from before the typing began, not just to the one before
        // the last key.
        QCOMPARE(boxes.box->date(), QDate(2027, 6, 20));
        QCOMPARE(textOf(boxes.box)->text(), u"2027/06/20"_qs);
        select(boxes.box, Selection::Day);
        QTest::keyClick(boxes.box, Qt::Key_Up);
        QCOMPARE(boxes.box->date(), QDate(2027, 6, 21));
    }

    // A day whose midnight the clocks skip is taken: the time moves to the first minute of that
    // day, and the rest of the typing (a time after it) is kept.
    void aDayWithoutMidnightIsTaken_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("typedTime"); // typed after the day; empty: none
        const struct
        {
            const char* name;
            const char* zone;
            QDate day;
        } zones[] = {
            {"Beirut", "Asia/Beirut", QDate(2024, 3, 31)},
            {"Cairo", "Africa/Cairo", QDate(2024, 4, 26)},
            {"Tehran", "Asia/Tehran", QDate(2021, 3, 22)},
            {"Amman", "Asia/Amman", QDate(2022, 2, 25)},
        };
        // Each zone gives three rows: the whole date, the whole date with a time, and the day
        // typed over its own section.
        for (const auto& z : zones) {
            QTest::addRow("%s, whole date", z.name) << QByteArray(z.zone) << z.day << int(Selection::CtrlA) << QString();
            QTest::addRow("%s, whole date and time", z.name)
                << QByteArray(z.zone) << z.day << int(Selection::CtrlA) << u" 10:15"_qs;
            QTest::addRow("%s, day section", z.name) << QByteArray(z.zone) << z.day << int(Selection::Day) << QString();
        }
    }
    void aDayWithoutMidnightIsTaken()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(int, selection);
        QFETCH(QString, typedTime);
        // The zone is set before any date-time or box is made, since local times are worked out in
        // the zone in force.
        ZoneScope scope(zone);
        // Guards the test itself: if the system's zone data had no gap on this day, the checks
        // below would pass without testing anything.
        QVERIFY2(!QDateTime(day, QTime(0, 0)).isValid(), "the day's midnight exists here: no gap to test");
        for (const bool withTime : {true, false}) {
            // The box starts at midnight of a day of the same month.
            const QDate start = day.addDays(day.day() > 1 ? -1 : 1);
            QWidget window;
            // The day box comes ready from namedDayBox, so setUpDateBox is called below for the
            // box with a time and not for this one.
            auto* box = withTime ? new QDateTimeEdit(QDateTime(start, QTime(0, 0)), &window)
                                 : namedDayBox(&window, "CmbDate", QDateTime(start, QTime(0, 0)));
            if (withTime)
                setUpDateBox(box, true);
            (new QVBoxLayout(&window))->addWidget(box);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            select(box, Selection(selection));
            const QString typed = Selection(selection) == Selection::Day ? day.toString(u"dd"_qs)
                                                                         : day.toString(u"yyyy/MM/dd"_qs);
            // A box without a time has no section for it, so the typed time is left out there and
            // the row tests the day again.
            QTest::keyClicks(box, withTime ? typed + typedTime : typed);
            QTest::keyClick(box, Qt::Key_Tab);
            // A box that simply kept 00:00 would now hold a time that does not exist, and its
            // date-time would be invalid.
            QVERIFY(box->dateTime().isValid());
            QCOMPARE(box->date(), day);
            if (withTime && !typedTime.isEmpty())
                QCOMPARE(box->time(), QTime(10, 15));
            else
                QCOMPARE(box->dateTime(), day.startOfDay());
        }
    }

    void calendarIsArabicWithoutWeekNumbers()
    {
        QDateEdit box(QDate(2026, 12, 26));
        setUpDateBox(&box, false);
        // calendarWidget() returns null unless the calendar popup is on, so this is checked before
        // the pointer is used.
        QVERIFY(box.calendarPopup());
        QCalendarWidget* calendar = box.calendarWidget();
        QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        QCOMPARE(calendar->locale().language(), QLocale::Arabic);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Saturday);
        // Latin digits in the navigation bar as in the cells.
        calendar->setCurrentPage(2026, 12);
        // Qt gives the year button this internal object name. The check that follows stops the
        // test if the button cannot be found by it.
        const auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        QVERIFY(year);
        QCOMPARE(year->text(), QStringLiteral("2026"));
        // The clinic's day off is Friday; Saturday and Sunday are working days.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            const QBrush text = calendar->weekdayTextFormat(Qt::DayOfWeek(day)).foreground();
            // A day without a colour of its own has a brush of style NoBrush, whose colour means
            // nothing, so the style is checked too. Qt paints Saturday and Sunday red by default,
            // which the set-up has to undo.
            const bool red = text.style() != Qt::NoBrush && text.color() == QColor(Qt::red);
            QVERIFY2(red == (day == Qt::Friday), qPrintable(QString::number(day)));
        }
    }

    void anEmptyBoxOpensItsCalendarOnToday()
    {
        QDateEdit box;
        setUpDateBox(&box, false);
        box.setMinimumDate(QDate(1899, 12, 30));
        box.setSpecialValueText(QStringLiteral(" "));
        box.setDate(QDate(1899, 12, 30));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // This box is a window of its own with no right-to-left layout set, so the drop-down arrow
        // is expected near the right edge, at half the height.
        const QPoint arrow(box.width() - 6, box.height() / 2);
        QTest::mouseClick(&box, Qt::LeftButton, {}, arrow); // opens the calendar
        QCalendarWidget* calendar = box.calendarWidget();
        // The popup may appear a little after the click, so its visibility is polled instead of
        // being read once.
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
        QCOMPARE(box.date(), QDate(1899, 12, 30)); // still empty until a day is chosen
        // A box with a date opens on its own month.
        QTest::keyClick(calendar, Qt::Key_Escape);
        // The calendar must be gone before the arrow is clicked again; with the popup still open,
        // the click could close it instead of opening it.
        QTRY_VERIFY(!calendar->isVisible());
        box.setDate(QDate(1985, 3, 15));
        QTest::mouseClick(&box, Qt::LeftButton, {}, arrow);
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), 1985);
        QCOMPARE(calendar->monthShown(), 3);
    }

    void dateTimeBoxShowsTheTime()
    {
        QDateTimeEdit box(QDateTime(QDate(2026, 3, 1), QTime(14, 30)));
        setUpDateBox(&box, true);
        // The time is shown in 24-hour form after the date, with a space between, which is also
        // how the tests above type it.
        QCOMPARE(box.findChild<QLineEdit*>()->text(), QStringLiteral("2026/03/01 14:30"));
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
