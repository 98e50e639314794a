#pragma once
#include <memory>

namespace rt {

class Canvas;

// The length of a display frame, in milliseconds.
inline constexpr int FrameMs = 16;

// While it lives, the window that holds `surface` is pushed to the screen at most once a
// display frame: its update requests are held back and the one held goes at the frame's
// end, from the events a DoEvents runs or from a timer while a read is awaited. Ending it
// puts what is still waiting on the screen at once.
class FramePacer {
public:
    explicit FramePacer(Canvas& surface);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    class Filter;

private:
    std::unique_ptr<Filter> filter_;
    int hook_ = 0;
};

} // namespace rt
