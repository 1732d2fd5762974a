#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class DataGrid;
class QToolButton;

// A row of navigator buttons under a grid; the screen chooses which buttons it shows. Each button
// acts on the grid's dataset (a live Dataset or a MemTable) unless the screen has set its own
// handler for it, which then runs instead (a ledger commits its row on Post, asks before Delete...).
// Object names: "NavFirst", "NavPrior", "NavNext", "NavLast", "NavInsert", "NavDelete", "NavEdit",
// "NavPost", "NavCancel", "NavRefresh", "NavFilter". Errors of the dataset are shown through the prompter.
// The grid's Ctrl+Delete and Insert keys work as the Delete and Insert buttons when those are shown.
class GridNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        First = 0x1,
        Prior = 0x2,
        Next = 0x4,
        Last = 0x8,
        Insert = 0x10,
        Delete = 0x20,
        Edit = 0x40,
        Post = 0x80,
        Cancel = 0x100,
        Refresh = 0x200,
        Filter = 0x400, // does what the screen's handler does (opens its filter); nothing without one
        Moves = First | Prior | Next | Last,
        All = 0x7ff
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    Q_FLAG(Buttons)

    explicit GridNavigator(QWidget* parent = nullptr);

    void setGrid(DataGrid* grid);
    DataGrid* grid() const { return m_grid; }

    void setButtons(Buttons buttons);
    Buttons buttons() const { return m_shown; }
    QToolButton* button(Button which) const;

    // A button the screen switches off (rights); it stays off whatever the row position is.
    void setButtonAllowed(Button which, bool allowed);

    // Replaces the built-in action of a button; an empty function restores it.
    void setHandler(Button which, std::function<void()> handler);
    // Asks this question (Yes to go on) before the built-in delete; empty: no question.
    void setDeleteQuestion(const QString& text, const QString& title = {});

    // What pressing a button does (also for the keyboard and for tests).
    void trigger(Button which);

signals:
    // After a button's action ran (the built-in one or the screen's).
    void triggered(GridNavigator::Button which);

private:
    void runBuiltIn(Button which);
    void updateButtons();

    QPointer<DataGrid> m_grid;
    QHash<int, QToolButton*> m_buttons;
    QHash<int, std::function<void()>> m_handlers;
    Buttons m_shown = Moves;
    Buttons m_forbidden;
    QString m_deleteQuestion;
    QString m_deleteTitle;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GridNavigator::Buttons)
