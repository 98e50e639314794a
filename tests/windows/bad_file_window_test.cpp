// The bad-file window: filled from the stored list when it loads, its frames at
// every paint, the showing flag, OK / Enter / the control menu close it, Help opens topic
// 200 and leaves it open, and a long list scrolls.
#include "TestSupport.h"
#include "help/HelpAccess.h"
#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/controls/ListBox.h"
#include "platform/base/Seams.h"
#include "windows/BADFLIST/BadFileListForm.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QColor White(255, 255, 255), DarkGrey(128, 128, 128), LightGrey(192, 192, 192);

// The window the help requests are made for.
class OwnerForm : public rt::Form {};

struct HelpCall {
    std::intptr_t window;
    QString file;
    int command;
    std::int32_t data;
};

class BadFileWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        BFL_Init(&BadFileListForm::ShowModal);
        HLP_Init(owner);
        rt::seams().winHelp = [this](std::intptr_t w, const QString& file, int command, std::int32_t data) {
            help.push_back({w, file, command, data});
            return true;
        };
    }
    void TearDown() override
    {
        rt::resetSeams();
        installUnexpectedMessageBoxGuard();
    }

    // Hands `names` over as the grid loading does, runs `body` while the window is up and
    // returns whether the window was closed by the time BFL_Show returned. A body that
    // leaves the window open gets it unloaded afterwards, and the test fails.
    void whileShown(const QStringList& names, const std::function<void(BadFileListForm&)>& body,
                    bool bodyCloses = true)
    {
        int windows = 0;
        rt::seams().modalShown = [&](rt::Form& form) {
            ++windows;
            settle(3);
            auto& bad = dynamic_cast<BadFileListForm&>(form);
            body(bad);
            settle(2);
            if (bad.window()->isVisible()) {
                if (bodyCloses)
                    ADD_FAILURE() << "the window is still open";
                bad.unload();
            } else if (!bodyCloses) {
                ADD_FAILURE() << "the window closed";
            }
        };
        BFL_Show(LST_FromArray(names));
        rt::seams().modalShown = nullptr;
        EXPECT_EQ(windows, 1);
        EXPECT_FALSE(badFileWindowCountsAsUp());
    }

    OwnerForm owner;
    std::vector<HelpCall> help;
};

} // namespace

TEST_F(BadFileWindow, ItsListIsFilledFromTheStoredListWhenItLoads)
{
    {
        ModalCloser closer;
        BFL_Show(LST_FromArray({"x.ico", "y.ico"}));
        EXPECT_EQ(closer.count(), 1);
    }
    // The load handling alone fills the list, before the window is shown.
    BadFileListForm form;
    EXPECT_EQ(form.FileList.listCount(), 0);
    form.load();
    EXPECT_EQ(itemsOf(form.FileList), (QStringList{"x.ico", "y.ico"}));
    EXPECT_FALSE(form.shown());
    form.unload();
}

TEST_F(BadFileWindow, EveryShowingStartsFromTheLayoutWithTheNewList)
{
    QStringList first, second;
    whileShown({"a.ico", "b.ico", "c.ico"}, [&](BadFileListForm& f) {
        first = itemsOf(f.FileList);
        f.FileList.setListIndex(2);
        f.OkBtn.click();
    });
    whileShown({"d.ico"}, [&](BadFileListForm& f) {
        second = itemsOf(f.FileList);
        EXPECT_NE(f.FileList.listIndex(), 2);
        f.OkBtn.click();
    });
    EXPECT_EQ(first, (QStringList{"a.ico", "b.ico", "c.ico"}));
    EXPECT_EQ(second, QStringList{"d.ico"});
}

TEST_F(BadFileWindow, PaintDrawsARaisedWindowFrameAndASunkenFrameAroundTheList)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        ASSERT_EQ(f.clientWidthPx(), 190);
        ASSERT_EQ(f.clientHeightPx(), 230);
        struct Px { int x, y; QColor want; const char* where; };
        // The window frame: white along the top and left, dark grey along the right and
        // bottom; the list (20, 68, 149 x 119 px): dark grey above and left of it, white
        // right of and below it, touching its edges.
        const std::vector<Px> pixels = {
            {0, 0, White, "top-left corner"},
            {100, 0, White, "top edge"},
            {188, 0, White, "top edge, last pixel"},
            {189, 0, DarkGrey, "top-right corner, drawn by the right edge"},
            {189, 120, DarkGrey, "right edge"},
            {189, 229, DarkGrey, "bottom-right corner"},
            {100, 229, DarkGrey, "bottom edge"},
            {0, 229, White, "bottom-left corner, drawn by the left edge"},
            {0, 120, White, "left edge"},
            {19, 67, DarkGrey, "above the list, left end"},
            {100, 67, DarkGrey, "above the list"},
            {168, 67, DarkGrey, "above the list, right end"},
            {19, 120, DarkGrey, "left of the list"},
            {19, 187, DarkGrey, "below-left corner, drawn by the left edge"},
            {169, 68, White, "right of the list, top"},
            {169, 120, White, "right of the list"},
            {169, 187, White, "below-right corner"},
            {100, 187, White, "below the list"},
            {20, 187, White, "below the list, left end"},
        };
        for (const Px& p : pixels) {
            SCOPED_TRACE(p.where);
            EXPECT_EQ(layerPixel(f, p.x, p.y), p.want) << p.x << "," << p.y;
        }
        // Nothing else is drawn: inside the window and inside the list the layer is clear.
        EXPECT_EQ(qAlpha(f.layer().pixel(50, 30)), 0);
        EXPECT_EQ(qAlpha(f.layer().pixel(100, 120)), 0);
        EXPECT_EQ(qAlpha(f.layer().pixel(169, 67)), 0);
        // On screen the frames are there too, around the list and the buttons on grey.
        const QImage shot = f.window()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(0, 0), White);
        EXPECT_EQ(shot.pixelColor(189, 120), DarkGrey);
        EXPECT_EQ(shot.pixelColor(100, 67), DarkGrey);
        EXPECT_EQ(shot.pixelColor(169, 120), White);
        EXPECT_EQ(shot.pixelColor(10, 200), LightGrey);
        // The frames are drawn in pixels; the window works in twips again after.
        EXPECT_EQ(f.scaleMode(), rt::ScaleMode::Twips);
        EXPECT_EQ(f.scaleWidth(), 2850);
        f.OkBtn.click();
    });
}

TEST_F(BadFileWindow, TheFramesAreDrawnAgainAtEveryPaint)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        f.refresh();  // clears what was drawn and paints again
        EXPECT_EQ(layerPixel(f, 100, 0), White);
        EXPECT_EQ(layerPixel(f, 100, 67), DarkGrey);
        EXPECT_EQ(layerPixel(f, 169, 120), White);
        f.cls();
        EXPECT_EQ(qAlpha(f.layer().pixel(100, 0)), 0);
        f.windowExposed();  // covered and uncovered
        settle(3);
        EXPECT_EQ(layerPixel(f, 100, 0), White);
        EXPECT_EQ(layerPixel(f, 189, 120), DarkGrey);
        f.OkBtn.click();
    });
}

TEST_F(BadFileWindow, TheShowingFlagIsSetAtPaintAndClearedAtUnload)
{
    BadFileListForm form;
    form.load();
    EXPECT_FALSE(badFileWindowCountsAsUp()) << "loading is not painting";
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        EXPECT_TRUE(badFileWindowCountsAsUp());
        // Every later paint sets it again.
        BFL_SetShowing(false);
        f.refresh();
        EXPECT_TRUE(badFileWindowCountsAsUp());
        f.OkBtn.click();
        EXPECT_FALSE(badFileWindowCountsAsUp());
    });
    form.unload();
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(BadFileWindow, TheOkButtonClosesIt)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        ASSERT_TRUE(f.window()->isVisible());
        QTest::mouseClick(f.OkBtn.widget(), Qt::LeftButton);
    });
}

TEST_F(BadFileWindow, ItOpensWithTheFocusOnOk)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        EXPECT_EQ(f.activeControl(), &f.OkBtn);
        f.OkBtn.click();
    });
}

TEST_F(BadFileWindow, EnterAnswersOkTheDefaultButton)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        auto* ok = static_cast<QPushButton*>(f.OkBtn.widget());
        EXPECT_TRUE(ok->isDefault());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.window(), Qt::Key_Return);
    });
}

TEST_F(BadFileWindow, EnterAnswersOkAlsoWithTheFocusInTheList)
{
    whileShown({"a.ico", "b.ico"}, [&](BadFileListForm& f) {
        f.window()->activateWindow();
        (void)QTest::qWaitForWindowActive(f.window());
        f.FileList.setFocus();
        settle(2);
        ASSERT_TRUE(f.FileList.hasFocus());
        QTest::keyClick(f.FileList.widget(), Qt::Key_Enter);
    });
}

TEST_F(BadFileWindow, ClosingThroughTheControlMenuClearsTheFlagSoTheNextListShowsIt)
{
    whileShown({"one.ico"}, [&](BadFileListForm& f) {
        EXPECT_TRUE(badFileWindowCountsAsUp());
        f.window()->close();  // the control menu's Close, or the frame's close button
    });
    QStringList shown;
    whileShown({"two.ico", "three.ico"}, [&](BadFileListForm& f) {
        shown = itemsOf(f.FileList);
        f.OkBtn.click();
    });
    EXPECT_EQ(shown, (QStringList{"two.ico", "three.ico"}));
}

TEST_F(BadFileWindow, EscClosesItAsTheControlMenuWould)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        f.window()->activateWindow();
        (void)QTest::qWaitForWindowActive(f.window());
        QTest::keyClick(f.window(), Qt::Key_Escape);
    });
}

TEST_F(BadFileWindow, HelpOpensTopic200AndTheWindowStaysOpenTwice)
{
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        f.HelpBtn.click();
        settle(2);
        EXPECT_TRUE(f.window()->isVisible());
        EXPECT_TRUE(badFileWindowCountsAsUp());
        QTest::mouseClick(f.HelpBtn.widget(), Qt::LeftButton);
        settle(2);
        EXPECT_TRUE(f.window()->isVisible());
        EXPECT_EQ(itemsOf(f.FileList), QStringList{"bad.ico"});
    }, /*bodyCloses=*/false);
    ASSERT_EQ(help.size(), 2u);
    for (const HelpCall& c : help) {
        EXPECT_EQ(c.file, "zintar.hlp");
        EXPECT_EQ(c.command, 1);  // HELP_CONTEXT
        EXPECT_EQ(c.data, 200);
        EXPECT_EQ(c.window, owner.hWnd());
    }
}

TEST_F(BadFileWindow, ManyNamesMakeTheListScroll)
{
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << QString("broken-icon-%1.ico").arg(i, 2, 10, QChar('0'));
    whileShown(names, [&](BadFileListForm& f) {
        EXPECT_EQ(itemsOf(f.FileList), names);
        QListWidget* list = f.FileList.listWidget();
        QScrollBar* bar = list->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_TRUE(bar->isVisible());
        // The last name is below the visible part until the list is scrolled.
        QListWidgetItem* last = list->item(names.size() - 1);
        EXPECT_FALSE(list->viewport()->rect().contains(list->visualItemRect(last)));
        bar->setValue(bar->maximum());
        settle(2);
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(last)));
        // The window keeps its size: the list box does not grow with the list.
        EXPECT_EQ(f.FileList.height(), 1785);
        EXPECT_EQ(f.clientHeightPx(), 230);
        f.OkBtn.click();
    });
}

TEST_F(BadFileWindow, ItIsModalOverTheOtherWindows)
{
    owner.show(rt::Modeless);
    (void)QTest::qWaitForWindowExposed(owner.window());
    whileShown({"bad.ico"}, [&](BadFileListForm& f) {
        EXPECT_TRUE(f.window()->isModal());
        EXPECT_EQ(f.window()->windowModality(), Qt::ApplicationModal);
        f.OkBtn.click();
    });
    owner.unload();
}
