/*
 * Names the byte values and colours that the shape and drawing properties take. Each enumeration
 * is unscoped but sits in its own namespace, so its names need a qualifier yet convert to a quint8
 * property without a cast. Except for TFontStyle, whose values are bits to be combined (bold and
 * underline give 1 | 4 = 5), the values follow from position. Adding a name anywhere but at the
 * end therefore changes the meaning of bytes already saved.
 */
#pragma once

#include <QtGlobal>

// Values of the enumerated shape and drawing properties. The properties themselves are held as
// plain bytes, so that a value outside a list survives loading and saving unchanged.

namespace TUnits { enum : quint8 { uPixel, uMM, uCM, uDM, uM, uInch }; }
namespace TBkBitmapMode { enum : quint8 { bmTiled, bmStretch, bmCenter, bmLeftTop }; }
namespace TBrushStyle {
enum : quint8 { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
}
namespace TPenMode {
// Counted from 0, which makes pmCopy, the default of a pen, 4 and pmNotXor 15.
enum : quint8 {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
    pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
}
namespace TPenStyle {
enum : quint8 { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
}
namespace TFontPitch { enum : quint8 { fpDefault, fpVariable, fpFixed }; }
namespace TFontStyle { enum : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 }; }
namespace TGradientStyle {
// gsNone is last, with value 23, so a zero byte means gsRadialC and not the absence of a gradient.
// Shapes have to be set to gsNone explicitly, as TMyShape does.
enum : quint8 {
    gsRadialC, gsRadialT, gsRadialB, gsRadialL, gsRadialR, gsRadialTL, gsRadialTR, gsRadialBL, gsRadialBR,
    gsLinearH, gsLinearV, gsReflectedH, gsReflectedV, gsDiagonalLF, gsDiagonalLB, gsDiagonalRF,
    gsDiagonalRB, gsArrowL, gsArrowR, gsArrowU, gsArrowD, gsDiamond, gsButterfly, gsNone
};
}
namespace TAlignment { enum : quint8 { taLeftJustify, taRightJustify, taCenter }; }
namespace TVAlignment { enum : quint8 { vaTop, vaMiddle, vaBottom }; }
namespace TPenStyleEndCap { enum : quint8 { psectROUND, psectSQUARE, psectFLAT, psectMASK }; }
namespace TPenStyleJoin { enum : quint8 { psjtROUND, psjtBEVEL, psjtMITER, psjtMASK }; }
namespace TArrowStyle { enum : quint8 { ANone, ALeft, ARight, ADouble }; }
namespace TLinkLineDrawStyle { enum : quint8 { lldsHV, lldsFree }; }
namespace TTickStyle { enum : quint8 { tsLine, tsNone }; }
namespace TArcMode { enum : quint8 { amCircle, amEllipse }; }
namespace TArcStyle { enum : quint8 { asArc, asChord, asSector }; }
namespace TTransparentMode { enum : quint8 { tmAuto, tmFixed }; }

// Colours are 0x00BBGGRR or a system colour constant (high byte set).
namespace TColors {
constexpr qint32 clBlack = 0x000000;
constexpr qint32 clWhite = 0xFFFFFF;
// Red is the lowest byte, the reverse of the usual RRGGBB notation.
constexpr qint32 clRed = 0x0000FF;
constexpr qint32 clMaroon = 0x000080;
constexpr qint32 clDefault = 0x20000000;
} // namespace TColors
