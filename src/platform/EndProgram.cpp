#include "platform/EndProgram.h"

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
    // its rename). On X11 a copied name stays pasteable after this only where a clipboard
    // manager has taken it, as for any program that ends.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace rt
