#pragma once

#include <QString>

// The two settings files live in the program folder.
namespace SettingsFiles {
QString mainIni();           // <program folder>/Main.ini
QString connectionDefs();    // <program folder>/FDConnectionDefs.ini
inline QString connectionSection() { return QStringLiteral("ConnectionDef1"); }
} // namespace SettingsFiles
