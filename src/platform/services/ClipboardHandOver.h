#pragma once

namespace rt {

// On X11, gives the text this program holds on the clipboard to the desktop's clipboard
// manager, so that it can still be pasted once the program has ended. Returns at once when
// the program does not own the clipboard or no manager is running; waits about a second at
// most for a manager that does not answer. Does nothing on other platforms.
void handClipboardToManager();

} // namespace rt
