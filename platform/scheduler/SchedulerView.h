#pragma once

#include "platform/scheduler/DayViewLayout.h"
#include "platform/scheduler/SchedulerEvent.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QMenu;
class QScrollBar;
class SchedulerDbStorage;

// A day view of one or more consecutive days (a week view with seven) with a column per resource
// inside each day, a time ruler, working time shaded, and events that are created by dragging
// over empty slots, moved and resized with the mouse (snapping to the slot), opened by a
// double-click and deleted with the Delete key after a question. Every occurrence of a series is
// drawn; changing one asks whether it is that occurrence alone or the whole series. Every change
// goes to the storage at once, and what is shown is read again after it.
// The geometry and hit testing live in DayViewLayout; this class paints and handles input.
class SchedulerView : public QWidget
{
    Q_OBJECT
public:
    // Called before an event is stored as new or after a double-click, with the event to edit in
    // place; returning false stores nothing.
    using BeforeEditing = std::function<bool(SchedulerEvent& event, bool isNew)>;

    explicit SchedulerView(QWidget* parent = nullptr);
    ~SchedulerView() override;

    void setStorage(SchedulerDbStorage* storage);
    SchedulerDbStorage* storage() const { return m_storage; }
    void setResources(const SchedulerResources& resources);
    const SchedulerResources& resources() const { return m_layout.resources(); }

    void setFirstDay(const QDate& day);
    QDate firstDay() const { return m_layout.options().firstDay; }
    void setDayCount(int days);
    int dayCount() const { return m_layout.options().dayCount; }
    // 60, 30, 15 or 10 from the ruler's menu; any positive length from code.
    void setSlotMinutes(int minutes);
    int slotMinutes() const { return m_layout.options().slotMinutes; }
    void setWorkingHours(const QTime& start, const QTime& finish);
    QTime workStart() const { return m_layout.options().workStart; }
    QTime workFinish() const { return m_layout.options().workFinish; }
    void setWorkingHoursOnly(bool on);
    bool workingHoursOnly() const { return m_layout.options().workingHoursOnly; }
    // Scrolls so that the time stands at the top of the grid.
    void scrollToTime(const QTime& time);

    void setBeforeEditing(BeforeEditing hook) { m_beforeEditing = std::move(hook); }
    // Says how a new recurring event repeats; returning false creates nothing. By default the
    // recurrence dialog (editRecurrence).
    using RecurrenceEditor = std::function<bool(SchedulerEvent& event)>;
    void setRecurrenceEditor(RecurrenceEditor editor) { m_recurrenceEditor = std::move(editor); }

    // Re-reads the storage's days, keeping the days, the scroll position and the selection.
    void refresh();

    // The selected event's row, or for an occurrence of a series the series row.
    QVariant selectedEventId() const;
    // The selected event as shown (SchedulerEvent::key), empty for none.
    QString selectedKey() const { return m_selectedKey; }
    void selectEvent(const QVariant& id);
    void selectKey(const QString& key);
    // The slot selected by the last click or drag over empty slots (column -1: none).
    int selectedColumn() const { return m_selColumn; }

    const DayViewLayout& layoutModel() const { return m_layout; }
    // The widget point of a layout point (the grid may be offset by the scroll bar).
    QPoint toWidget(const QPoint& layoutPoint) const { return layoutPoint + m_origin; }

    // What the time ruler's menu offers; `column` and `minute` say where a new event goes.
    enum class NewKind { Ordinary, AllDay, Recurring };
    QMenu* makeTimeRulerMenu(int column, int minute, QWidget* parent);
    // Creates an event at the slot (through the editing hook) and stores it. Returns its id.
    QVariant createEventAt(int column, int minute, int minutes, NewKind kind = NewKind::Ordinary);
    // Asks, then deletes the selected event.
    void deleteSelected();

    static QString slotCaption(int minutes);

signals:
    void slotMinutesChanged(int minutes);
    void eventStored(const QVariant& id);
    void eventRemoved(const QVariant& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class Drag { None, Create, Move, ResizeStart, ResizeFinish };
    // What a change of a shown event applies to.
    enum class Scope { Cancel, Row, Occurrence, Series };
    enum class Change { Move, Edit, Delete };

    void applyOptions(DayViewOptions options);
    void reloadRange();
    void syncEvents();
    void updateScrollBar();
    void placeChildren();
    QPoint toLayout(const QPoint& widgetPoint) const { return widgetPoint - m_origin; }
    int eventIndexOf(const QString& key) const;
    const SchedulerEvent* selectedEvent() const;
    // An occurrence of a series asks whether the change is for it alone or for the series.
    Scope scopeOf(const SchedulerEvent& event, Change change);
    // A series whose pattern the edit changed keeps it unless its changed or deleted occurrences
    // may go (asked).
    void confirmPatternChange(const SchedulerEvent& before, SchedulerEvent& edited);
    void updateDrag(const QPoint& layoutPoint);
    void finishDrag();
    bool editAndStore(SchedulerEvent& event, bool isNew);
    void showError(const QString& text);
    static int rowHeightFor(int slotMinutes);

    void paintHeader(QPainter& p) const;
    void paintGrid(QPainter& p, const QRect& dirty) const;
    void paintRuler(QPainter& p) const;
    void paintEvents(QPainter& p, const QRect& dirty) const;
    void paintEventBox(QPainter& p, const SchedulerEvent& event, const QRect& rect, bool selected,
                       bool ghost) const;

    DayViewLayout m_layout;
    QPointer<SchedulerDbStorage> m_storage;
    QScrollBar* m_scrollBar = nullptr;
    QPoint m_origin;
    BeforeEditing m_beforeEditing;
    RecurrenceEditor m_recurrenceEditor;
    QString m_selectedKey;
    int m_selColumn = -1;
    int m_selFrom = 0;
    int m_selTo = 0;

    Drag m_drag = Drag::None;
    QPoint m_pressPoint;
    bool m_dragMoved = false;
    int m_pressColumn = -1;
    int m_pressMinute = 0;
    SchedulerEvent m_dragOriginal;
    SchedulerEvent m_dragEvent;
};
