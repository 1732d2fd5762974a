#pragma once

#include "platform/dialogs/Prompter.h"

// The prompter of the real program: message boxes and input dialogs, right-to-left, whose buttons
// read "نعم", "لا", "إلغاء" and "موافق" (no shortcut underline cutting the Arabic letters).
class QtPrompter final : public Prompter
{
public:
    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    Answer question(QWidget* parent, const QString& text, const QString& title = {},
                    bool withCancel = false) override;
    Answer confirmDestructive(QWidget* parent, const QString& text, const QString& title = {}) override;
    Input inputText(QWidget* parent, const QString& title, const QString& label,
                    const QString& defaultValue = {}) override;
    Input inputPassword(QWidget* parent, const QString& title, const QString& label) override;
};
