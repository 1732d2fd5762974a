#pragma once

#include <QByteArray>

// Qt's PDF writer names each glyph's text by a reverse look-up in the font's character map, so
// the contextual forms of Arabic letters read back as presentation-form characters (U+FE70...)
// that search and copy do not match. This rewrites the text maps (ToUnicode CMaps) of a finished
// PDF so that those glyphs read as the letters themselves, in the same number of bytes: offsets
// elsewhere in the file stay valid. A map with no room for the change is left as it is.
class PdfTextMap
{
public:
    static QByteArray normalizeArabic(const QByteArray& pdf);
};
