/*
 * Shows the program's messages and questions as modal Qt boxes laid out right to left, with Arabic
 * button words. The message boxes share setUp(), which prepares the text, direction and captions
 * before exec(); the input dialogs set the same things themselves. Each call builds its box on the
 * stack and blocks until it is closed, then turns Qt's result into the prompter's own answer.
 */
#include "platform/dialogs/QtPrompter.h"

#include "platform/dialogs/BidiText.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
// The program's own words on the buttons, set here so that they neither depend on Qt's catalogue
// nor carry its shortcut marks.
void nameButtons(QMessageBox& box)
{
    const struct
    {
        QMessageBox::StandardButton button;
        const char* caption;
    } captions[] = {
        {QMessageBox::Yes, "نعم"},
        {QMessageBox::No, "لا"},
        {QMessageBox::Cancel, "إلغاء"},
        {QMessageBox::Ok, "موافق"},
    };
    for (const auto& c : captions) {
        // button() gives null for a button the box does not have, so one table serves boxes with
        // any mix of these four. The buttons must already be in the box when this runs.
        if (QAbstractButton* button = box.button(c.button))
            button->setText(QString::fromUtf8(c.caption));
    }
}

// Right to left, with the program's button words; a path, a number or a database's own message
// inside the text keeps its order.
void setUp(QMessageBox& box, const QString& text)
{
    box.setText(BidiText::isolateLatinRuns(text));
    box.setLayoutDirection(Qt::RightToLeft);
    nameButtons(box);
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title)
{
    // The text is left empty here because setUp() puts in the version with its Latin runs
    // isolated.
    QMessageBox box(icon, title, {}, QMessageBox::Ok, parent);
    setUp(box, text);
    box.exec();
}

// QInputDialog has its own setters for its two buttons, so the table above is not needed.
void nameButtons(QInputDialog& dialog)
{
    dialog.setOkButtonText(QStringLiteral("موافق"));
    dialog.setCancelButtonText(QStringLiteral("إلغاء"));
}
} // namespace

void QtPrompter::information(QWidget* parent, const QString& text, const QString& title)
{
    showBox(parent, QMessageBox::Information, text, title);
}

void QtPrompter::warning(QWidget* parent, const QString& text, const QString& title)
{
    showBox(parent, QMessageBox::Warning, text, title);
}

void QtPrompter::error(QWidget* parent, const QString& text, const QString& title)
{
    showBox(parent, QMessageBox::Critical, text, title);
}

Prompter::Answer QtPrompter::question(QWidget* parent, const QString& text, const QString& title,
                                      bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title, {}, buttons, parent);
    setUp(box, text);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any result other than Yes or No becomes Cancel if that was offered, else No, so a caller
    // that did not ask for Cancel never has to handle it.
    default:
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

Prompter::Answer QtPrompter::confirmDestructive(QWidget* parent, const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question, title, {}, QMessageBox::Yes | QMessageBox::No, parent);
    setUp(box, text);
    // Both calls name a button already in the box, put there by the constructor. Enter then
    // presses No at first, and Escape or closing the window gives No as well.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Tests for Yes alone, so every other outcome leaves things undestroyed.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Prompter::Input QtPrompter::inputText(QWidget* parent, const QString& title, const QString& label,
                                      const QString& defaultValue)
{
    QInputDialog dialog(parent);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(defaultValue);
    nameButtons(dialog);
    if (dialog.exec() == QDialog::Accepted)
        return {dialog.textValue(), true};
    // Returns the default and not what was typed: with "5" offered, typing "7" and cancelling
    // gives {"5", false}.
    return {defaultValue, false};
}

Prompter::Input QtPrompter::inputPassword(QWidget* parent, const QString& title, const QString& label)
{
    QInputDialog dialog(parent);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // Masks the characters on screen; textValue() still returns the password as typed.
    dialog.setTextEchoMode(QLineEdit::Password);
    nameButtons(dialog);
    if (dialog.exec() == QDialog::Accepted)
        return {dialog.textValue(), true};
    // Whatever was typed before Cancel is dropped, so the caller gets an empty text.
    return {QString(), false};
}
