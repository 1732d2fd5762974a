#pragma once

// Registers the tooth card "TfrmAddToothInfo" with the screen opener; called once at start-up.
// The chart opens a card on a tooth by making the window through the registered factory, putting
// the shape's name into its "txtToothNo" box and showing it (see TfrmAddToothInfo).
void registerToothCardScreen();
