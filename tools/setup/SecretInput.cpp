/*
 * Fetches a password from a file or from standard input and hands back its first line. When
 * standard input is a terminal, a scoped guard turns the echo off and prompts before the read,
 * then restores the terminal when the branch ends. The guard keeps its state in function statics,
 * because the signal handler that restores the terminal has no object to work on.
 */
#include "tools/setup/SecretInput.h"

#include <QFile>
#include <QIODevice>

#include <csignal>
#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace {

// While a password is typed at a terminal, the terminal does not show it (only the line break);
// its settings come back afterwards, also when the typing is broken off with Ctrl+C.
class HiddenTyping
{
public:
    // Stays inactive, without a prompt, when standard input is a pipe or a file, or when its
    // settings cannot be read or changed. The destructor then does nothing.
    HiddenTyping()
    {
        if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved()) != 0)
            return;
        termios quiet = saved();
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_active = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
        if (!m_active)
            return;
        // Set before the handlers are installed, since restoreAndStop() restores the terminal only
        // when this flag is up.
        active() = true;
        m_previousInt = std::signal(SIGINT, restoreAndStop);
        m_previousTerm = std::signal(SIGTERM, restoreAndStop);
        // The prompt goes to stderr, so redirected standard output does not contain it.
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
    }
    ~HiddenTyping()
    {
        if (!m_active)
            return;
        tcsetattr(STDIN_FILENO, TCSANOW, &saved());
        active() = false;
        std::signal(SIGINT, m_previousInt);
        std::signal(SIGTERM, m_previousTerm);
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

private:
    static termios& saved()
    {
        static termios settings{};
        return settings;
    }
    static volatile std::sig_atomic_t& active()
    {
        static volatile std::sig_atomic_t flag = 0;
        return flag;
    }
    // Puts the default action back and raises the signal again, so the process still ends by that
    // signal and its parent can see so.
    static void restoreAndStop(int signalNumber)
    {
        if (active())
            tcsetattr(STDIN_FILENO, TCSANOW, &saved());
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }

    bool m_active = false;
    void (*m_previousInt)(int) = SIG_DFL;
    void (*m_previousTerm)(int) = SIG_DFL;
};

// Passwords are short; a larger source is not a password file.
constexpr qint64 kMaxLineBytes = 4096;

QString firstLine(QIODevice& device)
{
    // Reads at most 4096 bytes, so a huge source is not loaded whole.
    QByteArray line = device.readLine(kMaxLineBytes);
    // Handles both line endings: "abc\r\n" gives "abc". Blanks are kept, as they may belong to the
    // password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

bool SecretInput::read(const QString& source, QString* secret, QString* error)
{
    // Cleared first, so a failed read cannot leave an earlier value with the caller.
    secret->clear();
    QString value;
    if (source == standardInputName()) {
        // Needs a name: an unnamed temporary would end at once and bring the echo back before the
        // typing.
        const HiddenTyping hidden;
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("standard input cannot be read: %1").arg(in.errorString());
            return false;
        }
        value = firstLine(in);
    } else {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("the password file %1 cannot be read: %2").arg(source, file.errorString());
            return false;
        }
        value = firstLine(file);
    }
    // A blank first line ends here too, even when later lines hold text.
    if (value.isEmpty()) {
        *error = source == standardInputName() ? QStringLiteral("no password on standard input")
                                               : QStringLiteral("the password file %1 is empty").arg(source);
        return false;
    }
    *secret = value;
    return true;
}
