/*
 * Turns a tooth number into boxes on the chart, in drawing units. Every box starts from toothBox,
 * which takes the column from the tooth's place in its arch list and the row from the arch. Milk
 * teeth go through permanentOf first and so share the box of their permanent tooth.
 */
#include "tools/charttemplate/ChartLayout.h"

namespace ChartLayout {

QList<int> upperArch()
{
    return {18, 17, 16, 15, 14, 13, 12, 11, 21, 22, 23, 24, 25, 26, 27, 28};
}

QList<int> lowerArch()
{
    return {48, 47, 46, 45, 44, 43, 42, 41, 31, 32, 33, 34, 35, 36, 37, 38};
}

QList<int> permanentTeeth()
{
    return upperArch() + lowerArch();
}

QList<int> milkTeeth()
{
    QList<int> teeth;
    for (int quadrant = 5; quadrant <= 8; ++quadrant)
        for (int position = 1; position <= 5; ++position)
            teeth << quadrant * 10 + position;
    return teeth;
}

int permanentOf(int tooth)
{
    return tooth > 48 ? tooth - 40 : tooth;
}

bool isUpper(int tooth)
{
    return permanentOf(tooth) <= 28;
}

QRectF toothBox(int tooth)
{
    const int permanent = permanentOf(tooth);
    const QList<int> arch = isUpper(permanent) ? upperArch() : lowerArch();
    // Tooth 11 has index 7, so x is 20 + 7 * 60 + 2 = 442. A number in neither arch gives -1 and a
    // box that starts left of the drawing.
    const qsizetype index = arch.indexOf(permanent);
    const qreal x = kLeft + index * kSlotWidth + (kSlotWidth - kToothWidth) / 2;
    return QRectF(x, isUpper(permanent) ? kUpperTop : kLowerTop, kToothWidth, kToothHeight);
}

QRectF cardBox(int tooth)
{
    const QRectF box = toothBox(tooth);
    const qreal x = box.center().x() - kCardWidth / 2;
    const qreal y = isUpper(tooth) ? 8 : kLowerTop + kToothHeight + 22;
    return QRectF(x, y, kCardWidth, kCardHeight);
}

QRectF fillingBox(int tooth)
{
    const QRectF box = toothBox(tooth);
    const qreal y = isUpper(tooth) ? box.bottom() : kLowerFillingTop;
    return QRectF(box.left(), y, kToothWidth, kFillingHeight);
}

} // namespace ChartLayout
