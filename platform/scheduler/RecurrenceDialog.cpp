/*
 * Builds the recurrence dialog and carries a pattern through it and back. The constructor creates
 * the controls and showPattern() fills them; from then on the controls themselves hold the pattern
 * being edited, and pattern() reads it from them afresh whenever it is needed. A change in a
 * control leads to updateControls(), which sets what is enabled and rewrites the summary, while
 * accept() decides whether the pattern may leave the dialog. editRecurrence() is the way in for
 * callers: it picks the starting pattern, shows the dialog through run() and puts the outcome into
 * the event in memory, leaving the saving to its caller.
 */
#include "platform/scheduler/RecurrenceDialog.h"

#include "platform/dialogs/DateBox.h"
#include "platform/dialogs/Prompter.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The static is built on first use, so setRunner() works at any moment of start-up. It is returned
// by reference because setRunner() assigns through it; while it holds no function, run() falls
// back to exec().
RecurrenceDialog::Runner& runner()
{
    static RecurrenceDialog::Runner instance;
    return instance;
}

// Indexed by Qt's day number less one: Monday is 1 and stands at 0, Sunday is 7 and stands at 6.
// This order has to match m_dayBoxes, not the order in which the boxes appear on screen.
const char* const kDayBoxNames[] = {"chkMon", "chkTue", "chkWed", "chkThu", "chkFri", "chkSat", "chkSun"};
} // namespace

// Replaces the runner for the whole program, not for one dialog; an empty function brings exec()
// back.
void RecurrenceDialog::setRunner(Runner runner_)
{
    runner() = std::move(runner_);
}

// The result is taken from outcome() and not from exec(), since OK and the removal both end in
// QDialog::accept() and would give the same return code. A runner that closes nothing leaves the
// outcome at Cancelled.
RecurrenceDialog::Outcome RecurrenceDialog::run(RecurrenceDialog& dialog)
{
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
    return dialog.outcome();
}

RecurrenceDialog::RecurrenceDialog(const RecurrenceInfo& pattern, const QDate& firstDay, bool isSeries,
                                   bool unreadable, QWidget* parent)
    : QDialog(parent)
    , m_firstDay(firstDay)
{
    setObjectName(QStringLiteral("frmRecurrence"));
    setWindowTitle(QStringLiteral("تكرار الموعد"));
    setModal(true);
    setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(this);

    if (unreadable) {
        auto* note = new QLabel(QStringLiteral("تعذّرت قراءة نمط التكرار المحفوظ لهذا الموعد؛ يحلّ محلّه ما تختاره هنا."), this);
        note->setObjectName(QStringLiteral("lblUnreadable"));
        note->setWordWrap(true);
        column->addWidget(note);
    }

    auto* repeat = new QGroupBox(QStringLiteral("نمط التكرار"), this);
    auto* grid = new QGridLayout(repeat);
    rbDaily = new QRadioButton(QStringLiteral("يومي"), repeat);
    rbDaily->setObjectName(QStringLiteral("rbDaily"));
    rbWeekly = new QRadioButton(QStringLiteral("أسبوعي"), repeat);
    rbWeekly->setObjectName(QStringLiteral("rbWeekly"));
    rbMonthly = new QRadioButton(QStringLiteral("شهري"), repeat);
    rbMonthly->setObjectName(QStringLiteral("rbMonthly"));
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(rbDaily);
    kinds->addWidget(rbWeekly);
    kinds->addWidget(rbMonthly);
    kinds->addStretch();
    grid->addLayout(kinds, 0, 0, 1, 2);

    spnEvery = new QSpinBox(repeat);
    spnEvery->setObjectName(QStringLiteral("spnEvery"));
    // The spin box clamps what it is given, so a pattern with an interval of 0 would show, and be
    // read back, as 1.
    spnEvery->setRange(1, RecurrenceInfo::kMaxInterval);
    lblEveryUnit = new QLabel(repeat);
    auto* every = new QHBoxLayout;
    every->addWidget(new QLabel(QStringLiteral("كل"), repeat));
    every->addWidget(spnEvery);
    every->addWidget(lblEveryUnit);
    every->addStretch();
    grid->addLayout(every, 1, 0, 1, 2);

    auto* days = new QHBoxLayout;
    // Two orders meet here: the loop's order is the one on screen, while the array and the object
    // names go by Qt's day number. Saturday, day 6, is stored at index 5 and named chkSat wherever
    // it is drawn.
    for (const int day : RecurrenceInfo::weekInClinicOrder()) {
        auto* box = new QCheckBox(RecurrenceInfo::weekdayName(day), repeat);
        box->setObjectName(QString::fromLatin1(kDayBoxNames[day - 1]));
        m_dayBoxes[day - 1] = box;
        days->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &RecurrenceDialog::updateControls);
    }
    days->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("في أيام"), repeat), 2, 0);
    grid->addLayout(days, 2, 1);

    spnDayOfMonth = new QSpinBox(repeat);
    spnDayOfMonth->setObjectName(QStringLiteral("spnDayOfMonth"));
    spnDayOfMonth->setRange(1, 31);
    auto* monthDay = new QHBoxLayout;
    monthDay->addWidget(spnDayOfMonth);
    monthDay->addWidget(new QLabel(QStringLiteral("من الشهر (أو آخر يوم فيه إن كان أقصر)"), repeat));
    monthDay->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("في اليوم"), repeat), 3, 0);
    grid->addLayout(monthDay, 3, 1);
    column->addWidget(repeat);

    auto* ending = new QGroupBox(QStringLiteral("نهاية التكرار"), this);
    auto* endGrid = new QGridLayout(ending);
    rbNoEnd = new QRadioButton(QStringLiteral("بلا نهاية"), ending);
    rbNoEnd->setObjectName(QStringLiteral("rbNoEnd"));
    rbEndAfter = new QRadioButton(QStringLiteral("بعد"), ending);
    rbEndAfter->setObjectName(QStringLiteral("rbEndAfter"));
    rbEndOn = new QRadioButton(QStringLiteral("في تاريخ"), ending);
    rbEndOn->setObjectName(QStringLiteral("rbEndOn"));
    spnCount = new QSpinBox(ending);
    spnCount->setObjectName(QStringLiteral("spnCount"));
    spnCount->setRange(1, RecurrenceInfo::kMaxCount);
    // A suggestion until a pattern with an end date replaces it in showPattern(). addMonths()
    // falls back to the last day of a shorter month, so a first day of 30 November suggests the
    // end of February. The noon time has no part in the pattern: pattern() reads the date alone.
    const QDate until = firstDay.isValid() ? firstDay.addMonths(3) : QDate::currentDate().addMonths(3);
    dteUntil = namedDayBox(ending, "dteUntil", QDateTime(until, QTime(12, 0)));
    endGrid->addWidget(rbNoEnd, 0, 0);
    endGrid->addWidget(rbEndAfter, 1, 0);
    auto* count = new QHBoxLayout;
    count->addWidget(spnCount);
    count->addWidget(new QLabel(QStringLiteral("مرات"), ending));
    count->addStretch();
    endGrid->addLayout(count, 1, 1);
    endGrid->addWidget(rbEndOn, 2, 0);
    endGrid->addWidget(dteUntil, 2, 1);
    column->addWidget(ending);

    // Each set of radio buttons is exclusive on its own, so choosing an ending does not disturb
    // the frequency. In such a group, unchecking the checked button has no effect; it goes off
    // when another one is checked.
    auto* kindGroup = new QButtonGroup(this);
    for (QRadioButton* b : {rbDaily, rbWeekly, rbMonthly})
        kindGroup->addButton(b);
    auto* endGroup = new QButtonGroup(this);
    for (QRadioButton* b : {rbNoEnd, rbEndAfter, rbEndOn})
        endGroup->addButton(b);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    column->addWidget(lblSummary);

    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("موافق"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("إلغاء"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnRemove = new QPushButton(QStringLiteral("إلغاء التكرار"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setToolTip(QStringLiteral("يبقى أول موعد من السلسلة وحده"));
    // editRecurrence() passes isSeries(), which is false for an unreadable pattern too. In that
    // case the button stays hidden: OK replaces the stored pattern and Cancel leaves it alone.
    btnRemove->setVisible(isSeries);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnRemove);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &RecurrenceDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRemove, &QPushButton::clicked, this, &RecurrenceDialog::removeRecurrence);

    // Has to come after the last control is created: the weekday boxes are already connected, so
    // ticking one here runs updateControls(), which touches the summary, the count and the end
    // date. The other controls are connected afterwards, and the closing updateControls() call
    // brings the display in line even if no box was toggled.
    showPattern(pattern);
    for (QRadioButton* b : {rbDaily, rbWeekly, rbMonthly, rbNoEnd, rbEndAfter, rbEndOn})
        connect(b, &QRadioButton::toggled, this, &RecurrenceDialog::updateControls);
    connect(spnEvery, &QSpinBox::valueChanged, this, &RecurrenceDialog::updateControls);
    connect(spnDayOfMonth, &QSpinBox::valueChanged, this, &RecurrenceDialog::updateControls);
    connect(spnCount, &QSpinBox::valueChanged, this, &RecurrenceDialog::updateControls);
    connect(dteUntil, &QDateTimeEdit::dateChanged, this, &RecurrenceDialog::updateControls);
    updateControls();
}

void RecurrenceDialog::showPattern(const RecurrenceInfo& pattern)
{
    using F = RecurrenceInfo::Frequency;
    using E = RecurrenceInfo::End;
    rbDaily->setChecked(pattern.frequency == F::Daily);
    rbWeekly->setChecked(pattern.frequency == F::Weekly);
    rbMonthly->setChecked(pattern.frequency == F::Monthly);
    spnEvery->setValue(pattern.interval);
    for (int day = 1; day <= 7; ++day)
        m_dayBoxes[day - 1]->setChecked(pattern.hasWeekday(day));
    spnDayOfMonth->setValue(pattern.dayOfMonth);
    rbNoEnd->setChecked(pattern.end == E::Never);
    rbEndAfter->setChecked(pattern.end == E::AfterCount);
    rbEndOn->setChecked(pattern.end == E::OnDate);
    spnCount->setValue(pattern.count);
    // For other endings the suggested date stays, ready for the user who switches to an end date.
    if (pattern.end == E::OnDate && pattern.until.isValid())
        dteUntil->setDate(pattern.until);
}

// Fields that do not belong to the chosen frequency or ending keep the defaults of a new
// RecurrenceInfo, so leftovers in disabled controls do not reach the stored text. With Monday
// ticked and then monthly chosen on day 15, dayOfMonth becomes 15 and the tick is ignored. Weekly
// and Never are what remains when neither of the other two buttons is checked.
RecurrenceInfo RecurrenceDialog::pattern() const
{
    using F = RecurrenceInfo::Frequency;
    using E = RecurrenceInfo::End;
    RecurrenceInfo info;
    info.frequency = rbDaily->isChecked() ? F::Daily : rbMonthly->isChecked() ? F::Monthly : F::Weekly;
    info.interval = spnEvery->value();
    if (info.frequency == F::Weekly) {
        for (int day = 1; day <= 7; ++day) {
            if (m_dayBoxes[day - 1]->isChecked())
                info.weekdays |= RecurrenceInfo::dayBit(day);
        }
    }
    if (info.frequency == F::Monthly)
        info.dayOfMonth = spnDayOfMonth->value();
    info.end = rbEndAfter->isChecked() ? E::AfterCount : rbEndOn->isChecked() ? E::OnDate : E::Never;
    if (info.end == E::AfterCount)
        info.count = spnCount->value();
    if (info.end == E::OnDate)
        info.until = dteUntil->date();
    return info;
}

// Works from the present state of the controls and not from the signal that called it, so it can
// run at any time and repeatedly. Disabled controls keep their values, which return when the user
// switches back. OK stays enabled on a faulty pattern; accept() does the refusing.
void RecurrenceDialog::updateControls()
{
    const bool weekly = rbWeekly->isChecked();
    const bool monthly = rbMonthly->isChecked();
    const int n = spnEvery->value();
    lblEveryUnit->setText(rbDaily->isChecked() ? (n == 1 ? QStringLiteral("يوم") : QStringLiteral("أيام"))
                          : monthly           ? (n == 1 ? QStringLiteral("شهر") : QStringLiteral("أشهر"))
                                              : (n == 1 ? QStringLiteral("أسبوع") : QStringLiteral("أسابيع")));
    for (QCheckBox* box : m_dayBoxes)
        box->setEnabled(weekly);
    spnDayOfMonth->setEnabled(monthly);
    spnCount->setEnabled(rbEndAfter->isChecked());
    dteUntil->setEnabled(rbEndOn->isChecked());
    const RecurrenceInfo info = pattern();
    lblSummary->setText(info.isValid() ? info.describe() : info.problem());
}

// Checks the pattern by itself first, then whether it has an occurrence at all from the first day
// on. For example, weekly on Mondays from a Tuesday and ending that Thursday has none. A refusal
// leaves the dialog open with its controls untouched and the outcome still Cancelled. Without a
// valid first day the second check is skipped; settleRange() in the storage makes the same test
// when a series is written.
void RecurrenceDialog::accept()
{
    const RecurrenceInfo info = pattern();
    QString problem = info.problem();
    if (problem.isEmpty() && m_firstDay.isValid()) {
        const QDate first = info.firstOnOrAfter(m_firstDay);
        if (!first.isValid() || !info.occurrenceDay(first, 0).isValid())
            problem = SchedulerDbStorage::noOccurrenceMessage();
    }
    if (!problem.isEmpty()) {
        Prompter::instance().error(this, problem);
        return;
    }
    m_outcome = Outcome::Accepted;
    QDialog::accept();
}

// Goes straight to QDialog::accept(), past the checks in accept(), because a pattern about to be
// dropped need not be valid.
void RecurrenceDialog::removeRecurrence()
{
    m_outcome = Outcome::Removed;
    QDialog::accept();
}

bool editRecurrence(SchedulerEvent& event, QWidget* parent)
{
    const QDate day = event.start.date();
    RecurrenceInfo initial;
    if (event.isSeries()) {
        initial = *event.recurrence;
    } else {
        // Both proposals follow the event's own day: an appointment on Wednesday the 14th starts
        // as weekly on Wednesday, and switching to monthly offers day 14. An event without a valid
        // date gets Saturday and day 1.
        initial = RecurrenceInfo::weekly(RecurrenceInfo::dayBit(day.isValid() ? day.dayOfWeek() : Qt::Saturday));
        initial.dayOfMonth = day.isValid() ? day.day() : 1;
    }
    RecurrenceDialog dialog(initial, day, event.isSeries(), event.recurrenceUnreadable(), parent);
    switch (RecurrenceDialog::run(dialog)) {
    case RecurrenceDialog::Outcome::Accepted:
        // The dialog is closed but still alive, so its controls can be read. setRecurrence() also
        // turns the event's type into Series; on Cancelled the event is left as it was.
        event.setRecurrence(dialog.pattern());
        return true;
    case RecurrenceDialog::Outcome::Removed:
        event.clearRecurrence();
        return true;
    case RecurrenceDialog::Outcome::Cancelled:
        break;
    }
    return false;
}
