#include "platform/access/Accessibility.h"

#include "platform/forms/AccessHooks.h"
#include "platform/forms/Canvas.h"
#include "platform/forms/Control.h"
#include "platform/files/FileNames.h"
#include "platform/forms/Form.h"
#include "platform/services/MessageText.h"
#include "platform/forms/SurfaceWidget.h"
#include "platform/forms/WindowlessControl.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QWindow>
#include <unordered_map>
#include <vector>

namespace rt::accessibility {
namespace {

// The children a canvas shows to assistive technology, in the order they are read: the
// items of a list first, in creation order; then the controls in the canvas's reading
// order. A windowless control that has no name is a decoration and is left out, as are a
// control marked hidden and one that is not shown (a screen reader counts the items).
struct Child {
    WindowlessControl* item = nullptr;  // a windowless control
    QWidget* widget = nullptr;          // or a widget: a windowed control's, or one of no control
};

bool exposedWindowless(const Canvas& canvas, const Control* c)
{
    if (!c->visible() || c->accessibleHidden())
        return false;
    return canvas.itemList() || !c->accessibleName().isEmpty();
}

std::vector<Child> childrenOf(const Canvas& canvas)
{
    std::vector<Child> out;
    if (canvas.itemList())
        for (Control* c : canvas.childControls())
            if (auto* item = dynamic_cast<WindowlessControl*>(c); item && exposedWindowless(canvas, item))
                out.push_back({item, nullptr});
    for (Control* c : canvas.readingOrder()) {
        if (c->accessibleHidden() || !c->visible())
            continue;
        if (QWidget* w = c->widget())
            out.push_back({nullptr, w});
        else if (auto* item = dynamic_cast<WindowlessControl*>(c); item && !canvas.itemList() && exposedWindowless(canvas, item))
            out.push_back({item, nullptr});
    }
    // Widgets of no control (none in the program's windows today) keep being reachable.
    if (QWidget* surface = canvas.surfaceWidget())
        for (QObject* o : surface->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || Control::of(w))
                continue;
            out.push_back({nullptr, w});
        }
    return out;
}

Canvas* canvasOf(QObject* object)
{
    auto* surface = dynamic_cast<SurfaceWidget*>(object);
    return surface ? surface->canvas() : nullptr;
}

QAccessibleInterface* interfaceOf(const Child& child);

// A windowless control: a cell of a list, or a picture with a name.
class WindowlessAccessible : public QAccessibleInterface {
public:
    explicit WindowlessAccessible(WindowlessControl* control) : control_(control) {}
    const WindowlessControl* control() const { return control_; }
    void forgetControl() { control_ = nullptr; }

    bool isValid() const override { return control_ != nullptr && control_->container() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QWidget* s = surface();
        return s && s->window() ? s->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* s = surface();
        return s ? QAccessible::queryAccessibleInterface(s) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        // A file name is read as the window shows it: its bytes that are not text and its
        // control characters as the window writes them.
        case QAccessible::Name: return shownName(control_->accessibleName());
        case QAccessible::Description: return shownText(control_->accessibleDescription());
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        QWidget* s = surface();
        if (!s)
            return {};
        const int inset = control_->container()->clientInset();
        const QRect r = control_->rectPx().translated(inset, inset);
        return QRect(s->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        return isValid() && control_->container()->itemList() ? QAccessible::ListItem : QAccessible::Graphic;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const Canvas* owner = control_->container();
        s.invisible = !control_->visible();
        if (owner->itemList()) {
            s.selectable = true;
            s.focusable = true;
            const bool current = owner->currentItem() == control_;
            s.selected = current;
            QWidget* w = surface();
            s.focused = current && w && w->hasFocus();
        }
        return s;
    }

private:
    QWidget* surface() const { return isValid() ? control_->container()->surfaceWidget() : nullptr; }
    WindowlessControl* control_;
};

// The interfaces of windowless controls, made on first use and kept until the control goes.
std::unordered_map<const WindowlessControl*, QAccessible::Id>& registry()
{
    static std::unordered_map<const WindowlessControl*, QAccessible::Id> ids;
    return ids;
}

// The interface registered for `control` under `id`, if Qt still holds it.
WindowlessAccessible* registered(const WindowlessControl* control, QAccessible::Id id)
{
    auto* iface = dynamic_cast<WindowlessAccessible*>(QAccessible::accessibleInterface(id));
    return iface && iface->control() == control ? iface : nullptr;
}

QAccessibleInterface* windowlessInterface(WindowlessControl* control)
{
    auto& ids = registry();
    if (auto it = ids.find(control); it != ids.end())
        if (WindowlessAccessible* existing = registered(control, it->second))
            return existing;
    auto* made = new WindowlessAccessible(control);
    ids[control] = QAccessible::registerAccessibleInterface(made);
    return made;
}

QAccessibleInterface* interfaceOf(const Child& child)
{
    if (child.widget)
        return QAccessible::queryAccessibleInterface(child.widget);
    return windowlessInterface(child.item);
}

// A form or a picture box: its children in reading order; a list when its windowless
// children are the items of one (the icon grid).
class CanvasAccessible : public QAccessibleWidget {
public:
    CanvasAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && canvas() != nullptr; }

    QAccessible::Role role() const override
    {
        const Canvas* c = canvas();
        return c && c->itemList() ? QAccessible::List : QAccessibleWidget::role();
    }

    int childCount() const override
    {
        const Canvas* c = canvas();
        return c ? static_cast<int>(childrenOf(*c).size()) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        const Canvas* c = canvas();
        if (!c || index < 0)
            return nullptr;
        const std::vector<Child> all = childrenOf(*c);
        return index < static_cast<int>(all.size()) ? interfaceOf(all[static_cast<size_t>(index)]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const Canvas* c = canvas();
        if (!c || !child)
            return -1;
        const auto* item = dynamic_cast<const WindowlessAccessible*>(child);
        const std::vector<Child> all = childrenOf(*c);
        for (size_t i = 0; i < all.size(); ++i) {
            const bool same = all[i].widget ? child->object() == all[i].widget
                                            : item && item->control() == all[i].item;
            if (same)
                return static_cast<int>(i);
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const Canvas* c = canvas();
        if (!c)
            return nullptr;
        const int inset = c->clientInset();
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y)) - QPoint(inset, inset);
        if (WindowlessControl* hit = c->windowlessAt(local))
            if (exposedWindowless(*c, hit))
                return windowlessInterface(hit);
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface* focusChild() const override
    {
        const Canvas* c = canvas();
        if (c && c->itemList() && widget()->hasFocus() && c->currentItem())
            return windowlessInterface(c->currentItem());
        return QAccessibleWidget::focusChild();
    }

private:
    Canvas* canvas() const { return canvasOf(widget()); }
};

// Qt names a combo box by its current text on Linux and ignores the name it was given;
// the drive list is named by the label before it and reads the drive as its value.
class NamedComboAccessible : public QAccessibleWidget {
public:
    explicit NamedComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return combo()->view() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->view() ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && combo()->view() && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction())
            combo()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// A message box's text as it is shown (wrapping anywhere): read as the box's static text.
class MessageTextAccessible : public QAccessibleWidget {
public:
    explicit MessageTextAccessible(MessageText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return shownText(static_cast<MessageText*>(widget())->text());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (auto* text = dynamic_cast<MessageText*>(object))
        return new MessageTextAccessible(text);
    if (Canvas* canvas = canvasOf(object)) {
        QWidget* w = canvas->surfaceWidget();
        QAccessible::Role role = QAccessible::Client;
        if (const auto* form = dynamic_cast<const Form*>(canvas))
            role = form->borderStyle() == BorderStyle::Sizable ? QAccessible::Window : QAccessible::Dialog;
        return new CanvasAccessible(w, role);
    }
    // A combo box of the runtime's (made in a canvas); asked for already while it fills.
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && canvasOf(combo->parentWidget()))
        return new NamedComboAccessible(combo);
    return nullptr;
}

void raise(QAccessibleInterface* iface, QAccessible::Event type)
{
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        AccessHooks& hooks = accessHooks();
        hooks.textChanged = &textChanged;
        hooks.listens = &listens;
        hooks.currentChanged = &currentChanged;
        hooks.focusEntered = &focusEntered;
        hooks.forget = &forget;
        return true;
    }();
    (void)installed;
}

bool listens(const WindowlessControl* control)
{
    return QAccessible::isActive() && registry().count(control);
}

void textChanged(WindowlessControl* control, bool name)
{
    if (!listens(control))
        return;
    raise(windowlessInterface(control), name ? QAccessible::NameChanged : QAccessible::DescriptionChanged);
}

void currentChanged(Canvas* list, WindowlessControl* was, WindowlessControl* now)
{
    if (!QAccessible::isActive())
        return;
    if (was && was->container())
        raise(windowlessInterface(was), QAccessible::SelectionRemove);
    if (!now)
        return;
    QAccessibleInterface* iface = windowlessInterface(now);
    raise(iface, QAccessible::Selection);
    QWidget* w = list->surfaceWidget();
    if (w && w->hasFocus())
        raise(iface, QAccessible::Focus);
}

void focusEntered(Canvas* list)
{
    QWidget* w = list->surfaceWidget();
    if (!QAccessible::isActive() || !w)
        return;
    // Qt announces the widget that took the focus after its focus-in handling; the item
    // comes after that, or the screen reader would stop at the list.
    QMetaObject::invokeMethod(
        w, [w, list] {
            if (w->hasFocus() && list->currentItem())
                raise(windowlessInterface(list->currentItem()), QAccessible::Focus);
        },
        Qt::QueuedConnection);
}

void forget(WindowlessControl* control)
{
    auto& ids = registry();
    const auto it = ids.find(control);
    if (it == ids.end())
        return;
    if (WindowlessAccessible* iface = registered(control, it->second)) {
        iface->forgetControl();
        QAccessible::deleteAccessibleInterface(it->second);
    }
    ids.erase(it);
}

} // namespace rt::accessibility
