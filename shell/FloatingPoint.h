#pragma once

// Switches every floating-point trap off and clears the pending flags, for the whole process:
// from then on a division by zero gives an infinity and an invalid operation a NaN, never a signal.
// Called first thing in main(), before any window exists.
void maskFloatingPointExceptions();
