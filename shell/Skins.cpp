/*
 * Turns a skin name into a palette and sets it on the application. The names offered to the user
 * and the colour rows are separate tables joined by the exact name, so a new skin needs an entry
 * in both. palette() starts from the current style's standard palette and overrides the roles a
 * skin defines, while apply() fixes the style once and then changes the palette at each call.
 */
#include "shell/Skins.h"

#include <QApplication>
#include <QColor>
#include <QStyle>
#include <QStyleFactory>

namespace {
// The order here is the order menuNames() returns. A name without a row of the same spelling in
// skinTones can still be chosen, but gets the standard palette.
const char* const menuSkinNames[] = {
    "Black", "Blue", "Blueprint", "Caramel", "Coffee", "Darkroom", "DarkSide", "DevExpressDarkStyle",
    "DevExpressStyle", "Foggy", "GlassOceans", "iMaginary", "Lilian", "LiquidSky", "LondonLiquidSky",
    "McSkin", "Metropolis", "MetropolisDark", "MoneyTwins", "Office2007Black", "Office2007Blue",
    "Office2007Green", "Office2007Pink", "Office2007Silver", "Office2010Black", "Office2010Blue",
    "Office2010Silver", "Office2013DarkGray", "Office2013LightGray", "Office2013White", "Pumpkin", "Seven",
    "SevenClassic", "Sharp", "SharpPlus", "Silver", "Springtime", "Stardust", "Summer2008",
    "TheAsphaltWorld", "Valentine", "VS2010", "Whiteprint", "Xmas2008Blue"};

// Five base colours from which palette() derives the remaining ones. The values are written as
// 0xRRGGBB without an alpha byte; QColor's constructor from QRgb ignores alpha and gives an opaque
// colour.
struct Tones
{
    const char* name;
    QRgb window;
    QRgb base;
    QRgb text;
    QRgb button;
    QRgb highlight;
};

// Window, base, text, button and highlight colours of each skin family.
const Tones skinTones[] = {
    {"Black", 0x3a3a3a, 0x2b2b2b, 0xf0f0f0, 0x4a4a4a, 0x6d8fbf},
    {"Blue", 0xd5e3f5, 0xffffff, 0x10243e, 0xc2d7f2, 0x3d7bd1},
    {"Blueprint", 0x1f3b5e, 0x24476f, 0xe8f0ff, 0x2d5685, 0x8fb8ea},
    {"Caramel", 0xe9dcc6, 0xfffaf0, 0x3b2a14, 0xdcc6a2, 0xb07a2c},
    {"Coffee", 0xe4d9cb, 0xfdfaf5, 0x3a2b1c, 0xd3c2ad, 0x8b5a2b},
    {"Darkroom", 0x333333, 0x262626, 0xeaeaea, 0x444444, 0x3399cc},
    {"DarkSide", 0x2e3136, 0x23262a, 0xe6e6e6, 0x3c4046, 0x5c8dd6},
    {"DevExpressDarkStyle", 0x464646, 0x383838, 0xf2f2f2, 0x535353, 0x5b9bd5},
    {"DevExpressStyle", 0xf3f3f3, 0xffffff, 0x202020, 0xe6e6e6, 0x5b9bd5},
    {"Foggy", 0xe8ebef, 0xfbfcfd, 0x25303b, 0xdde2e8, 0x7f9cc0},
    {"GlassOceans", 0xd3e7f0, 0xf7fcff, 0x0d3145, 0xbcdbe8, 0x2b8ab8},
    {"iMaginary", 0xf0f0f5, 0xffffff, 0x1c1c28, 0xe2e2ec, 0x6b7fc9},
    {"Lilian", 0xf3e9f2, 0xfffbff, 0x3a1f37, 0xe8d6e6, 0xa35a9b},
    {"LiquidSky", 0xd6e9f7, 0xffffff, 0x0f2d47, 0xc1ddf2, 0x2d86c8},
    {"LondonLiquidSky", 0xdce6ee, 0xffffff, 0x1a2b3a, 0xc8d7e3, 0x3a78a8},
    {"McSkin", 0xe6e6e6, 0xffffff, 0x1e1e1e, 0xd6d6d6, 0x4f8fd6},
    {"Metropolis", 0xffffff, 0xffffff, 0x222222, 0xf0f0f0, 0x2b7cd3},
    {"MetropolisDark", 0x262626, 0x1e1e1e, 0xf0f0f0, 0x333333, 0x2b7cd3},
    {"MoneyTwins", 0xdfe8d8, 0xfbfff8, 0x1e2e14, 0xcddcc2, 0x5c8a3a},
    {"Office2007Black", 0x4c4c4c, 0xf5f5f5, 0x111111, 0x5e5e5e, 0xf2c45a},
    {"Office2007Blue", 0xc4d9f1, 0xffffff, 0x15428b, 0xb4cdeb, 0xffd46b},
    {"Office2007Green", 0xd2e4cf, 0xffffff, 0x1f4a17, 0xc0d9bb, 0xffd46b},
    {"Office2007Pink", 0xf1d9e4, 0xffffff, 0x5a1a3a, 0xebc9d8, 0xffd46b},
    {"Office2007Silver", 0xe3e6ea, 0xffffff, 0x2a2f36, 0xd4d9df, 0xffd46b},
    {"Office2010Black", 0x5a5a5a, 0xf3f3f3, 0x141414, 0x6c6c6c, 0xf7d36b},
    {"Office2010Blue", 0xcfddee, 0xffffff, 0x1e395b, 0xbdd0e9, 0xf7d36b},
    {"Office2010Silver", 0xe9ecef, 0xffffff, 0x2b2b2b, 0xdcdfe3, 0xf7d36b},
    {"Office2013DarkGray", 0xd4d4d4, 0xffffff, 0x262626, 0xc6c6c6, 0x2a8dd4},
    {"Office2013LightGray", 0xf3f3f3, 0xffffff, 0x262626, 0xe5e5e5, 0x2a8dd4},
    {"Office2013White", 0xffffff, 0xffffff, 0x262626, 0xf3f3f3, 0x2a8dd4},
    {"Office2016Colorful", 0xf3f3f3, 0xffffff, 0x262626, 0xe1e1e1, 0x2b579a},
    {"Office2016Dark", 0x444444, 0x363636, 0xf0f0f0, 0x555555, 0x2b579a},
    {"Pumpkin", 0xf6dfc3, 0xfffaf2, 0x4a2300, 0xf0cd9f, 0xe07b12},
    {"Seven", 0xe8eef6, 0xffffff, 0x1e1e1e, 0xdbe4f0, 0x3399ff},
    {"SevenClassic", 0xeeeeee, 0xffffff, 0x1e1e1e, 0xe1e1e1, 0x3399ff},
    {"Sharp", 0x505a66, 0x3f4852, 0xf2f2f2, 0x5e6975, 0x7fb2e5},
    {"SharpPlus", 0x46505c, 0x39414b, 0xf2f2f2, 0x56616d, 0x7fb2e5},
    {"Silver", 0xe6e6e6, 0xffffff, 0x1e1e1e, 0xd9d9d9, 0x7a98c5},
    {"Springtime", 0xe3f1d6, 0xfbfff6, 0x22380f, 0xd2e8bd, 0x6cab32},
    {"Stardust", 0xe5e1d8, 0xfdfcf9, 0x2c281f, 0xd8d2c5, 0x9c8b63},
    {"Summer2008", 0xf2ecd0, 0xfffdf2, 0x3b3210, 0xe9dfb4, 0xd8a41b},
    {"TheAsphaltWorld", 0xd9d9d9, 0xf7f7f7, 0x1a1a1a, 0xcccccc, 0x5a6e82},
    {"Valentine", 0xf7dde3, 0xfff8fa, 0x4a0f1e, 0xf1c8d2, 0xd23a5e},
    {"VisualStudio2013Blue", 0xcfd6e5, 0xffffff, 0x1e1e1e, 0xbcc7d8, 0x3399ff},
    {"VisualStudio2013Dark", 0x2d2d30, 0x252526, 0xf1f1f1, 0x3e3e42, 0x007acc},
    {"VisualStudio2013Light", 0xeeeef2, 0xffffff, 0x1e1e1e, 0xe1e1e6, 0x007acc},
    {"VS2010", 0xcfd7e6, 0xffffff, 0x1e1e1e, 0xbccadf, 0x3399ff},
    {"Whiteprint", 0xf7f9fc, 0xffffff, 0x1a3a5e, 0xe9eef5, 0x4a78b0},
    {"Xmas2008Blue", 0xc9dcf0, 0xffffff, 0x0f2a4a, 0xb6cfea, 0xd13a3a},
};

// Blends each channel linearly: t = 0 gives a, t = 1 gives b, and t must stay within 0 to 1. For a
// channel going from 0 to 255, t = 0.55 gives about 140. The result is opaque.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}
} // namespace

QStringList Skins::menuNames()
{
    QStringList names;
    for (const char* name : menuSkinNames)
        names << QString::fromLatin1(name);
    return names;
}

// Derived from the menu's list, so a skin added there appears here too: 44 names, less Whiteprint,
// plus the five appended ones, make 48.
QStringList Skins::toolbarNames()
{
    QStringList names = menuNames();
    names.removeAll(QStringLiteral("Whiteprint"));
    names << QStringLiteral("Office2016Colorful") << QStringLiteral("Office2016Dark")
          << QStringLiteral("VisualStudio2013Blue") << QStringLiteral("VisualStudio2013Dark")
          << QStringLiteral("VisualStudio2013Light");
    return names;
}

// Removes every "&" wherever it stands, so "&Blue" and "Bl&ue" both give "Blue", the spelling
// palette() looks for.
QString Skins::nameFromCaption(const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    return name;
}

QPalette Skins::palette(const QString& skinName)
{
    QStyle* style = QApplication::style();
    // Roles that are not set below keep the style's own colours, and an unmatched name returns
    // this palette unchanged.
    QPalette result = style ? style->standardPalette() : QPalette();
    for (const Tones& tones : skinTones) {
        // The comparison is exact and case-sensitive: "blue" does not find "Blue".
        if (skinName != QLatin1String(tones.name))
            continue;
        const QColor window(tones.window), base(tones.base), text(tones.text), button(tones.button),
            highlight(tones.highlight);
        result.setColor(QPalette::Window, window);
        result.setColor(QPalette::WindowText, text);
        result.setColor(QPalette::Base, base);
        // Alternate rows lie halfway between the base and window colours, so they stay visible
        // wherever those two differ.
        result.setColor(QPalette::AlternateBase, mix(base, window, 0.5));
        result.setColor(QPalette::Text, text);
        result.setColor(QPalette::Button, button);
        result.setColor(QPalette::ButtonText, text);
        result.setColor(QPalette::Highlight, highlight);
        // Picks the readable text colour for the selection. 0xffd46b has a lightness of about 0.71
        // and gets black; 0x3d7bd1 has about 0.53 and gets white.
        result.setColor(QPalette::HighlightedText, highlight.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white));
        result.setColor(QPalette::ToolTipBase, base);
        result.setColor(QPalette::ToolTipText, text);
        result.setColor(QPalette::PlaceholderText, mix(text, base, 0.5));
        // The calls without a colour group set all groups, the disabled one included, so these
        // three must come after them. Each text is moved 55% towards the background it is drawn
        // on, which greys it on dark and light skins alike.
        result.setColor(QPalette::Disabled, QPalette::Text, mix(text, base, 0.55));
        result.setColor(QPalette::Disabled, QPalette::WindowText, mix(text, window, 0.55));
        result.setColor(QPalette::Disabled, QPalette::ButtonText, mix(text, button, 0.55));
        break;
    }
    return result;
}

// Needs a living QApplication. The style has to be set before palette() is called, because
// palette() starts from the standard palette of the style then in use.
void Skins::apply(const QString& skinName)
{
    // One style for every skin, so that only the colours change.
    static bool styleSet = false;
    if (!styleSet) {
        // create() returns null when the style is not available; the current style then stays and
        // no later call tries again.
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
        styleSet = true;
    }
    QApplication::setPalette(palette(skinName));
}
