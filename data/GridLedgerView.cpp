#include "data/GridLedgerView.h"

#include "data/DataLog.h"
#include "platform/db/MemTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridNavigator.h"

#include <QTimer>

#include <exception>

namespace {

// New and Saved rows share the Normal mark, so only a failed save or an uncommitted change stands
// out in the grid.
GridRowState gridStateOf(GridLedger::RowState state)
{
    switch (state) {
    case GridLedger::RowState::Failed:
        return GridRowState::SaveFailed;
    case GridLedger::RowState::Modified:
        return GridRowState::Edited;
    case GridLedger::RowState::New:
    case GridLedger::RowState::Saved:
        break;
    }
    return GridRowState::Normal;
}

} // namespace

GridLedgerView::GridLedgerView(GridLedger& ledger, DataGrid& grid, GridNavigator* navigator, QObject* parent)
    : QObject(parent)
    , m_ledger(ledger)
    , m_grid(&grid)
    , m_navigator(navigator)
{
    grid.setDataset(&ledger.table());
    // The footer sums money as the ledger stores it.
    if (ledger.policy().roundMoney)
        grid.setSumRounding(ledger.policy().roundMoney);
    grid.setColumnReadOnly(ledger.policy().keyField, true);
    grid.setRowStateFunction([this](int row) { return gridStateOf(m_ledger.rowState(row)); });
    connect(&ledger, &GridLedger::rowStateChanged, this, [this] {
        if (m_grid)
            m_grid->refreshRowStates();
    });
    connect(&grid, &DataGrid::currentRowAboutToChange, this, [this](int oldRow, int) { onRowAboutToChange(oldRow); });
    // A saved row is no longer an edited one.
    connect(&ledger, &GridLedger::rowSaved, this, [this](int row) {
        if (m_grid && m_grid->gridModel() && row == m_grid->gridModel()->currentRow())
            m_grid->gridModel()->setCurrentRowEdited(false);
    });
    // The grid reports the cell left before the row left, so the hook runs before the commit.
    connect(&grid, &DataGrid::cellLeft, this, [this](int row, const QString& field) { m_ledger.cellLeft(row, field); });

    if (!navigator) {
        // Without a navigator the grid's keys come here; with one they are its buttons, which
        // come here in turn: either way one key press does one thing.
        grid.setRowKeyHandler(DataGrid::RowKey::Insert, [this] { insert(); });
        grid.setRowKeyHandler(DataGrid::RowKey::Delete, [this] {
            if (m_ledger.policy().deletion != LedgerPolicy::Deletion::Off)
                remove();
        });
    }
    if (navigator) {
        navigator->setGrid(&grid);
        navigator->setHandler(GridNavigator::Post, [this] { post(); });
        navigator->setHandler(GridNavigator::Insert, [this] { insert(); });
        navigator->setHandler(GridNavigator::Delete, [this] { remove(); });
        navigator->setHandler(GridNavigator::Cancel, [this] { cancel(); });
        navigator->setHandler(GridNavigator::Refresh, [this] { refresh(); });
        navigator->setButtonAllowed(GridNavigator::Delete,
                                    ledger.policy().deletion != LedgerPolicy::Deletion::Off);
    }
}

GridLedgerView::~GridLedgerView()
{
    if (m_grid) {
        m_grid->setRowStateFunction({});
        if (!m_postedField.isEmpty())
            m_grid->setKeyWalkHandler({});
        if (!m_navigator) {
            m_grid->setRowKeyHandler(DataGrid::RowKey::Insert, {});
            m_grid->setRowKeyHandler(DataGrid::RowKey::Delete, {});
        }
    }
    if (m_navigator) {
        for (const auto which : {GridNavigator::Post, GridNavigator::Insert, GridNavigator::Delete,
                                 GridNavigator::Cancel, GridNavigator::Refresh})
            m_navigator->setHandler(which, {});
    }
}

void GridLedgerView::setLedgerWalk(const QString& postedField, const QString& dateField)
{
    m_postedField = postedField;
    m_dateField = dateField;
    if (m_grid)
        m_grid->setKeyWalkHandler([this](int row, int column, int) { return walk(row, column); });
}

bool GridLedgerView::walk(int row, int column)
{
    if (!m_grid)
        return false;
    const QString field = m_grid->fieldOf(column);
    if (m_beforeWalk) {
        try {
            m_beforeWalk(row, field);
        } catch (const std::exception& error) {
            // The hook shows its own errors; the walk goes on.
            qCInfo(lcData) << "hook before the walk failed:" << error.what();
        }
        if (!m_grid)
            return true;
    }
    if (field.compare(m_postedField, Qt::CaseInsensitive) == 0) {
        MemTable& table = m_ledger.table();
        const bool hasDate = table.hasField(m_dateField) && row >= 0 && row < table.recordCount()
                             && !table.value(row, m_dateField).toString().trimmed().isEmpty();
        if (hasDate)
            insert();
        m_grid->focusField(m_dateField);
        return true;
    }
    // The neighbouring column on the left on screen (hidden or not): the next one in column
    // order when the grid is laid out right to left, the previous one otherwise.
    const int step = m_grid->layoutDirection() == Qt::RightToLeft ? 1 : -1;
    const QList<GridColumn> columns = m_grid->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const int target = i + step;
        if (target >= 0 && target < columns.size() && columns.at(target).visible)
            m_grid->focusField(columns.at(target).field);
        return true;
    }
    return true;
}

void GridLedgerView::onRowAboutToChange(int oldRow)
{
    if (oldRow < 0 || oldRow >= m_ledger.table().recordCount())
        return;
    if (m_ledger.rowState(oldRow) == GridLedger::RowState::New) {
        // Removing the row while the grid is moving would shift the row it moves to; do it after.
        const qint64 key = m_ledger.keyOf(oldRow);
        QTimer::singleShot(0, this, [this, key] { dropIfUntouched(key); });
        return;
    }
    m_ledger.commitIfPending(oldRow);
}

void GridLedgerView::dropIfUntouched(qint64 key)
{
    MemTable& table = m_ledger.table();
    for (int row = 0; row < table.recordCount(); ++row) {
        if (m_ledger.keyOf(row) == key) {
            // If the user has come back to the row by now, it is current again and must stay.
            // Otherwise the ledger's rowLeft decides; a key no longer found means there is nothing
            // to do.
            if (row != table.currentRow())
                m_ledger.rowLeft(row);
            return;
        }
    }
}

void GridLedgerView::post()
{
    if (m_grid)
        m_grid->commitEditor();
    // A row added and never typed in has nothing to store.
    const int row = m_ledger.table().currentRow();
    if (row >= 0 && !m_ledger.isUntouchedNew(row))
        m_ledger.commitCurrent();
}

void GridLedgerView::insert()
{
    if (m_grid)
        m_grid->commitEditor();
    const int current = m_ledger.table().currentRow();
    int row = -1;
    if (current >= 0 && m_ledger.isUntouchedNew(current)) {
        row = current; // the row added last is still empty: it is the new row, not a second one
    } else {
        if (current >= 0)
            m_ledger.commitIfPending(current);
        row = m_ledger.appendRow();
    }
    if (!m_grid)
        return;
    // The new row is shown, its first cell (the date) current, and the grid has the focus.
    const QStringList fields = m_grid->visibleFields();
    if (!fields.isEmpty())
        m_grid->setCurrentIndex(m_grid->model()->index(row, m_grid->columnOf(fields.first())));
    m_grid->showCurrentCell();
    m_grid->setFocus();
}

void GridLedgerView::remove()
{
    if (m_grid)
        m_grid->cancelEditor();
    m_ledger.deleteRow(m_ledger.table().currentRow());
}

void GridLedgerView::cancel()
{
    if (m_grid)
        m_grid->cancelEditor();
    // Only a new row is handed to rowLeft. On any other row, cancelling ends with the open editor,
    // and values already entered in the row stay.
    const int row = m_ledger.table().currentRow();
    if (row >= 0 && m_ledger.rowState(row) == GridLedger::RowState::New)
        m_ledger.rowLeft(row);
}

void GridLedgerView::refresh()
{
    if (m_grid)
        m_grid->commitEditor();
    if (!m_refresh)
        return;
    try {
        m_refresh();
    } catch (const std::exception& error) {
        // The screen's reload shows its own errors.
        qCInfo(lcData) << "reload failed:" << error.what();
    }
}
