#include "platform/dialogs/DateBox.h"

#include "platform/db/DisplayFormats.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTextCharFormat>

QSet<int> clinicWorkingDays()
{
    QSet<int> days;
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        if (day != Qt::Friday)
            days.insert(day);
    }
    return days;
}

void markDaysOff(QCalendarWidget* calendar, const QSet<int>& workingDays)
{
    QTextCharFormat off;
    off.setForeground(Qt::red);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), workingDays.contains(day) ? QTextCharFormat() : off);
}

ArabicCalendar::ArabicCalendar(QWidget* parent)
    : QCalendarWidget(parent)
{
    // Arabic month and day names with Latin digits (the year in the navigation bar too).
    setLocale(QLocale(QLocale::Arabic, QLocale::UnitedArabEmirates));
    setFirstDayOfWeek(Qt::Saturday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(true);
    markDaysOff(this); // after the locale, which brings its own weekend
}

// The cells are drawn here so that the day numbers are Latin digits whatever the locale, and the
// days off take their weekday colour.
void ArabicCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const bool selected = date == selectedDate();
    const bool otherMonth = date.month() != monthShown() || date.year() != yearShown();
    painter->save();
    painter->fillRect(rect, selected ? palette().highlight() : palette().base());
    QColor text = selected ? palette().highlightedText().color() : palette().text().color();
    if (!selected) {
        const QTextCharFormat weekday = weekdayTextFormat(Qt::DayOfWeek(date.dayOfWeek()));
        if (weekday.foreground().style() != Qt::NoBrush)
            text = weekday.foreground().color();
    }
    if (otherMonth)
        text = palette().color(QPalette::Disabled, QPalette::Text);
    if (date < minimumDate() || date > maximumDate())
        text = palette().color(QPalette::Disabled, QPalette::Text);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

namespace {
// A box moves on by itself once a section is full ("1985" -> the month). The separator that the
// user types next would then skip a second section; it is taken as already done.
class SeparatorAfterAdvance final : public QObject
{
public:
    explicit SeparatorAfterAdvance(QDateTimeEdit* box)
        : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        const bool separator = text.size() == 1 && QStringLiteral("/-.: ").contains(text.at(0));
        if (separator && m_lastWasDigit && m_box->currentSection() != m_sectionBeforeDigit) {
            m_lastWasDigit = false;
            return true;
        }
        m_lastWasDigit = text.size() == 1 && text.at(0).isDigit();
        m_sectionBeforeDigit = m_box->currentSection();
        return false;
    }

private:
    QDateTimeEdit* m_box;
    bool m_lastWasDigit = false;
    QDateTimeEdit::Section m_sectionBeforeDigit = QDateTimeEdit::NoSection;
};
} // namespace

namespace {
// A box that shows its empty value (its smallest date with a special text) holds no real date:
// its calendar opens on the current month rather than on that smallest date.
class EmptyBoxOpensOnToday final : public QObject
{
public:
    EmptyBoxOpensOnToday(QDateTimeEdit* box, QCalendarWidget* calendar)
        : QObject(calendar), m_box(box), m_calendar(calendar)
    {
        calendar->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_calendar && event->type() == QEvent::Show && !m_box->specialValueText().isEmpty()
            && m_box->date() == m_box->minimumDate()) {
            const QDate today = QDate::currentDate();
            m_calendar->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateTimeEdit* m_box;
    QCalendarWidget* m_calendar;
};
} // namespace

void setUpDateBox(QDateTimeEdit* box, bool withTime)
{
    // The sections are edited in the order they are shown. The direction is set before the
    // format: a box in a right-to-left window reverses the sections of a format set while it
    // is right-to-left, and then takes the keys in the other order.
    box->setLayoutDirection(Qt::LeftToRight);
    box->setDisplayFormat(withTime ? DisplayFormats::dayTime : DisplayFormats::day);
    new SeparatorAfterAdvance(box);
    box->setCalendarPopup(true);
    auto* calendar = new ArabicCalendar(box);
    calendar->setLayoutDirection(Qt::RightToLeft);
    box->setCalendarWidget(calendar);
    new EmptyBoxOpensOnToday(box, calendar);
}

QDateTimeEdit* namedDayBox(QWidget* parent, const char* name, const QDateTime& value)
{
    auto* box = new QDateTimeEdit(value, parent);
    box->setObjectName(QString::fromLatin1(name));
    setUpDateBox(box, false);
    return box;
}
