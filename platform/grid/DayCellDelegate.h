#pragma once

#include <QStyledItemDelegate>

// A date cell that shows the day only (yyyy/MM/dd), whatever time of day the value carries and
// whichever form the engine handed it over in (SQLite keeps text). Editing is left as it is.
//     grid->setFieldDelegate("Date", new DayCellDelegate(grid));
class DayCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
