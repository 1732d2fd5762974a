#pragma once

class ScreenRegistry;

// Registers the window of every screen of the screen table, each made from its context (the data
// module, its connection, the patient it is opened for, the parent). Called once at start-up; the
// screen-table test holds that every row of the table has its window here.
void registerScreens(ScreenRegistry& registry);
