/*
 * Filters a grid's dataset by a search text and by texts per column, and provides the widgets that
 * collect them. The boxes pass each change to GridSearch, whose setters store it and call apply(),
 * which builds one row test from the whole state and hands it to the dataset. GridFilterRow
 * creates and drops its boxes in rebuild() as the visible columns change, and place() lines them
 * up with the header sections. The column texts live in GridSearch, so they outlast the boxes.
 */
#include "platform/grid/GridSearch.h"

#include "platform/db/AbstractDataset.h"
#include "platform/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

GridSearch::GridSearch(DataGrid* grid)
    : QObject(grid), m_grid(grid)
{
}

void GridSearch::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    apply();
}

void GridSearch::setColumnFilter(const QString& field, const QString& text)
{
    const QString key = field.toLower();
    // A missing key yields an empty string, so clearing a column that has no filter ends here
    // without filtering again.
    if (m_columns.value(key) == text)
        return;
    // Empty texts are never stored, so m_columns.isEmpty() in apply() is enough to tell that no
    // column is filtered.
    if (text.isEmpty())
        m_columns.remove(key);
    else
        m_columns.insert(key, text);
    apply();
}

void GridSearch::clear()
{
    // Both parts are emptied before the single apply(), so the rows are filtered once and not once
    // per part.
    m_search.clear();
    m_columns.clear();
    apply();
}

void GridSearch::apply()
{
    if (!m_grid || !m_grid->dataset())
        return;
    AbstractDataset* rows = m_grid->dataset();
    const QString needle = m_search.trimmed();
    if (needle.isEmpty() && m_columns.isEmpty()) {
        rows->setFilterFunction({});
        // The expression filter shares this switch, so filtering stays on when the dataset has an
        // expression.
        rows->setFiltered(!rows->filter().isEmpty());
        return;
    }
    QList<int> searched;
    for (const QString& field : m_grid->visibleFields())
        searched << rows->fieldIndex(field);
    QList<QPair<int, QString>> filtered;
    for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it) {
        const int column = rows->fieldIndex(it.key());
        // A filter on a field the dataset doesn't have is left out, so it can't hide every row.
        if (column >= 0)
            filtered.append({column, it.value()});
    }
    const auto shown = [](const AbstractDataset& data, int storageRow, int column) {
        return AbstractDataset::displayText(data.storageValue(storageRow, column));
    };
    // The test works on copies of the texts and column numbers, which stay as they are until the
    // next apply(). Every column filter must match, then any one searched column. With "ali" on
    // the name column and the search "12", the row "Salim", "A-120" is kept, while "Salim", "A-7"
    // passes the column filter and fails the search.
    rows->setFilterFunction([=](const AbstractDataset& data, int storageRow) {
        for (const auto& [column, text] : filtered) {
            if (!shown(data, storageRow, column).contains(text, Qt::CaseInsensitive))
                return false;
        }
        if (needle.isEmpty())
            return true;
        for (int column : searched) {
            if (column >= 0 && shown(data, storageRow, column).contains(needle, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
    rows->setFiltered(true);
}

GridSearchPanel::GridSearchPanel(GridSearch* search, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SearchPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("بحث"), this));
    m_box = new QLineEdit(this);
    m_box->setObjectName(QStringLiteral("txtFind"));
    m_box->setClearButtonEnabled(true);
    layout->addWidget(m_box, 1);
    connect(m_box, &QLineEdit::textChanged, search, &GridSearch::setSearchText);
}

GridFilterRow::GridFilterRow(GridSearch* search, DataGrid* grid, QWidget* parent)
    : QWidget(parent), m_search(search), m_grid(grid)
{
    setObjectName(QStringLiteral("FilterRow"));
    // The row has no layout and no boxes yet, so a temporary line edit supplies the height.
    setFixedHeight(QLineEdit().sizeHint().height());
    QHeaderView* header = grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::place);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::place);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFilterRow::place);
    if (grid->model()) {
        // These signals can bring other columns, so the set of boxes is rebuilt; the header and
        // scroll bar signals above only move boxes.
        connect(grid->model(), &QAbstractItemModel::modelReset, this, &GridFilterRow::rebuild);
        connect(grid->model(), &QAbstractItemModel::layoutChanged, this, &GridFilterRow::rebuild);
    }
    rebuild();
}

QLineEdit* GridFilterRow::boxOf(const QString& field) const
{
    return m_boxes.value(field.toLower());
}

void GridFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void GridFilterRow::rebuild()
{
    if (!m_grid)
        return;
    QHash<QString, QLineEdit*> kept;
    for (const QString& field : m_grid->visibleFields()) {
        const QString key = field.toLower();
        // take() removes each box still in use from m_boxes, so what remains after the loop
        // belongs to columns no longer shown and can be deleted. Going from Code, Name to Name,
        // City keeps the Name box with its text, creates City and deletes Code.
        QLineEdit* box = m_boxes.take(key);
        if (!box) {
            box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("filter_") + field);
            // Restores the text GridSearch still holds for the field. It is set before the
            // connection is made, so it doesn't start a new filtering.
            box->setText(m_search->columnFilter(field));
            connect(box, &QLineEdit::textChanged, this,
                    [this, field](const QString& text) { m_search->setColumnFilter(field, text); });
        }
        kept.insert(key, box);
    }
    qDeleteAll(m_boxes);
    m_boxes = kept;
    place();
}

void GridFilterRow::place()
{
    if (!m_grid)
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    // The header's own position inside the grid (after the row indicator) and its scrolling.
    const QPoint origin = header->mapTo(m_grid, QPoint(0, 0));
    // Gives the header's origin in this row's coordinates: at x 30 in the parent, with this row at
    // x 10, the offset is 20, and a section at 100 puts its box at 120. mapTo() requires the
    // parent to be an ancestor of the grid.
    const QPoint offset = m_grid->mapTo(parentWidget() ? parentWidget() : m_grid, origin) - pos();
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const int column = m_grid->columnOf(it.key());
        QLineEdit* box = it.value();
        if (column < 0 || header->isSectionHidden(column)) {
            box->hide();
            continue;
        }
        const int x = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        box->setGeometry(offset.x() + x, 0, width, height());
        box->show();
    }
}
