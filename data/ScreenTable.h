#pragma once

#include "data/ScreenRights.h"

#include <QList>
#include <QString>

#include <utility>

// How a screen's window is shown.
enum class ScreenKind {
    Tab,             // a child window shown as a tab of the main window
    Window,          // a separate window
    StayOnTopWindow, // a separate window that stays above the others
    Modal            // a dialog that blocks its caller until it closes
};

// One screen of the program: its window class, FormID (0 = none), kind, and which buttons (by
// object name) each right enables when the screen is opened through the rights check.
struct ScreenDescription
{
    QString className;
    int formId = 0;
    ScreenKind kind = ScreenKind::Tab;
    QList<std::pair<Right, QString>> buttonRights;
    bool checked = true; // opened through the rights check
    // Besides CanView of its FormID, only an administrator opens it (ScreenOpener::isAdministrator):
    // a screen that replaces the program's data must not open through a right given for another.
    bool administratorOnly = false;
};

// The fixed table of every screen. Several screens share a FormID (1004, 1008, 6002).
class ScreenTable
{
public:
    static const QList<ScreenDescription>& all();
    // nullptr when the class is not one of the program's screens.
    static const ScreenDescription* find(const QString& className);
};
