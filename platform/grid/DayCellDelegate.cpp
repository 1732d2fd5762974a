/*
 * Lets the base class fill the style option, then overwrites its text when the cell's edit value
 * yields a valid day; other values keep the base text.
 */
#include "platform/grid/DayCellDelegate.h"

#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"

#include <QDate>

void DayCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QDate day = SqlDates::dayOf(index.data(Qt::EditRole));
    if (day.isValid())
        option->text = day.toString(DisplayFormats::day);
}
