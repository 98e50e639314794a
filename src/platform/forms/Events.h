#pragma once
#include <functional>

namespace rt {

// Processes pending window events, then runs the after-events hooks.
void DoEvents();

// Work that must follow every DoEvents (a frame that has become due going to the screen),
// registered by whoever owns it; hooks run in the order they were added. Returns the
// hook's id for removeAfterEventsHook.
int addAfterEventsHook(std::function<void()> hook);
void removeAfterEventsHook(int id);

} // namespace rt
