#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Every question and message of the program goes through the prompter, so that tests can answer
// questions and read what was shown without a person at the screen.
class Prompter
{
public:
    enum class Answer { Yes, No, Cancel };

    // The outcome of an input box: the text, and whether the user pressed OK.
    struct Input
    {
        QString text;
        bool accepted = false;
    };

    virtual ~Prompter() = default;

    virtual void information(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void warning(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    virtual void error(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // A Yes/No question (Yes/No/Cancel with withCancel).
    virtual Answer question(QWidget* parent, const QString& text, const QString& title = {},
                            bool withCancel = false) = 0;
    // A Yes/No question before something is destroyed (a patient, a money row, a file): No is the
    // default button, so Enter or Escape never deletes.
    virtual Answer confirmDestructive(QWidget* parent, const QString& text, const QString& title = {}) = 0;
    // An input box. When closed with Cancel, `text` is defaultValue and `accepted` false.
    virtual Input inputText(QWidget* parent, const QString& title, const QString& label,
                            const QString& defaultValue = {}) = 0;
    // An input box for a password: what is typed shows as dots. Cancel gives an empty text.
    virtual Input inputPassword(QWidget* parent, const QString& title, const QString& label) = 0;

    // The prompter in use: the one a test installed, else the program's (setDefault). Without
    // either, nothing is shown: the text is logged as a warning and every question answered No
    // (Cancel where offered), every input box cancelled.
    static Prompter& instance();
    // Installs `prompter` (not owned) as the one in use; nullptr restores the default.
    static void setInstance(Prompter* prompter);
    // The program's own prompter (not owned), used while no other is installed: its message boxes
    // (QtPrompter), installed at start-up.
    static void setDefault(Prompter* prompter);
};

// A prompter for tests: answers from queues (Yes and "accepted with the default" when a queue is
// empty) and records every text shown. Installs itself on construction, restores on destruction.
class ScriptedPrompter final : public Prompter
{
public:
    enum class Kind { Information, Warning, Error, Question, DestructiveQuestion, Input, PasswordInput };
    struct Shown
    {
        Kind kind;
        QString text;
        QString title;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    void queueAnswer(Answer answer) { m_answers.append(answer); }
    void queueInput(const QString& text, bool accepted = true) { m_inputs.append({text, accepted}); }

    const QList<Shown>& shown() const { return m_shown; }
    // The texts shown, of every kind, in order.
    QStringList texts() const;
    // The last text shown, or empty.
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    void clear() { m_shown.clear(); }

    void information(QWidget* parent, const QString& text, const QString& title = {}) override;
    void warning(QWidget* parent, const QString& text, const QString& title = {}) override;
    void error(QWidget* parent, const QString& text, const QString& title = {}) override;
    Answer question(QWidget* parent, const QString& text, const QString& title = {},
                    bool withCancel = false) override;
    // Recorded as Kind::DestructiveQuestion; answered from the same queue as question().
    Answer confirmDestructive(QWidget* parent, const QString& text, const QString& title = {}) override;
    Input inputText(QWidget* parent, const QString& title, const QString& label,
                    const QString& defaultValue = {}) override;
    // Recorded as Kind::PasswordInput; answered from the same queue as inputText().
    Input inputPassword(QWidget* parent, const QString& title, const QString& label) override;

private:
    QList<Answer> m_answers;
    QList<Input> m_inputs;
    QList<Shown> m_shown;
    Prompter* m_previous = nullptr;
};
