/*
 * Keeps each control's state in its own fields and copies it to the Qt widget when there is one.
 * Setters store the value first, then write it to the widget, so a control without a widget still
 * remembers it. While attached, a widget is also in a shared map that leads back to its control,
 * and an event filter on it reports focus and keys.
 */
#include "platform/forms/Control.h"

#include "platform/forms/Canvas.h"
#include "platform/forms/ControlEvents.h"
#include "platform/base/Error.h"
#include "platform/files/FileNames.h"
#include "platform/base/Units.h"

#include <QHash>
#include <QWidget>
#include <algorithm>

namespace rt {
namespace {
QHash<const QWidget*, Control*>& registry()
{
    static QHash<const QWidget*, Control*> map;
    return map;
}
} // namespace

Control::Control(Canvas* container, QString name) : container_(container), name_(std::move(name))
{
    if (container_)
        container_->children().push_back(this);
}

// The container must still be alive here, because its child list is edited. After a subclass has
// called detach, the second call does nothing.
Control::~Control()
{
    detach();
    if (container_) {
        auto& c = container_->children();
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
}

Form* Control::form() const
{
    return container_ ? container_->owningForm() : nullptr;
}

Control* Control::of(const QWidget* widget)
{
    return registry().value(widget, nullptr);
}

QWidget* Control::widgetParentIn(Canvas* container)
{
    return container ? container->surfaceWidget() : nullptr;
}

void Control::attach(QWidget* w)
{
    registry().insert(w, this);
    auto* filter = new ControlEvents(this, w);
    filter->setParent(w);
    w->installEventFilter(filter);
    events_ = filter;
    // Only focus policy and geometry are brought up to date here; attach itself does not pass on
    // the other stored state.
    applyFocusPolicy();
    applyGeometry();
}

void Control::detach()
{
    // The key comes from the filter, since widget() called from the base destructor gives null.
    // The filter is the widget's child and dies with it, so this must run while the widget exists.
    if (events_)
        registry().remove(events_->widget());
    delete events_;
    events_ = nullptr;
}

Control::Texts& Control::texts()
{
    if (!texts_)
        texts_ = std::make_unique<Texts>();
    return *texts_;
}

QString Control::accessibleName() const
{
    return texts_ ? texts_->accessibleName : QString();
}

QString Control::accessibleDescription() const
{
    return texts_ ? texts_->accessibleDescription : QString();
}

QString Control::toolTip() const
{
    return texts_ ? texts_->toolTip : QString();
}

void Control::setAccessibleName(const QString& name)
{
    // The qualified call compares with the stored text, even if a subclass overrides the getter.
    // An empty name on a control without texts returns here and allocates nothing.
    if (name == Control::accessibleName())
        return;
    texts().accessibleName = name;
    applyAccessibleText(true);
}

void Control::setAccessibleDescription(const QString& text)
{
    if (text == Control::accessibleDescription())
        return;
    texts().accessibleDescription = text;
    applyAccessibleText(false);
}

void Control::applyAccessibleText(bool name)
{
    QWidget* w = widget();
    if (!w)
        return;
    if (name)
        w->setAccessibleName(Control::accessibleName());
    else
        w->setAccessibleDescription(Control::accessibleDescription());
}

void Control::setHeight(int twips)
{
    if (!fixedHeight())
        move(left_, top_, width_, twips);
}

void Control::move(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    // Negative sizes are stored as 0, so a width of -15 becomes 0; left and top may be negative.
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    applyGeometry();
}

void Control::applyGeometry()
{
    QWidget* w = widget();
    if (!w || !container_)
        return;
    const int inset = container_->clientInset();
    // The inset shifts the position only: with an inset of 2, a left edge at pixel 10 lands at 12
    // and the width is unchanged.
    w->setGeometry(twipsToPx(left_) + inset, twipsToPx(top_) + inset, twipsToPx(width_),
                   twipsToPx(height_));
}

void Control::setVisible(bool on)
{
    visible_ = on;
    applyVisible();
}

void Control::applyVisible()
{
    if (QWidget* w = widget())
        w->setVisible(visible_);
}

void Control::setToolTip(const QString& text)
{
    if (texts_ || !text.isEmpty())
        texts().toolTip = text;
    if (QWidget* w = widget())
        w->setToolTip(toolTipMarkup(text));
}

QString toolTipMarkup(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Escaping turns "<b>" into "&lt;b&gt;", and pre-wrap keeps line breaks and runs of spaces.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shownText(text).toHtmlEscaped() + QStringLiteral("</p>");
}

void Control::setEnabled(bool on)
{
    enabled_ = on;
    if (QWidget* w = widget())
        w->setEnabled(on);
}

void Control::setTabStop(bool on)
{
    tabStop_ = on;
    applyFocusPolicy();
}

void Control::applyFocusPolicy()
{
    QWidget* w = widget();
    if (!w)
        return;
    if (!takesFocus())
        w->setFocusPolicy(Qt::NoFocus);
    else
        w->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
}

void Control::setFocus()
{
    QWidget* w = widget();
    // Qt's isVisible and isEnabled also depend on the parents, so this throws while the window is
    // hidden.
    if (!w || !takesFocus() || !w->isVisible() || !w->isEnabled())
        throw Error(QStringLiteral("Invalid procedure call: %1 cannot take the focus").arg(name_));
    if (!w->hasFocus())
        w->setFocus(Qt::OtherFocusReason);
}

bool Control::hasFocus() const
{
    QWidget* w = widget();
    return w && w->hasFocus();
}

} // namespace rt
