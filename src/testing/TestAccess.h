#pragma once
// What only tests and benchmarks use: read-only views of module state, and volumes of
// their own for the drive list. The program's code never calls these; each is defined
// beside the state it touches. Declarations only, so any layer may include it.
#include <QString>

class MainForm;

namespace rt::drives {
// A directory standing in for a mounted volume, until cleared.
void addTestVolume(const QString& root, const QString& label);
void clearTestVolumes();
} // namespace rt::drives

// The main window once APP_Start has made it.
MainForm* APP_MainForm();

// The grid engine's counters: cells created so far, pages loaded so far, rows of the page
// loaded last, and whether the grid has the focus.
int GRID_CellCount();
int GRID_LoadCount();
int GRID_Rows();
bool GRID_HasFocus();

// How many times the main window reloaded its page because the directory shown changed.
int MAIN_WatchReloads();

// Whether the bad-file window is up.
bool BFL_Showing();
