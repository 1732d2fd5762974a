/*
 * Decides which prompter answers the program's messages and questions, and supplies the two that
 * need no screen. instance() tries the installed prompter, then the program's default, then a
 * fallback that logs and declines. The scripted prompter puts itself in the first place for its
 * lifetime, recording each call and answering from its queues.
 */
#include "platform/dialogs/Prompter.h"

#include <QtGlobal>

namespace {
// Neither is owned. They are kept apart so that removing an installed prompter brings the
// program's default back without setting it again.
Prompter* g_prompter = nullptr;
Prompter* g_default = nullptr;

// Where the program has installed no prompter: shows nothing, logs what would have been shown,
// and never agrees to anything.
class UnseenPrompter final : public Prompter
{
public:
    void information(QWidget*, const QString& text, const QString&) override { unseen(text); }
    void warning(QWidget*, const QString& text, const QString&) override { unseen(text); }
    void error(QWidget*, const QString& text, const QString&) override { unseen(text); }
    Answer question(QWidget*, const QString& text, const QString&, bool withCancel) override
    {
        unseen(text);
        // Takes the most cautious answer the caller offered, so Cancel goes only to callers that
        // asked for it.
        return withCancel ? Answer::Cancel : Answer::No;
    }
    Answer confirmDestructive(QWidget*, const QString& text, const QString&) override
    {
        unseen(text);
        return Answer::No;
    }
    Input inputText(QWidget*, const QString&, const QString& label, const QString& defaultValue) override
    {
        unseen(label);
        // Not accepted, yet the text is the default, as the interface promises for a cancelled
        // input.
        return {defaultValue, false};
    }
    Input inputPassword(QWidget*, const QString&, const QString& label) override
    {
        unseen(label);
        return {};
    }

private:
    static void unseen(const QString& text) { qWarning("no prompter installed; not shown: %ls", qUtf16Printable(text)); }
};
} // namespace

Prompter& Prompter::instance()
{
    if (g_prompter)
        return *g_prompter;
    if (g_default)
        return *g_default;
    // Built the first time neither pointer is set, and kept until the program ends, so the
    // returned reference stays valid.
    static UnseenPrompter unseen;
    return unseen;
}

void Prompter::setInstance(Prompter* prompter)
{
    g_prompter = prompter;
}

void Prompter::setDefault(Prompter* prompter)
{
    g_default = prompter;
}

// Remembers the installed prompter, which may be null, before taking its place. With nested
// instances the inner one must be destroyed first, so that each puts back the one it found.
ScriptedPrompter::ScriptedPrompter()
    : m_previous(g_prompter)
{
    g_prompter = this;
}

ScriptedPrompter::~ScriptedPrompter()
{
    g_prompter = m_previous;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList result;
    for (const Shown& s : m_shown)
        result << s.text;
    return result;
}

void ScriptedPrompter::information(QWidget*, const QString& text, const QString& title)
{
    m_shown.append({Kind::Information, text, title});
}

void ScriptedPrompter::warning(QWidget*, const QString& text, const QString& title)
{
    m_shown.append({Kind::Warning, text, title});
}

void ScriptedPrompter::error(QWidget*, const QString& text, const QString& title)
{
    m_shown.append({Kind::Error, text, title});
}

Prompter::Answer ScriptedPrompter::question(QWidget*, const QString& text, const QString& title, bool)
{
    m_shown.append({Kind::Question, text, title});
    // withCancel is not looked at: a queued Cancel is returned even where the question did not
    // offer it. Answers leave in the order they were queued, shared with confirmDestructive().
    return m_answers.isEmpty() ? Answer::Yes : m_answers.takeFirst();
}

Prompter::Answer ScriptedPrompter::confirmDestructive(QWidget*, const QString& text, const QString& title)
{
    m_shown.append({Kind::DestructiveQuestion, text, title});
    return m_answers.isEmpty() ? Answer::Yes : m_answers.takeFirst();
}

Prompter::Input ScriptedPrompter::inputPassword(QWidget*, const QString& title, const QString& label)
{
    m_shown.append({Kind::PasswordInput, label, title});
    // With nothing queued this is an accepted empty password, not a cancel; a test of the cancel
    // path must queue an input with accepted false.
    if (m_inputs.isEmpty())
        return {QString(), true};
    Input in = m_inputs.takeFirst();
    if (!in.accepted)
        in.text.clear();
    return in;
}

Prompter::Input ScriptedPrompter::inputText(QWidget*, const QString& title, const QString& label,
                                            const QString& defaultValue)
{
    m_shown.append({Kind::Input, label, title});
    if (m_inputs.isEmpty())
        return {defaultValue, true};
    // A cancelled input loses its queued text, as in a real box: queued {"7", false} with the
    // default "5" returns {"5", false}.
    Input in = m_inputs.takeFirst();
    if (!in.accepted)
        in.text = defaultValue;
    return in;
}
