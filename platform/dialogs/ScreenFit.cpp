/*
 * Picks the screen a window will open on, then sizes and centres the window within that screen's
 * free area.
 */
#include "platform/dialogs/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenFit {

QScreen* screenOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget()) {
        if (QScreen* screen = parent->window()->screen())
            return screen;
    }
    if (QScreen* screen = window->screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

void resizeWithin(QWidget* window, QSize preferred)
{
    QScreen* screen = screenOf(window);
    if (!screen) {
        window->resize(preferred);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize room(area.width() - kFrameWidth, area.height() - kFrameHeight);
    // The minimum is itself cut to the room, so the screen wins over the layout. A free area of
    // 1366 x 728 leaves 1350 x 688, and a preferred 1400 x 600 becomes 1350 x 600 when the layout
    // needs no more.
    const QSize size = preferred.boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room));
    window->resize(size);
    // A top-level window's position is that of its frame.
    window->move(area.left() + qMax(0, (area.width() - size.width() - kFrameWidth) / 2),
                 area.top() + qMax(0, (area.height() - size.height() - kFrameHeight) / 2));
}

} // namespace ScreenFit
