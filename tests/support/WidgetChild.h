#pragma once

#include <QString>
#include <QWidget>

// The child widget of `window` named `name`; a window without it stops the test program, as a
// test cannot go on without the control it works.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
