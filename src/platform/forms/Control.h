#pragma once
#include "platform/forms/Callback.h"

#include <QString>
#include <memory>

class QObject;
class QWidget;

namespace rt {

class Canvas;
class ControlEvents;
class Form;

// Base of every control: a name, a place in its container (twips), visibility, enabling,
// focus and a tab index. Windowed controls are a Qt widget; windowless ones (images) are
// drawn by their container.
class Control {
public:
    Control(Canvas* container, QString name);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const QString& name() const { return name_; }
    Canvas* container() const { return container_; }
    Form* form() const;

    int left() const { return left_; }
    int top() const { return top_; }
    virtual int width() const { return width_; }
    virtual int height() const { return height_; }
    void setLeft(int twips) { move(twips, top_, width_, height_); }
    void setTop(int twips) { move(left_, twips, width_, height_); }
    void setWidth(int twips) { move(left_, top_, twips, height_); }
    // Controls whose height the platform sets keep their own and ignore setHeight.
    virtual bool fixedHeight() const { return false; }
    void setHeight(int twips);
    void move(int left, int top) { move(left, top, width_, height_); }
    void move(int left, int top, int width, int height);

    // The control's own Visible flag (a control inside a hidden container keeps its own).
    bool visible() const { return visible_; }
    void setVisible(bool on);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int index) { tabIndex_ = index; }
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool on);

    // Whether the control can take the keyboard focus at all (labels and images cannot).
    virtual bool takesFocus() const { return widget() != nullptr; }
    // Gives the control the focus; throws rt::Error when it cannot take it now.
    void setFocus();
    bool hasFocus() const;

    // The tip shown while the pointer rests on the control, plain text as given; empty
    // for none. A control may make it when asked instead of keeping it.
    virtual QString toolTip() const;
    void setToolTip(const QString& text);

    virtual QWidget* widget() const { return nullptr; }
    // The surface on which the control holds controls of its own (a picture box), or null.
    virtual Canvas* innerCanvas() { return nullptr; }
    // Whether the control's caption marks an access key with "&" (a label's does), and
    // the control its access key gives the focus to.
    virtual bool hasAccessKey() const { return false; }
    virtual void setAccessKeyTarget(QWidget* target) { (void)target; }
    // The caption as a person reads it, without the access-key mark.
    virtual QString readableCaption() const { return {}; }

    // What assistive technology (a screen reader) says of the control: its name (empty:
    // what Qt derives, such as a button's caption) and a description; a hidden control is
    // a decoration that says nothing another one does not say. A control may make them
    // when asked instead of keeping them.
    virtual QString accessibleName() const;
    void setAccessibleName(const QString& name);
    virtual QString accessibleDescription() const;
    void setAccessibleDescription(const QString& text);
    bool accessibleHidden() const { return accessibleHidden_; }
    void setAccessibleHidden(bool on) { accessibleHidden_ = on; }

    Callback<void()> onGotFocus;
    Callback<void()> onLostFocus;
    Callback<void(int keyCode, int shift)> onKeyDown;
    Callback<void(int ascii)> onKeyPress;

    // The control a widget belongs to, or null.
    static Control* of(const QWidget* widget);

protected:
    // The widget a windowed control's widget is made in: its container's surface.
    static QWidget* widgetParentIn(Canvas* container);
    // Binds the control to its widget once the subclass has made it.
    void attach(QWidget* widget);
    // Stops the widget's events reaching the control. Each subclass calls it before it
    // deletes its widget: deleting a widget that has the focus reports the focus leaving,
    // and the handler must not run when the window's other controls may be gone already.
    void detach();
    virtual void applyGeometry();
    virtual void applyVisible();
    virtual void applyFocusPolicy();
    // Hands the accessible name (or the description) to whatever tells assistive technology.
    virtual void applyAccessibleText(bool name);

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;

private:
    // The texts given to the control, made only when one is given: the grid's cells make
    // theirs when asked, and a page holds a thousand of them.
    struct Texts {
        QString accessibleName, accessibleDescription, toolTip;
    };
    Texts& texts();

    Canvas* container_;
    QString name_;
    std::unique_ptr<Texts> texts_;
    ControlEvents* events_ = nullptr;  // of its widget, once attached
    int tabIndex_ = -1;
    bool visible_ = true, enabled_ = true, tabStop_ = true;
    bool accessibleHidden_ = false;
};

// A plain text as the rich text Qt's tips take, so that they show every character of it
// (a tip that merely looks like markup would be drawn as markup).
QString toolTipMarkup(const QString& text);

} // namespace rt
