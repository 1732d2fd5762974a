#pragma once

#include <QStyledItemDelegate>

// A date cell that shows the day only (yyyy/MM/dd), whatever time of day the value carries and
// whichever form the engine handed it over in (SQLite keeps text); it is edited in a day box.
//     grid->setFieldDelegate("Date", new DayCellDelegate(grid));
class DayCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
