#pragma once

#include <QList>
#include <QRectF>

// Where things stand on the chart template drawing, in drawing units (pixels at zoom 1).
// Upper arch 18..11 | 21..28 above lower arch 48..41 | 31..38, as a dentist faces the patient.
namespace ChartLayout {
constexpr qreal kDrawingWidth = 1080;
constexpr qreal kDrawingHeight = 452;
constexpr qreal kLeft = 20;        // x of the first tooth slot
constexpr qreal kSlotWidth = 60;   // one tooth slot
constexpr qreal kToothWidth = 56;  // the tooth picture inside its slot
constexpr qreal kUpperTop = 50;    // upper tooth pictures
constexpr qreal kToothHeight = 150;
constexpr qreal kLowerTop = 256;   // lower tooth pictures
constexpr qreal kFillingHeight = 26;
constexpr qreal kLowerFillingTop = kLowerTop - kFillingHeight - 2; // where a lower filling symbol sits
constexpr qreal kCardHeight = 22;
constexpr qreal kCardWidth = 44;

// The 16 permanent teeth of an arch in the order they stand on the chart, left to right.
QList<int> upperArch();
QList<int> lowerArch();
QList<int> permanentTeeth(); // upper then lower
QList<int> milkTeeth();      // 51-55, 61-65, 71-75, 81-85
bool isUpper(int tooth);     // 11-28 and milk 51-65
// The permanent tooth a milk tooth stands over (54 -> 14); the tooth itself otherwise.
int permanentOf(int tooth);
// The box of a tooth's picture (milk teeth: the box of their permanent tooth).
QRectF toothBox(int tooth);
// The tooth card box beside the tooth (above the upper arch, below the lower arch).
QRectF cardBox(int tooth);
// The filling symbol's box as the chart places it on a tooth.
QRectF fillingBox(int tooth);
} // namespace ChartLayout
