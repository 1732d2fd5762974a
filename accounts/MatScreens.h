#pragma once

// Registers the materials screen "TfrmMatAcc" with the screen opener; called once at start-up.
void registerMatScreens();
