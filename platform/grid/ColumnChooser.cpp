/*
 * Turns a grid's columns into a checkable, reorderable list and writes the edited list back when
 * the user confirms. The constructor copies the columns into list items once, and from then on the
 * list alone holds the pending choice. Rows are found again by the field stored in each item, not
 * by their text. Grid settings change only in accept(), so rejecting the dialog needs no undo. The
 * grid must outlive the dialog, since both the constructor and accept() use it.
 */
#include "platform/grid/ColumnChooser.h"

#include "platform/grid/DataGrid.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Carries the field beside the shown text, because two captions may be equal while the field
// identifies the column.
constexpr int FieldRole = Qt::UserRole + 1;
}

ColumnChooser::ColumnChooser(DataGrid* grid, QWidget* parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_list(new QListWidget(this))
    , m_up(new QPushButton(QStringLiteral("أعلى"), this))
    , m_down(new QPushButton(QStringLiteral("أسفل"), this))
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(QStringLiteral("تخصيص الأعمدة"));
    setLayoutDirection(Qt::RightToLeft);
    m_list->setObjectName(QStringLiteral("lstColumns"));
    m_up->setObjectName(QStringLiteral("btnColumnUp"));
    m_down->setObjectName(QStringLiteral("btnColumnDown"));

    const QList<GridColumn> columns = grid->columns();
    for (const GridColumn& column : columns) {
        auto* item = new QListWidgetItem(column.caption.isEmpty() ? column.field : column.caption, m_list);
        item->setData(FieldRole, column.field);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(column.visible ? Qt::Checked : Qt::Unchecked);
    }

    // Room for every caption and, up to sixteen, every column without scrolling.
    if (m_list->count() > 0) {
        constexpr int kRowsShown = 16;
        const int frame = 2 * m_list->frameWidth();
        // Row 0 stands for the height of every row: with 20 columns, 18-pixel rows and a frame of
        // 2 pixels in total, the minimum is 16 * 18 + 2 = 290.
        m_list->setMinimumHeight(qMin(m_list->count(), kRowsShown) * m_list->sizeHintForRow(0) + frame);
        m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + frame
                                + m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("موافق"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("إلغاء"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ColumnChooser::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ColumnChooser::reject);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });

    auto* side = new QVBoxLayout;
    side->addWidget(m_up);
    side->addWidget(m_down);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);
}

int ColumnChooser::rowOf(const QString& field) const
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(FieldRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void ColumnChooser::setFieldVisible(const QString& field, bool visible)
{
    const int row = rowOf(field);
    if (row >= 0)
        m_list->item(row)->setCheckState(visible ? Qt::Checked : Qt::Unchecked);
}

void ColumnChooser::moveField(const QString& field, int position)
{
    const int row = rowOf(field);
    if (row < 0)
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    // The item is already out, so count() is one less and is itself the append position: in a list
    // of five, position 9 is bounded to 4, the new last row.
    m_list->insertItem(qBound(0, position, m_list->count()), item);
    m_list->setCurrentItem(item);
}

void ColumnChooser::moveSelected(int step)
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const int target = row + step;
    if (target < 0 || target >= m_list->count())
        return;
    // The target still fits after the take: with four rows, moving row 1 down leaves three and
    // inserts at 2.
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    m_list->setCurrentItem(item);
}

void ColumnChooser::accept()
{
    QStringList order;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        const QString field = item->data(FieldRole).toString();
        order.append(field);
        m_grid->setColumnVisible(field, item->checkState() == Qt::Checked);
    }
    // The order goes last because setColumnVisible() may append a field to the grid's stored
    // order.
    m_grid->setColumnOrder(order);
    QDialog::accept();
}
