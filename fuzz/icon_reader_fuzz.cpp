// Feeds arbitrary bytes to the icon reader at a few cell sizes and checks that every input
// ends either in a clean failure with a reason or in a picture of exactly the cell's size,
// with one frame of its inventory marked as the one drawn; and that the same bytes read as
// a file (through a memory file) give the same result.
#include "ico/IconReader.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void checkShape(const rt::ico::Decoded& d, int pixels, qreal dpr)
{
    const auto chosen = std::count_if(d.frames.begin(), d.frames.end(),
                                      [](const rt::ico::FrameInfo& f) { return f.chosen; });
    if (d) {
        check(d.image.format() == QImage::Format_ARGB32_Premultiplied);
        check(d.image.width() == pixels && d.image.height() == pixels);
        check(d.image.devicePixelRatio() == dpr);
        check(chosen == 1);
    } else {
        check(d.image.isNull());
        check(!d.error.isEmpty());
        check(chosen == 0);
    }
    check(d.frames.size() <= rt::ico::MaxFrames);
    check(d.frames.isEmpty() || !rt::ico::describeFrames(d.frames).isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libpng's complaints about broken PNG frames are expected here; keep the log readable.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    struct Cell { int size; qreal dpr; int pixels; };
    // Exact fits, scaling down, crisp enlargement with and without margins.
    static constexpr Cell cells[] = {{32, 1.0, 32}, {32, 2.0, 64}, {7, 1.0, 7}};
    for (const Cell& c : cells)
        checkShape(rt::ico::decodeIcon(data, qsizetype(size), c.size, c.dpr), c.pixels, c.dpr);

    // The file reader: one read for a small file, reads by ranges for a large one.
    static const int fd = memfd_create("icon", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    static const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
    const rt::ico::Decoded fromFile = rt::ico::readIconFile(path, 32, 1.0);
    const rt::ico::Decoded fromMemory = rt::ico::decodeIcon(data, qsizetype(size), 32, 1.0);
    checkShape(fromFile, 32, 1.0);
    check(fromFile.error == fromMemory.error);
    check(fromFile.image == fromMemory.image);
    return 0;
}
