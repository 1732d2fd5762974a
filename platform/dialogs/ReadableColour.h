#pragma once

#include <QColor>

class QWidget;

namespace ReadableColour {
// The contrast ratio of two colours (1 to 21), as the accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b);
// `colour`, lightened on a dark background or darkened on a light one just enough to reach
// `minimum` contrast against `background`; unchanged when it already does.
QColor on(const QColor& colour, const QColor& background, double minimum = 4.5);
// Keeps a widget's text in `colour`, made readable against whatever window colour the skin gives
// it, now and after every palette change.
void keepText(QWidget* widget, const QColor& colour);
} // namespace ReadableColour
