// The three windows are laid out as designed: every control's place, size, text, tab
// index and visibility, and the windows' own captions, sizes and frames.
#include "TestSupport.h"
#include "platform/forms/Canvas.h"
#include "platform/forms/Control.h"
#include "platform/controls/DriveList.h"
#include "platform/controls/PictureControls.h"
#include "platform/controls/SimpleControls.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QWidget>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One expected row of a layout table. Positions and sizes are in twips and are relative to the
// control's own container, so a label inside a picture box starts again from that box's corner.
struct Placement {
    const char* name;
    int left, top, width, height;
    int tabIndex;  // -1: none
    // nullptr leaves the text unchecked, while "" demands an empty caption, as for FileLabel.
    const char* text;
};

// Looks a control up by its design name, depth first, and returns the first match or nullptr. The
// form must be usable as an rt::Canvas, since the search starts from its children.
template <typename FormT>
rt::Control* find(FormT& form, const QString& name)
{
    // The lambda calls itself, which needs a named std::function rather than auto. Capturing by
    // reference is fine because it never outlives this call.
    std::function<rt::Control*(rt::Canvas&)> search = [&](rt::Canvas& c) -> rt::Control* {
        for (rt::Control* child : c.children()) {
            if (child->name() == name)
                return child;
            // Picture boxes are the one kind of container descended into. A box without a match
            // doesn't end the search; the loop goes on to its next sibling.
            if (auto* box = dynamic_cast<rt::PictureBox*>(child))
                if (rt::Control* found = search(*box))
                    return found;
        }
        return nullptr;
    };
    return search(form);
}

// Buttons and labels keep their captions in unrelated accessors, so the kind is found by cast.
// Other kinds give a null string, and their table rows therefore carry nullptr as text.
QString textOf(rt::Control* c)
{
    if (auto* b = dynamic_cast<rt::CommandButton*>(c))
        return b->caption();
    if (auto* l = dynamic_cast<rt::Label*>(c))
        return l->caption();
    return QString();
}

// Compares each row with the live control. A wrong value is recorded and checking goes on, but a
// missing control ends the whole call, because ASSERT_NE returns from this function; that is also
// why it must return void.
template <typename FormT>
void expectPlacements(FormT& form, const std::vector<Placement>& table)
{
    for (const Placement& p : table) {
        // Adds the control's name to any failure below, which would otherwise show just the
        // numbers that differ.
        SCOPED_TRACE(p.name);
        rt::Control* c = find(form, p.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->left(), p.left);
        EXPECT_EQ(c->top(), p.top);
        EXPECT_EQ(c->width(), p.width);
        // A drive list's height is left out of the comparison, so the height in its row has no
        // effect.
        if (!dynamic_cast<rt::DriveList*>(c)) {
            EXPECT_EQ(c->height(), p.height);
        }
        EXPECT_EQ(c->tabIndex(), p.tabIndex);
        if (p.text) {
            EXPECT_EQ(textOf(c), QString::fromUtf8(p.text));
        }
        // Controls without a widget of their own have only their twip values checked.
        if (QWidget* w = c->widget()) {
            // The widget stands where the layout puts it, in pixels of its container.
            const int inset = c->container()->clientInset();
            // A twip is 1/1440 inch, so at 96 dots per inch a left of 1320 is 88 pixels. The
            // container's inset is then added, since widget coordinates count from its outer
            // corner.
            EXPECT_EQ(w->x(), rt::twipsToPx(p.left) + inset);
            EXPECT_EQ(w->y(), rt::twipsToPx(p.top) + inset);
            // A width is a distance, not a position, so no inset is added.
            EXPECT_EQ(w->width(), rt::twipsToPx(p.width));
        }
    }
}

} // namespace

TEST(MainFormLayout, EveryControlWhereTheDesignPutsIt)
{
    MainForm form;
    // Each prompt label has the tab index just before the control it serves: Label1 0 and DirList
    // 1, DrivePromptLabel 2 and DriveList 3, Label2 4 and IconPicture 5. Renumbering one of a pair
    // means renumbering the other.
    expectPlacements(form, {
        {"HelpBtn", 1320, 3300, 975, 315, 9, "&Help"},
        {"CopyBtn", 240, 2940, 975, 315, 6, "&Copy"},
        {"AboutBtn", 1320, 2940, 975, 315, 7, "&About"},
        {"IconScroll", 2760, 2760, 4335, 255, 15, nullptr},
        {"FileNamePicture", 3240, 3120, 1335, 315, 13, nullptr},
        {"FileLabel", 60, 60, 1215, 195, 14, ""},
        {"IconPicture", 2760, 300, 4335, 2475, 5, nullptr},
        {"IconImage", 720, 660, 480, 480, -1, nullptr},
        {"NoFilesLabel", 60, 60, 1275, 195, 11, "No .ICO files"},
        {"QuitBtn", 240, 3300, 975, 315, 8, "&Quit"},
        {"FileList", 4860, 3120, 495, 225, 10, nullptr},
        {"DirList", 120, 300, 2355, 1830, 1, nullptr},
        {"DriveList", 120, 2400, 2355, 315, 3, nullptr},
        {"LoadErrorIconImage", 5700, 3240, 480, 480, -1, nullptr},
        {"DrivePromptLabel", 120, 2160, 615, 195, 2, "D&rives"},
        {"Label2", 2760, 60, 555, 195, 4, "&Icons"},
        {"Label1", 120, 60, 1035, 195, 0, "&Directories"},
        {"FilePromptLabel", 2760, 3180, 375, 195, 12, "File:"},
    });
}

TEST(MainFormLayout, WindowPropertiesAndContainers)
{
    MainForm form;
    EXPECT_EQ(form.caption(), "Zintara");
    EXPECT_EQ(form.scaleWidth(), 7230);
    EXPECT_EQ(form.scaleHeight(), 3825);
    EXPECT_EQ(form.borderStyle(), rt::BorderStyle::Sizable);
    EXPECT_EQ(form.backColor(), QColor(192, 192, 192));
    EXPECT_EQ(form.IconPicture.backColor(), QColor(255, 255, 255));
    EXPECT_TRUE(form.IconPicture.border());
    EXPECT_FALSE(form.FileNamePicture.border());
    EXPECT_FALSE(form.window()->windowIcon().isNull());
    // The cell array's first element and the empty-state label live in the grid picture;
    // the file name label in its panel.
    EXPECT_EQ(form.IconImage[0].container(), &form.IconPicture);
    EXPECT_EQ(form.NoFilesLabel.container(), &form.IconPicture);
    EXPECT_EQ(form.FileLabel.container(), &form.FileNamePicture);
    // No directory has been loaded yet, so the array holds just its design-time element, still
    // without a picture.
    EXPECT_EQ(form.IconImage.count(), 1);
    EXPECT_TRUE(form.IconImage[0].picture().isNull());
    // Both controls have a tab index (15 and 13) but are no tab stops, which keeps them out of the
    // focus cycle tested below.
    EXPECT_FALSE(form.IconScroll.tabStop());
    EXPECT_FALSE(form.FileNamePicture.tabStop());
    EXPECT_EQ(form.FileList.pattern(), "*.ico");
}

TEST(MainFormLayout, HiddenControlsStayHiddenWhenShown)
{
    QTemporaryDir dir;
    // One readable icon gives the page something to show, so the empty-state label has to be
    // hidden.
    testing_support::writeIcons(dir.path(), {"a.ico"});
    MainForm form;
    ASSERT_TRUE(testing_support::showMainWindow(form, dir.path()));
    EXPECT_FALSE(form.FileList.visible());
    EXPECT_FALSE(form.LoadErrorIconImage.visible());
    // Hidden, yet its picture must be loaded: it is the source of the image shown for unreadable
    // files.
    EXPECT_FALSE(form.LoadErrorIconImage.picture().isNull());
    EXPECT_FALSE(form.NoFilesLabel.visible());
    // The right-most controls end 135 twips before the right edge, the lowest buttons 210
    // above the bottom edge.
    EXPECT_EQ(form.scaleWidth() - (form.IconPicture.left() + form.IconPicture.width()), 135);
    EXPECT_EQ(form.scaleWidth() - (form.IconScroll.left() + form.IconScroll.width()), 135);
    // From the design figures: 3825 - (3300 + 315) = 210. Checked after showing, so it also proves
    // that opening the window left the design size and places intact.
    EXPECT_EQ(form.scaleHeight() - (form.QuitBtn.top() + form.QuitBtn.height()), 210);
}

TEST(MainFormLayout, FocusCyclesInTabOrder)
{
    MainForm form;
    ASSERT_TRUE(testing_support::showMainWindow(form));
    // QApplication::focusWidget() returns null while no window of the program is active.
    form.window()->activateWindow();
    form.DirList.setFocus();
    // Tab indexes 3, 5, 6, 7, 8, 9, then round to 1. Labels are passed over, FileList (10) is
    // hidden, and indexes 13 and 15 are no tab stops.
    const std::vector<rt::Control*> cycle = {&form.DriveList, &form.IconPicture, &form.CopyBtn,
                                             &form.AboutBtn,  &form.QuitBtn,     &form.HelpBtn,
                                             &form.DirList};
    for (rt::Control* expected : cycle) {
        // Read afresh on each pass, because the key must go to the widget that the previous Tab
        // reached.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Tab);
        EXPECT_EQ(form.activeControl(), expected) << expected->name().toStdString();
    }
}

TEST(MainFormLayout, PromptAccessKeysMoveTheFocusToTheControlBelow)
{
    struct Case {
        Qt::Key key;
        const char* target;
    };
    // A new form for each key keeps the focus left by one case from satisfying the next.
    for (const Case& c : {Case{Qt::Key_D, "DirList"}, Case{Qt::Key_R, "DriveList"}, Case{Qt::Key_I, "IconPicture"}}) {
        MainForm form;
        ASSERT_TRUE(testing_support::showMainWindow(form));
        form.window()->activateWindow();
        // The focus starts on a control that is no case's target, so finding it on the target
        // proves that the key moved it.
        form.HelpBtn.setFocus();
        QTest::keyClick(form.window(), c.key, Qt::AltModifier);
        ASSERT_NE(form.activeControl(), nullptr);
        EXPECT_EQ(form.activeControl()->name(), c.target);
    }
}

TEST(AboutFormLayout, EveryControlWhereTheDesignPutsIt)
{
    AboutForm form;
    EXPECT_EQ(form.caption(), "About - Zintara");
    EXPECT_EQ(form.borderStyle(), rt::BorderStyle::None);
    EXPECT_EQ(form.scaleWidth(), 6855);
    EXPECT_EQ(form.scaleHeight(), 5175);
    // Label8 repeats Label9's text 60 twips further right and down, in grey under yellow, so the
    // two offsets belong together. Picture1 fills the client area exactly, 6855 by 5175.
    expectPlacements(form, {
        {"Picture1", 0, 0, 6855, 5175, 0, nullptr},
        {"OkBtn", 1260, 4440, 1155, 495, 2, "Ok"},
        {"Label5", 5940, 360, 615, 195, 9, "v1.1"},
        {"Image3", 300, 180, 480, 480, -1, nullptr},
        {"Image2", 1140, 2340, 480, 480, -1, nullptr},
        {"Label3", 1920, 2400, 4275, 1035, 6,
         "Copy a selected icon file name to the clipboard. From the clipboard the file name can be "
         "pasted into any application that requires an icon file name."},
        {"Image1", 1140, 1920, 480, 480, -1, nullptr},
        {"Label1", 1920, 1980, 3675, 255, 4, "View entire directories of ICO files."},
        {"Label9", 1140, 60, 4755, 495, 1, "Zintara"},
        {"Label8", 1200, 120, 4635, 675, 5, "Zintara"},
        {"Label2", 180, 960, 6555, 855, 3,
         "This program is designed to be an aid to those who work with icons (software developers, "
         "software installers, etc.) by providing a way to ...."},
    });
    for (rt::Image* img : {&form.Image1, &form.Image2, &form.Image3})
        EXPECT_FALSE(img->picture().isNull());
    // Colours and fonts are read from the underlying Qt label, which shows that the design values
    // reached the widget itself.
    EXPECT_EQ(form.Label9.label()->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(form.Label8.label()->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    EXPECT_EQ(form.Label1.label()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(form.Label9.label()->font().bold());
    EXPECT_DOUBLE_EQ(form.Label9.label()->font().pointSizeF(), 24.0);
    // The missing border must show in the Qt window flags too, not just in borderStyle().
    EXPECT_TRUE(form.window()->windowFlags() & Qt::FramelessWindowHint);
}

TEST(BadFileListFormLayout, EveryControlWhereTheDesignPutsIt)
{
    BadFileListForm form;
    EXPECT_EQ(form.caption(), "Bad File List");
    EXPECT_EQ(form.borderStyle(), rt::BorderStyle::FixedDialog);
    EXPECT_EQ(form.scaleWidth(), 2850);
    EXPECT_EQ(form.scaleHeight(), 3450);
    // Ok has tab index 0 and Help 1, although Help is listed first; the order of rows doesn't
    // matter, as each is looked up by name.
    expectPlacements(form, {
        {"HelpBtn", 1500, 2940, 915, 375, 1, "&Help"},
        {"OkBtn", 420, 2940, 915, 375, 0, "&Ok"},
        {"FileList", 300, 1020, 2235, 1785, 2, nullptr},
        {"Label1", 60, 120, 2715, 795, 3, "Errors were encountered while trying to display these ICO files!!"},
    });
    EXPECT_TRUE(form.Label1.label()->font().bold());
    EXPECT_FALSE(form.window()->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Qt falls back to the application's icon when a window has none, so this holds only while no
    // application-wide icon is set.
    EXPECT_TRUE(form.window()->windowIcon().isNull());
}
