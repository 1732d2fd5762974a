#pragma once

#include "platform/scheduler/SchedulerEvent.h"

#include <QDate>
#include <QDateTime>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QTime>
#include <QVector>

// What the day view shows: the days, the slot length and the working time.
struct DayViewOptions
{
    QDate firstDay = QDate::currentDate();
    int dayCount = 1;
    int slotMinutes = 15;
    QTime workStart = QTime(0, 0);
    QTime workFinish = QTime(0, 0); // equal to workStart: no working hours set (the whole day counts)
    bool workingHoursOnly = false;
    QSet<int> workingDays = standardWorkingDays(); // Qt::DayOfWeek numbers
    // Saturday to Thursday: Friday is off.
    static QSet<int> standardWorkingDays();
    bool rightToLeft = false;
};

// The geometry of the day view, apart from any widget: where each day and resource column, each
// slot and each event lies, and what is under a point. Columns are numbered in reading order
// (day by day, resources inside each day); right-to-left mirrors their places, not their numbers.
class DayViewLayout
{
public:
    static constexpr int kEdgeGrip = 4; // pixels at an event's top and bottom that resize it

    struct EventBox
    {
        int eventIndex = -1; // index into the events given to setEvents
        int column = -1;
        bool allDay = false;
        QRect rect;
    };

    struct Hit
    {
        enum Kind { None, Header, Ruler, AllDay, Cell, EventBody, EventTopEdge, EventBottomEdge };
        Kind kind = None;
        int column = -1;
        QDateTime time;       // the slot under the point (its start)
        int eventIndex = -1;  // for the event kinds
    };

    // A minute of a day (1440 = the next midnight) as a date-time.
    static QDateTime timeOn(const QDate& day, int minute);

    void setOptions(const DayViewOptions& options);
    const DayViewOptions& options() const { return m_options; }
    void setResources(const SchedulerResources& resources);
    const SchedulerResources& resources() const { return m_resources; }
    void setSize(const QSize& size);
    QSize size() const { return m_size; }
    void setScrollOffset(int pixels); // clamped to the content
    int scrollOffset() const { return m_scroll; }
    void setRowHeight(int pixels);
    // The least height of an event box, so that a short event keeps one readable line.
    void setMinimumEventHeight(int pixels) { m_minEventHeight = qMax(4, pixels); layoutEvents(); }
    int rowHeight() const { return m_rowHeight; }
    // Lays the events out (kept by index; call again after they change).
    void setEvents(const SchedulerEvents& events);
    const SchedulerEvents& events() const { return m_events; }

    // Minutes of the day shown: [firstMinute, lastMinute).
    int firstMinute() const;
    int lastMinute() const;
    int slotCount() const;
    int slotMinutes() const { return m_options.slotMinutes; }

    int rulerWidth() const { return kRulerWidth; }
    int headerHeight() const;
    int allDayTop() const { return headerHeight(); }
    int gridTop() const { return headerHeight() + kAllDayHeight; }
    int contentHeight() const { return slotCount() * m_rowHeight; }
    int visibleGridHeight() const;
    int maxScrollOffset() const;
    QRect rulerRect() const;

    int resourceCount() const { return m_resources.size(); }
    int columnsPerDay() const { return qMax(1, int(m_resources.size())); }
    int columnCount() const { return m_options.dayCount * columnsPerDay(); }
    int dayOfColumn(int column) const { return column / columnsPerDay(); }
    int resourceOfColumn(int column) const; // -1 without resources
    QDate dateOfColumn(int column) const { return m_options.firstDay.addDays(dayOfColumn(column)); }
    QVariant resourceIdOfColumn(int column) const;
    // The column of a day and resource; -1 off view and for a resource that is no column.
    int columnOf(const QDate& day, const QVariant& resourceId) const;
    QRect columnRect(int column) const;   // from the grid top to the bottom
    QRect dayHeaderRect(int day) const;   // the day caption across its resource columns
    QRect resourceHeaderRect(int column) const;
    int columnAt(int x) const;            // -1 outside the columns

    int yOfMinute(int minute) const;
    // The slot under y (its first minute), clamped to the shown minutes.
    int minuteAtY(int y) const;
    // The minute (with its fraction) at y, unclamped.
    double exactMinuteAtY(int y) const;
    QRect slotRect(int column, int minute) const;

    bool isWorkingDay(const QDate& day) const;
    bool isWorkingMinute(int minute) const;

    const QVector<EventBox>& eventBoxes() const { ensureBoxes(); return m_boxes; }
    const EventBox* boxOf(int eventIndex) const;
    Hit hitTest(const QPoint& point) const;

    // Where an event would stand (for previews): its column and rectangle.
    EventBox placeEvent(const SchedulerEvent& event, int lane = 0, int lanes = 1) const;

private:
    static constexpr int kRulerWidth = 64;
    static constexpr int kDayHeaderHeight = 24;
    static constexpr int kResourceHeaderHeight = 22;
    static constexpr int kAllDayHeight = 24;

    double columnWidth() const;
    int columnLeft(int column) const;
    int gridLeft() const;
    int gridRight() const;
    int minuteOfDay(const QDateTime& time, const QDate& day) const;
    // The boxes are laid out when next asked for, once for any number of changes.
    void layoutEvents() { m_boxesValid = false; }
    void ensureBoxes() const;
    EventBox placeAt(const SchedulerEvent& event, int column, int lane, int lanes) const;
    int resourceIndexOf(const QVariant& resourceId) const; // -1 when no column; 0 without resources

    DayViewOptions m_options;
    SchedulerResources m_resources;
    QSize m_size{800, 600};
    int m_scroll = 0;
    int m_rowHeight = 24;
    int m_minEventHeight = 8;
    SchedulerEvents m_events;
    mutable QVector<EventBox> m_boxes;
    mutable QVector<int> m_boxOfEvent;
    mutable bool m_boxesValid = false;
};
