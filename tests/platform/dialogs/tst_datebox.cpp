/*
 * Prepares date boxes with setUpDateBox and checks how they take typing, what their calendar looks
 * like and where it opens. The second argument is false for the boxes with a date alone and true
 * for the one that shows a time. Tests that send key or mouse events first show the window and
 * wait until it is exposed.
 */
#include "platform/dialogs/DateBox.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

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
        QTest::newRow("short month") << QStringLiteral("1985/3/15");
        QTest::newRow("digits only") << QStringLiteral("19850315");
    }
    void typedDateIsTakenInRightToLeftWindow()
    {
        QFETCH(QString, typed);
        QWidget window;
        // Set on the window, from which both boxes inherit the direction.
        window.setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(&window);
        // Year, month and day all differ from the typed 1985/03/15, so a section that missed its
        // input shows in the result.
        auto* first = new QDateEdit(QDate(2026, 12, 26), &window);
        setUpDateBox(first, false);
        auto* second = new QDateEdit(QDate(2026, 12, 26), &window);
        setUpDateBox(second, false);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        first->setFocus();
        // Typing goes into the selected section, so it has to start at the year, the first one in
        // the display format.
        first->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(first, typed);
        // Leaving the box makes it take over what was typed.
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(first->date(), QDate(1985, 3, 15));
        QCOMPARE(second->date(), QDate(2026, 12, 26));
        QCOMPARE(first->displayFormat(), QStringLiteral("yyyy/MM/dd"));
    }

    void calendarIsArabicWithoutWeekNumbers()
    {
        QDateEdit box(QDate(2026, 12, 26));
        setUpDateBox(&box, false);
        QVERIFY(box.calendarPopup());
        QCalendarWidget* calendar = box.calendarWidget();
        QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        QCOMPARE(calendar->locale().language(), QLocale::Arabic);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Saturday);
        // Latin digits in the navigation bar as in the cells.
        calendar->setCurrentPage(2026, 12);
        // This is the name Qt gives its own year button inside the calendar; the check that
        // follows catches a Qt that names it differently.
        const auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        QVERIFY(year);
        QCOMPARE(year->text(), QStringLiteral("2026"));
        // The clinic's day off is Friday; Saturday and Sunday are working days.
        for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
            // A day without a colour of its own has a NoBrush foreground, whose colour says
            // nothing, so the style is tested first.
            const QBrush text = calendar->weekdayTextFormat(Qt::DayOfWeek(day)).foreground();
            const bool red = text.style() != Qt::NoBrush && text.color() == QColor(Qt::red);
            QVERIFY2(red == (day == Qt::Friday), qPrintable(QString::number(day)));
        }
    }

    void anEmptyBoxOpensItsCalendarOnToday()
    {
        QDateEdit box;
        setUpDateBox(&box, false);
        // QDateEdit shows the special text whenever its date equals the minimum, so 1899-12-30
        // stands for an empty box here.
        box.setMinimumDate(QDate(1899, 12, 30));
        box.setSpecialValueText(QStringLiteral(" "));
        box.setDate(QDate(1899, 12, 30));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // Six pixels in from the right edge at half height, where the drop-down arrow lies in a
        // left-to-right box.
        const QPoint arrow(box.width() - 6, box.height() / 2);
        QTest::mouseClick(&box, Qt::LeftButton, {}, arrow); // opens the calendar
        QCalendarWidget* calendar = box.calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
        QCOMPARE(box.date(), QDate(1899, 12, 30)); // still empty until a day is chosen
        // A box with a date opens on its own month.
        QTest::keyClick(calendar, Qt::Key_Escape);
        // The popup has to be gone before the next click, which might otherwise only close it.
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
        // The line edit inside the box holds the text as shown, here with a 24-hour time.
        QCOMPARE(box.findChild<QLineEdit*>()->text(), QStringLiteral("2026/03/01 14:30"));
    }
};

QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
