#pragma once

#include <QString>

// The version texts of drawing files, oldest first, and which fields each one holds.
class DrawingFileVersion
{
public:
    static constexpr const char* kWritten = "XP.j";

    explicit DrawingFileVersion(const QString& text);

    bool isKnown() const { return m_rank >= 0; }
    int rank() const { return m_rank; } // 0 for "XP.2" .. 12 for "XP.j"; -1 for any other text

    enum class Coordinates { None, Extended, Single };
    Coordinates pointCoordinates() const;
    // Text-out point, tag and angle: all single ("XP.6" on), all extended but the tag
    // ("XP.3".."XP.5"), the point alone as extended ("XP.2"), or nothing.
    enum class TextOutLayout { None, PointExtended, Extended, Single };
    TextOutLayout textOutLayout() const;

    bool hasDrawingTagAndUserData() const { return m_rank >= kXPh; }
    bool hasReservedPair() const { return isKnown() && m_rank != kXP7; }
    bool hasSpareAfterGradient() const { return m_rank >= kXP2 && m_rank <= kXP5; }
    bool hasShapeUserData() const { return m_rank >= kXP8; }
    bool hasFlipsAndVisible() const { return m_rank >= kXP9; }
    bool hasMultiInfo() const { return m_rank >= kXPe; }
    bool hasLogAndLocked() const { return m_rank >= kXPh; }
    bool hasPenStyleAndHandles() const { return m_rank >= kXPj; }
    bool hasLinkLineDrawStyle() const { return m_rank >= kXP5; }
    bool hasTextLinesAndAlignment() const { return m_rank >= kXPa; }
    bool hasImageAdjustments() const { return m_rank >= kXP9; }
    bool hasImageTransparency() const { return m_rank >= kXPi; }

private:
    enum : int { kXP2, kXP3, kXP4, kXP5, kXP6, kXP7, kXP8, kXP9, kXPa, kXPe, kXPh, kXPi, kXPj };
    int m_rank = -1;
};
