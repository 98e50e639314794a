#include "platform/services/WinHelp.h"

#include "platform/files/Directories.h"
#include "platform/files/ProgramFiles.h"
#include "platform/base/Seams.h"

#include <QProcess>
#include <QStringList>

namespace rt {

// The help engine is our viewer, a separate program beside this one (or installed with
// it), so that it stays open on its own and is not blocked by this program's modal windows.
bool WinHelp(std::intptr_t window, const QString& file, int command, std::int32_t data)
{
    if (seams().winHelp)
        return seams().winHelp(window, file, command, data);

    const QString dir = AppPath();
    const QString viewer = helpViewerProgram();
    const QStringList arguments{file, QString::number(command), QString::number(data)};
    // Started in the program's directory rather than the user's current one, so that an
    // open help window does not keep a removable volume busy.
    return QProcess::startDetached(viewer, arguments, dir);
}

} // namespace rt
