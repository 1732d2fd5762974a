#pragma once

class QAbstractItemModel;
class QModelIndex;
class QWidget;

// Grid cells holding a number are edited as text that only a number can be typed into: every
// decimal kept (Qt's spin boxes keep two, and write a value back rounded to them even when nothing
// was typed), Arabic-Indic digits and the Arabic decimal separator read, a whole-number cell kept
// whole. A cell delegate asks these after the date editor:
//     if (QWidget* box = NumberCellEditor::create(parent, index)) return box;
namespace NumberCellEditor {
// A number box for the cell, or nullptr when the cell holds no number.
QWidget* create(QWidget* parent, const QModelIndex& index);
// Fill and read an editor made by create(); false for any other editor (left to the delegate).
// An editor left as it was opened, or holding no number, writes nothing.
bool setEditorData(QWidget* editor, const QModelIndex& index);
bool setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index);
} // namespace NumberCellEditor
