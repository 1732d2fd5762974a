#pragma once

#include <QString>

#include <array>

// What the dental chart remembers from one opening to the next: the patient it shows, the last two
// teeth clicked, the chosen treatment and the note colours offered for it. One chart screen exists
// at a time, so there is one session for the process.
struct ChartSession
{
    static constexpr int kNoteEntries = 21;

    qint64 ChartPatID = 0;
    qint64 ChartPatNo = 0;
    QString ChartPatName;

    int FirstDent = 0; // the tooth clicked last
    int LastDent = 0;  // the tooth clicked before it
    int FirstDentPos = 0;
    int LastDentPos = 0;
    qint64 SelectedTreatID = 0;

    std::array<qint32, kNoteEntries> NoteColors{};
    std::array<qint32, kNoteEntries> NoteHatches{};

    // Teeth clicked since the chart was last shown (up to 2): a range is only drawn between two
    // teeth clicked on this patient's chart, never with a click left over from another patient.
    int teethClickedInThisChart = 0;

    // A tooth was clicked.
    void toothClicked(int tooth);
    // Both ends of a range were clicked in this chart.
    bool hasRangeEnds() const { return teethClickedInThisChart >= 2; }

    static ChartSession& instance();
    // Back to the start-of-program state (tests).
    static void reset();
};
