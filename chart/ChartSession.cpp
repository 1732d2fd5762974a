/*
 * Keeps the last two tooth clicks in one process-wide session, which reset overwrites in place, so
 * references to it stay valid.
 */
#include "chart/ChartSession.h"

void ChartSession::toothClicked(int tooth)
{
    LastDent = FirstDent;
    FirstDent = tooth;
    // Stops at 2, which is all hasRangeEnds needs.
    if (teethClickedInThisChart < 2)
        ++teethClickedInThisChart;
}

ChartSession& ChartSession::instance()
{
    static ChartSession session;
    return session;
}

void ChartSession::reset()
{
    instance() = ChartSession();
}
