/*
 * Links a control that has no widget to its container and to the accessibility hooks. It joins the
 * container on construction, leaves it on destruction, and turns geometry in twips into a cached
 * pixel rectangle. Each hook may be unset, so it is tested before use.
 */
#include "platform/forms/WindowlessControl.h"

#include "platform/forms/AccessHooks.h"
#include "platform/forms/Canvas.h"
#include "platform/base/Units.h"

namespace rt {

WindowlessControl::WindowlessControl(Canvas* container, QString name) : Control(container, std::move(name))
{
    if (container)
        container->addWindowless(this);
}

WindowlessControl::~WindowlessControl()
{
    if (accessHooks().forget)
        accessHooks().forget(this);
    if (container())
        container()->removeWindowless(this);
}

void WindowlessControl::applyAccessibleText(bool name)
{
    if (accessHooks().textChanged)
        accessHooks().textChanged(this, name);
}

WindowlessControl::HeardTexts WindowlessControl::heardTexts() const
{
    // The empty result has heard false, so accessibleTextsChanged later returns at once and no
    // text is made for nobody.
    if (!accessHooks().listens || !accessHooks().listens(this))
        return {};
    return {true, accessibleName(), accessibleDescription()};
}

void WindowlessControl::accessibleTextsChanged(const HeardTexts& before)
{
    if (!before.heard)
        return;
    if (accessibleName() != before.name)
        applyAccessibleText(true);
    if (accessibleDescription() != before.description)
        applyAccessibleText(false);
}

void WindowlessControl::applyGeometry()
{
    if (!container())
        return;
    const QRect was = rectPx_;
    rectPx_ = QRect(twipsToPx(left_), twipsToPx(top_), twipsToPx(width_), twipsToPx(height_));
    // Told after rectPx_ is set, so rectPx() already gives the new place; the old one is passed
    // separately.
    container()->windowlessMoved(this, was, rectPx_);
    // Both the place it left and the place it went need repainting.
    if (visible() && rectPx_ != was) {
        container()->invalidatePx(was);
        container()->invalidatePx(rectPx_);
    }
}

void WindowlessControl::applyVisible()
{
    // Needed for hiding too, since what lies beneath must be redrawn.
    if (container())
        container()->invalidatePx(rectPx());
}

} // namespace rt
