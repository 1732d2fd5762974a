/*
 * Shows a dataset as a table and keeps three things in step with it: the column arrangement, the
 * current row and a footer of sums. Column settings are stored by field, not by column number, and
 * applyArrangement puts them onto the header again when the model's columns change. The current
 * row travels both ways, from the view through currentChanged to the dataset and back through
 * onDatasetRowChanged, with m_syncing stopping one side from answering the other. Plain Enter and
 * Tab, in the grid or in an editor, meet in walk. The footer gets its room in updateGeometries.
 */
#include "platform/grid/DataGrid.h"

#include "platform/db/AbstractDataset.h"
#include "platform/db/DisplayFormats.h"
#include "platform/dialogs/Prompter.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/GridFooter.h"
#include "platform/grid/LatinRunDelegate.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionHeader>
#include <QTimer>

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new GridModel(this))
    , m_footer(new GridFooter(this))
{
    m_footer->hide();
    setModel(m_model);
    // Numbers, dates and Latin words keep their own order in the right-to-left cells ("-80", not "80-").
    setItemDelegate(new LatinRunDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);

    connect(m_model, &GridModel::editFailed, this, &DataGrid::onEditFailed);
    // Each of these can leave the header with sections that no longer match the stored fields, so
    // the whole arrangement is applied again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::onModelReset);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DataGrid::onModelReset);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &DataGrid::onModelReset);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &DataGrid::onModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::updateFooter);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::updateFooter);

    // A move made outside applyArrangement, such as a drag, becomes the stored order.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying)
            captureOrder();
        updateFooter();
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // Hiding a section reports a new size of 0, which would erase the width wanted when it is
        // shown again.
        if (!m_applying && newSize > 0) {
            const QString field = fieldOf(logical);
            const auto known = m_columns.find(key(field));
            // A known field changes its width only. An unknown one gets a full state, except where
            // setColumns defined the columns: an entry in m_columns would make it one of them.
            if (known != m_columns.end()) {
                known->width = newSize;
            } else if (!field.isEmpty() && !m_onlyDefinedColumns) {
                ColumnState state = stateOf(field);
                state.width = newSize;
                m_columns.insert(key(field), state);
            }
        }
        updateFooter();
    });

    // The corner above the indicator column says "#".
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
}

DataGrid::~DataGrid() = default;

void DataGrid::setMinimumRowsShown(int rows)
{
    m_minimumRowsShown = qMax(0, rows);
    updateGeometry();
}

QSize DataGrid::minimumSizeHint() const
{
    QSize size = QTableView::minimumSizeHint();
    if (m_minimumRowsShown > 0) {
        const QMargins margins = viewportMargins();
        // The height of a scroll bar is included, so that a horizontal one does not take the room
        // of the promised rows.
        const int height = m_minimumRowsShown * verticalHeader()->defaultSectionSize()
            + horizontalHeader()->sizeHint().height() + margins.top() + margins.bottom() + 2 * frameWidth()
            + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        size.setHeight(qMax(size.height(), height));
    }
    return size;
}

void DataGrid::setDataset(AbstractDataset* dataset)
{
    // Drops the connections to the old dataset, the lambdas' included, since they were made with
    // this grid as their context.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_model->setSourceModel(nullptr);
    if (dataset) {
        // Connected before the grid model sees the dataset, so that these run before the view
        // reacts to the change: a view move caused by rows coming and going is not the user's.
        auto beginChange = [this] { m_syncing = true; };
        connect(dataset, &QAbstractItemModel::rowsAboutToBeRemoved, this, beginChange);
        connect(dataset, &QAbstractItemModel::rowsAboutToBeInserted, this, beginChange);
        connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this, beginChange);
        connect(dataset, &QAbstractItemModel::layoutAboutToBeChanged, this, beginChange);
    }
    m_model->setSourceModel(dataset);
    if (dataset) {
        // Connected after setSourceModel, so it runs when the grid model has already followed the
        // change. Row changes reported while m_syncing was set were ignored, which is why the
        // dataset's current row is read again here.
        auto endChange = [this] {
            m_syncing = false;
            if (m_dataset)
                onDatasetRowChanged(m_dataset->currentRow());
        };
        connect(dataset, &QAbstractItemModel::rowsRemoved, this, endChange);
        connect(dataset, &QAbstractItemModel::rowsInserted, this, endChange);
        connect(dataset, &QAbstractItemModel::modelReset, this, endChange);
        connect(dataset, &QAbstractItemModel::layoutChanged, this, endChange);
        connect(dataset, &AbstractDataset::currentRowChanged, this, &DataGrid::onDatasetRowChanged);
    }
    onModelReset();
    if (dataset)
        onDatasetRowChanged(dataset->currentRow());
}

// Columns --------------------------------------------------------------------------------------

DataGrid::ColumnState DataGrid::stateOf(const QString& field) const
{
    const auto it = m_columns.constFind(key(field));
    if (it != m_columns.constEnd())
        return *it;
    // A field without an entry is shown by default, but hidden once setColumns has listed the
    // grid's columns.
    ColumnState state;
    state.visible = !m_onlyDefinedColumns;
    return state;
}

QString DataGrid::fieldOf(int column) const
{
    return m_model->fieldOf(column);
}

int DataGrid::columnOf(const QString& field) const
{
    return m_model->columnOf(field);
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    // From here on, fields not listed are hidden and left out of columns(). The earlier widths,
    // sums and order are dropped, while a caption set before stays when the new one is empty.
    m_onlyDefinedColumns = true;
    m_columns.clear();
    m_order.clear();
    for (const GridColumn& column : columns) {
        ColumnState state;
        state.width = column.width;
        state.visible = column.visible;
        state.sum = column.footerSum;
        m_columns.insert(key(column.field), state);
        m_order.append(column.field);
        if (!column.caption.isEmpty())
            m_model->setCaption(column.field, column.caption);
        m_model->setReadOnly(column.field, column.readOnly);
        m_model->setCheckBox(column.field, column.checkBox);
    }
    applyArrangement();
}

// Header order comes first, so a column the user has dragged is listed where it is seen, hidden
// ones included; fields missing from the dataset follow in their stored order.
QList<GridColumn> DataGrid::columns() const
{
    QList<GridColumn> result;
    QSet<QString> seen;
    auto describe = [this](const QString& field) {
        GridColumn column;
        const ColumnState state = stateOf(field);
        column.field = field;
        column.caption = m_model->caption(field);
        column.visible = state.visible;
        column.width = columnWidthOf(field);
        column.readOnly = m_model->isReadOnly(field);
        column.checkBox = m_model->isCheckBox(field);
        column.footerSum = state.sum;
        return column;
    };
    const QHeaderView* header = horizontalHeader();
    const int count = m_model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        const QString field = fieldOf(header->logicalIndex(visual));
        if (field.isEmpty() || seen.contains(key(field)))
            continue;
        // With built-in columns defined, the other fields are no columns of this grid: they are
        // neither offered to the user nor stored.
        if (m_onlyDefinedColumns && !m_columns.contains(key(field)))
            continue;
        seen.insert(key(field));
        result.append(describe(field));
    }
    // Columns defined for fields the dataset does not have (yet).
    for (const QString& field : m_order) {
        if (!seen.contains(key(field))) {
            seen.insert(key(field));
            result.append(describe(field));
        }
    }
    return result;
}

QStringList DataGrid::visibleFields() const
{
    QStringList result;
    const QHeaderView* header = horizontalHeader();
    const int count = m_model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            result.append(fieldOf(logical));
    }
    return result;
}

void DataGrid::setColumnCaption(const QString& field, const QString& caption)
{
    m_model->setCaption(field, caption);
}

QString DataGrid::columnCaption(const QString& field) const
{
    return m_model->caption(field);
}

void DataGrid::setColumnVisible(const QString& field, bool visible)
{
    // Starting from stateOf keeps the stored width and sum. Storing the result also makes the
    // field a defined column, even one that setColumns did not list.
    ColumnState state = stateOf(field);
    state.visible = visible;
    m_columns.insert(key(field), state);
    if (!m_order.contains(field, Qt::CaseInsensitive))
        m_order.append(field);
    applyArrangement();
}

bool DataGrid::isColumnVisible(const QString& field) const
{
    // The header answers for a field the dataset has, the stored state for one it lacks.
    const int column = columnOf(field);
    if (column >= 0)
        return !isColumnHidden(column);
    return stateOf(field).visible;
}

void DataGrid::setColumnWidthOf(const QString& field, int width)
{
    ColumnState state = stateOf(field);
    state.width = width;
    m_columns.insert(key(field), state);
    applyArrangement();
}

int DataGrid::columnWidthOf(const QString& field) const
{
    const int column = columnOf(field);
    // A hidden section measures 0, so a hidden column gives its stored width, or the default when
    // none is stored.
    if (column >= 0 && !isColumnHidden(column))
        return horizontalHeader()->sectionSize(column);
    const ColumnState state = stateOf(field);
    return state.width > 0 ? state.width : horizontalHeader()->defaultSectionSize();
}

void DataGrid::setColumnReadOnly(const QString& field, bool readOnly)
{
    m_model->setReadOnly(field, readOnly);
}

void DataGrid::setCheckBoxColumn(const QString& field, bool checkBox)
{
    m_model->setCheckBox(field, checkBox);
}

void DataGrid::setFieldDelegate(const QString& field, QAbstractItemDelegate* delegate)
{
    if (delegate)
        m_delegates.insert(key(field), delegate);
    else
        m_delegates.remove(key(field));
    applyArrangement();
}

void DataGrid::setColumnOrder(const QStringList& fields)
{
    QStringList order;
    for (const QString& field : fields) {
        // For columns A, B, C a call with B, A, b gives B, A, C: a repeat in another case is
        // dropped, and columns not named follow in their present order.
        if (!order.contains(field, Qt::CaseInsensitive))
            order.append(field);
    }
    const QList<GridColumn> present = columns();
    for (const GridColumn& column : present) {
        if (!order.contains(column.field, Qt::CaseInsensitive))
            order.append(column.field);
    }
    m_order = order;
    applyArrangement();
}

void DataGrid::captureOrder()
{
    QStringList order;
    const QList<GridColumn> present = columns();
    for (const GridColumn& column : present)
        order.append(column.field);
    m_order = order;
}

void DataGrid::applyArrangement()
{
    const int count = m_model->columnCount();
    // Without columns there is nothing to arrange; the stored states and order wait until the
    // model has some.
    if (count == 0) {
        updateFooter();
        return;
    }
    // Hiding, resizing and moving below make the header emit the signals the constructor listens
    // to; the flag keeps those handlers from storing a half-applied arrangement.
    m_applying = true;
    QHeaderView* header = horizontalHeader();
    for (int column = 0; column < count; ++column) {
        const ColumnState state = stateOf(fieldOf(column));
        setColumnHidden(column, !state.visible);
        if (state.width > 0)
            header->resizeSection(column, state.width);
    }
    // Delegates by field: off the columns that no longer hold their field, onto those that do.
    for (auto it = m_delegateColumns.begin(); it != m_delegateColumns.end();) {
        // Empty when setFieldDelegate took the field's delegate away, so the column goes back to
        // the grid's default.
        const QPointer<QAbstractItemDelegate> delegate = m_delegates.value(key(it.value()));
        if (!delegate || fieldOf(it.key()).compare(it.value(), Qt::CaseInsensitive) != 0) {
            setItemDelegateForColumn(it.key(), nullptr);
            it = m_delegateColumns.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_delegates.constBegin(); it != m_delegates.constEnd(); ++it) {
        const int column = columnOf(it.key());
        if (column >= 0 && it.value()) {
            setItemDelegateForColumn(column, it.value());
            m_delegateColumns.insert(column, it.key());
        }
    }
    QList<int> wanted;
    QSet<int> used;
    for (const QString& field : std::as_const(m_order)) {
        const int column = columnOf(field);
        if (column >= 0 && !used.contains(column)) {
            wanted.append(column);
            used.insert(column);
        }
    }
    // Columns without a place in m_order go behind the ordered ones, in the sequence the header
    // has now.
    for (int visual = 0; visual < count; ++visual) {
        const int column = header->logicalIndex(visual);
        if (!used.contains(column)) {
            wanted.append(column);
            used.insert(column);
        }
    }
    // Filled from the front, so a later move only shifts sections that are not placed yet. With 0,
    // 1, 2 in the header and 2, 0, 1 wanted, moving 2 to the front already finishes the job.
    for (int position = 0; position < wanted.size(); ++position) {
        const int from = header->visualIndex(wanted.at(position));
        if (from != position)
            header->moveSection(from, position);
    }
    m_applying = false;
    updateFooter();
    updateGeometries();
}

bool DataGrid::customizeColumns()
{
    ColumnChooser chooser(this, this);
    return chooser.exec() == QDialog::Accepted;
}

// Indicator ------------------------------------------------------------------------------------

void DataGrid::setIndicatorVisible(bool visible)
{
    verticalHeader()->setVisible(visible);
}

bool DataGrid::isIndicatorVisible() const
{
    // isVisible would be false as long as the grid itself is not on screen; isHidden tells just
    // the header's own setting.
    return !verticalHeader()->isHidden();
}

void DataGrid::setRowStateFunction(GridModel::RowStateFunction function)
{
    m_model->setRowStateFunction(std::move(function));
}

void DataGrid::refreshRowStates()
{
    m_model->refreshRowStates();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Draws the corner button as a header section with its own text; returning true keeps the
    // button from painting over it.
    if (event->type() == QEvent::Paint && watched == findChild<QAbstractButton*>()) {
        auto* corner = static_cast<QWidget*>(watched);
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.rect = corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = QStringLiteral("#");
        option.textAlignment = Qt::AlignCenter;
        QPainter painter(corner);
        style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

// Footer ---------------------------------------------------------------------------------------

void DataGrid::setFooterSum(const QString& field, bool on)
{
    ColumnState state = stateOf(field);
    state.sum = on;
    m_columns.insert(key(field), state);
    if (!m_order.contains(field, Qt::CaseInsensitive))
        m_order.append(field);
    updateFooter();
    // The first sum switched on makes room for the footer, and the last one switched off gives it
    // back.
    updateGeometries();
}

bool DataGrid::hasFooterSum(const QString& field) const
{
    const auto it = m_columns.constFind(key(field));
    return it != m_columns.constEnd() && it->sum;
}

double DataGrid::footerSum(const QString& field) const
{
    const int column = columnOf(field);
    if (column < 0)
        return 0;
    double sum = 0;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Cells that do not convert to a number are left out: 10, abc and 2.5 give 12.5.
        bool ok = false;
        const double value = m_model->index(row, column).data(Qt::EditRole).toDouble(&ok);
        if (ok)
            sum += value;
    }
    // The total is rounded, not each value: with rounding to whole numbers 1.4 and 1.4 give 3,
    // where rounding first would give 2.
    return m_sumRounding ? m_sumRounding(sum) : sum;
}

void DataGrid::setSumRounding(std::function<double(double)> rounding)
{
    m_sumRounding = std::move(rounding);
    updateFooter();
}

QString DataGrid::footerText(const QString& field) const
{
    return DisplayFormats::number(footerSum(field));
}

int DataGrid::footerHeight() const
{
    // One sum on any column is enough, even on a hidden one. A font height of 16 gives a footer of
    // 24; 0 means no footer.
    for (auto it = m_columns.constBegin(); it != m_columns.constEnd(); ++it) {
        if (it->sum)
            return fontMetrics().height() + 8;
    }
    return 0;
}

void DataGrid::updateFooter()
{
    if (m_footer->isVisible())
        m_footer->update();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        updateFooter();
}

void DataGrid::updateGeometries()
{
    // Setting margins, ranges or the scroll bar policy below can bring the view back into this
    // method; the nested call returns at once.
    if (m_layingOut)
        return;
    m_layingOut = true;
    const bool vBarShown = verticalScrollBar()->isVisible();
    QTableView::updateGeometries();
    const int height = footerHeight();
    if (height > 0) {
        const QMargins margins = viewportMargins();
        // The base class sets the margins for the headers alone, so the footer's share at the
        // bottom is added again on each pass.
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
        // The rows now have less room: the row header and the vertical range follow.
        const QRect rowsArea = viewport()->geometry();
        const QRect header = verticalHeader()->geometry();
        verticalHeader()->setGeometry(header.x(), rowsArea.top(), header.width(), rowsArea.height());
        // A hidden header lays itself out only when shown, but its height still decides where
        // scrolling to the end puts the last row.
        if (verticalHeader()->isHidden())
            verticalHeader()->viewport()->resize(verticalHeader()->viewport()->width(), rowsArea.height());
        const int available = viewport()->height();
        const int rows = m_model->rowCount();
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            int fit = 0;
            int used = 0;
            // Counts from the last row upwards how many rows fit. With ten rows of 30 in a height
            // of 100, three take 90 and a fourth would need 120, so fit is 3 and the range 0 to 7.
            // A hidden row takes no height and counts as fitting.
            for (int row = rows - 1; row >= 0; --row) {
                if (isRowHidden(row)) {
                    ++fit;
                    continue;
                }
                used += rowHeight(row);
                if (used > available)
                    break;
                ++fit;
            }
            verticalScrollBar()->setRange(0, qMax(0, rows - fit));
            // Stays at least 1 when even the last row is taller than the room.
            verticalScrollBar()->setPageStep(qMax(1, fit));
            // Scrolled to the end, the rows end at the footer: the row header was placed for the
            // room the rows had before the footer (or a scroll bar) took its share.
            if (verticalScrollBar()->maximum() > 0 && verticalScrollBar()->value() == verticalScrollBar()->maximum()) {
                verticalHeader()->setOffsetToLastSection();
                viewport()->update();
            }
        } else {
            // In pixels here: 300 of rows in a height of 100 give a range of 0 to 200.
            verticalScrollBar()->setRange(0, qMax(0, verticalHeader()->length() - available));
            verticalScrollBar()->setPageStep(available);
        }
        // The base class, which knows nothing of the footer, would hide a scroll bar that only
        // the footer's room makes necessary, and this method would show it again, forever: such
        // a bar is kept on by policy instead (unless the screen chose a policy of its own).
        if (m_managesScrollPolicy || verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
            const Qt::ScrollBarPolicy wanted =
                verticalScrollBar()->maximum() > 0 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded;
            if (verticalScrollBarPolicy() != wanted) {
                // Remembers that the policy is this method's doing, so that it can change it again
                // and put it back when the footer goes.
                m_managesScrollPolicy = true;
                setVerticalScrollBarPolicy(wanted);
            }
        }
        const QRect port = viewport()->geometry();
        // bottom() is the last pixel row inside the viewport, so the footer starts one below it.
        m_footer->setGeometry(port.left(), port.bottom() + 1, port.width(), height);
        m_footer->show();
        m_footer->update();
        // A scroll bar that came or went changed the room for the columns: lay out once more.
        if (verticalScrollBar()->isVisible() != vBarShown && !m_relayoutPending) {
            // One pass is queued at a time, and it runs from the event loop, where m_layingOut is
            // clear again.
            m_relayoutPending = true;
            QTimer::singleShot(0, this, [this] {
                m_relayoutPending = false;
                updateGeometries();
            });
        }
    } else {
        m_footer->hide();
        if (m_managesScrollPolicy) {
            m_managesScrollPolicy = false;
            setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        }
    }
    m_layingOut = false;
}

// Current row ----------------------------------------------------------------------------------

QString DataGrid::currentField() const
{
    return fieldOf(currentIndex().column());
}

// The result is a logical column, found in header order; -1 when all columns are hidden or there
// are none.
int DataGrid::firstVisibleColumn() const
{
    const QHeaderView* header = horizontalHeader();
    const int count = m_model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return logical;
    }
    return -1;
}

void DataGrid::onDatasetRowChanged(int row)
{
    // The change comes from this grid's own move or falls in the middle of a row change; endChange
    // or the code that set the flag finishes the job.
    if (m_syncing)
        return;
    m_model->setCurrentRow(row);
    const QModelIndex current = currentIndex();
    // A dataset without a current row, with -1 for instance, leaves the view without a current
    // cell. The flag keeps currentChanged from treating this as a move by the user.
    if (row < 0 || row >= m_model->rowCount()) {
        if (current.isValid()) {
            m_syncing = true;
            selectionModel()->clearCurrentIndex();
            m_syncing = false;
        }
        emit currentRowChanged(row);
        return;
    }
    if (current.isValid() && current.row() == row)
        return;
    // The user stays in the same column where possible; column 0 serves when no column is visible.
    int column = current.isValid() && !isColumnHidden(current.column()) ? current.column() : firstVisibleColumn();
    if (column < 0)
        column = 0;
    m_syncing = true;
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
    emit currentRowChanged(row);
}

void DataGrid::onModelReset()
{
    applyArrangement();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class stores an open editor's value first, so a row left is complete here.
    m_inBaseCurrentChanged = true;
    // While the flag is set, closeEditor does not walk: the new cell has been chosen already, and
    // a walk would go one cell further.
    QTableView::currentChanged(current, previous);
    m_inBaseCurrentChanged = false;
    // Moves made under m_syncing follow the dataset and must not be sent back to it.
    if (m_syncing || !current.isValid())
        return;
    const bool rowChanges = !previous.isValid() || previous.row() != current.row();
    // Moving from column to column within a row also counts as leaving a cell; the steps after
    // this are for a new row only.
    if (previous.isValid() && (rowChanges || previous.column() != current.column()))
        emit cellLeft(previous.row(), fieldOf(previous.column()));
    if (!rowChanges)
        return;
    const int oldRow = m_dataset ? m_dataset->currentRow() : (previous.isValid() ? previous.row() : -1);
    // The dataset is on this row already, so it is not asked to move and no row signal goes out.
    if (oldRow == current.row()) {
        m_model->setCurrentRow(current.row());
        return;
    }
    // A persistent index follows rows inserted or removed by a handler of the signal and turns
    // invalid on a reset, so the test after it notices a changed table.
    const QPersistentModelIndex target(current);
    emit currentRowAboutToChange(oldRow, current.row());
    if (!target.isValid() || currentIndex() != target) {
        // A handler reloaded the rows or moved elsewhere: the dataset leads from here.
        if (m_dataset)
            onDatasetRowChanged(m_dataset->currentRow());
        return;
    }
    // While this is set, a currentRowChanged from the dataset is ignored; the model and this
    // grid's own signal are dealt with at the end instead.
    m_syncing = true;
    QString failure;
    try {
        // A live dataset posts the row it leaves, which the database may refuse.
        if (m_dataset && current.row() < m_dataset->recordCount())
            m_dataset->setCurrentRow(current.row());
    } catch (const std::exception& e) {
        // Kept until m_syncing is cleared, so the error is shown with the grid following the
        // dataset again.
        failure = QString::fromUtf8(e.what());
    }
    m_syncing = false;
    if (!failure.isEmpty()) {
        onEditFailed(failure);
        // Back to the row the dataset stayed on, once this change of cell is over.
        QTimer::singleShot(0, this, [this] {
            if (m_dataset)
                onDatasetRowChanged(m_dataset->currentRow());
        });
        return;
    }
    m_model->setCurrentRow(current.row());
    emit currentRowChanged(current.row());
}

void DataGrid::onEditFailed(const QString& message)
{
    Prompter::instance().error(this, message);
    emit editFailed(message);
}

// Editing and the keyboard walk ----------------------------------------------------------------

void DataGrid::focusField(const QString& field)
{
    const int column = columnOf(field);
    if (column < 0 || isColumnHidden(column))
        return;
    int row = currentIndex().row();
    // Without a current cell the dataset's row is used, or the first row when there is no dataset.
    if (row < 0)
        row = m_dataset ? m_dataset->currentRow() : 0;
    if (row < 0 || row >= m_model->rowCount())
        return;
    setCurrentIndex(m_model->index(row, column));
}

void DataGrid::commitEditor()
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return;
    if (QWidget* editor = indexWidget(index); editor && state() == QAbstractItemView::EditingState) {
        // Closing with NoHint stores nothing by itself, so the value is committed first. Calling
        // the base class directly goes past this class's closeEditor and its walk.
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    if (state() == QAbstractItemView::EditingState) {
        // The editor of the current cell is the focus widget while editing.
        if (QWidget* editor = focusWidget(); editor && editor != this && isAncestorOf(editor)) {
            commitData(editor);
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

// Closes without commitData, so what was typed is dropped and the cell keeps its value.
void DataGrid::cancelEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = focusWidget(); editor && editor != this && isAncestorOf(editor))
        QTableView::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// With columns shown as C, A, B, the cell after B in row 2 is C in row 3. Hidden columns and rows
// are passed over, and the last cell of the last row gives an invalid index.
QModelIndex DataGrid::nextCell(const QModelIndex& from) const
{
    if (!from.isValid())
        return {};
    const QHeaderView* header = horizontalHeader();
    const int count = m_model->columnCount();
    for (int visual = header->visualIndex(from.column()) + 1; visual < count; ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!isColumnHidden(logical))
            return m_model->index(from.row(), logical);
    }
    for (int row = from.row() + 1; row < m_model->rowCount(); ++row) {
        if (isRowHidden(row))
            continue;
        const int first = firstVisibleColumn();
        return first >= 0 ? m_model->index(row, first) : QModelIndex();
    }
    return {};
}

void DataGrid::walk(int keyCode)
{
    const QModelIndex from = currentIndex();
    if (!from.isValid())
        return;
    // A handler that returns true has dealt with the key itself, and the grid stays out of it.
    if (m_keyWalk && m_keyWalk(from.row(), from.column(), keyCode))
        return;
    const QModelIndex next = nextCell(from);
    // The current cell stays where it is; what follows is up to the receiver of the signal.
    if (!next.isValid()) {
        emit walkedPastEnd();
        return;
    }
    // Runs through currentChanged, so a walk into the next row also moves the dataset, which may
    // refuse.
    setCurrentIndex(next);
}

// Keeps one handler for each key, replacing the earlier one; an empty function lets the key go on
// to the base class.
void DataGrid::setRowKeyHandler(RowKey key, std::function<void()> handler)
{
    (key == RowKey::Delete ? m_deleteKey : m_insertKey) = std::move(handler);
}

void DataGrid::showCurrentCell()
{
    // The view puts off its layout after rows change; scrolling needs the new positions, so the
    // layout is done now.
    executeDelayedItemsLayout();
    updateGeometries();
    if (currentIndex().isValid())
        scrollTo(currentIndex());
    // A scroll bar that the new row brings in takes its room only at the next layout: once it
    // has, the cell is scrolled into sight again.
    QTimer::singleShot(0, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    const int keyCode = event->key();
    // Only three modifiers are tested, so the keypad's Enter, which carries a modifier of its own,
    // still walks; Shift+Tab goes to the base class.
    const bool walkKey = (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter || keyCode == Qt::Key_Tab)
                         && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (walkKey) {
        // A key an open editor let through: the editor's own closing does the walk.
        if (state() != QAbstractItemView::EditingState)
            walk(keyCode);
        event->accept();
        return;
    }
    if (state() != QAbstractItemView::EditingState) {
        // Plain Delete is not taken here, and without a handler Ctrl+Delete goes on as well.
        // During editing both row keys are left to the normal handling.
        if (keyCode == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && m_deleteKey) {
            event->accept();
            const auto handler = m_deleteKey; // the handler may replace itself
            handler();
            return;
        }
        if (keyCode == Qt::Key_Insert && event->modifiers() == Qt::NoModifier && m_insertKey) {
            event->accept();
            const auto handler = m_insertKey;
            handler();
            return;
        }
    }
    if (keyCode == Qt::Key_Space && currentIndex().isValid() && m_model->isCheckBoxColumn(currentIndex().column())) {
        const QModelIndex index = currentIndex();
        // A box that cannot be ticked changes nothing, yet the key is still accepted: the base
        // class could open an editor on it, as the edit triggers include any key.
        if (index.flags().testFlag(Qt::ItemIsUserCheckable)) {
            const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab (EditNextItem) and Enter (SubmitModelCache) in an editor walk like they do in the grid;
    // the editor's value has been stored by then.
    const bool walkHint = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::SubmitModelCache;
    if (walkHint && !m_inBaseCurrentChanged) {
        // A queued close for an editor that has been closed already (the user moved on).
        if (indexWidget(currentIndex()) != editor && !editor->isVisible())
            return;
        // NoHint, because with EditNextItem the base class would move to a next cell itself, in
        // addition to the walk.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        // The hint does not tell which Enter was pressed, so the keypad's is passed to walk as
        // Key_Return too.
        const int keyCode = hint == QAbstractItemDelegate::EditNextItem ? Qt::Key_Tab : Qt::Key_Return;
        walk(keyCode);
        return;
    }
    // Other hints, such as Escape's RevertModelCache or Shift+Tab's EditPreviousItem, keep the
    // base class's behaviour.
    QTableView::closeEditor(editor, hint);
}
