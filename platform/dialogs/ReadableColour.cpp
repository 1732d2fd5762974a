/*
 * Measures the contrast between colours and shifts a text colour towards black or white until it
 * can be read on its background. keepText() attaches a TextKeeper that repeats this whenever the
 * widget's palette changes or it is shown. The keeper starts from the colour first asked for each
 * time, so repeated skin changes do not add up.
 */
#include "platform/dialogs/ReadableColour.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <cmath>

namespace {
// Relative luminance from 0 (black) to 1 (white); each channel is made linear before weighting.
double luminance(const QColor& c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Blends linearly: t = 0 gives `a`, t = 1 gives `b`.
QColor mixed(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

class TextKeeper final : public QObject
{
public:
    TextKeeper(QWidget* widget, const QColor& colour)
        : QObject(widget), m_widget(widget), m_colour(colour)
    {
        widget->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && (event->type() == QEvent::PaletteChange || event->type() == QEvent::Show))
            apply();
        // Returning false lets the widget handle the event as usual.
        return false;
    }

private:
    void apply()
    {
        const QColor wanted = ReadableColour::on(m_colour, m_widget->palette().color(QPalette::Window));
        if (m_widget->palette().color(QPalette::WindowText) == wanted)
            return; // also ends the palette change this sets off
        QPalette p = m_widget->palette();
        p.setColor(QPalette::WindowText, wanted);
        m_widget->setPalette(p);
    }

    QWidget* m_widget;
    QColor m_colour;
};
} // namespace

double ReadableColour::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // White against black gives (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour::on(const QColor& colour, const QColor& background, double minimum)
{
    if (contrast(colour, background) >= minimum)
        return colour;
    // Near 0.18 black and white contrast about equally (0.23 / 0.05 = 4.6 and 1.05 / 0.23 = 4.57),
    // so each side gets the stronger target.
    const QColor target = luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Moves in steps of 5%, so step 3 mixes in 15% of the target, and the first sufficient step
    // wins. Step 20 is the target itself, the best available if `minimum` is out of reach.
    for (int step = 1; step <= 20; ++step) {
        const QColor candidate = mixed(colour, target, step / 20.0);
        if (contrast(candidate, background) >= minimum)
            return candidate;
    }
    return target;
}

void ReadableColour::keepText(QWidget* widget, const QColor& colour)
{
    // The widget is the keeper's parent and deletes it.
    new TextKeeper(widget, colour);
}
