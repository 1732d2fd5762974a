/*
 * Shows texts with their Latin runs isolated, and passes editing to the date box, the number box
 * or Qt's editor, whichever accepts the cell first. Filling and reading repeat that order, and a
 * false answer hands the editor on to the next.
 */
#include "platform/grid/LatinRunDelegate.h"

#include "platform/dialogs/BidiText.h"
#include "platform/grid/DateCellEditor.h"
#include "platform/grid/NumberCellEditor.h"

QString LatinRunDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    // Only the text to be shown is changed. The editors take their content from the model, so the
    // isolation does not reach the stored value.
    return BidiText::isolateLatinRuns(QStyledItemDelegate::displayText(value, locale));
}

QWidget* LatinRunDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    if (QWidget* box = DateCellEditor::create(parent, index, false))
        return box;
    if (QWidget* box = NumberCellEditor::create(parent, index))
        return box;
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void LatinRunDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!DateCellEditor::setEditorData(editor, index) && !NumberCellEditor::setEditorData(editor, index))
        QStyledItemDelegate::setEditorData(editor, index);
}

void LatinRunDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!DateCellEditor::setModelData(editor, model, index) && !NumberCellEditor::setModelData(editor, model, index))
        QStyledItemDelegate::setModelData(editor, model, index);
}
