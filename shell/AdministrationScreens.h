#pragma once

// Registers the users-and-rights screen (TfrmUserPer, FormID 1006), the clinic information screen
// (Tfrminfo, FormID 1005) and the about box (TfrmAbout, opened without a check) with the screen
// opener, on the data module's connection. Call once at start-up, after the data module exists.
void registerAdministrationScreens();
