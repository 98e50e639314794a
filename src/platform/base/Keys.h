#pragma once
class QKeyEvent;

namespace rt {

// Virtual-key codes the program names keys by.
namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Escape = 27, Space = 32, Prior = 33, Next = 34,
              End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40, Insert = 45,
              Delete = 46, F1 = 112;
} // namespace vk

// Shift states passed with key notifications.
namespace shift {
constexpr int Shift = 1, Ctrl = 2, Alt = 4;
}

// The virtual-key code of a key event (0 when it has none), and its shift state.
int keyCodeOf(const QKeyEvent& event);
int shiftOf(const QKeyEvent& event);
// The character code of a key event for key-press notifications (0 when none).
int asciiOf(const QKeyEvent& event);

} // namespace rt
