#pragma once
#include <functional>

// The session's requests to end the program: SIGTERM (the session ending), SIGHUP (the
// terminal closed) and SIGINT (Ctrl+C). A handler only writes the signal's number into a
// pipe; the event loop reads it and runs `end` there, as a click on Quit would run.
namespace rt {

// From now on each of the three signals runs `end` from the event loop (also inside a wait
// or a modal window, as a close request does). The first one is taken so; a second one of
// the same kind ends the process the system's way, should the first not have ended it. An
// empty `end` gives the three signals back to the system. Needs the application object.
void endOnSessionSignals(std::function<void()> end);

} // namespace rt
