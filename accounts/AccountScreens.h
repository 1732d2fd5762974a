#pragma once

// Registers the accounts screens with the screen opener; called once at start-up.
void registerAccountScreens();
