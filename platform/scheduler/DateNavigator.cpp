#include "platform/scheduler/DateNavigator.h"

#include "platform/dialogs/DateBox.h"

#include <QCalendarWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

DateNavigator::DateNavigator(QWidget* parent, int rows)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DateNavigator"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (int i = 0; i < qMax(1, rows); ++i) {
        auto* calendar = new ArabicCalendar(this); // Arabic names, Latin digits, Friday off
        calendar->setObjectName(QStringLiteral("DateNavigatorMonth%1").arg(i + 1));
        calendar->setGridVisible(false);
        // Only the first month pages; the others follow it.
        calendar->setNavigationBarVisible(true);
        if (i > 0) {
            for (QWidget* child : calendar->findChildren<QWidget*>(QStringLiteral("qt_calendar_prevmonth")))
                child->hide();
            for (QWidget* child : calendar->findChildren<QWidget*>(QStringLiteral("qt_calendar_nextmonth")))
                child->hide();
        }
        connect(calendar, &QCalendarWidget::clicked, this, [this](const QDate& day) {
            setDate(day);
            emit dateClicked(day);
        });
        column->addWidget(calendar);
        m_months.append(calendar);
    }
    connect(m_months.first(), &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { showFrom(year, month); });
    column->addStretch();
    setDate(QDate::currentDate());
}

void DateNavigator::showFrom(int year, int month)
{
    QDate first(year, month, 1);
    for (int i = 0; i < m_months.size(); ++i) {
        const QDate shown = first.addMonths(i);
        const QSignalBlocker block(m_months.at(i));
        m_months.at(i)->setCurrentPage(shown.year(), shown.month());
        // Only the month of the chosen day marks it; the others must select some day of their
        // own, which they show unmarked.
        const bool holdsDate = m_date.isValid() && m_date.year() == shown.year() && m_date.month() == shown.month();
        m_months.at(i)->setSelectedDate(holdsDate ? m_date : QDate(shown.year(), shown.month(), 1));
        // Only these two roles are set, so the months follow the skin in all others.
        QPalette colours;
        if (!holdsDate) {
            colours.setColor(QPalette::Highlight, palette().color(QPalette::Base));
            colours.setColor(QPalette::HighlightedText, palette().color(QPalette::Text));
        }
        m_months.at(i)->setPalette(colours);
    }
}

void DateNavigator::setDate(const QDate& day)
{
    if (!day.isValid())
        return;
    m_date = day;
    // Keep the months in view when the day is already shown.
    const QDate firstShown(m_months.first()->yearShown(), m_months.first()->monthShown(), 1);
    const QDate lastShown = firstShown.addMonths(m_months.size());
    if (day >= firstShown && day < lastShown)
        showFrom(firstShown.year(), firstShown.month());
    else
        showFrom(day.year(), day.month());
}
