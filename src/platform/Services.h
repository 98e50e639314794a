#pragma once
#include <QString>
#include <cstdint>
#include <functional>

// Services of the platform that the program reaches through small seams: the ones a person
// answers (message boxes) or that end the process are scriptable by tests; the rest are
// the real thing everywhere.
namespace rt {

class Form;

// Message box styles (buttons + icon) and answers, as the program names them by number.
namespace mb {
constexpr int OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4,
              RetryCancel = 5;
constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
constexpr int IdOk = 1, IdCancel = 2, IdAbort = 3, IdRetry = 4, IdIgnore = 5, IdYes = 6, IdNo = 7;
} // namespace mb

// The program's title, used by a message box that is given none.
inline const QString AppTitle = QStringLiteral("Zintara");

// Shows a message box and returns the answer. An empty title gives "Zintara".
int MsgBox(const QString& text, int style = mb::OkOnly, const QString& title = QString());

// The clipboard's plain text.
void ClipboardSetText(const QString& text);
QString ClipboardGetText();

// The help engine: opens `file` with `command` and `data`; true when the request was sent.
bool WinHelp(std::intptr_t window, const QString& file, int command, std::int32_t data);

// Ends the program at once. Under a test's seam it records the request and returns.
void EndProgram();

// Processes pending window events.
void DoEvents();

// The program's own directory (the directory that holds the program file).
QString AppPath();

// The current directory, and changing it; ChDir and ChDrive throw rt::Error on failure.
// ChDrive makes current the last-used directory of the volume that holds `drive`
// (a drive text or any path on it).
QString CurDir();
void ChDir(const QString& path);
void ChDrive(const QString& drive);

// Seams. Each member, when set, replaces the real service; tests set them and reset them
// with ResetSeams().
struct Seams {
    std::function<int(const QString& text, int style, const QString& title)> msgBox;
    std::function<bool(std::intptr_t window, const QString& file, int command, std::int32_t data)> winHelp;
    std::function<void()> endProgram;
    // Stands in for the program's own directory, so that a test's program lives in a
    // directory of its own.
    std::function<QString()> appPath;
    // Runs once a modal form is up, where a person would now answer it.
    std::function<void(Form& form)> modalShown;
};
Seams& seams();
void ResetSeams();

} // namespace rt
