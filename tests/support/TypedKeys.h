#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types `text` as key presses carry it, Arabic letters and digits included (QTest::keyClicks
// takes Latin-1 only): a character of the Latin range with its key, any other with no key code.
inline void typeKeys(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}
