#pragma once
#include "platform/forms/Canvas.h"
#include "platform/pictures/Picture.h"

#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QWidget;
class QEventLoop;

namespace rt {

class FormWidget;

enum class BorderStyle { None = 0, FixedSingle = 1, Sizable = 2, FixedDialog = 3 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// Display styles of Form::show.
constexpr int Modeless = 0, Modal = 1;

// A top-level window of the forms runtime. A subclass builds its controls in its
// constructor (the layout) and overrides the notifications it handles.
class Form : public Canvas {
public:
    Form();
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Notifications.
    virtual void onLoad() {}
    virtual void onPaintForm() {}
    virtual void onResize() {}
    // The window is being closed; setting `cancel` keeps it open.
    virtual void onUnload(bool& cancel) { (void)cancel; }
    // A file or directory from another program is being dragged over the window (with
    // setAcceptFileDrops on): whether the window takes it; then, once it is dropped, the
    // drop itself, delivered after the other program has been told.
    virtual bool takesDroppedFile(const QString& path) const { (void)path; return false; }
    virtual void onFileDropped(const QString& path) { (void)path; }
    void setAcceptFileDrops(bool on);

    // Runs the load handling once; show() and hWnd() load a form that is not loaded yet.
    void load();
    bool loaded() const { return loaded_; }
    // Modeless returns at once; Modal returns when the form has been unloaded.
    void show(int style = Modeless);
    // Closes the form (the unload notification may cancel it).
    void unload();
    bool shown() const;

    std::intptr_t hWnd() const;

    QString caption() const;
    void setCaption(const QString& caption);
    void setIcon(const Picture& icon);
    void setBorderStyle(BorderStyle style);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setMinMaxButtons(bool on) { minMax_ = on; applyFlags(); }

    // Screen position (twips) of the window's top-left corner.
    int left() const;
    int top() const;
    void setPosition(int left, int top);

    // Client size; the layout of a form is given by it.
    void setClientSize(int widthTwips, int heightTwips);
    // Outer size, frame and caption bar included.
    int outerWidth() const;
    int outerHeight() const;
    void setOuterSize(int widthTwips, int heightTwips);
    void setOuterWidth(int twips) { setOuterSize(twips, outerHeight()); }
    void setOuterHeight(int twips) { setOuterSize(outerWidth(), twips); }
    // The window manager keeps the outer size at least this large while the frame is
    // dragged (0 = no limit); kept up to date as the frame's size becomes known.
    void setMinimumOuterSize(int widthTwips, int heightTwips);

    WindowState windowState() const;
    void setWindowState(WindowState state);

    // A disabled form takes no mouse or keyboard input but still repaints.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // The control that has the keyboard focus; while another window is active, the one that
    // will have it when this window is active again; null when there is none.
    Control* activeControl() const;

    // Puts the controls into their tab order and gives each label with an access key the
    // next control that takes the focus. Call at the end of the layout.
    void finishLayout();
    // Esc closes the form as its control menu would.
    void closeOnEscape();

    QWidget* surfaceWidget() const override;
    Form* owningForm() override { return this; }
    QWidget* window() const;

    // Called by the window.
    void windowResized();
    void windowStateChanged();
    void windowExposed();
    bool closeRequested();

private:
    void applyFlags();
    void deliverResize(bool fromWindowSystem = false);
    void postDeferredResize();
    void applyMinimumOuterSize();

    std::unique_ptr<FormWidget> widget_;
    BorderStyle borderStyle_ = BorderStyle::Sizable;
    bool minMax_ = true;
    bool loaded_ = false, unloading_ = false, enabled_ = true, everShown_ = false;
    QEventLoop* modalLoop_ = nullptr;
    Control* firstFocus_ = nullptr;
    QSize minimumOuter_;  // twips
    QSize appliedMinimum_;
    QSize lastNotifiedSize_;
    int lastNotifiedState_ = -1;
    bool inResize_ = false, resizeDeferred_ = false;
};

// Whether a modal window or a popup (a drop-down list) is open, so that work the program
// starts by itself waits for the user to finish with it.
bool modalWindowOpen();

} // namespace rt
