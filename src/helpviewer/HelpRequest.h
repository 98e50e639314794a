#pragma once
#include "platform/base/HelpCommands.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// What the viewer is asked to do: the help engine's command line is
// `zintara-help <file> <command> <data>`, with the engine's published command numbers.
namespace hv {

// The engine's command numbers under the viewer's own names.
namespace cmd {
constexpr int Context = HELP_CONTEXT, Quit = HELP_QUIT, Contents = HELP_CONTENTS, HelpOnHelp = HELP_HELPONHELP,
              SetContents = HELP_SETCONTENTS, ContextPopup = HELP_CONTEXTPOPUP, ForceFile = HELP_FORCEFILE,
              Key = HELP_KEY, Command = HELP_COMMAND, PartialKey = HELP_PARTIALKEY, MultiKey = HELP_MULTIKEY,
              SetWinPos = HELP_SETWINPOS;
}

struct Request {
    QString file;
    int command = cmd::Contents;
    std::int32_t data = 0;
};

// Missing or malformed numbers fall back to the contents and data 0.
Request parseArguments(const QStringList& arguments);

// A bare file name is looked for in `ownDir` (the viewer's, which is the program's), then,
// for an installed viewer, in the installed data directory relative to it; when neither
// holds it, the installed place if that directory exists, else `ownDir`. A name with a
// directory is taken as given.
QString resolveHelpPath(const QString& file, const QString& ownDir);

enum class Action { Contents, Context, Quit };
// Requests the viewer cannot carry out in full (keywords, window positions, ...) show the
// contents rather than nothing.
Action actionFor(int command);

} // namespace hv
