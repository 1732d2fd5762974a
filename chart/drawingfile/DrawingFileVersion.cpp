/*
 * Turns a version text into a rank, its index in a table ordered oldest to newest, and answers
 * layout questions by comparing that rank with thresholds. The table must list the texts in the
 * same order as the header's enum, since the constants are compared with the index. Unknown text
 * leaves the rank at -1, below each threshold, so both methods here return None.
 */
#include "chart/drawingfile/DrawingFileVersion.h"

#include <array>

DrawingFileVersion::DrawingFileVersion(const QString& text)
{
    static const std::array<const char*, 13> texts = {"XP.2", "XP.3", "XP.4", "XP.5", "XP.6", "XP.7", "XP.8",
                                                      "XP.9", "XP.a", "XP.e", "XP.h", "XP.i", "XP.j"};
    for (size_t i = 0; i < texts.size(); ++i) {
        if (text == QLatin1String(texts[i])) {
            m_rank = static_cast<int>(i);
            return;
        }
    }
}

DrawingFileVersion::Coordinates DrawingFileVersion::pointCoordinates() const
{
    if (m_rank >= kXP6)
        return Coordinates::Single;
    if (m_rank >= kXP3)
        return Coordinates::Extended;
    return Coordinates::None;
}

DrawingFileVersion::TextOutLayout DrawingFileVersion::textOutLayout() const
{
    if (m_rank >= kXP6)
        return TextOutLayout::Single;
    if (m_rank >= kXP3)
        return TextOutLayout::Extended;
    if (m_rank == kXP2)
        return TextOutLayout::PointExtended;
    return TextOutLayout::None;
}
