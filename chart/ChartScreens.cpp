/*
 * Maps the name TfrmDent to a factory that builds the chart under the given parent.
 */
#include "chart/ChartScreens.h"

#include "chart/TfrmDent.h"
#include "data/ScreenOpener.h"

void registerChartScreens()
{
    ScreenRegistry::instance().add(QStringLiteral("TfrmDent"), [](QWidget* parent) { return new TfrmDent(parent); });
}
