#pragma once

#include <QDate>
#include <QVector>
#include <QWidget>

class QCalendarWidget;

// Months one under another (three rows by default): the first month's arrows page all of them;
// a click on a day in any month is announced.
class DateNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit DateNavigator(QWidget* parent = nullptr, int rows = 3);

    int rowCount() const { return m_months.size(); }
    QCalendarWidget* month(int row) const { return m_months.at(row); }
    // Shows the month of the day first and marks the day.
    void setDate(const QDate& day);
    QDate date() const { return m_date; }

signals:
    void dateClicked(const QDate& day);

private:
    void showFrom(int year, int month);

    QVector<QCalendarWidget*> m_months;
    QDate m_date;
};
