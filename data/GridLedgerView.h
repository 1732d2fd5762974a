#pragma once

#include "data/GridLedger.h"

#include <QObject>
#include <QPointer>

#include <functional>

class DataGrid;
class GridNavigator;

// Binds a ledger to its grid and navigator: the grid shows the ledger's memory table and its row
// marks; leaving a row commits it (an added row left untouched is dropped); leaving a cell runs the
// member's cell hook and, when the member asks, commits; the navigator's insert, delete, post and
// cancel act through the ledger, and refresh runs the screen's reload.
//
//     GridLedgerView view(ledger, *grdNumbers, navigator);
//     view.setRefresh([this] { DoView(); });
class GridLedgerView : public QObject
{
    Q_OBJECT
public:
    GridLedgerView(GridLedger& ledger, DataGrid& grid, GridNavigator* navigator = nullptr,
                   QObject* parent = nullptr);
    // Unhooks the grid and the navigator, which may outlive the view.
    ~GridLedgerView() override;

    void setRefresh(std::function<void()> reload) { m_refresh = std::move(reload); }

    // The ledgers' keyboard walk: Enter or Tab moves the focus one column leftwards on screen
    // (from the date, the rightmost column, towards `postedField`, the leftmost); a hidden column
    // cannot take it, so the focus stays. On `postedField` a row is appended when the row's
    // `dateField` is not empty, and then `dateField` takes the focus.
    void setLedgerWalk(const QString& postedField, const QString& dateField);
    // Runs on Enter or Tab in a cell, once the editor's value is in the row and before the walk
    // moves on (a lookup that fills the row from what was typed).
    void setBeforeWalk(std::function<void(int row, const QString& field)> hook) { m_beforeWalk = std::move(hook); }

    // The navigator's buttons, also for the grid's keys and for tests.
    void post();
    void insert();
    void remove();
    void cancel();
    void refresh();

private:
    void onRowAboutToChange(int oldRow);
    bool walk(int row, int column);
    void dropIfUntouched(qint64 key);

    GridLedger& m_ledger;
    QPointer<DataGrid> m_grid;
    QPointer<GridNavigator> m_navigator;
    std::function<void()> m_refresh;
    std::function<void(int row, const QString& field)> m_beforeWalk;
    QString m_postedField;
    QString m_dateField;
};
