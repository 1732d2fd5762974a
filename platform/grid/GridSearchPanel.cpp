/*
 * Shows a search box and a row of column filter boxes for a grid, and turns their texts into the
 * dataset's filter function. The boxes themselves hold the state: any text change runs
 * applyFilter(), which reads all of them afresh. placeFilterBoxes() creates missing boxes through
 * filterBox() and aligns them with the header; signals of the header, scroll bar and model call
 * it, as do resizes and the watched events of the grid.
 */
#include "platform/grid/GridSearchPanel.h"

#include "platform/grid/DataGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

GridSearchPanel::GridSearchPanel(DataGrid* grid, const QString& hint, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
{
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("SearchBox"));
    m_search->setPlaceholderText(hint);
    m_search->setClearButtonEnabled(true);
    m_filterRow = new QWidget(this);
    m_filterRow->setObjectName(QStringLiteral("FilterRow"));
    m_filterRow->setFixedHeight(m_search->sizeHint().height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_search);
    layout->addWidget(m_filterRow);
    connect(m_search, &QLineEdit::textChanged, this, &GridSearchPanel::applyFilter);
    // Without a grid the panel still has its search box, but applyFilter() returns at once and no
    // filter box is ever created.
    if (!m_grid)
        return;
    QHeaderView* header = m_grid->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridSearchPanel::placeFilterBoxes);
    connect(header, &QHeaderView::sectionMoved, this, &GridSearchPanel::placeFilterBoxes);
    connect(header, &QHeaderView::geometriesChanged, this, &GridSearchPanel::placeFilterBoxes);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridSearchPanel::placeFilterBoxes);
    if (m_grid->model()) {
        connect(m_grid->model(), &QAbstractItemModel::modelReset, this, &GridSearchPanel::placeFilterBoxes);
        connect(m_grid->model(), &QAbstractItemModel::layoutChanged, this, &GridSearchPanel::placeFilterBoxes);
    }
    m_grid->installEventFilter(this);
    // Waits for the event loop, so the first placement runs after the caller has finished setting
    // up the panel and the grid.
    QTimer::singleShot(0, this, &GridSearchPanel::placeFilterBoxes);
}

// The name is matched without regard to case, and the lower-case key makes "Code" and "code" share
// one box. A new box gets its position and is shown in placeFilterBoxes(), not here.
QLineEdit* GridSearchPanel::filterBox(const QString& field)
{
    if (!m_grid || !m_grid->visibleFields().contains(field, Qt::CaseInsensitive))
        return nullptr;
    const QString key = field.toLower();
    if (QLineEdit* box = m_filterBoxes.value(key))
        return box;
    auto* box = new QLineEdit(m_filterRow);
    box->setObjectName(QStringLiteral("Filter_") + field);
    box->setClearButtonEnabled(false);
    connect(box, &QLineEdit::textChanged, this, &GridSearchPanel::applyFilter);
    m_filterBoxes.insert(key, box);
    return box;
}

void GridSearchPanel::setFilterRowVisible(bool visible)
{
    // Changes only what is seen: texts left in the boxes go on filtering.
    m_filterRow->setVisible(visible);
}

void GridSearchPanel::clear()
{
    // Each box that held text emits textChanged, so applyFilter() runs once for each of them, and
    // the last run finds every box empty and removes the filter.
    m_search->clear();
    for (QLineEdit* box : std::as_const(m_filterBoxes))
        box->clear();
}

void GridSearchPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFilterBoxes();
}

bool GridSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: the grid also sends events while it is destroyed, when it is no
    // longer a DataGrid and m_grid must not be read.
    const QEvent::Type type = event->type();
    // An event filter runs before the grid handles the event, so the header may still have its old
    // geometry; the timer places the boxes afterwards. The event itself is passed on to the grid.
    if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show || type == QEvent::LayoutDirectionChange)
        && watched == m_grid)
        QTimer::singleShot(0, this, &GridSearchPanel::placeFilterBoxes);
    return QWidget::eventFilter(watched, event);
}

void GridSearchPanel::placeFilterBoxes()
{
    if (!m_grid)
        return;
    const QStringList shown = m_grid->visibleFields();
    // Missing boxes are created before the loop below, because inserting into m_filterBoxes while
    // walking it would invalidate the iterator.
    for (const QString& field : shown)
        filterBox(field);
    QHeaderView* header = m_grid->horizontalHeader();
    QWidget* viewport = header->viewport();
    for (auto it = m_filterBoxes.cbegin(); it != m_filterBoxes.cend(); ++it) {
        QLineEdit* box = it.value();
        const int column = m_grid->columnOf(it.key());
        const bool visible = column >= 0 && shown.contains(it.key(), Qt::CaseInsensitive) && !header->isSectionHidden(column);
        if (!visible) {
            // The box is kept with its text, so it reappears unchanged when its column is shown
            // again.
            box->hide();
            continue;
        }
        // The header's own placement of the section (it mirrors it for right-to-left), carried over
        // into the filter row's coordinates.
        const int x = header->sectionViewportPosition(column);
        const int width = header->sectionSize(column);
        // The header's viewport and the filter row sit in different branches of the widget tree,
        // so the position goes through global coordinates.
        const QPoint global = viewport->mapToGlobal(QPoint(x, 0));
        const int left = m_filterRow->mapFromGlobal(global).x();
        box->setGeometry(left, 0, width, m_filterRow->height());
        // Hides a box that lies wholly outside the row. In a row 400 wide, a box at -80 with width
        // 60 ends at -20 and is hidden, while one at -30 ends at 30 and stays, cut at the edge.
        box->setVisible(left + width > 0 && left < m_filterRow->width());
    }
}

void GridSearchPanel::applyFilter()
{
    // m_filtering stops a call that arrives while the dataset is still taking the previous filter.
    if (!m_grid || !m_grid->dataset() || m_filtering)
        return;
    AbstractDataset* dataset = m_grid->dataset();
    const QString searched = m_search->text().trimmed();
    QList<std::pair<QString, QString>> byField;
    for (auto it = m_filterBoxes.cbegin(); it != m_filterBoxes.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        if (!text.isEmpty())
            byField.append({it.key(), text});
    }
    m_filtering = true;
    if (searched.isEmpty() && byField.isEmpty()) {
        dataset->setFiltered(false);
        dataset->setFilterFunction({});
        m_filtering = false;
        return;
    }
    const QStringList fields = m_grid->visibleFields();
    // The function owns copies of the texts and field names, so it doesn't read the boxes while
    // rows are tested. Fields are looked up by name for each row, and one the dataset lacks counts
    // as empty text, which no filter text matches. With "am" typed for one column and "50"
    // searched, a row needs "am" in that column and "50" in at least one visible column.
    dataset->setFilterFunction([searched, byField, fields](const AbstractDataset& rows, int storageRow) {
        auto shownText = [&rows, storageRow](const QString& field) {
            const int index = rows.fieldIndex(field);
            return index < 0 ? QString() : AbstractDataset::displayText(rows.storageValue(storageRow, index));
        };
        for (const auto& [field, text] : byField) {
            if (!shownText(field).contains(text, Qt::CaseInsensitive))
                return false;
        }
        if (searched.isEmpty())
            return true;
        for (const QString& field : fields) {
            if (shownText(field).contains(searched, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
    // Switched on after the function is set, so filtering starts with the new texts.
    dataset->setFiltered(true);
    m_filtering = false;
}
