/*
 * Builds a fixed-size, frameless window entirely in its constructor. One panel covers the whole
 * client area and is the parent of the other controls, so they are placed within it. A local
 * helper gives the labels their shared look, and colours and fonts that differ are set after it.
 * Closing goes through unload, from the Ok button or by Esc.
 */
#include "windows/ABOUT/AboutForm.h"

#include "look/Bevels.h"
#include "platform/forms/ApplicationLook.h"
#include "platform/base/Colors.h"
#include "platform/controls/SimpleControls.h"
#include "platform/pictures/StoredIcons.h"

namespace {
using rt::colors::LightGrey;
const QColor Blue(0, 0, 255);
const QColor Yellow(255, 255, 0);
const QColor DarkGrey(128, 128, 128);

// Gives the label the panel's own LightGrey, so its box does not stand out from the background;
// callers set text colour, font or transparency afterwards.
void text(rt::Label& l, int left, int top, int width, int height, const QString& caption, int tab)
{
    l.move(left, top, width, height);
    l.setCaption(caption);
    l.setBackColor(LightGrey);
    l.setTabIndex(tab);
}
} // namespace

// Members are built in the order the class declares them, so Picture1 exists before the controls
// that take it as parent.
AboutForm::AboutForm()
    : Picture1(this, "Picture1"), OkBtn(&Picture1, "OkBtn"), Label5(&Picture1, "Label5"),
      Image3(&Picture1, "Image3"), Image2(&Picture1, "Image2"), Label3(&Picture1, "Label3"),
      Image1(&Picture1, "Image1"), Label1(&Picture1, "Label1"), Label9(&Picture1, "Label9"),
      Label8(&Picture1, "Label8"), Label2(&Picture1, "Label2")
{
    setCaption(tr("About - Zintara"));
    setBorderStyle(rt::BorderStyle::None);
    // Positions and sizes run at 15 units to a pixel (the title's 60-unit offset is 4 pixels), so
    // this is 457 by 345 pixels.
    setClientSize(6855, 5175);
    setPosition(1470, 1290);

    Picture1.move(0, 0, 6855, 5175);
    Picture1.setBackColor(LightGrey);
    Picture1.setBorder(true);
    Picture1.setTabIndex(0);
    Picture1.onPaint = [this] { BVL_RaisedInner(Picture1); };

    OkBtn.move(1260, 4440, 1155, 495);
    OkBtn.setCaption(tr("Ok"));
    OkBtn.setTabIndex(2);
    OkBtn.setDefault(true);
    OkBtn.onClick = [this] { unload(); };

    text(Label5, 5940, 360, 615, 195, "v1.1", 9);

    Image3.move(300, 180, 480, 480);
    Image3.setPicture(rt::icons::program());
    // Each hand starts 60 units above its text: 2340 against 2400 here, 1920 against 1980 for the
    // first line.
    Image2.move(1140, 2340, 480, 480);
    Image2.setPicture(rt::icons::hand());

    const QFont body = rt::fonts::msSansSerif(9.75);
    text(Label3, 1920, 2400, 4275, 1035,
         tr("Copy a selected icon file name to the clipboard. From the clipboard the file name "
            "can be pasted into any application that requires an icon file name."), 6);
    Label3.setForeColor(Blue);
    Label3.setFont(body);

    Image1.move(1140, 1920, 480, 480);
    Image1.setPicture(rt::icons::hand());

    text(Label1, 1920, 1980, 3675, 255, tr("View entire directories of ICO files."), 4);
    Label1.setForeColor(Blue);
    Label1.setFont(body);

    // The title twice: yellow, and dark grey 4 pixels further right and down over it.
    const QFont title = rt::fonts::msSansSerif(24, true);
    text(Label9, 1140, 60, 4755, 495, "Zintara", 1);
    Label9.setForeColor(Yellow);
    Label9.setTransparent(true);
    Label9.setFont(title);
    text(Label8, 1200, 120, 4635, 675, "Zintara", 5);
    Label8.setForeColor(DarkGrey);
    Label8.setTransparent(true);
    Label8.setFont(title);
    // The shadow repeats the title; a screen reader says it once.
    Label8.setAccessibleHidden(true);

    text(Label2, 180, 960, 6555, 855,
         tr("This program is designed to be an aid to those who work with icons (software "
            "developers, software installers, etc.) by providing a way to ...."), 3);
    Label2.setCentered(true);
    Label2.setFont(body);

    // Read top to bottom: the title, the version, what the program does, then Ok.
    Picture1.setReadingOrder({&Label9, &Label5, &Label2, &Label1, &Label3, &OkBtn});
    finishLayout();
    // Without a frame or control menu, Esc is its other way of closing.
    closeOnEscape();
}

AboutForm::~AboutForm() = default;
