#pragma once

#include <QString>

// The one way the program shows dates: in grids, date boxes and reports alike.
namespace DisplayFormats {
inline const QString day = QStringLiteral("yyyy/MM/dd");
inline const QString dayTime = QStringLiteral("yyyy/MM/dd HH:mm");
} // namespace DisplayFormats
