/*
 * Translates Qt key events into the numbers that key notifications carry. The three functions read
 * an event independently and keep no state: one identifies the key, one packs the held modifiers
 * into bits, one gives the typed character. A key can therefore have a code but no character, as
 * the arrows do.
 */
#include "platform/base/Keys.h"

#include <QKeyEvent>

namespace rt {

int keyCodeOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    // Qt numbers these keys consecutively, so an offset is enough: Key_F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: return 0;
    }
}

int shiftOf(const QKeyEvent& event)
{
    int s = 0;
    const auto m = event.modifiers();
    // The states are separate bits, so Shift with Ctrl gives 1 | 2 = 3.
    if (m & Qt::ShiftModifier) s |= shift::Shift;
    if (m & Qt::ControlModifier) s |= shift::Ctrl;
    if (m & Qt::AltModifier) s |= shift::Alt;
    return s;
}

int asciiOf(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return vk::Return;
    if (event.key() == Qt::Key_Escape)
        return vk::Escape;
    if (event.key() == Qt::Key_Backspace)
        return vk::Back;
    const QString text = event.text();
    // Return, Escape and Backspace must be handled before this test: their texts are control
    // characters below 32, which it turns into 0.
    if (text.size() == 1 && text.at(0).unicode() >= 32 && !(event.modifiers() & Qt::AltModifier))
        return text.at(0).unicode();
    return 0;
}

} // namespace rt
