#pragma once

#include <QString>
#include <QStyledItemDelegate>

// Right-to-left grids show "500 mg" as "mg 500": the number and the unit are ordered as two runs
// of the Arabic line. This delegate shows its texts with BidiText::isolateLatinRuns; the stored
// value is unchanged. Cells holding dates are edited in the program's date boxes.
//     grid->setFieldDelegate("Code", new LatinRunDelegate(grid));
class LatinRunDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
