#pragma once

// Registers the clinic cash book and the daily account with the screen opener; called once at
// start-up.
void registerCashScreens();
