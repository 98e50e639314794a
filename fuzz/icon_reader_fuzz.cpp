// Feeds arbitrary bytes to the icon reader at a few cell sizes and checks that every input
// ends either in a clean failure with a reason or in a picture of exactly the cell's size,
// with one frame of its inventory marked as the one drawn.
#include "platform/IconReader.h"

#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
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
    for (const Cell& c : cells) {
        const rt::ico::Decoded d = rt::ico::decodeIcon(data, qsizetype(size), c.size, c.dpr);
        const auto chosen = std::count_if(d.frames.begin(), d.frames.end(),
                                          [](const rt::ico::FrameInfo& f) { return f.chosen; });
        if (d) {
            check(d.image.format() == QImage::Format_ARGB32_Premultiplied);
            check(d.image.width() == c.pixels && d.image.height() == c.pixels);
            check(d.image.devicePixelRatio() == c.dpr);
            check(chosen == 1);
        } else {
            check(d.image.isNull());
            check(!d.error.isEmpty());
            check(chosen == 0);
        }
        check(d.frames.size() <= rt::ico::MaxFrames);
        check(!rt::ico::describeFrames(d.frames).isNull() || d.frames.isEmpty());
    }
    return 0;
}
