/*
 * Detects unsaved typing by comparing snapshots: markShown stores the values of the boxes, and
 * hasUnsavedEdits collects them again and compares. askBeforeClosing makes that comparison before
 * its question and again after clicking save, so the owner's save has to end in markShown to count
 * as done.
 */
#include "data/RecordDialogBoxes.h"

#include "platform/dialogs/Prompter.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

RecordDialogBoxes::RecordDialogBoxes(QWidget* panel)
    : m_panel(panel)
{
}

RecordDialogBoxes::RecordDialogBoxes(const QList<QWidget*>& boxes)
{
    for (QWidget* box : boxes)
        m_boxes << QPointer<QWidget>(box);
}

void RecordDialogBoxes::markShown()
{
    m_shown = values();
}

void RecordDialogBoxes::forget()
{
    // Without a snapshot hasUnsavedEdits is false, whatever the boxes hold, until the next
    // markShown.
    m_shown.reset();
}

bool RecordDialogBoxes::hasUnsavedEdits() const
{
    return m_shown && values() != *m_shown;
}

// The values carry no names, so position is what pairs them: an editable box added to the panel
// after markShown makes the list longer and counts as an edit until the next marking.
QStringList RecordDialogBoxes::values() const
{
    QList<QWidget*> boxes;
    if (m_panel)
        boxes = m_panel->findChildren<QWidget*>();
    for (const QPointer<QWidget>& box : m_boxes)
        boxes << box.data(); // a box that is gone counts as empty, in its place
    QStringList result;
    for (QWidget* box : boxes) {
        if (!box) {
            result << QString();
            continue;
        }
        // The line edit inside a list or date box counts through its owner.
        if (qobject_cast<QComboBox*>(box->parentWidget()) || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            continue;
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            // The user cannot type into a read-only line, so a value the program puts there is not
            // taken for an edit.
            if (!line->isReadOnly())
                result << line->text();
        } else if (auto* list = qobject_cast<QComboBox*>(box)) {
            result << list->currentText();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(box)) {
            result << spin->text();
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
            result << text->toPlainText();
        } else if (auto* rich = qobject_cast<QTextEdit*>(box)) {
            result << rich->toPlainText();
        } else if (auto* check = qobject_cast<QAbstractButton*>(box); check && check->isCheckable()) {
            result << QString::number(check->isChecked());
        }
    }
    return result;
}

RecordDialogBoxes::Outcome RecordDialogBoxes::askBeforeClosing(QWidget* window, QAbstractButton* save) const
{
    if (!hasUnsavedEdits())
        return Outcome::NothingTyped;
    const QString what = window->windowTitle().isEmpty() ? QStringLiteral("النافذة") : window->windowTitle();
    Prompter& prompter = Prompter::instance();
    // Without a usable save button the question offers no saving: Yes drops the text, and any
    // other answer stays.
    if (!save || !save->isEnabled()) {
        const QString question = QStringLiteral("لم تُحفظ التعديلات المكتوبة في «%1»، ولا تملك صلاحية حفظها.").arg(what)
            + QLatin1Char('\n') + QStringLiteral("هل تريد الإغلاق دون حفظها؟");
        return prompter.question(window, question, what) == Prompter::Answer::Yes ? Outcome::Dropped : Outcome::Stay;
    }
    const QString question = QStringLiteral("لم تُحفظ التعديلات المكتوبة في «%1». هل تريد حفظها قبل الإغلاق؟").arg(what)
        + QLatin1Char('\n') + QStringLiteral("نعم: تُحفظ وتُغلق النافذة. لا: تُغلق دون حفظ. إلغاء: تبقى النافذة مفتوحة.");
    switch (prompter.question(window, question, what, true)) {
    case Prompter::Answer::Yes:
        // click() runs directly connected slots before it returns, so the comparison below already
        // sees the result of the save.
        save->click();
        // A save that failed said why and leaves the text in the boxes.
        return hasUnsavedEdits() ? Outcome::Stay : Outcome::Saved;
    case Prompter::Answer::No:
        return Outcome::Dropped;
    case Prompter::Answer::Cancel:
        break;
    }
    return Outcome::Stay;
}
