#pragma once
// What assistive technology (a screen reader, over AT-SPI on Linux) is told about the
// runtime's windows, and when. Installed once at start-up, from above the forms: it
// observes them through their AccessHooks.
#include <QtGlobal>

namespace rt {

class Canvas;
class WindowlessControl;

namespace accessibility {

// Registers the runtime's accessibility interfaces with Qt and the forms' hooks; safe to
// call more than once.
void install();

// A windowless control's name (or its description) changed.
void textChanged(WindowlessControl* control, bool name);
// Whether textChanged would tell anyone of the control now.
bool listens(const WindowlessControl* control);
// The current item of a list canvas moved from `was` to `now` (either may be null).
void currentChanged(Canvas* list, WindowlessControl* was, WindowlessControl* now);
// A list canvas took the keyboard focus: its current item is announced once Qt has
// announced the list itself.
void focusEntered(Canvas* list);
// A windowless control is going away.
void forget(WindowlessControl* control);

} // namespace accessibility
} // namespace rt
