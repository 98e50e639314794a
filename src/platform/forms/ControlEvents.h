#pragma once
// Private to the platform layer: the bridge from a control's widget to its notifications.
#include <QObject>

class QWidget;

namespace rt {

class Control;

// Delivers a widget's key presses and focus changes to its control's notifications,
// before the widget sees them.
class ControlEvents : public QObject {
public:
    ControlEvents(Control* control, const QWidget* widget) : QObject(nullptr), control_(control), widget_(widget) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The widget the control is registered by.
    const QWidget* widget() const { return widget_; }

private:
    Control* control_;
    const QWidget* widget_;
};

} // namespace rt
