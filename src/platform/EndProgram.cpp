#include "platform/EndProgram.h"

#include "platform/ClipboardHandOver.h"
#include "platform/Seams.h"

#include <cstdio>
#include <unistd.h>

namespace rt {

void EndProgram()
{
    if (seams().endProgram) {
        seams().endProgram();
        return;
    }
    // Everything the program writes is on disk by now (the settings file is synced before
    // its rename). A copied name must outlive the process: the clipboard manager takes it.
    HandClipboardToManager();
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace rt
