#pragma once

#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

// The skins the user may choose. A skin is a palette on the one Qt style of the program; its name
// is stored as it stands, so a name this program does not draw differently is still kept.
namespace Skins {
QStringList menuNames();    // the skins menu (44 names)
QStringList toolbarNames(); // the toolbar drop-down (48 names)
// The item caption without the "&" that menus add.
QString nameFromCaption(const QString& caption);
// The palette for a skin name (an unknown or empty name gives the style's standard palette).
QPalette palette(const QString& skinName);
// Applies the skin to the whole application.
void apply(const QString& skinName);
} // namespace Skins
