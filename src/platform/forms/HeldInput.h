#pragma once

class QEvent;
class QWindow;

namespace rt {

// While one lives, keys, clicks and the wheel that reach the program's windows are kept in
// the order they came instead of delivered (work the program did not ask for, a live
// reload, is under way). They are delivered as if they came then, one at a time from the
// event loop, once no hold lives, no wait for a worker runs and no window of the program
// is disabled for a page load; input that comes while some are still kept goes after them.
class InputHold {
public:
    InputHold();
    ~InputHold();
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;
};

namespace input {
// A hold lives, or kept input still waits for its turn.
bool held();
int keptCount();
// For the form's event filter: keeps `event` for `window` when input is held; true when
// it was kept (the filter then eats it).
bool keep(QWindow* window, QEvent* event);
// Delivers the next kept event from the event loop when it may run (call when something
// that holds input ends).
void deliverKeptSoon();
} // namespace input

} // namespace rt
