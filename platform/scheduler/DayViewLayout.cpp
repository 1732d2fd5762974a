/*
 * Computes the geometry of a day view: which column, lane and rectangle an event takes, and which
 * slot, header or event lies under a point. Columns run day by day with the resources inside each
 * day; vertically, minutes map to pixels through slot length, row height and scroll offset. The
 * setters store their input, clamp the scroll offset where its range may have changed, and have
 * the events laid out again. Boxes are built on demand by ensureBoxes, which boxOf and hitTest
 * call before reading them. Right-to-left views mirror positions, while column and lane numbers
 * keep their logical order.
 */
#include "platform/scheduler/DayViewLayout.h"

#include "platform/dialogs/DateBox.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMinutesPerDay = 24 * 60;

// Seconds are dropped. An invalid time has hour and minute -1 and gives -61, so two unset working
// times compare as equal and count as no working hours.
int minutesOf(const QTime& time)
{
    return time.hour() * 60 + time.minute();
}

// Ids are compared by their text, so a number 5 matches the string "5". A null id matches nothing,
// not even another null.
bool sameId(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && a.toString() == b.toString();
}
} // namespace

QSet<int> DayViewOptions::standardWorkingDays()
{
    return clinicWorkingDays();
}

// A minute of a day as a date-time, built from its parts (never midnight plus seconds, which
// lands elsewhere on days the clocks move); a minute the clocks skip becomes the first one after
// the gap, so that nothing is made at a time that does not exist.
QDateTime DayViewLayout::timeOn(const QDate& day, int minute)
{
    // Minutes past the end of the day roll into later days: 1500 is 01:00 on the next day, and
    // 1440 is the next midnight.
    if (minute >= kMinutesPerDay)
        return WallClock::at(day.addDays(minute / kMinutesPerDay), QTime(0, 0).addSecs((minute % kMinutesPerDay) * 60));
    return WallClock::at(day, QTime(minute / 60, minute % 60));
}

void DayViewLayout::setOptions(const DayViewOptions& options)
{
    m_options = options;
    // At least one day and a positive slot length are guaranteed here, because the geometry below
    // divides by the column count and by the slot length.
    if (m_options.dayCount < 1)
        m_options.dayCount = 1;
    if (m_options.slotMinutes < 1)
        m_options.slotMinutes = 15;
    // Other hours or slots can shorten the scroll range, so the old offset is passed through the
    // clamp again.
    setScrollOffset(m_scroll);
    layoutEvents();
}

void DayViewLayout::setResources(const SchedulerResources& resources)
{
    m_resources = resources;
    setScrollOffset(m_scroll);
    layoutEvents();
}

void DayViewLayout::setSize(const QSize& size)
{
    m_size = size;
    setScrollOffset(m_scroll);
    layoutEvents();
}

void DayViewLayout::setScrollOffset(int pixels)
{
    m_scroll = std::clamp(pixels, 0, maxScrollOffset());
    layoutEvents();
}

void DayViewLayout::setRowHeight(int pixels)
{
    // The floor of 8 pixels also keeps the row height from being zero, by which minuteAtY and
    // exactMinuteAtY would divide.
    m_rowHeight = qMax(8, pixels);
    setScrollOffset(m_scroll);
}

void DayViewLayout::setEvents(const SchedulerEvents& events)
{
    // Boxes refer to events by their index in this list, so a new list requires a new layout.
    m_events = events;
    layoutEvents();
}

// With working hours shown, the start is rounded down to a whole slot: 08:10 with 15-minute slots
// is 490 - 10 = 480, which is 08:00. Without usable hours the day starts at 0.
int DayViewLayout::firstMinute() const
{
    const int start = minutesOf(m_options.workStart);
    const int finish = minutesOf(m_options.workFinish);
    if (!m_options.workingHoursOnly || finish <= start)
        return 0;
    return start - start % m_options.slotMinutes;
}

int DayViewLayout::lastMinute() const
{
    const int start = minutesOf(m_options.workStart);
    const int finish = minutesOf(m_options.workFinish);
    if (!m_options.workingHoursOnly || finish <= start)
        return kMinutesPerDay;
    const int slot = m_options.slotMinutes;
    // Rounded up to a whole slot, so that the end of work stays in view: 17:05 is 1025 and becomes
    // 1035, or 17:15. The cap matters for slots that do not divide the day evenly.
    return qMin(kMinutesPerDay, (finish + slot - 1) / slot * slot);
}

int DayViewLayout::slotCount() const
{
    const int slot = m_options.slotMinutes;
    // Rounds up, so a partial last slot still gets a row: a whole day in 50-minute slots has 29
    // rows.
    return (lastMinute() - firstMinute() + slot - 1) / slot;
}

int DayViewLayout::headerHeight() const
{
    return kDayHeaderHeight + (m_resources.isEmpty() ? 0 : kResourceHeaderHeight);
}

int DayViewLayout::visibleGridHeight() const
{
    return qMax(0, m_size.height() - gridTop());
}

int DayViewLayout::maxScrollOffset() const
{
    return qMax(0, contentHeight() - visibleGridHeight());
}

QRect DayViewLayout::rulerRect() const
{
    const int x = m_options.rightToLeft ? m_size.width() - kRulerWidth : 0;
    return QRect(x, gridTop(), kRulerWidth, visibleGridHeight());
}

int DayViewLayout::gridLeft() const
{
    return m_options.rightToLeft ? 0 : kRulerWidth;
}

int DayViewLayout::gridRight() const
{
    return m_options.rightToLeft ? m_size.width() - kRulerWidth : m_size.width();
}

// Left unrounded on purpose; the callers round the edges, so the leftover pixels are spread over
// the columns instead of piling up at one end.
double DayViewLayout::columnWidth() const
{
    return double(qMax(0, gridRight() - gridLeft())) / columnCount();
}

// Left edge of a column, mirrored for right to left. For a grid 100 pixels wide with three columns
// the edges fall at 0, 33 and 67 from the grid's left; right to left, column 0 is the one at 67.
int DayViewLayout::columnLeft(int column) const
{
    const double width = columnWidth();
    if (m_options.rightToLeft)
        return gridLeft() + int(std::lround((columnCount() - column - 1) * width));
    return gridLeft() + int(std::lround(column * width));
}

// Columns repeat the resources within each day: with three resources, column 7 is resource 1 of
// day 2, both counted from 0. Without resources the answer is -1.
int DayViewLayout::resourceOfColumn(int column) const
{
    return m_resources.isEmpty() ? -1 : column % columnsPerDay();
}

QVariant DayViewLayout::resourceIdOfColumn(int column) const
{
    const int r = resourceOfColumn(column);
    return r < 0 ? QVariant() : m_resources.at(r).id;
}

// Without resources any id maps to 0, the day's single column. With resources, an unknown or null
// id gives -1, which columnOf passes on as no column.
int DayViewLayout::resourceIndexOf(const QVariant& resourceId) const
{
    if (m_resources.isEmpty())
        return 0;
    for (int i = 0; i < m_resources.size(); ++i) {
        if (sameId(m_resources.at(i).id, resourceId))
            return i;
    }
    return -1;
}

int DayViewLayout::columnOf(const QDate& day, const QVariant& resourceId) const
{
    const qint64 d = m_options.firstDay.daysTo(day);
    const int resource = resourceIndexOf(resourceId);
    if (d < 0 || d >= m_options.dayCount || resource < 0)
        return -1;
    return int(d) * columnsPerDay() + resource;
}

QRect DayViewLayout::columnRect(int column) const
{
    const double width = columnWidth();
    const int left = columnLeft(column);
    // The right edge is rounded by the same formula as the neighbouring column's left edge, so
    // columns meet with neither gap nor overlap.
    const int right = m_options.rightToLeft ? gridLeft() + int(std::lround((columnCount() - column) * width))
                                            : gridLeft() + int(std::lround((column + 1) * width));
    return QRect(left, gridTop(), qMax(1, right - left), visibleGridHeight());
}

QRect DayViewLayout::dayHeaderRect(int day) const
{
    const int first = day * columnsPerDay();
    const int last = first + columnsPerDay() - 1;
    const QRect a = columnRect(first);
    const QRect b = columnRect(last);
    // In a right-to-left view the day's first column is its rightmost, so both ends are compared.
    // QRect::right() is the last pixel inside, hence the + 1 in the width.
    const int left = qMin(a.left(), b.left());
    const int right = qMax(a.right(), b.right());
    return QRect(left, 0, right - left + 1, kDayHeaderHeight);
}

QRect DayViewLayout::resourceHeaderRect(int column) const
{
    const QRect c = columnRect(column);
    return QRect(c.left(), kDayHeaderHeight, c.width(), m_resources.isEmpty() ? 0 : kResourceHeaderHeight);
}

int DayViewLayout::columnAt(int x) const
{
    if (x < gridLeft() || x >= gridRight())
        return -1;
    const double width = columnWidth();
    if (width <= 0)
        return -1;
    int c = int((x - gridLeft()) / width);
    // Guards against a rounding result just past the last column; the mirroring below relies on a
    // valid index.
    c = std::clamp(c, 0, columnCount() - 1);
    if (m_options.rightToLeft)
        c = columnCount() - 1 - c;
    return c;
}

// Inverse of exactMinuteAtY apart from rounding. With the grid starting at minute 480, 15-minute
// slots and rows of 20 pixels, minute 510 lies 40 pixels below the grid's top, less the scroll
// offset.
int DayViewLayout::yOfMinute(int minute) const
{
    return gridTop() - m_scroll + int(std::lround(double(minute - firstMinute()) * m_rowHeight / m_options.slotMinutes));
}

// Start of the slot under y: 45 pixels into rows of 20 is row 2, so 30 minutes after the first
// with 15-minute slots. floor makes a point above the grid a negative row, and the clamp then
// brings it to the first slot; points below the end give the last one.
int DayViewLayout::minuteAtY(int y) const
{
    const int row = int(std::floor(double(y - gridTop() + m_scroll) / m_rowHeight));
    const int minute = firstMinute() + row * m_options.slotMinutes;
    return std::clamp(minute, firstMinute(), lastMinute() - m_options.slotMinutes);
}

// Neither snapped to a slot nor clamped, so the result can lie outside the shown hours.
double DayViewLayout::exactMinuteAtY(int y) const
{
    return firstMinute() + double(y - gridTop() + m_scroll) * m_options.slotMinutes / m_rowHeight;
}

QRect DayViewLayout::slotRect(int column, int minute) const
{
    const QRect c = columnRect(column);
    const int top = yOfMinute(minute);
    // The height is the difference of two rounded positions, so successive slots touch even where
    // the rounding differs.
    return QRect(c.left(), top, c.width(), yOfMinute(minute + m_options.slotMinutes) - top);
}

bool DayViewLayout::isWorkingDay(const QDate& day) const
{
    // Working days are numbered as QDate does it, from 1 for Monday to 7 for Sunday.
    return m_options.workingDays.contains(day.dayOfWeek());
}

bool DayViewLayout::isWorkingMinute(int minute) const
{
    const int start = minutesOf(m_options.workStart);
    const int finish = minutesOf(m_options.workFinish);
    if (finish <= start)
        return true; // no working hours set
    // The finishing minute itself is no longer working time.
    return minute >= start && minute < finish;
}

// The time as a minute of the given day, cut off at its ends: an event from 23:00 to 01:00
// finishes at 1440 in the column of its first day.
int DayViewLayout::minuteOfDay(const QDateTime& time, const QDate& day) const
{
    const qint64 days = day.daysTo(time.date());
    if (days < 0)
        return 0;
    if (days > 0)
        return kMinutesPerDay;
    return minutesOf(time.time());
}

DayViewLayout::EventBox DayViewLayout::placeEvent(const SchedulerEvent& event, int lane, int lanes) const
{
    return placeAt(event, columnOf(event.start.date(), event.resourceId), lane, lanes);
}

// Rectangle of an event in one of several equal lanes of a column. A column of -1 in the result
// means that there is nothing to show.
DayViewLayout::EventBox DayViewLayout::placeAt(const SchedulerEvent& event, int column, int lane, int lanes) const
{
    EventBox box;
    if (column < 0)
        return box;
    box.column = column;
    const QRect c = columnRect(column);
    lanes = qMax(1, lanes);
    const double laneWidth = double(c.width()) / lanes;
    // Lane 0 lies on the side where reading starts. In a column 120 pixels wide with two lanes,
    // lane 1 begins 60 pixels in, or at the column's left edge in a right-to-left view.
    const int laneLeft = m_options.rightToLeft ? c.left() + int(std::lround(c.width() - (lane + 1) * laneWidth))
                                               : c.left() + int(std::lround(lane * laneWidth));
    const int width = qMax(4, int(std::lround(laneWidth)) - 2);
    if (event.isAllDay()) {
        box.allDay = true;
        // The all-day strip does not scroll, so its position leaves out the scroll offset.
        box.rect = QRect(laneLeft + 1, allDayTop() + 2, width, kAllDayHeight - 4);
        return box;
    }
    const QDate day = event.start.date();
    const int from = qMax(firstMinute(), minuteOfDay(event.start, day));
    const int to = qMin(lastMinute(), minuteOfDay(event.finish, day));
    // Only the near ends were limited above: a finish before the first minute or a start at or
    // after the last one shows that the event misses the shown hours.
    if (to < firstMinute() || from >= lastMinute() || (to == from && from == lastMinute())) {
        box.column = -1; // outside the shown hours
        return box;
    }
    const int top = yOfMinute(from);
    // A short or zero-length event still gets the minimum height, so that it can be seen and
    // clicked.
    const int bottom = qMax(top + m_minEventHeight, yOfMinute(to));
    box.rect = QRect(laneLeft + 1, top + 1, width, bottom - top - 1);
    return box;
}

// Rebuilds the boxes when they are out of date: finds each event's column, sorts, splits the
// events into overlapping groups and gives every group its lanes.
void DayViewLayout::ensureBoxes() const
{
    if (m_boxesValid)
        return;
    m_boxesValid = true;
    m_boxes.clear();
    // Maps an event's index to its box; -1 stays for events without one.
    m_boxOfEvent.fill(-1, m_events.size());
    // Events per column, then lanes inside each group of overlapping events.
    struct Item
    {
        int index;
        int column;
        bool allDay;
        int from;
        int to;
    };
    QVector<Item> items;
    items.reserve(m_events.size());
    // Resource ids by their text, looked up once per event.
    QHash<QString, int> resourceIndex;
    for (int r = 0; r < m_resources.size(); ++r)
        resourceIndex.insert(m_resources.at(r).id.toString(), r);
    for (int i = 0; i < m_events.size(); ++i) {
        const SchedulerEvent& e = m_events.at(i);
        const QDate day = e.start.date();
        const qint64 d = m_options.firstDay.daysTo(day);
        if (d < 0 || d >= m_options.dayCount)
            continue;
        // An event of a resource that is no column (a clinic not shown in the book) stands in
        // none; without resources every event stands in its day.
        int resource = 0;
        if (!m_resources.isEmpty()) {
            resource = e.resourceId.isNull() ? -1 : resourceIndex.value(e.resourceId.toString(), -1);
            if (resource < 0)
                continue;
        }
        const int column = int(d) * columnsPerDay() + resource;
        const bool allDay = e.isAllDay();
        const int from = allDay ? 0 : minuteOfDay(e.start, day);
        // At least one minute long, so an event without duration still takes part in the overlap
        // test.
        const int to = allDay ? kMinutesPerDay : qMax(from + 1, minuteOfDay(e.finish, day));
        items.append({i, column, allDay, from, to});
    }
    // Brings each column's events together, all-day ones first, then by start. Of two starting
    // together the longer comes first and so takes the lower lane.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.column != b.column)
            return a.column < b.column;
        if (a.allDay != b.allDay)
            return a.allDay;
        if (a.from != b.from)
            return a.from < b.from;
        return a.to > b.to;
    });
    int groupStart = 0;
    while (groupStart < items.size()) {
        // One group: events of one column (and band) that overlap one another in a chain.
        QVector<int> laneEnds;
        QVector<int> laneOf;
        int groupEnd = groupStart;
        int reach = items.at(groupStart).to;
        while (groupEnd < items.size()) {
            const Item& it = items.at(groupEnd);
            // The first event is accepted without a test, so each round of the outer loop moves
            // forward. An event starting exactly when the group's latest one ends opens a new
            // group.
            if (groupEnd > groupStart
                && (it.column != items.at(groupStart).column || it.allDay != items.at(groupStart).allDay
                    || it.from >= reach))
                break;
            reach = qMax(reach, it.to);
            int lane = 0;
            // Takes the first lane that is free at the event's start. For 9:00-10:00, 9:30-10:30
            // and 10:00-11:00 the lanes are 0, 1 and 0 again, so the three form one group with two
            // lanes.
            while (lane < laneEnds.size() && laneEnds.at(lane) > it.from)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.append(it.to);
            else
                laneEnds[lane] = it.to;
            laneOf.append(lane);
            ++groupEnd;
        }
        // The lane count is known once the group is complete, so rectangles are made in a second
        // pass and share one width.
        const int lanes = laneEnds.size();
        for (int k = groupStart; k < groupEnd; ++k) {
            const Item& it = items.at(k);
            EventBox box = placeAt(m_events.at(it.index), it.column, laneOf.at(k - groupStart), lanes);
            if (box.column < 0)
                continue;
            box.eventIndex = it.index;
            // Recorded before the append, when the size equals the index the box is about to get.
            m_boxOfEvent[it.index] = m_boxes.size();
            m_boxes.append(box);
        }
        groupStart = groupEnd;
    }
}

// Null for an index out of range or an event without a box. The pointer goes into m_boxes, so it
// must not be kept across a change that rebuilds them.
const DayViewLayout::EventBox* DayViewLayout::boxOf(int eventIndex) const
{
    ensureBoxes();
    if (eventIndex < 0 || eventIndex >= m_boxOfEvent.size() || m_boxOfEvent.at(eventIndex) < 0)
        return nullptr;
    return &m_boxes.at(m_boxOfEvent.at(eventIndex));
}

DayViewLayout::Hit DayViewLayout::hitTest(const QPoint& point) const
{
    Hit hit;
    if (point.x() < 0 || point.y() < 0 || point.x() >= m_size.width() || point.y() >= m_size.height())
        return hit;
    // The ruler stands at the right edge in a right-to-left view; where it meets the header is a
    // corner that hits nothing.
    const bool inRuler = m_options.rightToLeft ? point.x() >= m_size.width() - kRulerWidth : point.x() < kRulerWidth;
    if (point.y() < headerHeight()) {
        hit.kind = inRuler ? Hit::None : Hit::Header;
        hit.column = inRuler ? -1 : columnAt(point.x());
        return hit;
    }
    // Between the header and the top of the grid lies the all-day strip.
    const bool inGrid = point.y() >= gridTop();
    if (inRuler) {
        if (!inGrid)
            return hit;
        hit.kind = Hit::Ruler;
        // The ruler belongs to no particular day, so the time carries the first shown day as its
        // date.
        hit.time = timeOn(m_options.firstDay, minuteAtY(point.y()));
        return hit;
    }
    hit.column = columnAt(point.x());
    if (hit.column < 0)
        return hit;
    ensureBoxes();
    // The last box drawn is on top.
    for (int i = m_boxes.size() - 1; i >= 0; --i) {
        const EventBox& box = m_boxes.at(i);
        // A scrolled timed box can reach up behind the all-day strip, so a box counts only when
        // the point is in its own band.
        if (box.allDay != !inGrid || !box.rect.contains(point))
            continue;
        hit.eventIndex = box.eventIndex;
        hit.kind = Hit::EventBody;
        // Edges can be gripped only on timed boxes tall enough to leave a body between the two
        // grips.
        if (!box.allDay && box.rect.height() > 3 * kEdgeGrip) {
            if (point.y() < box.rect.top() + kEdgeGrip)
                hit.kind = Hit::EventTopEdge;
            else if (point.y() > box.rect.bottom() - kEdgeGrip)
                hit.kind = Hit::EventBottomEdge;
        }
        // For an event the time is its own start, not the minute under the pointer.
        hit.time = m_events.at(box.eventIndex).start;
        return hit;
    }
    const QDate day = dateOfColumn(hit.column);
    if (!inGrid) {
        hit.kind = Hit::AllDay;
        hit.time = QDateTime(day, QTime(0, 0));
        return hit;
    }
    hit.kind = Hit::Cell;
    // Snapped to the start of the slot; timeOn moves it on if the clocks skip that minute.
    hit.time = timeOn(day, minuteAtY(point.y()));
    return hit;
}
