#pragma once
// Private to the platform layer: the bridge from a control's widget to its notifications.
#include <QObject>

namespace rt {

class Control;

// Delivers a widget's key presses and focus changes to its control's notifications,
// before the widget sees them.
class ControlEvents : public QObject {
public:
    explicit ControlEvents(Control* control) : QObject(nullptr), control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Control* control_;
};

} // namespace rt
