#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAbstractButton;

// The edit boxes of a window that edits one row at a time (a record dialog, the chart's treatment
// boxes): what they showed when their row was last shown or saved, and the question asked before
// the window goes with text typed since.
//
//     RecordDialogBoxes boxes(panel);
//     boxes.markShown();                        // after the row is in the boxes, and after a save
//     switch (boxes.askBeforeClosing(this, saveButton)) { ... }
class RecordDialogBoxes
{
public:
    // Every edit box inside `panel`, also those added to it later.
    explicit RecordDialogBoxes(QWidget* panel = nullptr);
    // Exactly these boxes.
    explicit RecordDialogBoxes(const QList<QWidget*>& boxes);

    // The boxes as they are now count as what is shown.
    void markShown();
    // The boxes show no row any more (nothing to save them into): nothing is asked about them.
    void forget();
    // The boxes differ from what they showed when marked.
    bool hasUnsavedEdits() const;

    enum class Outcome {
        NothingTyped, // no question was needed
        Saved,        // Yes, and the save took what was typed
        Dropped,      // No: the window may go without it
        Stay,         // Cancel, or a save that failed (it said why): the window stays open
    };
    // With typed text that is not saved, asks whether to save it (by clicking `save`, the window's
    // own save, as the user would), to drop it, or to stay. Without the right to save (`save`
    // disabled) the choice is to drop the text or to stay. The question names the window by its
    // caption.
    Outcome askBeforeClosing(QWidget* window, QAbstractButton* save) const;

private:
    QStringList values() const;

    QPointer<QWidget> m_panel;
    QList<QPointer<QWidget>> m_boxes;
    std::optional<QStringList> m_shown;
};
