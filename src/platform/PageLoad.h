#pragma once
#include "platform/IconReader.h"

#include <QString>

#include <memory>
#include <vector>

namespace rt {

class Canvas;

// A page of pictures on its way to the screen. While it lives:
// - the pictures of its files are read and decoded ahead, on a thread per core, in page
//   order; LoadPicture of one of them returns that file's own result as soon as it is
//   ready, exactly what loading it alone would give;
// - the window that holds `surface` is pushed to the screen at most once a display frame.
// Ending it cancels the reads that have not started (a page left before it finished) and
// puts what is still waiting on the screen at once.
class PageLoad {
public:
    PageLoad(Canvas& surface, const std::vector<QString>& files);
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The length of a display frame, in milliseconds.
inline constexpr int FrameMs = 16;

namespace page {
// Called by DoEvents after the events: a frame that has become due goes to the screen.
void eventsProcessed();
// The picture of one file for a cell: the open page's result for it when there is one,
// else read now on a worker; waits for it with the windows repainting (see work::Wait).
ico::Decoded decoded(const QString& path);
// Whether the user-interface thread may read `file` itself: only on a file system of this
// machine's own disks or memory, never on a network or FUSE one.
bool readsMayRunHere(const QString& file);
// Whether the directory `dir` lies on a file system of this machine's own disks or memory.
bool onLocalFileSystem(const QString& dir);
} // namespace page

} // namespace rt
