#pragma once

// Registers the two summary screens (patients' balances, summary account) with the screen opener;
// called once at start-up.
void registerSummaryScreens();
