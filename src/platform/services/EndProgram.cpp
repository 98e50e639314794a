#include "platform/services/EndProgram.h"

#include "platform/services/ClipboardHandOver.h"
#include "platform/base/Seams.h"

#include <cstdio>
#include <unistd.h>

namespace rt {

void endProgram()
{
    if (seams().endProgram) {
        seams().endProgram();
        return;
    }
    // Everything the program writes is on disk by now (the settings file is synced before
    // its rename). A copied name must outlive the process: the clipboard manager takes it.
    handClipboardToManager();
    std::fflush(nullptr);
    // A worker inside a read of a stalled file system keeps the process until the server
    // answers (the kernel cannot take such a read back); the window server must see the
    // program gone at once all the same, so its connection and every file close now.
    ::close_range(3, ~0U, 0);
    ::_exit(0);
}

} // namespace rt
