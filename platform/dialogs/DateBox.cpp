#include "platform/dialogs/DateBox.h"

#include "platform/db/DisplayFormats.h"
#include "platform/dialogs/DateTyping.h"

#include <QApplication>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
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
// Typing into a box goes through DateTyping rather than the box's own section editing: what is
// typed over a selection (the whole text, one section, or an empty box) replaces it, a whole date
// typed over one section is taken whole, and a day whose midnight the clocks skip is taken at its
// first minute instead of being refused. The box's value follows as soon as the typing makes a
// whole value; when the typing ends (Tab, Enter, a click, leaving the box) on what is no value,
// the box goes back to the value it had. Up, Down and the other keys keep their own meaning.
class TypedDateEntry final : public QObject
{
public:
    explicit TypedDateEntry(QDateTimeEdit* box)
        : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
        if (QLineEdit* edit = line())
            edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return watched == m_box && keyPressed(static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Hide:
            finish();
            return false;
        default:
            return false;
        }
    }

private:
    bool typing() const { return m_typing && m_typing->isTyping(); }
    QLineEdit* line() const { return m_box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly); }

    bool keyPressed(QKeyEvent* key)
    {
        switch (key->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return false;
        default:
            break;
        }
        const Qt::KeyboardModifiers commands =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
        const QString text = key->text();
        const bool character = commands == Qt::NoModifier && text.size() == 1
            && (text.at(0).isDigit() || DateTyping::isSeparator(text.at(0)));
        if (!typing() && !(character && text.at(0).isDigit() && begin()))
            return false;
        if (key->key() == Qt::Key_Backspace && commands == Qt::NoModifier) {
            m_typing->backspace();
            followTyping();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_typing->end();
            m_box->setDateTime(m_before);
            return true;
        }
        if (character) {
            if (m_typing->type(text.at(0)))
                followTyping();
            else
                QApplication::beep();
            return true;
        }
        finish();
        return false;
    }

    bool shownEmpty(const QLineEdit* edit) const
    {
        return !m_box->specialValueText().isEmpty() && edit->text() == m_box->specialValueText();
    }

    bool begin()
    {
        if (m_box->isReadOnly() || !m_box->isEnabled())
            return false;
        if (!m_typing || m_format != m_box->displayFormat()) {
            m_format = m_box->displayFormat();
            m_typing = DateTyping::forFormat(m_format);
        }
        QLineEdit* edit = line();
        if (!m_typing || !edit)
            return false;
        const QDateTime value = m_box->dateTime();
        const int last = int(m_typing->sections().size()) - 1;
        m_before = value;
        if (shownEmpty(edit)) {
            // Nothing to keep: what is not typed is the first of the month and midnight.
            QDateTime blank = value;
            blank.setDate(QDate(2000, 1, 1));
            blank.setTime(QTime(0, 0));
            m_typing->begin(0, last, blank);
            return true;
        }
        const QString text = edit->text();
        int first = -1;
        int final = -1;
        if (edit->hasSelectedText()) {
            const int start = edit->selectionStart();
            first = m_typing->sectionAt(text, value, start, true);
            final = m_typing->sectionAt(text, value, start + int(edit->selectedText().size()), false);
        } else {
            first = final = m_typing->sectionAt(text, value, edit->cursorPosition(), false);
        }
        if (first < 0 || final < 0)
            return false; // the box shows something else than its format
        m_typing->begin(first, final, value);
        return true;
    }

    bool takes(const QDateTime& value) const
    {
        return value.isValid() && value >= m_box->minimumDateTime() && value <= m_box->maximumDateTime();
    }

    // The box takes the value typed so far when it is one, and shows the typing.
    void followTyping()
    {
        const QDateTime value = m_typing->value();
        if (takes(value) && value != m_box->dateTime())
            m_box->setDateTime(value);
        QLineEdit* edit = line();
        int cursor = 0;
        const QString shown = m_typing->shownText(m_box->dateTime(), &cursor);
        const QSignalBlocker quiet(edit); // the box's own parsing stays out of it
        edit->setText(shown);
        edit->setCursorPosition(cursor);
    }

    void finish()
    {
        if (!typing())
            return;
        const QDateTime value = m_typing->value();
        const bool typedSomething = !m_typing->typed().isEmpty();
        const int lastSection = m_typing->lastTypedSection();
        m_typing->end();
        if (takes(value)) {
            m_box->setDateTime(value);
            // Tab goes on from where the typing ended: out of the box after its last section.
            if (lastSection >= 0)
                m_box->setCurrentSectionIndex(lastSection);
            return;
        }
        if (typedSomething)
            QApplication::beep();
        m_box->setDateTime(m_before);
    }

    QDateTimeEdit* m_box;
    std::optional<DateTyping> m_typing;
    QString m_format;
    QDateTime m_before;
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
    new TypedDateEntry(box);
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
