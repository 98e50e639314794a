/*
 * Turns focus and key events of a control's widget into calls of the control's callbacks.
 * Control::attach installs the filter, and the callbacks run synchronously inside it.
 */
#include "platform/forms/ControlEvents.h"

#include "platform/forms/Control.h"
#include "platform/base/Keys.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace rt {
namespace {
// Focus moves caused by another window being activated are not focus changes of the form.
bool countsAsFocusChange(const QFocusEvent* e)
{
    // Popups are left out too, so opening a menu does not count as losing the focus.
    return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}
} // namespace

bool ControlEvents::eventFilter(QObject* watched, QEvent* event)
{
    (void)watched;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (control_->onGotFocus && countsAsFocusChange(static_cast<QFocusEvent*>(event)))
            control_->onGotFocus();
        break;
    case QEvent::FocusOut:
        if (control_->onLostFocus && countsAsFocusChange(static_cast<QFocusEvent*>(event)))
            control_->onLostFocus();
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // One press can make both calls, key down first; a code of 0 skips its call.
        if (control_->onKeyDown)
            if (const int code = keyCodeOf(*key))
                control_->onKeyDown(code, shiftOf(*key));
        if (control_->onKeyPress)
            if (const int ascii = asciiOf(*key))
                control_->onKeyPress(ascii);
        break;
    }
    default:
        break;
    }
    // False lets Qt pass the event on to the widget, whatever the callbacks did.
    return false;
}

} // namespace rt
