#pragma once

#include "platform/scheduler/Recurrence.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The small dialog that says how an appointment repeats: daily, weekly on chosen weekdays or
// monthly on a day, every n; ending never, after a number of times or on a day. For a series it
// also offers to stop the repetition. A pattern that cannot be stored is refused with a message.
class RecurrenceDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Cancelled, Accepted, Removed };

    // `firstDay`: the day the series starts from; `isSeries`: the appointment already repeats
    // (removing the pattern is offered); `unreadable`: its stored pattern could not be read.
    RecurrenceDialog(const RecurrenceInfo& pattern, const QDate& firstDay, bool isSeries, bool unreadable = false,
                     QWidget* parent = nullptr);

    QRadioButton* rbDaily = nullptr;
    QRadioButton* rbWeekly = nullptr;
    QRadioButton* rbMonthly = nullptr;
    QSpinBox* spnEvery = nullptr;
    QLabel* lblEveryUnit = nullptr;
    QSpinBox* spnDayOfMonth = nullptr;
    QRadioButton* rbNoEnd = nullptr;
    QRadioButton* rbEndAfter = nullptr;
    QRadioButton* rbEndOn = nullptr;
    QSpinBox* spnCount = nullptr;
    QDateTimeEdit* dteUntil = nullptr;
    QLabel* lblSummary = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRemove = nullptr;
    // The weekday boxes by Qt::DayOfWeek (object names chkSat ... chkFri).
    QCheckBox* dayBox(int dayOfWeek) const { return m_dayBoxes[dayOfWeek - 1]; }

    // The pattern the controls show.
    RecurrenceInfo pattern() const;
    Outcome outcome() const { return m_outcome; }

    void accept() override;
    void removeRecurrence();

    // How the dialog is shown (tests answer it without a modal loop); by default exec().
    using Runner = std::function<void(RecurrenceDialog& dialog)>;
    static void setRunner(Runner runner);
    static Outcome run(RecurrenceDialog& dialog);

private:
    void showPattern(const RecurrenceInfo& pattern);
    void updateControls();

    QDate m_firstDay;
    QCheckBox* m_dayBoxes[7] = {};
    Outcome m_outcome = Outcome::Cancelled;
};

// Opens the dialog for the event: a series shows its pattern, any other appointment starts as a
// weekly series on its own weekday. True when the event's pattern was set or removed.
bool editRecurrence(SchedulerEvent& event, QWidget* parent);
