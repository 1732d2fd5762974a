#pragma once

#include <QImage>

// Draws the picture of one tooth (permanent 11-48 or milk 51-85) for the chart template: crown and
// roots by tooth type, crowns towards the middle of the chart (upper teeth point down, lower teeth
// up), mirrored so that each tooth's front faces the midline. Milk teeth are smaller and bluish.
namespace ToothPicture {
// `pixelsPerUnit` scales the picture over the tooth box of the chart layout.
QImage draw(int tooth, qreal pixelsPerUnit);
} // namespace ToothPicture
