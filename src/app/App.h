#pragma once
#include "app/CommandLine.h"

#include <QString>

class MainForm;

// The program's entry and exit: make its own directory current, initialise the modules in
// their order and show the main window; at the end save the directory shown and go.
// Start-up is where the windows and the modules are wired together.
// `start` is where the command line asked the main window to open.
void APP_Start(const StartPlace& start = {});
// Begins listing the directory APP_Start will open the window in (on a network or FUSE
// volume, the look at it too), on a worker, before the application object is made: that
// runs while the program connects to the display and starts. Makes the program's
// directory current and finds the settings file, which the APP_Start that follows then
// does not do again.
void APP_ReadStartDirAhead(const StartPlace& start);
// Does not return, except under a test's stand-in for ending the program.
void APP_Quit();
void APP_SetLastDir(const QString& dir);

// The session asking the program to end (SIGTERM, SIGHUP, SIGINT) ends it as Quit does:
// Last Dir saved, the copied name handed over. Needs the application object.
void APP_QuitOnSessionSignals();
// For an end that does not go through Quit (the window system's connection lost, which
// ends the process from inside the toolkit): saves the directory recorded, if any, without
// asking any volume anything first.
void APP_SaveAtExit();

// Gives `window` the program's operations and binds the modules to it in start-up's order
// (grid, help, bad-file hand-over). CFG_Init comes before, as at start-up.
void APP_InitModules(MainForm& window);
