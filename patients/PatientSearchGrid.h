#pragma once

class DataGrid;

// The columns of the patient search grid, shared by the patient file's search tab and the search
// window. They stand in the order of the field combos' items, so that the right-to-left grid reads
// from the right: the number and the names first, then the address, the telephones, the work, the
// sex and the notes, which take the room left. The widths keep every shown column on a
// 1280-pixel screen.
void setUpPatientSearchGrid(DataGrid* grid);
