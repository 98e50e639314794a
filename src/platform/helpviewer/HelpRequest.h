#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

// What the viewer is asked to do: the help engine's command line is
// `zintara-help <file> <command> <data>`, with the engine's published command numbers.
namespace hv {

namespace cmd {
constexpr int Context = 1, Quit = 2, Contents = 3, HelpOnHelp = 4, SetContents = 5, ContextPopup = 8,
              ForceFile = 9, Key = 0x101, Command = 0x102, PartialKey = 0x105, MultiKey = 0x201,
              SetWinPos = 0x203;
}

struct Request {
    QString file;
    int command = cmd::Contents;
    std::int32_t data = 0;
};

// Missing or malformed numbers fall back to the contents and data 0.
Request parseArguments(const QStringList& arguments);

// A bare file name is looked for in `ownDir` (the viewer's, which is the program's);
// a name with a directory is taken as given.
QString resolveHelpPath(const QString& file, const QString& ownDir);

enum class Action { Contents, Context, Quit };
// Requests the viewer cannot carry out in full (keywords, window positions, ...) show the
// contents rather than nothing.
Action actionFor(int command);

} // namespace hv
