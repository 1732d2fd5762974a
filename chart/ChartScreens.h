#pragma once

// Registers the dental chart screen with the screen opener (called once from main()).
void registerChartScreens();
