/*
 * Draws a day calendar and turns mouse, keyboard and menu input into changes of stored
 * appointments. The storage reads the rows of the shown days, syncEvents hands its shown events to
 * the layout, and hit testing and painting both work from that layout's boxes. An edit runs the
 * other way: a gesture builds a changed copy of an event, scopeOf settles whether it concerns one
 * row, one occurrence or the series, and the storage writes it. The selection is held as a key
 * rather than an index, so it survives a re-read of the range. Failures are reported to the user,
 * after which the view goes back to what the storage holds.
 */
#include "platform/scheduler/SchedulerView.h"

#include "platform/db/DbError.h"
#include "platform/dialogs/Prompter.h"
#include "platform/scheduler/RecurrenceDialog.h"
#include "platform/scheduler/SchedulerStorage.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kMinutesPerDay = 24 * 60;

// Seconds are dropped. An invalid time gives -61, because Qt answers -1 for both its hour and its
// minute, so callers clamp the result where such a time can reach them.
int minutesOf(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

// The minute of the day an event starts at, and its length in minutes.
int startMinute(const SchedulerEvent& event)
{
    return minutesOf(event.start.time());
}

// A finish before the start counts as length 0, and leftover seconds are cut off: 09:00:00 to
// 09:30:59 is 30.
int lengthMinutes(const SchedulerEvent& event)
{
    return int(qMax<qint64>(0, event.start.secsTo(event.finish) / 60));
}

// The date is not part of the text, so an event that ends at the following midnight shows 00:00 as
// its finish.
QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// The minute of the day an edge stands at after a drag: it moves only when it crosses a slot
// boundary, to the last boundary it crossed, never beyond the point where it was let go.
int edgeAfterDrag(int edge, double moved, int slot)
{
    // With slots of 30, an edge at 615 pulled down by 20 reaches 635 and lands on 630. Pulled down
    // by 10 it reaches 625, whose boundary 600 lies behind the edge, so it stays at 615.
    const double reached = edge + moved;
    if (moved > 0) {
        const int boundary = int(std::floor(reached / slot)) * slot;
        return boundary > edge ? boundary : edge;
    }
    // Upwards the rounding is reversed: 615 moved by -20 reaches 595 and rounds up to 600. An edge
    // on 600 moved by -10 also rounds up to 600 and therefore stays.
    if (moved < 0) {
        const int boundary = int(std::ceil(reached / slot)) * slot;
        return boundary < edge ? boundary : edge;
    }
    return edge;
}

// The question asked before an occurrence of a series is changed.
QString scopeQuestion(const QString& action)
{
    // The text spells out what yes, no and cancel mean, and scopeOf maps the answers in the same
    // way; a change to one needs the same change in the other.
    return QStringLiteral("هذا الموعد من سلسلة مواعيد متكررة. هل تريد %1 هذا الموعد وحده؟\n"
                          "نعم: هذا الموعد وحده\nلا: كل مواعيد السلسلة\nإلغاء: بلا تغيير")
        .arg(action);
}

// Start and finish are left out on purpose: editAndStore compares them itself beside this call.
bool sameText(const SchedulerEvent& a, const SchedulerEvent& b)
{
    return a.caption == b.caption && a.location == b.location && a.message == b.message
           && a.customFields == b.customFields && a.recurrenceText == b.recurrenceText && a.type == b.type;
}

// Box fill and text are fixed colours and not palette ones, so the dark text keeps its contrast
// when the rest of the view follows a dark palette.
const QColor kEventFill(222, 235, 252);
const QColor kEventBorder(86, 124, 184);
const QColor kEventText(20, 20, 20);
} // namespace

SchedulerView::SchedulerView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Scheduler"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and the resize cursor over
    // an event's edge would not appear.
    setMouseTracking(true);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("SchedulerScrollBar"));
    // The bar's value is the layout's scroll offset in pixels. This is the path for scrolling by
    // the user; updateScrollBar goes the other way with the bar's signals blocked.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        m_layout.setScrollOffset(value);
        update();
    });
    // The default way to ask for a pattern. createEventAt calls it for a recurring event and
    // creates nothing when it returns false.
    m_recurrenceEditor = [this](SchedulerEvent& event) { return editRecurrence(event, this); };
    DayViewOptions options;
    options.rightToLeft = layoutDirection() == Qt::RightToLeft;
    m_layout.setRowHeight(rowHeightFor(options.slotMinutes));
    // One line of text plus 4 pixels, so even a very short event can show its name. Its box may
    // then be taller than its time, which the resize code in updateDrag allows for.
    m_layout.setMinimumEventHeight(fontMetrics().height() + 4);
    m_layout.setOptions(options);
    placeChildren();
}

SchedulerView::~SchedulerView() = default;

int SchedulerView::rowHeightFor(int slotMinutes)
{
    // Long slots get taller rows so that a short appointment still has a readable line.
    if (slotMinutes >= 60)
        return 72;
    // Slots of 60 and 30 minutes both come to 72 pixels an hour. Shorter slots stretch the hour
    // instead: 15 minutes gives 96 pixels and 10 minutes gives 144.
    if (slotMinutes >= 30)
        return 36;
    return 24;
}

// Arabic puts the counted noun in the plural after 10 but in the singular after 15, 30 and 60, the
// other lengths on the menu.
QString SchedulerView::slotCaption(int minutes)
{
    return minutes == 10 ? QStringLiteral("10 دقائق") : QStringLiteral("%1 دقيقة").arg(minutes);
}

void SchedulerView::setStorage(SchedulerDbStorage* storage)
{
    // The old storage is disconnected first, or its later changes would still call syncEvents
    // here.
    if (m_storage)
        disconnect(m_storage, nullptr, this, nullptr);
    m_storage = storage;
    if (m_storage) {
        connect(m_storage, &SchedulerDbStorage::eventsChanged, this, &SchedulerView::syncEvents);
        // A storage may be destroyed before the view. The layout is emptied and the selection
        // dropped, so nothing of the gone storage is drawn or can be picked.
        connect(m_storage, &QObject::destroyed, this, [this] {
            m_layout.setEvents({});
            m_selectedKey.clear();
            update();
        });
    }
    // This also runs for a null storage; reloadRange then skips the reading and just empties the
    // layout.
    reloadRange();
}

void SchedulerView::setResources(const SchedulerResources& resources)
{
    // Nothing is read again here, since the storage loads by days and not by resource.
    m_layout.setResources(resources);
    updateScrollBar();
    update();
}

void SchedulerView::applyOptions(DayViewOptions options)
{
    // Compared before setOptions below replaces the old values; afterwards the two would be equal
    // and new days would not be read.
    const bool daysChanged =
        options.firstDay != m_layout.options().firstDay || options.dayCount != m_layout.options().dayCount;
    // Keep the same time at the top when the rows change.
    const int topMinute = m_layout.minuteAtY(m_layout.gridTop());
    m_layout.setRowHeight(rowHeightFor(options.slotMinutes));
    m_layout.setOptions(options);
    // yOfMinute gives a position on the widget with the scrolling already taken off, so the
    // current offset is added back. With the grid top at 60, an offset of 100 and the minute now
    // at y 160, the new offset is 160 - 60 + 100 = 200, which puts that minute at the top.
    m_layout.setScrollOffset(m_layout.yOfMinute(topMinute) - m_layout.gridTop() + m_layout.scrollOffset());
    updateScrollBar();
    // Slot length and working hours change only how the loaded rows are laid out, so they cost no
    // database read.
    if (daysChanged)
        reloadRange();
    update();
}

void SchedulerView::setFirstDay(const QDate& day)
{
    DayViewOptions options = m_layout.options();
    options.firstDay = day;
    applyOptions(options);
}

void SchedulerView::setDayCount(int days)
{
    DayViewOptions options = m_layout.options();
    // At least one day is kept, as the range to read and the columns are both built from this
    // count.
    options.dayCount = qMax(1, days);
    applyOptions(options);
}

void SchedulerView::setSlotMinutes(int minutes)
{
    // Zero or less is refused because the slot length is a divisor in the drag code. An unchanged
    // value returns early, so slotMinutesChanged is sent for real changes only.
    if (minutes < 1 || minutes == slotMinutes())
        return;
    DayViewOptions options = m_layout.options();
    options.slotMinutes = minutes;
    applyOptions(options);
    emit slotMinutesChanged(minutes);
}

void SchedulerView::setWorkingHours(const QTime& start, const QTime& finish)
{
    DayViewOptions options = m_layout.options();
    // An invalid time is stored as midnight, so the options hold valid times whatever the caller
    // passes.
    options.workStart = start.isValid() ? start : QTime(0, 0);
    options.workFinish = finish.isValid() ? finish : QTime(0, 0);
    applyOptions(options);
}

void SchedulerView::setWorkingHoursOnly(bool on)
{
    DayViewOptions options = m_layout.options();
    options.workingHoursOnly = on;
    applyOptions(options);
}

void SchedulerView::scrollToTime(const QTime& time)
{
    // A time before the first row, as can happen when only working hours are shown, scrolls to the
    // first row.
    const int minute = qMax(m_layout.firstMinute(), minutesOf(time));
    m_layout.setScrollOffset(m_layout.yOfMinute(minute) - m_layout.gridTop() + m_layout.scrollOffset());
    updateScrollBar();
    update();
}

void SchedulerView::reloadRange()
{
    if (!m_storage) {
        syncEvents();
        return;
    }
    const QDate first = m_layout.options().firstDay;
    try {
        // The range is half open, from midnight of the first day to midnight after the last one.
        // Seven days from the 4th run up to the 11th at 00:00, and the 11th itself is not part of
        // it.
        m_storage->load(QDateTime(first, QTime(0, 0)), QDateTime(first.addDays(m_layout.options().dayCount), QTime(0, 0)));
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    // Called after a failed read too, so the layout matches whatever the storage still holds.
    syncEvents();
}

void SchedulerView::refresh()
{
    reloadRange();
}

void SchedulerView::syncEvents()
{
    // The layout takes the list in the storage's order, which lets an index from shownIndexOf be
    // used on m_layout.events(). Sorting or filtering the list here would make selectedEvent
    // return the wrong event.
    m_layout.setEvents(m_storage ? m_storage->shownEvents() : SchedulerEvents());
    // An event that was deleted, or is outside the days now loaded, loses its selection, so the
    // Delete key cannot act on something that is not shown.
    if (!m_selectedKey.isEmpty() && eventIndexOf(m_selectedKey) < 0)
        m_selectedKey.clear();
    update();
}

int SchedulerView::eventIndexOf(const QString& key) const
{
    return m_storage ? m_storage->shownIndexOf(key) : -1;
}

const SchedulerEvent* SchedulerView::selectedEvent() const
{
    const int i = eventIndexOf(m_selectedKey);
    // The pointer leads into the layout's own list and is good only until the next setEvents; a
    // caller that opens a dialog or writes must copy the event first. The upper bound covers a
    // storage that has rebuilt its list before the layout received it.
    return i < 0 || i >= m_layout.events().size() ? nullptr : &m_layout.events().at(i);
}

QVariant SchedulerView::selectedEventId() const
{
    const SchedulerEvent* e = selectedEvent();
    if (!e)
        return {};
    // An occurrence that was not changed alone has no row, so the id of its series stands in for
    // it.
    return e->isStored() ? e->id : e->seriesId;
}

void SchedulerView::selectEvent(const QVariant& id)
{
    // A stored row's key is the text of its id. A null id becomes an empty key, which clears the
    // selection.
    selectKey(id.isNull() ? QString() : id.toString());
}

void SchedulerView::selectKey(const QString& key)
{
    // A key that is not shown clears the selection instead of being kept for later.
    m_selectedKey = eventIndexOf(key) >= 0 ? key : QString();
    update();
}

void SchedulerView::placeChildren()
{
    const int barWidth = m_scrollBar->sizeHint().width();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The bar stands on the left in a right-to-left layout, and m_origin moves the layout's zero
    // point past it. With a bar of 16 in a widget of 800, the layout is 784 wide and starts at x
    // 16.
    m_scrollBar->setGeometry(rtl ? 0 : width() - barWidth, 0, barWidth, height());
    m_origin = QPoint(rtl ? barWidth : 0, 0);
    m_layout.setSize(QSize(qMax(0, width() - barWidth), height()));
    updateScrollBar();
}

void SchedulerView::updateScrollBar()
{
    // Setting a new range can change the bar's value, and valueChanged would write that value back
    // into the layout before the bar is fully set. With signals blocked the bar simply follows the
    // layout.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setRange(0, m_layout.maxScrollOffset());
    m_scrollBar->setPageStep(qMax(1, m_layout.visibleGridHeight()));
    m_scrollBar->setSingleStep(m_layout.rowHeight());
    m_scrollBar->setValue(m_layout.scrollOffset());
}

void SchedulerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void SchedulerView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_layout.setMinimumEventHeight(fontMetrics().height() + 4);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // Direction is part of the layout options as well as of the widget: the columns are
        // mirrored there, while the bar and the origin are moved by placeChildren.
        DayViewOptions options = m_layout.options();
        options.rightToLeft = layoutDirection() == Qt::RightToLeft;
        m_layout.setOptions(options);
        placeChildren();
        update();
    }
}

bool SchedulerView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A short event may show only its name: the tip gives the name and both times.
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip's position is in widget coordinates and has to be converted, as for mouse
        // events, or hits would be off by the bar's width when the bar is on the left.
        const DayViewLayout::Hit hit = m_layout.hitTest(toLayout(help->pos()));
        if (hit.eventIndex >= 0) {
            const SchedulerEvent& e = m_layout.events().at(hit.eventIndex);
            // The characters U+2066 and U+2069 wrap the times in a left-to-right isolate; without
            // them the start and finish could change places inside Arabic text. An occurrence with
            // no pattern of its own is one that was changed alone, and the tip says so.
            QString tip = e.caption;
            if (!e.isAllDay())
                tip += QLatin1Char('\n') + QStringLiteral("\u2066") + timeText(e.start) + QStringLiteral(" - ")
                       + timeText(e.finish) + QStringLiteral("\u2069");
            // A series says how it repeats; a pattern that cannot be read says so.
            if (e.isOccurrence() && e.recurrence)
                tip += QLatin1Char('\n') + e.recurrence->describe();
            else if (e.isOccurrence())
                tip += QLatin1Char('\n') + QStringLiteral("موعد من سلسلة متكررة، عُدّل وحده");
            else if (e.recurrenceUnreadable())
                tip += QLatin1Char('\n') + QStringLiteral("تعذّرت قراءة نمط تكرار هذا الموعد");
            QToolTip::showText(help->globalPos(), tip, this);
        } else {
            // Hides a tip left over from an event once the pointer rests on an empty place.
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void SchedulerView::showError(const QString& text)
{
    Prompter::instance().error(this, text);
}

// Editing ---------------------------------------------------------------------------------------

SchedulerView::Scope SchedulerView::scopeOf(const SchedulerEvent& event, Change change)
{
    // Decides what a change applies to, asking the user only when there is a choice. Ordinary
    // events go straight through as a single row.
    if (!event.isOccurrence())
        return Scope::Row;
    // This check also guards the callers: Scope::Series is returned only after seriesOf has found
    // the row, and editAndStore dereferences that row without testing it.
    if (!m_storage || !m_storage->seriesOf(event))
        return Scope::Occurrence; // its series is not read: the occurrence alone
    const QString action = change == Change::Move   ? QStringLiteral("تغيير وقت")
                           : change == Change::Edit ? QStringLiteral("تعديل")
                                                    : QStringLiteral("حذف");
    // Cancel leaves the switch and reaches the last return, so the callers change nothing.
    switch (Prompter::instance().question(this, scopeQuestion(action), {}, true)) {
    case Prompter::Answer::Yes:
        return Scope::Occurrence;
    case Prompter::Answer::No:
        return Scope::Series;
    case Prompter::Answer::Cancel:
        break;
    }
    return Scope::Cancel;
}

void SchedulerView::confirmPatternChange(const SchedulerEvent& before, SchedulerEvent& edited)
{
    // The question is needed only when the pattern text differs and the series has changed or
    // deleted occurrences to lose; updateEvent drops those when the pattern changes.
    if (!before.isSeries() || edited.recurrenceText == before.recurrenceText || !m_storage
        || !m_storage->hasExceptions(before.id))
        return;
    const QString text = QStringLiteral("تغيير نمط التكرار أو إيقافه يلغي ما عُدّل أو حُذف من مواعيد هذه السلسلة كلٌّ على "
                                        "حدة. هل تريد المتابعة؟");
    if (Prompter::instance().question(this, text) == Prompter::Answer::Yes)
        return;
    // Any answer but yes puts back pattern, text and type together, since they describe the same
    // thing and must agree. The other edits, such as a new caption, stay and are still stored.
    edited.recurrence = before.recurrence;
    edited.recurrenceText = before.recurrenceText;
    edited.type = before.type;
}

bool SchedulerView::editAndStore(SchedulerEvent& event, bool isNew)
{
    if (!m_storage)
        return false;
    // A new event has no scope to ask about and nothing to compare with. The hook may change the
    // event or refuse it; when no hook is set, the event is stored as it came.
    if (isNew) {
        if (m_beforeEditing && !m_beforeEditing(event, true))
            return false;
        try {
            m_storage->insertEvent(event);
            // The key can be taken only now, because the insert writes the new id back into the
            // event.
            m_selectedKey = event.key();
            emit eventStored(event.id);
            return true;
        } catch (const std::exception& e) {
            showError(errorMessage(e));
            syncEvents();
            return false;
        }
    }
    // Asked before the editor opens, as the answer decides whether the editor gets the occurrence
    // or the series row.
    const Scope scope = scopeOf(event, Change::Edit);
    if (scope == Scope::Cancel)
        return false;
    if (scope == Scope::Series)
        event = *m_storage->seriesOf(event);
    // Taken after the possible switch to the series row, so later comparisons are against what the
    // editor was really given.
    const SchedulerEvent before = event;
    if (m_beforeEditing && !m_beforeEditing(event, false))
        return false;
    try {
        QVariant stored;
        if (scope == Scope::Occurrence) {
            // Opening an occurrence and closing it unchanged makes no row of it.
            if (sameText(event, before) && event.start == before.start && event.finish == before.finish)
                return true;
            stored = m_storage->changeOccurrence(event);
            // The occurrence now has a row of its own, and with it a new key; the old one would no
            // longer find it.
            m_selectedKey = stored.toString();
        } else {
            // Has to come before the update, because it may put the old pattern back into the
            // event that is about to be written.
            confirmPatternChange(before, event);
            m_storage->updateEvent(event);
            stored = event.id;
            m_selectedKey = event.key();
        }
        emit eventStored(stored);
        return true;
    } catch (const std::exception& e) {
        showError(errorMessage(e));
        // A refused write can mean the row was changed elsewhere and has been read again, so the
        // view takes over the storage's present state.
        syncEvents();
        return false;
    }
}

// Returns the id of the stored row, or an invalid value when the column does not exist, the user
// gave up or the insert failed.
QVariant SchedulerView::createEventAt(int column, int minute, int minutes, NewKind kind)
{
    if (column < 0 || column >= m_layout.columnCount())
        return {};
    SchedulerEvent event;
    const QDate day = m_layout.dateOfColumn(column);
    if (kind == NewKind::AllDay) {
        event.start = DayViewLayout::timeOn(day, 0);
        event.finish = DayViewLayout::timeOn(day, kMinutesPerDay);
    } else {
        // The start is held within the day and the length is cut at midnight: 30 minutes from
        // 23:45 (minute 1425) become min(30, 1440 - 1425) = 15.
        minute = qBound(0, minute, kMinutesPerDay - 1);
        minutes = qMax(1, minutes);
        event.start = DayViewLayout::timeOn(day, minute);
        // Real minutes from the start: the same length on the days the clocks move.
        event.finish = WallClock::storableFinish(event.start, qint64(qMin(minutes, kMinutesPerDay - minute)) * 60);
    }
    event.resourceId = m_layout.resourceIdOfColumn(column);
    // The pattern is asked for before the event reaches the general editor. Without a pattern
    // editor, or when it is cancelled, nothing is created.
    if (kind == NewKind::Recurring && (!m_recurrenceEditor || !m_recurrenceEditor(event)))
        return {};
    if (!editAndStore(event, true))
        return {};
    // The marked slots are cleared only on success; after a cancel or an error they stay marked,
    // so the user can try again with the same range.
    m_selColumn = -1;
    update();
    return event.id;
}

void SchedulerView::deleteSelected()
{
    const SchedulerEvent* selected = selectedEvent();
    if (!selected || !m_storage)
        return;
    // A copy, because the dialogs and the deletion below can replace the list that the selected
    // pointer leads into.
    const SchedulerEvent event = *selected;
    const Scope scope = scopeOf(event, Change::Delete);
    if (scope == Scope::Cancel)
        return;
    const QString question = scope == Scope::Series ? QStringLiteral("هل تريد حذف كل مواعيد هذه السلسلة؟")
                                                    : QStringLiteral("هل تريد حذف هذا الموعد؟");
    // This confirmation comes on top of the scope question, so an occurrence of a loaded series is
    // asked about twice: first how much to delete, then whether to.
    if (Prompter::instance().confirmDestructive(this, question) != Prompter::Answer::Yes)
        return;
    m_selectedKey.clear();
    try {
        switch (scope) {
        case Scope::Row:
            m_storage->removeEvent(event.id);
            emit eventRemoved(event.id);
            break;
        case Scope::Occurrence:
            m_storage->removeOccurrence(event);
            // Listeners get the id of the occurrence's own row if it had one, else that of the
            // series it was taken from.
            emit eventRemoved(event.isStored() ? event.id : event.seriesId);
            break;
        case Scope::Series:
            m_storage->removeEvent(event.seriesId);
            emit eventRemoved(event.seriesId);
            break;
        case Scope::Cancel:
            break;
        }
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    // Runs after a failure as well, so an event that turned out to be gone or changed elsewhere is
    // not left on screen in its old form.
    syncEvents();
}

// Builds the menu without showing it. The parent owns it; contextMenuEvent also has it deleted
// when it closes.
QMenu* SchedulerView::makeTimeRulerMenu(int column, int minute, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("TimeRulerPopupMenu"));
    menu->setLayoutDirection(layoutDirection());
    const int slot = slotMinutes();
    // This helper may capture by reference, as it is used only inside this method. The triggered
    // handler runs later, when these locals are gone, and so it holds copies.
    const auto addNew = [&](const char* name, const QString& caption, NewKind kind) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setEnabled(column >= 0);
        connect(action, &QAction::triggered, this, [this, column, minute, slot, kind] {
            int from = minute;
            int length = slot;
            // A click inside the marked slots means all of them. With 09:00 to 10:30 marked (540
            // to 630) and a click at 570, the event starts at 540 and lasts 90 minutes. A click
            // elsewhere gives one slot from the clicked minute.
            if (m_selColumn == column && m_selTo > m_selFrom && minute >= m_selFrom && minute < m_selTo) {
                from = m_selFrom;
                length = m_selTo - m_selFrom;
            }
            createEventAt(column, from, length, kind);
        });
    };
    addNew("actNewEvent", QStringLiteral("موعد جديد"), NewKind::Ordinary);
    addNew("actNewAllDayEvent", QStringLiteral("موعد جديد لكامل اليوم"), NewKind::AllDay);
    addNew("actNewRecurringEvent", QStringLiteral("موعد متكرر جديد"), NewKind::Recurring);
    menu->addSeparator();
    auto* group = new QActionGroup(menu);
    for (int minutes : {60, 30, 15, 10}) {
        QAction* action = menu->addAction(slotCaption(minutes));
        action->setObjectName(QStringLiteral("actSlot%1").arg(minutes));
        action->setCheckable(true);
        // The group lets one entry be checked at a time. When the slot length is none of the four,
        // no entry is checked.
        action->setChecked(minutes == slot);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, minutes] { setSlotMinutes(minutes); });
    }
    return menu;
}

// Mouse and keys ------------------------------------------------------------------------------

void SchedulerView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Other buttons leave selection and marked slots alone, which the context menu relies on to
    // offer the marked range.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = toLayout(event->position().toPoint());
    const DayViewLayout::Hit hit = m_layout.hitTest(point);
    m_pressPoint = point;
    // A press counts as a click until the pointer has moved far enough; mouseMoveEvent sets this
    // flag.
    m_dragMoved = false;
    m_drag = Drag::None;
    m_pressColumn = hit.column;
    switch (hit.kind) {
    case DayViewLayout::Hit::EventBody:
    case DayViewLayout::Hit::EventTopEdge:
    case DayViewLayout::Hit::EventBottomEdge: {
        const SchedulerEvent e = m_layout.events().at(hit.eventIndex);
        m_selectedKey = e.key();
        m_selColumn = -1;
        // Two copies are kept: m_dragOriginal stays as it was pressed, and m_dragEvent is what the
        // drag turns it into. The layout's event is not touched, so dropping the drag needs no
        // undo.
        m_dragOriginal = e;
        m_dragEvent = e;
        m_pressMinute = m_layout.minuteAtY(point.y());
        if (hit.kind == DayViewLayout::Hit::EventTopEdge)
            m_drag = Drag::ResizeStart;
        else if (hit.kind == DayViewLayout::Hit::EventBottomEdge)
            m_drag = Drag::ResizeFinish;
        else if (!e.isAllDay())
            m_drag = Drag::Move;
        // The body of an all-day event starts no drag: it is selected and m_drag stays None.
        break;
    }
    case DayViewLayout::Hit::Cell:
        m_selectedKey.clear();
        m_drag = Drag::Create;
        m_pressMinute = m_layout.minuteAtY(point.y());
        m_selColumn = hit.column;
        m_selFrom = m_pressMinute;
        // The pressed slot is marked at once, so a plain click also leaves a range for the menu to
        // use.
        m_selTo = m_pressMinute + slotMinutes();
        break;
    default:
        m_selectedKey.clear();
        m_selColumn = -1;
        break;
    }
    update();
}

void SchedulerView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = toLayout(event->position().toPoint());
    // With no drag in progress the move only picks the cursor, showing the resize arrows over the
    // edges that can be pulled.
    if (m_drag == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        const DayViewLayout::Hit hit = m_layout.hitTest(point);
        if (hit.kind == DayViewLayout::Hit::EventTopEdge || hit.kind == DayViewLayout::Hit::EventBottomEdge)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    // The distance is tested only until it is first exceeded. After that every move counts, so the
    // user can drag back to the starting point.
    if (!m_dragMoved && (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragMoved = true;
    updateDrag(point);
    update();
}

// Each call works out the result anew from the values saved at the press, not from the previous
// move, so rounding does not build up during a long drag.
void SchedulerView::updateDrag(const QPoint& point)
{
    const int slot = slotMinutes();
    switch (m_drag) {
    case Drag::Create: {
        const int column = m_pressColumn;
        const int minute = m_layout.minuteAtY(point.y());
        m_selColumn = column;
        // The pressed slot stays inside the range in both directions. With slots of 30, a press at
        // 600 dragged up to 540 marks 540 to 630. The column stays the pressed one, so a new event
        // covers one day and one resource.
        m_selFrom = qMin(m_pressMinute, minute);
        m_selTo = qMax(m_pressMinute, minute) + slot;
        break;
    }
    case Drag::Move: {
        int column = m_layout.columnAt(point.x());
        if (column < 0)
            column = m_pressColumn;
        const int length = lengthMinutes(m_dragOriginal);
        const int originalMinute = startMinute(m_dragOriginal);
        // The start snaps to the slot; the offset of the grab inside the event is kept.
        const int grabOffset = m_pressMinute - (originalMinute - originalMinute % slot);
        int newMinute = m_layout.minuteAtY(point.y()) - grabOffset;
        // Keeps the whole event within its day: one of 90 minutes can start at 1350 (22:30) at the
        // latest, and one of a day or more at 0.
        newMinute = qBound(0, newMinute, qMax(0, kMinutesPerDay - qMin(length, kMinutesPerDay)));
        // The shift is the distance between the two columns' days, applied to the event's own
        // start day, so an event that began before the pressed day keeps that lead.
        const qint64 dayShift = m_layout.dayOfColumn(column) - m_layout.dayOfColumn(m_pressColumn);
        const QDate day = m_dragOriginal.start.date().addDays(dayShift);
        m_dragEvent = m_dragOriginal;
        m_dragEvent.start = DayViewLayout::timeOn(day, newMinute);
        // The same length in real minutes, wherever it lands (a repeated or skipped hour too).
        m_dragEvent.finish = WallClock::storableFinish(
            m_dragEvent.start, qMax<qint64>(0, WallClock::secondsBetween(m_dragOriginal.start, m_dragOriginal.finish)));
        // The resource is replaced only when the pointer crosses to another resource's column. A
        // move between days alone keeps the event's own resource id.
        if (m_layout.resourceOfColumn(column) != m_layout.resourceOfColumn(m_pressColumn))
            m_dragEvent.resourceId = m_layout.resourceIdOfColumn(column);
        break;
    }
    case Drag::ResizeStart:
    case Drag::ResizeFinish: {
        // The edge follows the pointer's way from where it was pressed (a short event's box is
        // drawn taller than its time), and changes only where it crosses a slot boundary.
        const QDate day = m_dragOriginal.start.date();
        const double moved = m_layout.exactMinuteAtY(point.y()) - m_layout.exactMinuteAtY(m_pressPoint.y());
        const int startAt = startMinute(m_dragOriginal);
        // A finish on a later day is treated as the end of the start day, minute 1440, as minutes
        // are counted within one day here.
        const int finishAt = m_dragOriginal.finish.date() > day ? kMinutesPerDay : minutesOf(m_dragOriginal.finish.time());
        m_dragEvent = m_dragOriginal;
        if (m_drag == Drag::ResizeStart) {
            int minute = qMax(0, edgeAfterDrag(startAt, moved, slot));
            // With the finish at 600 and slots of 30 the last boundary is 599 / 30 * 30 = 570. A
            // start at 540 pulled past the finish stops there; a start at 580 is already beyond
            // 570 and stays put.
            if (minute >= finishAt) {
                // Not past the finish: the last boundary before it, if that is a change at all.
                const int last = (finishAt - 1) / slot * slot;
                minute = last > startAt ? last : startAt;
            }
            // An edge that did not move keeps its stored time, seconds included, which a value
            // rebuilt from whole minutes would lose.
            if (minute != startAt)
                m_dragEvent.start = DayViewLayout::timeOn(day, minute);
        } else {
            int minute = qMin(kMinutesPerDay, edgeAfterDrag(finishAt, moved, slot));
            if (minute <= startAt) {
                // A start at 550 with slots of 30 gives 570 as the earliest finish. An event that
                // already ends at 560 keeps 560, so pulling the edge up does not lengthen it.
                const int next = (startAt / slot + 1) * slot;
                minute = next < finishAt ? next : finishAt;
            }
            if (minute != finishAt) {
                const QDateTime wall = DayViewLayout::timeOn(day, minute);
                m_dragEvent.finish = WallClock::finishAfter(m_dragEvent.start, wall.date(), wall.time());
            }
        }
        break;
    }
    case Drag::None:
        break;
    }
}

void SchedulerView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no drag running, such as the one after a double click or after Escape, ends
    // here.
    if (event->button() != Qt::LeftButton || m_drag == Drag::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The button may come up at a point for which no move event came, so the result is worked out
    // once more for the final position.
    if (m_dragMoved)
        updateDrag(toLayout(event->position().toPoint()));
    finishDrag();
}

void SchedulerView::finishDrag()
{
    const Drag drag = m_drag;
    // Cleared before anything below opens a dialog; otherwise mouse moves and painting during the
    // dialog would still see a drag in progress.
    m_drag = Drag::None;
    if (!m_dragMoved) {
        update();
        return;
    }
    m_dragMoved = false;
    if (drag == Drag::Create) {
        createEventAt(m_selColumn, m_selFrom, m_selTo - m_selFrom);
        return;
    }
    // Dropped where it came from: no question is asked and no row is written.
    if (m_dragEvent.start == m_dragOriginal.start && m_dragEvent.finish == m_dragOriginal.finish
        && m_dragEvent.resourceId == m_dragOriginal.resourceId) {
        update();
        return;
    }
    if (!m_storage)
        return;
    const SchedulerEvent changed = m_dragEvent;
    // Asked about the event as it was before the drag, with the changed copy already set aside.
    const Scope scope = scopeOf(m_dragOriginal, Change::Move);
    try {
        switch (scope) {
        case Scope::Cancel:
            break;
        case Scope::Row:
            m_storage->updateEvent(changed);
            m_selectedKey = changed.key();
            emit eventStored(changed.id);
            break;
        case Scope::Occurrence: {
            const QVariant id = m_storage->changeOccurrence(changed);
            m_selectedKey = id.toString();
            emit eventStored(id);
            break;
        }
        case Scope::Series:
            // The storage gets both states, because it derives the shift for the whole series from
            // the difference between them. Occurrences keep their numbers, so the key from before
            // the move is used to select the same one.
            m_storage->moveSeries(m_dragOriginal, changed);
            m_selectedKey = m_dragOriginal.key();
            emit eventStored(changed.seriesId);
            break;
        }
    } catch (const std::exception& e) {
        showError(errorMessage(e));
    }
    // After a cancel or a refused write this brings the box back to its stored place.
    syncEvents();
}

void SchedulerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt delivers the double click in place of a second press, so with the drag cleared here the
    // release that follows does nothing.
    m_drag = Drag::None;
    m_dragMoved = false;
    const QPoint point = toLayout(event->position().toPoint());
    const DayViewLayout::Hit hit = m_layout.hitTest(point);
    switch (hit.kind) {
    case DayViewLayout::Hit::EventBody:
    case DayViewLayout::Hit::EventTopEdge:
    case DayViewLayout::Hit::EventBottomEdge: {
        SchedulerEvent edited = m_layout.events().at(hit.eventIndex);
        m_selectedKey = edited.key();
        editAndStore(edited, false);
        // Also needed when the edit was cancelled, since the selection was set above and has to be
        // checked against what is shown.
        syncEvents();
        break;
    }
    case DayViewLayout::Hit::Cell:
        createEventAt(hit.column, minutesOf(hit.time.time()), slotMinutes());
        break;
    case DayViewLayout::Hit::AllDay:
        // Double clicking the all-day band creates an event for the whole day; the minute and
        // length passed are not used for that kind.
        createEventAt(hit.column, 0, kMinutesPerDay, NewKind::AllDay);
        break;
    default:
        break;
    }
}

void SchedulerView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && !m_selectedKey.isEmpty()) {
        deleteSelected();
        return;
    }
    // Nothing has been written during a drag, so forgetting it is enough. For a new event the
    // slots marked so far stay marked.
    if (event->key() == Qt::Key_Escape && m_drag != Drag::None) {
        m_drag = Drag::None;
        m_dragMoved = false;
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SchedulerView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and scrolls two rows, so rows of 36 pixels move by 72. Turning
    // the wheel away from the user gives a positive delta and must lower the offset, hence the
    // minus. The bar limits the value to its range and passes it on to the layout.
    m_scrollBar->setValue(m_scrollBar->value() - event->angleDelta().y() / 120 * m_layout.rowHeight() * 2);
    event->accept();
}

void SchedulerView::contextMenuEvent(QContextMenuEvent* event)
{
    const DayViewLayout::Hit hit = m_layout.hitTest(toLayout(event->pos()));
    int column = hit.column;
    int minute = minutesOf(hit.time.time());
    switch (hit.kind) {
    case DayViewLayout::Hit::Ruler:
        // The ruler belongs to no day, so the column of the marked slots is used, or the first
        // column when nothing is marked.
        column = m_selColumn >= 0 ? m_selColumn : 0;
        break;
    case DayViewLayout::Hit::Cell:
    case DayViewLayout::Hit::AllDay:
        break;
    default:
        return; // the events themselves have no menu
    }
    QMenu* menu = makeTimeRulerMenu(column, minute, this);
    // popup returns at once while the menu stays open, so the menu cannot be a local object; it
    // deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Painting ------------------------------------------------------------------------------------

void SchedulerView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.translate(m_origin);
    // The painter is moved by m_origin, so the area to repaint is moved back by the same amount to
    // be comparable with the layout's rectangles.
    const QRect dirty = event->rect().translated(-m_origin);
    p.setLayoutDirection(layoutDirection());
    // The order matters where areas overlap: the ruler covers what reaches into its strip, and the
    // header comes last and fills the corner above the ruler.
    paintGrid(p, dirty);
    paintEvents(p, dirty);
    paintRuler(p);
    paintHeader(p);
}

void SchedulerView::paintHeader(QPainter& p) const
{
    const QLocale locale = this->locale();
    const QColor headerFill = palette().color(QPalette::Button);
    const QColor line = palette().color(QPalette::Mid);
    p.fillRect(QRect(0, 0, m_layout.size().width(), m_layout.headerHeight()), headerFill);
    p.setPen(palette().color(QPalette::ButtonText));
    QFont bold = font();
    bold.setBold(true);
    for (int day = 0; day < m_layout.options().dayCount; ++day) {
        const QRect r = m_layout.dayHeaderRect(day);
        const QDate date = m_layout.options().firstDay.addDays(day);
        // Day names from the locale, digits always Latin.
        const QString text = locale.dayName(date.dayOfWeek()) + QLatin1Char(' ')
                             + date.toString(QStringLiteral("yyyy/MM/dd"));
        // Today's date is set in bold.
        p.setFont(date == QDate::currentDate() ? bold : font());
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignCenter, text);
        p.setPen(line);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::ButtonText));
    }
    p.setFont(font());
    if (m_layout.resourceCount() > 0) {
        for (int c = 0; c < m_layout.columnCount(); ++c) {
            const QRect r = m_layout.resourceHeaderRect(c);
            const int res = m_layout.resourceOfColumn(c);
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignCenter,
                       p.fontMetrics().elidedText(m_layout.resources().at(res).name, Qt::ElideRight, r.width() - 6));
            p.setPen(line);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
        }
    }
    // The all-day band.
    const QRect band(0, m_layout.allDayTop(), m_layout.size().width(), m_layout.gridTop() - m_layout.allDayTop());
    p.setPen(line);
    p.drawLine(band.bottomLeft(), band.bottomRight());
    // The corner over the ruler.
    const QRect ruler = m_layout.rulerRect();
    // Painted after the day headings and the band line, so that nothing of them shows through in
    // the corner.
    p.fillRect(QRect(ruler.left(), 0, ruler.width(), m_layout.gridTop()), headerFill);
    // All-day events stand in the band.
    for (const DayViewLayout::EventBox& box : m_layout.eventBoxes()) {
        // paintEvents skips these boxes, as it is clipped to the scrolling grid, so each box is
        // drawn in one of the two places. The last argument is false because an all-day box has no
        // ghost form here.
        if (box.allDay)
            paintEventBox(p, m_layout.events().at(box.eventIndex), box.rect,
                          !m_selectedKey.isEmpty() && m_layout.events().at(box.eventIndex).key() == m_selectedKey, false);
    }
}

void SchedulerView::paintGrid(QPainter& p, const QRect& dirty) const
{
    const QColor working = palette().color(QPalette::Base);
    QColor off = palette().color(QPalette::AlternateBase);
    // Some palettes have the same colour for both roles, which would make working and other hours
    // look alike, so the second is darkened first.
    if (off == working)
        off = working.darker(108);
    off = QColor::fromHsv(off.hsvHue(), off.hsvSaturation(), qMax(0, off.value() - 18));
    const QColor slotLine = palette().color(QPalette::Midlight);
    const QColor hourLine = palette().color(QPalette::Mid);
    const QColor selection = palette().color(QPalette::Highlight).lighter(170);
    const int slot = slotMinutes();
    p.save();
    p.setClipRect(QRect(0, m_layout.gridTop(), m_layout.size().width(), m_layout.visibleGridHeight()));
    // Only rows that touch the repainted area are drawn. With rows of 36 and an offset of 90, a
    // repaint from the top of the grid starts at row 90 / 36 = 2, which is partly scrolled out.
    const int firstRow = qMax(0, (m_layout.scrollOffset() + qMax(0, dirty.top() - m_layout.gridTop())) / m_layout.rowHeight());
    const int lastRow = qMin(m_layout.slotCount() - 1,
                             (m_layout.scrollOffset() + dirty.bottom() - m_layout.gridTop()) / m_layout.rowHeight());
    for (int c = 0; c < m_layout.columnCount(); ++c) {
        const QRect column = m_layout.columnRect(c);
        if (!column.intersects(dirty) && column.right() >= dirty.left())
            continue;
        const bool workingDay = m_layout.isWorkingDay(m_layout.dateOfColumn(c));
        for (int row = firstRow; row <= lastRow; ++row) {
            const int minute = m_layout.firstMinute() + row * slot;
            const QRect cell = m_layout.slotRect(c, minute);
            QColor fill = workingDay && m_layout.isWorkingMinute(minute) ? working : off;
            // Marked slots and a selected event exclude each other on screen: the marking is
            // hidden while an event is selected.
            if (c == m_selColumn && minute >= m_selFrom && minute < m_selTo && m_selectedKey.isEmpty())
                fill = selection;
            p.fillRect(cell, fill);
            p.setPen(minute % 60 == 0 ? hourLine : slotLine);
            p.drawLine(cell.topLeft(), cell.topRight());
        }
        p.setPen(hourLine);
        // The line between days is heavier than the one between resources.
        const bool dayEdge = m_layout.resourceOfColumn(c) <= 0;
        // A column's leading edge is its right one in a right-to-left layout, so the dividing line
        // is drawn there.
        const int edgeX = layoutDirection() == Qt::RightToLeft ? column.right() : column.left();
        p.drawLine(edgeX, column.top(), edgeX, column.bottom());
        if (dayEdge)
            p.drawLine(edgeX + 1, column.top(), edgeX + 1, column.bottom());
    }
    p.restore();
}

void SchedulerView::paintRuler(QPainter& p) const
{
    const QRect ruler = m_layout.rulerRect();
    p.save();
    p.setClipRect(ruler);
    p.fillRect(ruler, palette().color(QPalette::Button));
    const int slot = slotMinutes();
    QFont hourFont = font();
    hourFont.setBold(true);
    QFont minuteFont = font();
    minuteFont.setPointSizeF(font().pointSizeF() * 0.85);
    const int firstRow = m_layout.scrollOffset() / m_layout.rowHeight();
    // One row more than fits, as scrolling can leave a part of a row at the top and another at the
    // bottom; the clip cuts off the rest.
    const int lastRow = qMin(m_layout.slotCount() - 1, firstRow + m_layout.visibleGridHeight() / m_layout.rowHeight() + 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        const int minute = m_layout.firstMinute() + row * slot;
        const int top = m_layout.yOfMinute(minute);
        const QRect cell(ruler.left(), top, ruler.width(), m_layout.rowHeight());
        const bool hour = minute % 60 == 0;
        p.setPen(palette().color(QPalette::Mid));
        // Full hours get a line across the ruler, the slots between them a line over half its
        // width.
        if (hour)
            p.drawLine(cell.left() + 4, top, cell.right() - 4, top);
        else
            p.drawLine(cell.left() + cell.width() / 2, top, cell.right() - 4, top);
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(hour ? hourFont : minuteFont);
        // Both parts are padded to two digits: minute 570 becomes 09:30. The digits do not depend
        // on the locale.
        const QString text = QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
        p.drawText(cell.adjusted(4, 2, -6, 0), Qt::AlignTop | Qt::AlignHCenter, text);
    }
    p.restore();
}

void SchedulerView::paintEvents(QPainter& p, const QRect& dirty) const
{
    if (!m_storage)
        return;
    p.save();
    p.setClipRect(QRect(0, m_layout.gridTop(), m_layout.size().width(), m_layout.visibleGridHeight()));
    const SchedulerEvents& events = m_layout.events();
    // A drag that creates an event is not included, since paintGrid shows it through the marked
    // slots.
    const bool dragging = m_dragMoved && (m_drag == Drag::Move || m_drag == Drag::ResizeStart || m_drag == Drag::ResizeFinish);
    for (const DayViewLayout::EventBox& box : m_layout.eventBoxes()) {
        if (box.allDay || !box.rect.intersects(dirty))
            continue;
        const SchedulerEvent& e = events.at(box.eventIndex);
        const bool selected = !m_selectedKey.isEmpty() && e.key() == m_selectedKey;
        // While an event is dragged, its box at the old place becomes a ghost.
        paintEventBox(p, e, box.rect, selected, dragging && selected);
    }
    if (dragging) {
        // The preview comes after all the boxes, so it lies on top of them. It is placed by the
        // layout like a stored event and left out when that gives no column.
        const DayViewLayout::EventBox preview = m_layout.placeEvent(m_dragEvent);
        if (preview.column >= 0)
            paintEventBox(p, m_dragEvent, preview.rect, true, false);
    }
    p.restore();
}

void SchedulerView::paintEventBox(QPainter& p, const SchedulerEvent& event, const QRect& rect, bool selected,
                                  bool ghost) const
{
    QColor fill = kEventFill;
    // Lets the grid show through the box that is being moved away. The stripe and text are left
    // out further down, so they appear in the preview alone.
    if (ghost)
        fill.setAlpha(90);
    p.setPen(QPen(selected ? palette().color(QPalette::Highlight) : kEventBorder, selected ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 3, 3);
    if (ghost)
        return;
    // A stripe on the leading side, as diaries mark appointments.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    p.fillRect(rtl ? QRect(rect.right() - 4, rect.top() + 1, 4, rect.height() - 2)
                   : QRect(rect.left() + 1, rect.top() + 1, 4, rect.height() - 2),
               kEventBorder);
    p.setPen(kEventText);
    // The wider inset of 7 is on the side of the stripe, to keep the text clear of it.
    const QRect text = rect.adjusted(rtl ? 3 : 7, 1, rtl ? -7 : -3, -1);
    // An occurrence of a series carries the sign of repetition before its name.
    const QString caption = event.isOccurrence() ? QStringLiteral("\u21bb ") + event.caption : event.caption;
    const QString times = event.isAllDay() ? QString() : timeText(event.start) + QStringLiteral(" - ") + timeText(event.finish);
    const QFontMetrics fm = p.fontMetrics();
    const Qt::Alignment align = Qt::AlignTop | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    // Times and name get separate lines when two lines nearly fit: with a line height of 16 the
    // box needs 28 pixels of text height. Lower boxes and all-day events use the single line
    // below.
    if (text.height() >= 2 * fm.height() - 4 && !times.isEmpty()) {
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() * 0.9);
        p.setFont(small);
        // The range when it fits the box, else the start alone.
        const QString shownTimes = QFontMetrics(small).horizontalAdvance(times) <= text.width() ? times : timeText(event.start);
        p.drawText(QRect(text.left(), text.top(), text.width(), fm.height()), align,
                   QStringLiteral("\u2066") + shownTimes + QStringLiteral("\u2069"));
        // The smaller font was for the times only; fm was measured with the font used before it,
        // so the name has to be drawn in the normal one again.
        p.setFont(font());
        p.drawText(text.adjusted(0, fm.height(), 0, 0), align | Qt::TextWordWrap, caption);
    } else {
        // One line: the start time and the name when both fit, else the name cut to the box.
        const QString start = event.isAllDay() ? QString() : QStringLiteral("\u2066") + timeText(event.start) + QStringLiteral("\u2069 ");
        QString line = start + caption;
        // The name takes precedence over the time: when both do not fit, the start is dropped
        // before the name is shortened. An all-day event has no start text, and its name is cut to
        // the box width directly.
        if (start.isEmpty() || fm.horizontalAdvance(line) > text.width())
            line = fm.elidedText(caption, Qt::ElideRight, text.width());
        p.drawText(text, align | Qt::AlignVCenter, line);
    }
}
