#include "platform/dialogs/BidiText.h"

#include <QRegularExpression>

namespace {
constexpr QChar kLeftToRightIsolate(0x2066);
constexpr QChar kPopIsolate(0x2069);
} // namespace

QString BidiText::isolateLatinRuns(const QString& text)
{
    // A text without right-to-left letters ("57_3.jpg", "(500 mg)") is one left-to-right run.
    bool rightToLeft = false;
    bool latin = false;
    for (const QChar ch : text) {
        const QChar::Direction d = ch.direction();
        rightToLeft = rightToLeft || d == QChar::DirR || d == QChar::DirAL;
        latin = latin || (ch.unicode() < 0x80 && ch.isLetterOrNumber());
    }
    if (!rightToLeft)
        return latin ? kLeftToRightIsolate + text + kPopIsolate : text;
    // A run starts with a Latin letter or digit, or with the separators that begin a path
    // ("/tmp/...", "\\server\share"); inside it, the marks that join such words (blanks between
    // two Latin words included, and a Windows path's backslashes).
    static const QRegularExpression run(
        QStringLiteral("[/\\\\]*[A-Za-z0-9](?:[A-Za-z0-9.,:/\\\\\\-+_@#%()]|\\s+(?=[A-Za-z0-9]))*"));
    QString result;
    result.reserve(text.size() + 8);
    qsizetype last = 0;
    auto it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(last, m.capturedStart() - last);
        result += kLeftToRightIsolate;
        result += m.capturedView();
        result += kPopIsolate;
        last = m.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

QString BidiText::withoutIsolates(const QString& text)
{
    QString result = text;
    result.remove(kLeftToRightIsolate);
    result.remove(kPopIsolate);
    return result;
}
