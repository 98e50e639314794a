// Keeping the main window's controls in place when it changes size.
#include "windows/MAIN/MainForm.h"

void MainForm::RecordAnchor(int slot, rt::Control& control)
{
    AnchoredControls[static_cast<size_t>(slot)] = &control;
    ControlAnchor& a = Anchors[static_cast<size_t>(slot)];
    const float scaleWidth = static_cast<float>(this->scaleWidth());
    const float scaleHeight = static_cast<float>(this->scaleHeight());
    a.FixedLeft = static_cast<float>(control.left());
    if (&control == &IconScroll || &control == &IconPicture) {
        a.RightGap = scaleWidth - static_cast<float>(control.left() + control.width());
        a.FixedWidth = -1;
    } else {
        a.RightGap = -1;
        a.FixedWidth = static_cast<float>(control.width());
    }
    a.BottomGap = scaleHeight - static_cast<float>(control.top() + control.height());
    if (&control == &IconPicture || &control == &DirList) {
        a.FixedHeight = -1;
        a.FixedTop = static_cast<float>(control.top());
    } else {
        a.FixedHeight = static_cast<float>(control.height());
        a.FixedTop = -1;
    }
}

void MainForm::RepositionControl(int slot)
{
    if (windowState() == rt::WindowState::Minimized)
        return;
    rt::Control& c = *AnchoredControls[static_cast<size_t>(slot)];
    const ControlAnchor& a = Anchors[static_cast<size_t>(slot)];
    const float scaleWidth = static_cast<float>(this->scaleWidth());
    const float scaleHeight = static_cast<float>(this->scaleHeight());
    auto twips = [](float v) { return static_cast<int>(v < 0 ? 0 : v); };

    if (a.FixedLeft > 0 && a.RightGap > 0) {
        c.setLeft(twips(a.FixedLeft));
        c.setWidth(twips(scaleWidth - static_cast<float>(c.left()) - a.RightGap));
    }
    if (a.RightGap > 0 && a.FixedWidth > 0)
        c.setLeft(twips(scaleWidth - (a.FixedWidth + a.RightGap)));
    if (a.BottomGap > 0 && a.FixedHeight >= 0) {
        c.setTop(twips(scaleHeight - (a.FixedHeight + a.BottomGap)));
        if (!c.fixedHeight())  // a drive list's height is the platform's
            c.setHeight(twips(a.FixedHeight));
    }
    if (a.FixedTop > 0 && a.BottomGap > 0) {
        c.setTop(twips(a.FixedTop));
        c.setHeight(twips(scaleHeight - (a.FixedTop + a.BottomGap)));
    }
}

void MainForm::onResize()
{
    if (windowState() == rt::WindowState::Normal) {
        if (outerWidth() < MinFormWidth)
            setOuterWidth(MinFormWidth);
        if (outerHeight() < MinFormHeight)
            setOuterHeight(MinFormHeight);
    }
    for (int slot = 1; slot <= AnchorCount; ++slot)
        RepositionControl(slot);
    // A minimized window shows no grid: it is reloaded when the window is restored, which
    // notifies a resize of its own.
    if (windowState() == rt::WindowState::Minimized)
        return;
    if (WindowReady) {
        refresh();
        // The icon the command line named stays selected until the user chooses another:
        // the page from the first column that shows it, loaded once.
        int at = -1;
        for (int i = 0; !StartChoice.isEmpty() && i < FileList.listCount() && at < 0; ++i)
            if (FileList.list(i) == StartChoice)
                at = i;
        if (at > 0) {
            ShowFileAt(at, 0);
        } else if (IconScroll.value() == 0) {
            RefreshIconGrid();
        } else {
            IconScroll.setValue(0);
            // The page came through the scroll bar; its range must fit the new grid too,
            // or columns beyond the old range could no longer be reached.
            SetupIconScroll();
        }
    }
}
