/*
 * Paints one header-style section per visible column, reading positions and widths from the grid's
 * horizontal header and the sums from the grid at each paint. It holds no sums itself, so a
 * changed sum, width or scroll position shows at the next repaint.
 */
#include "platform/grid/GridFooter.h"

#include "platform/dialogs/BidiText.h"
#include "platform/grid/DataGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

GridFooter::GridFooter(DataGrid* grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("GridFooter"));
    setAutoFillBackground(true);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QHeaderView* header = m_grid->horizontalHeader();
    const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (m_grid->isColumnHidden(column))
            continue;
        // The position already includes the horizontal scroll: a section at 50, 100 wide, scrolled
        // by 80 starts at -30 and is still painted.
        const QRect cell(header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
        if (!cell.intersects(rect()))
            continue;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = cell;
        option.section = column;
        option.position = QStyleOptionHeader::Middle;
        const QString field = m_grid->fieldOf(column);
        if (m_grid->hasFooterSum(field)) {
            option.text = BidiText::isolateLatinRuns(m_grid->footerText(field));
            option.textAlignment = Qt::AlignCenter;
        }
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}
