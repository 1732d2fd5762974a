#pragma once

class QAbstractItemModel;
class QModelIndex;
class QWidget;

// Grid cells holding a date or a date-time are edited in the program's date boxes (its format,
// its calendar, its typing), not in Qt's plain editors. A cell delegate asks these first:
//     if (QWidget* box = DateCellEditor::create(parent, index, false)) return box;
namespace DateCellEditor {
// A date box for the cell, or nullptr when the cell holds no date. `dayOnly` shows the day alone;
// otherwise the time is shown when the value has one.
QWidget* create(QWidget* parent, const QModelIndex& index, bool dayOnly);
// Fill and read an editor made by create(); false for any other editor (left to the delegate).
bool setEditorData(QWidget* editor, const QModelIndex& index);
bool setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index);
} // namespace DateCellEditor
