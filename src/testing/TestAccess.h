#pragma once
// Read-only views of module state that only tests and benchmarks look at. The program
// itself never includes this header; each function is defined beside the state it reads.

class MainForm;

// The main window once APP_Start has made it.
MainForm* APP_MainForm();

// The grid engine's counters: cells created so far, rows of the page loaded last, and
// whether the grid has the focus.
int GRID_CellCount();
int GRID_Rows();
bool GRID_HasFocus();

// Whether the bad-file window is up.
bool BFL_Showing();
