#pragma once

// Registers the laboratory screens "TfrmLabAcc" and "TfrmLabEdit" with the screen opener; called
// once at start-up.
void registerLabScreens();
