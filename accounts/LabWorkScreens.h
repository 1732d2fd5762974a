#pragma once

// Registers the laboratory work dialog "TfrmAddLab" with the screen opener; called once at
// start-up. The chart opens a work by making the dialog through the registered factory, setting
// its "TxtID" box to the work's ID (which loads the work) and running it modally.
void registerLabWorkScreen();
