/*
 * Paints a cell's date as the day alone and offers editing first to the date box, then to the
 * number box, then to Qt's own editor. Filling and reading ask in that same order, and each helper
 * answers false for an editor it did not make, so the one that created the editor also serves it.
 */
#include "platform/grid/DayCellDelegate.h"

#include "platform/db/DisplayFormats.h"
#include "platform/db/SqlDates.h"
#include "platform/grid/DateCellEditor.h"
#include "platform/grid/NumberCellEditor.h"

#include <QDate>

void DayCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QDate day = SqlDates::dayOf(index.data(Qt::EditRole));
    // The base call has already set the text, so a value with no valid day keeps it.
    if (day.isValid())
        option->text = day.toString(DisplayFormats::day);
}

QWidget* DayCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (QWidget* box = DateCellEditor::create(parent, index, true))
        return box;
    if (QWidget* box = NumberCellEditor::create(parent, index))
        return box;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void DayCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!DateCellEditor::setEditorData(editor, index) && !NumberCellEditor::setEditorData(editor, index))
        QStyledItemDelegate::setEditorData(editor, index);
}

void DayCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!DateCellEditor::setModelData(editor, model, index) && !NumberCellEditor::setModelData(editor, model, index))
        QStyledItemDelegate::setModelData(editor, model, index);
}
