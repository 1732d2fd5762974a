/*
 * Takes one line from a file or from standard input, strips its line break and hands it over as
 * the secret, setting the error text on each failure.
 */
#include "tools/setup/SecretInput.h"

#include <QFile>
#include <QIODevice>

#include <cstdio>

namespace {

// Passwords are short; a larger source is not a password file.
constexpr qint64 kMaxLineBytes = 4096;

QString firstLine(QIODevice& device)
{
    // At most kMaxLineBytes are read, so a huge source is never loaded whole.
    QByteArray line = device.readLine(kMaxLineBytes);
    // Handles both line endings: "abc\r\n" loses two characters, "abc\n" one. Spaces stay part of
    // the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

bool SecretInput::read(const QString& source, QString* secret, QString* error)
{
    secret->clear();
    QString value;
    if (source == standardInputName()) {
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
