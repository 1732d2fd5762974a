#pragma once

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDateTimeEdit>

#include <QSet>

// The clinic's working days (Qt::DayOfWeek numbers): Saturday to Thursday; Friday is off.
QSet<int> clinicWorkingDays();

// Shows the days off of `workingDays` in red and every working day in the skin's text colour
// (Qt would mark the locale's weekend instead).
void markDaysOff(QCalendarWidget* calendar, const QSet<int>& workingDays = clinicWorkingDays());

// A calendar in Arabic (month and day names) that still shows Latin digits, starts the week on
// Saturday, marks Friday as the day off and shows no week numbers.
class ArabicCalendar final : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit ArabicCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

// Gives a date box the program's date format, the calendar pop-up and a left-to-right text, so
// that a date typed in the shown order is taken as typed even inside a right-to-left window.
// What is typed replaces the selection (the whole text, a section, or the blank of an empty box),
// a whole date typed over one section is taken whole, and a day whose midnight the clocks skip is
// taken at its first minute (see DateTyping).
void setUpDateBox(QDateTimeEdit* box, bool withTime);

// A day box (no time shown) named for the screen's code and tests, set up as above.
QDateTimeEdit* namedDayBox(QWidget* parent, const char* name, const QDateTime& value);
