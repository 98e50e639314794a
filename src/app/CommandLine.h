#pragma once
#include <QString>
#include <QStringList>

// Where the main window opens: a directory instead of Last Dir ("" = Last Dir), and an icon
// file in it to select there ("" = the first icon as usual). Both absolute.
struct StartPlace {
    QString dir;
    QString icon;
};

// What the command line asks of the program. Parsing is done before any window system is
// reached, so that --help, --version and a wrong command line work without a display.
struct CommandLine {
    enum class Action {
        Run,      // open the main window
        Print,    // print `text` on standard output and end with status 0 (--help, --version)
        Fail,     // print `text` on standard error and end with status 2
        Info,     // print a line about each of `files` and end (--info), no window
    };
    Action action = Action::Run;
    QString text;
    StartPlace start;  // Run
    QStringList files;  // Info, as given (relative ones to the directory started in)
    bool json = false;  // Info: one JSON document instead of lines (--json)
};

// Reads `arguments` (the program's name first, as in argv); relative paths are taken from
// `currentDir`, the directory the program was started in.
CommandLine APP_ParseCommandLine(const QStringList& arguments, const QString& currentDir);

// The program's arguments as the program holds file names: each one by its bytes, so that
// a name that is not UTF-8 still names its file.
QStringList APP_ArgumentsOf(int argc, char** argv);
