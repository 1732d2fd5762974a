#pragma once

#include <QString>
#include <QWidget>

#include <utility>

// A widget made with its object name: the name by which the screen's code, its rights and the
// tests find it. The arguments are the widget's own, before its parent.
//     auto* post = namedWidget<QPushButton>(this, "CmdPost", QStringLiteral("ترحيل"));
template <class Widget, class... Args>
Widget* namedWidget(QWidget* parent, const char* name, Args&&... args)
{
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
