#pragma once
#include <QString>

class MainForm;

// The program's entry and exit: make its own directory current, initialise the modules in
// their order and show the main window; at the end save the directory shown and go.
void APP_Start();
// Does not return, except under a test's stand-in for ending the program.
void APP_Quit();
void APP_SetLastDir(const QString& dir);

// The main window once APP_Start has made it.
MainForm* APP_MainForm();
