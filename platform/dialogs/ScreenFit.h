#pragma once

#include <QSize>

class QScreen;
class QWidget;

// Window sizes that suit the screen a window opens on (clinic screens of 1366 x 768 and
// 1280 x 720 among them).
namespace ScreenFit {
// Room a window manager takes around a window for its title bar and borders.
inline constexpr int kFrameWidth = 16;
inline constexpr int kFrameHeight = 40;

// The screen `window` opens on: its parent's, else the one it stands on, else the first.
QScreen* screenOf(const QWidget* window);
// Resizes the top-level `window` to `preferred`, no larger than the screen's free area less a
// window frame, and not smaller than its layout allows; centres it there.
void resizeWithin(QWidget* window, QSize preferred);
} // namespace ScreenFit
