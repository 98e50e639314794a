#pragma once
// What the forms tell assistive technology, through hooks that whoever speaks to it (the
// access room) installs from above; with none installed the forms tell nobody.
namespace rt {

class Canvas;
class WindowlessControl;

struct AccessHooks {
    // A windowless control's name (or its description) changed.
    void (*textChanged)(WindowlessControl* control, bool name) = nullptr;
    // Whether a change of the control's name or description would be told to anyone now.
    bool (*listens)(const WindowlessControl* control) = nullptr;
    // The current item of a list canvas moved from `was` to `now` (either may be null).
    void (*currentChanged)(Canvas* list, WindowlessControl* was, WindowlessControl* now) = nullptr;
    // A list canvas took the keyboard focus.
    void (*focusEntered)(Canvas* list) = nullptr;
    // A windowless control is going away.
    void (*forget)(WindowlessControl* control) = nullptr;
};

AccessHooks& accessHooks();

} // namespace rt
