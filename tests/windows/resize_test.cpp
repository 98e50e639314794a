// Resizing the main window: the anchored controls follow the edges, the window keeps its
// minimum outer size in the normal state, minimizing moves and reloads nothing, and from
// the first paint on every other resize repaints and reloads the grid from its first
// column, once, without telling its bad files again.
#include "TestSupport.h"
#include "grid/Grid.h"
#include "platform/forms/Control.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

using namespace testing_support;

namespace {

struct Geometry {
    int left, top, width, height;
    bool operator==(const Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Geometry& g)
{
    return os << "(" << g.left << "," << g.top << " " << g.width << "x" << g.height << ")";
}

// What a growth of the client area by (dx, dy) does to each control: moves (+dx/+dy on
// left/top) and widens/lengthens (+dx/+dy on width/height); 1 = follows that edge.
struct Follow {
    const char* name;
    int left, top, width, height;
};

const std::vector<Follow> follows = {
    {"FilePromptLabel", 0, 1, 0, 0}, {"DrivePromptLabel", 0, 1, 0, 0}, {"FileNamePicture", 0, 1, 0, 0},
    {"AboutBtn", 0, 1, 0, 0},        {"QuitBtn", 0, 1, 0, 0},          {"CopyBtn", 0, 1, 0, 0},
    {"HelpBtn", 0, 1, 0, 0},         {"IconScroll", 0, 1, 1, 0},       {"IconPicture", 0, 0, 1, 1},
    {"DirList", 0, 0, 0, 1},         {"DriveList", 0, 1, 0, 0},
    // Everything else stays where the layout put it.
    {"Label1", 0, 0, 0, 0},          {"Label2", 0, 0, 0, 0},           {"FileList", 0, 0, 0, 0},
    {"LoadErrorIconImage", 0, 0, 0, 0}, {"FileLabel", 0, 0, 0, 0},     {"NoFilesLabel", 0, 0, 0, 0},
};

class Resize : public ::testing::Test {
protected:
    // The directory holds `count` icons; with `badFirst` an unreadable file comes first
    // in the list: the first load tells it in the bad-file window, which the closer
    // counts, and no reload of the same visit tells it again. The grid engine counts the
    // loads.
    void prepare(int count, bool badFirst = false)
    {
        ASSERT_TRUE(dir.isValid());
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << fileName(i);
        writeIcons(dir.path(), names, badFirst ? QStringList{"a-bad.ico"} : QStringList{});
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        initModulesFor(form);
        const auto paint = form.onPaint;
        form.onPaint = [this, paint] {
            ++paints;
            paint();
        };
    }

    void open(int count, bool badFirst = false)
    {
        prepare(count, badFirst);
        showAndPaint(form);
        ASSERT_TRUE(form.WindowReady);
    }

    rt::Control& control(const char* name)
    {
        for (rt::Control* c : form.children())
            if (c->name() == name)
                return *c;
        for (rt::Control* c : form.FileNamePicture.children())
            if (c->name() == name)
                return *c;
        for (rt::Control* c : form.IconPicture.children())
            if (c->name() == name)
                return *c;
        throw std::runtime_error(name);
    }

    std::map<std::string, Geometry> geometries()
    {
        std::map<std::string, Geometry> all;
        for (const Follow& f : follows) {
            rt::Control& c = control(f.name);
            all[f.name] = {c.left(), c.top(), c.width(), c.height()};
        }
        return all;
    }

    void expectFollowed(const std::map<std::string, Geometry>& before, int dx, int dy)
    {
        for (const Follow& f : follows) {
            SCOPED_TRACE(f.name);
            const Geometry& b = before.at(f.name);
            rt::Control& c = control(f.name);
            EXPECT_EQ((Geometry{c.left(), c.top(), c.width(), c.height()}),
                      (Geometry{b.left + f.left * dx, b.top + f.top * dy, b.width + f.width * dx,
                                b.height + f.height * dy}));
        }
    }

    // The controls stand where the recorded gaps put them for the current client size.
    void expectPlacedForClientSize()
    {
        const int w = static_cast<int>(form.scaleWidth()), h = static_cast<int>(form.scaleHeight());
        EXPECT_EQ(form.IconPicture.left(), 2760);
        EXPECT_EQ(form.IconPicture.top(), 300);
        EXPECT_EQ(form.IconPicture.width(), w - 2760 - 135);
        EXPECT_EQ(form.IconPicture.height(), h - 300 - 1050);
        EXPECT_EQ(form.IconScroll.width(), w - 2760 - 135);
        EXPECT_EQ(form.IconScroll.top(), h - 810 - 255);
        EXPECT_EQ(form.DirList.height(), h - 300 - 1695);
        EXPECT_EQ(form.QuitBtn.top(), h - 210 - 315);
        EXPECT_EQ(form.CopyBtn.top(), h - 570 - 315);
        EXPECT_EQ(form.DriveList.top(), h - 1110 - 315);
        EXPECT_EQ(form.FileNamePicture.top(), h - 390 - 315);
        EXPECT_EQ(form.FilePromptLabel.top(), h - 450 - 195);
        EXPECT_EQ(form.DrivePromptLabel.top(), h - 1470 - 195);
    }

    // Frame and caption bar, in twips.
    int frameWidth() const { return form.outerWidth() - static_cast<int>(form.scaleWidth()); }
    int frameHeight() const { return form.outerHeight() - static_cast<int>(form.scaleHeight()); }

    ProgramDir program;
    QTemporaryDir dir;
    ModalCloser closer;
    MainForm form;
    int paints = 0;
};

} // namespace

TEST_F(Resize, GrowingMovesAndWidensExactlyTheAnchoredControls)
{
    open(3);
    struct Case {
        int dx, dy;
    };
    for (const Case c : {Case{150, 0}, Case{0, 150}, Case{1500, 0}, Case{0, 1200}, Case{2250, 1500}, Case{15, 15}}) {
        SCOPED_TRACE(testing::Message() << "by " << c.dx << "," << c.dy);
        form.setOuterSize(7230 + frameWidth(), 3825 + frameHeight());
        settle();
        ASSERT_EQ(form.scaleWidth(), 7230);
        ASSERT_EQ(form.scaleHeight(), 3825);
        const auto before = geometries();
        const int driveHeight = form.DriveList.height();
        form.setOuterSize(form.outerWidth() + c.dx, form.outerHeight() + c.dy);
        // The notification ran before the assignment returned.
        ASSERT_EQ(form.scaleWidth(), 7230 + c.dx);
        ASSERT_EQ(form.scaleHeight(), 3825 + c.dy);
        expectFollowed(before, c.dx, c.dy);
        expectPlacedForClientSize();
        // The drive list keeps the height the platform gives it.
        EXPECT_EQ(form.DriveList.height(), driveHeight);
        // Nothing comes later to move them again.
        settle();
        expectFollowed(before, c.dx, c.dy);
    }
}

TEST_F(Resize, ShrinkingBackRestoresTheDesign)
{
    open(3);
    const auto design = geometries();
    const int w = form.outerWidth(), h = form.outerHeight();
    form.setOuterSize(w + 3000, h + 2000);
    form.setOuterSize(w, h);
    settle();
    expectFollowed(design, 0, 0);
}

TEST_F(Resize, BelowTheMinimumTheNormalWindowSnapsBack)
{
    open(3);
    struct Case {
        int w, h;
        bool widthSnaps, heightSnaps;
    };
    for (const Case c : {Case{3000, 4995, true, false}, Case{7005, 2010, false, true}, Case{150, 150, true, true},
                         Case{4995, 3135, true, true}, Case{5010, 3150, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        form.setOuterSize(7500, 4500);
        form.setOuterSize(c.w, c.h);
        // Never below the minimum, and exactly at it (to the whole pixel) in a dimension
        // that was asked to go below it.
        EXPECT_GE(form.outerWidth(), MinFormWidth);
        EXPECT_GE(form.outerHeight(), MinFormHeight);
        EXPECT_EQ(form.outerWidth(), c.widthSnaps ? 5010 : c.w);
        EXPECT_EQ(form.outerHeight(), c.heightSnaps ? 3150 : c.h);
        expectPlacedForClientSize();
        settle();
        EXPECT_EQ(form.outerWidth(), c.widthSnaps ? 5010 : c.w);
        EXPECT_EQ(form.outerHeight(), c.heightSnaps ? 3150 : c.h);
        expectPlacedForClientSize();
        // At the minimum the grid still holds rows and columns.
        EXPECT_GE(GRID_Dimensions().rows, 1);
        EXPECT_GE(GRID_Dimensions().columns, 1);
        EXPECT_GT(form.DirList.height(), 0);
    }
}

TEST_F(Resize, TheWindowManagerIsToldTheMinimumFrame)
{
    open(3);
    // The frame cannot be dragged below the minimum outer size: the window's minimum is
    // the minimum less the frame, in whole pixels.
    const QSize min = form.window()->minimumSize();
    EXPECT_EQ(min.width(), (MinFormWidth + 14) / 15 - frameWidth() / 15);
    EXPECT_EQ(min.height(), (MinFormHeight + 14) / 15 - frameHeight() / 15);
    // A resize of the window itself (as the window manager reports it) is held there too.
    form.window()->resize(100, 100);
    settle();
    EXPECT_GE(form.outerWidth(), MinFormWidth);
    EXPECT_GE(form.outerHeight(), MinFormHeight);
    expectPlacedForClientSize();
}

TEST_F(Resize, MaximizedWindowFollowsTheScreenAndComesBack)
{
    open(40, true);
    const auto design = geometries();
    const int w = form.outerWidth(), h = form.outerHeight();
    int loads = gridLoadCount();
    const QSize screen = form.window()->screen()->availableGeometry().size();
    form.setWindowState(rt::WindowState::Maximized);
    // A window manager takes its time; wait until the window has its new size.
    (void)QTest::qWaitFor([&] { return form.outerWidth() == screen.width() * 15 && gridLoadCount() > loads; }, 3000);
    settle();
    ASSERT_EQ(form.windowState(), rt::WindowState::Maximized);
    // The new state and the new size make one notification: one load, for the new size.
    EXPECT_EQ(gridLoadCount() - loads, 1);
    EXPECT_EQ(form.outerWidth(), screen.width() * 15);
    EXPECT_EQ(form.outerHeight(), screen.height() * 15);
    expectPlacedForClientSize();
    // The grid was reloaded for its new size.
    EXPECT_EQ(static_cast<int>(form.IconEntries.size()),
              std::min(41, GRID_Dimensions().rows * GRID_Dimensions().columns));
    EXPECT_EQ(gridRows(), GRID_Dimensions().rows);
    loads = gridLoadCount();
    form.setWindowState(rt::WindowState::Normal);
    (void)QTest::qWaitFor([&] { return form.outerWidth() == w && gridLoadCount() > loads; }, 3000);
    settle();
    EXPECT_EQ(gridLoadCount() - loads, 1);
    EXPECT_EQ(gridRows(), 4);
    EXPECT_EQ(form.outerWidth(), w);
    EXPECT_EQ(form.outerHeight(), h);
    expectFollowed(design, 0, 0);
    // Its bad file was told at the first load only.
    EXPECT_EQ(closer.count(), 1);
}

TEST_F(Resize, MinimizingMovesNothingAndReloadsNothingUntilTheWindowIsRestored)
{
    open(40, true);
    form.IconScroll.setValue(5);
    ASSERT_EQ(form.IconEntries[0].FilePosition, 20);
    const auto before = geometries();
    const int loads = gridLoadCount();
    form.setWindowState(rt::WindowState::Minimized);
    settle();
    ASSERT_EQ(form.windowState(), rt::WindowState::Minimized);
    expectFollowed(before, 0, 0);
    // The page stays as it was: no load, no bad-file window over the minimized window.
    EXPECT_EQ(gridLoadCount(), loads);
    EXPECT_EQ(form.IconScroll.value(), 5);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 20);
    // Restored: one load from the first column, and the bad file it holds is not told again.
    form.setWindowState(rt::WindowState::Normal);
    settle();
    ASSERT_EQ(form.windowState(), rt::WindowState::Normal);
    expectFollowed(before, 0, 0);
    EXPECT_EQ(gridLoadCount() - loads, 1);
    EXPECT_EQ(form.IconScroll.value(), 0);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 0);
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), "a-bad.ico");
    EXPECT_EQ(closer.count(), 1);
}

TEST_F(Resize, BeforeTheFirstPaintOnlyTheControlsMove)
{
    prepare(40, true);
    form.load();
    ASSERT_FALSE(form.WindowReady);
    ASSERT_TRUE(form.GridLoadPending);
    const auto before = geometries();
    form.setOuterSize(form.outerWidth() + 600, form.outerHeight() + 300);
    expectFollowed(before, 600, 300);
    form.setOuterSize(1000, 1000);
    EXPECT_GE(form.outerWidth(), MinFormWidth);
    expectPlacedForClientSize();
    EXPECT_EQ(gridLoadCount(), 0);
    EXPECT_TRUE(form.IconEntries.empty());
    EXPECT_EQ(GRID_Selected(), -1);
    EXPECT_EQ(paints, 0);
    // The first paint then loads the grid once, for the size it has now.
    showAndPaint(form);
    EXPECT_EQ(gridLoadCount(), 1);
    EXPECT_EQ(gridRows(), GRID_Dimensions().rows);
    EXPECT_EQ(GRID_Selected(), 0);
}

TEST_F(Resize, EveryResizeRepaintsAndReloadsOnceFromTheFirstColumn)
{
    open(60, true);
    struct Case {
        int position;  // scroll position before the resize
        int dw, dh;
    };
    for (const Case c : {Case{0, 600, 0}, Case{6, 0, 600}, Case{3, -600, -600}, Case{0, 0, -300}, Case{11, 1500, 0}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.position << " by " << c.dw << "," << c.dh);
        if (form.IconScroll.value() != c.position)
            form.IconScroll.setValue(c.position);
        ASSERT_EQ(form.IconScroll.value(), c.position);
        QTest::mouseClick(form.IconPicture.widget(), Qt::LeftButton, Qt::NoModifier,
                          form.IconImage[2].rectPx().center() + QPoint(1, 1));
        ASSERT_EQ(GRID_Selected(), 2);
        const int loads = gridLoadCount();
        const int paintsBefore = paints;
        form.setOuterSize(form.outerWidth() + c.dw, form.outerHeight() + c.dh);
        settle();
        // One load of the first page, for the new grid size, through the scroll bar when
        // it was not at 0.
        EXPECT_EQ(gridLoadCount() - loads, 1);
        EXPECT_GE(paints - paintsBefore, 1);
        EXPECT_EQ(form.IconScroll.value(), 0);
        EXPECT_FALSE(form.SuppressScrollChange);
        EXPECT_EQ(form.IconEntries[0].FilePosition, 0);
        EXPECT_EQ(GRID_Selected(), 0);
        EXPECT_EQ(form.FileLabel.caption(), "a-bad.ico");
        const GridSize size = GRID_Dimensions();
        EXPECT_EQ(gridRows(), size.rows);
        EXPECT_EQ(static_cast<int>(form.IconEntries.size()), std::min(61, size.rows * size.columns));
        // The scroll range fits the new grid.
        const int needed = (61 + size.rows - 1) / size.rows;
        EXPECT_EQ(form.IconScroll.enabled(), needed > size.columns);
        if (needed > size.columns) {
            EXPECT_EQ(form.IconScroll.max(), needed - 1);
            EXPECT_EQ(form.IconScroll.largeChange(), size.columns);
        }
    }
    EXPECT_EQ(closer.count(), 1);
}

TEST_F(Resize, HeldToTheMinimumAResizeBelowItReloadsOnce)
{
    open(40, true);
    for (const QSize s : {QSize(4000, 4500), QSize(6000, 2000), QSize(1500, 1500)}) {
        SCOPED_TRACE(testing::Message() << s.width() << "x" << s.height());
        form.setOuterSize(7500, 4500);
        settle();
        const int loads = gridLoadCount();
        form.setOuterSize(s.width(), s.height());
        settle();
        EXPECT_EQ(gridLoadCount() - loads, 1);
        EXPECT_GE(form.outerWidth(), MinFormWidth);
        EXPECT_GE(form.outerHeight(), MinFormHeight);
        expectPlacedForClientSize();
    }
    EXPECT_EQ(closer.count(), 1);
}

TEST_F(Resize, ASnapBackReloadsInTheNestedAndTheOuterRunAndNoMore)
{
    open(40, true);
    // A window manager that ignores the minimum: the handler snaps the window back.
    form.window()->setMinimumSize(0, 0);
    struct Case {
        int w, h;
        int loads;  // the nested runs and the outer run each reload
    };
    for (const Case c : {Case{4000, 4500, 2}, Case{6000, 2000, 2}, Case{1500, 1500, 3}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        form.setOuterSize(7500, 4500);
        settle();
        const int loads = gridLoadCount();
        form.setOuterSize(c.w, c.h);
        settle();
        EXPECT_EQ(gridLoadCount() - loads, c.loads);
        EXPECT_GE(form.outerWidth(), MinFormWidth);
        EXPECT_GE(form.outerHeight(), MinFormHeight);
        expectPlacedForClientSize();
        EXPECT_EQ(gridRows(), GRID_Dimensions().rows);
    }
    // However often a snap-back reloads, the bad file is told once.
    EXPECT_EQ(closer.count(), 1);
}

TEST_F(Resize, TheSameSizeAgainNotifiesNothing)
{
    open(40, true);
    const int loads = gridLoadCount();
    const int paintsBefore = paints;
    form.setOuterSize(form.outerWidth(), form.outerHeight());
    form.window()->resize(form.window()->size());
    settle();
    EXPECT_EQ(gridLoadCount(), loads);
    EXPECT_EQ(paints, paintsBefore);
}

TEST_F(Resize, AResizeReportedWhileAPageLoadsWaitsForTheLoad)
{
    prepare(40, true);
    // While the first page loads (its bad-file window is up, the main window disabled),
    // the window system reports a new size.
    int shown = 0;
    bool disabledDuringLoad = false;
    ModalCloser resizing([&](rt::Form&) {
        if (++shown == 1) {
            disabledDuringLoad = !form.enabled();
            form.window()->resize(form.window()->width() + 80, form.window()->height() + 80);
        }
    });
    showAndPaint(form);
    settle();
    EXPECT_TRUE(disabledDuringLoad);
    // The load finished undisturbed, then the resize was handled once: one more load, for
    // the new size, which tells the same bad file no second time.
    EXPECT_EQ(gridLoadCount(), 2);
    EXPECT_EQ(shown, 1);
    expectPlacedForClientSize();
    const GridSize size = GRID_Dimensions();
    EXPECT_EQ(gridRows(), size.rows);
    EXPECT_EQ(static_cast<int>(form.IconEntries.size()), std::min(41, size.rows * size.columns));
    for (size_t i = 0; i < form.IconEntries.size(); ++i)
        EXPECT_EQ(form.IconEntries[i].FilePosition, static_cast<int>(i));
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), "a-bad.ico");
}
