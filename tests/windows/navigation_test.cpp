// Moving the selection through the icon grid with real key presses and mouse clicks on a
// shown main window: arrows and Page Up/Down across pages, clicks and double clicks on
// cells, the frame colour following the focus, and the scroll bar's change handling.
#include "TestSupport.h"
#include "grid/Grid.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QColor Black(0, 0, 0), LightGrey(192, 192, 192);

// A shown main window on a directory of `count` icons named f00.ico, f01.ico, ... so that
// file i of the list is fXX.ico; the grid has the keyboard focus.
class Grid : public ::testing::Test {
protected:
    void open(int count)
    {
        ASSERT_TRUE(dir.isValid());
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << fileName(i);
        writeIcons(dir.path(), names);
        // What the grid engine is told of the focus, seen on the way.
        const auto got = form.IconPicture.onGotFocus, lost = form.IconPicture.onLostFocus;
        form.IconPicture.onGotFocus = [this, got] { gridToldFocus = true; got(); };
        form.IconPicture.onLostFocus = [this, lost] { gridToldFocus = false; lost(); };
        ASSERT_TRUE(showMainWindow(form, dir.path()));
        form.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.window()));
        form.IconPicture.setFocus();
        settle();
        ASSERT_TRUE(form.IconPicture.hasFocus());
        ASSERT_EQ(form.FileList.listCount(), count);
    }

    QWidget* grid() { return form.IconPicture.widget(); }

    // The centre of cell k in the grid picture's widget.
    QPoint cellPoint(int k)
    {
        const int inset = form.IconPicture.clientInset();
        return form.IconImage[k].rectPx().center() + QPoint(inset, inset);
    }

    void click(int k) { QTest::mouseClick(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(k)); }

    // Scrolls to `position` as the user would (the scroll bar's own change), then clicks
    // cell `cell`.
    void goTo(int position, int cell)
    {
        if (form.IconScroll.value() != position)
            form.IconScroll.scrollBar()->setValue(position);
        ASSERT_EQ(form.IconScroll.value(), position);
        click(cell);
        ASSERT_EQ(GRID_Selected(), cell);
    }

    // The grid's layer holds exactly one frame of `color`, the one around cell `cell`.
    ::testing::AssertionResult oneFrameAround(int cell, const QColor& color)
    {
        const QRect r = form.IconImage[cell].rectPx();
        const QRect frame(QPoint(r.left() - 3, r.top() - 3), QPoint(r.right() + 3, r.bottom() + 3));
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        int outside = 0, onFrame = 0;
        const int w = form.IconPicture.clientWidthPx(), h = form.IconPicture.clientHeightPx();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (layerPixel(form.IconPicture, x, y) != color)
                    continue;
                if (frame.contains(x, y) && !inside.contains(x, y))
                    ++onFrame;
                else
                    ++outside;
            }
        const int want = frame.width() * frame.height() - inside.width() * inside.height();
        if (onFrame != want || outside != 0)
            return ::testing::AssertionFailure() << onFrame << " of " << want << " frame pixels around cell " << cell
                                                 << ", " << outside << " elsewhere";
        return ::testing::AssertionSuccess();
    }

    ProgramDir program;
    QTemporaryDir dir;
    MainForm form;
    bool gridToldFocus = false;  // the grid's last focus notification was that it got it
};

struct KeyCase {
    const char* what;
    int position, cell;  // before
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int wantPosition, wantCell, wantFile;  // after
};

class Navigation : public Grid {
public:
    void run(const std::vector<KeyCase>& cases)
    {
        for (const KeyCase& c : cases) {
            SCOPED_TRACE(c.what);
            goTo(c.position, c.cell);
            QTest::keyClick(grid(), c.key, c.modifiers);
            EXPECT_EQ(form.IconScroll.value(), c.wantPosition);
            ASSERT_EQ(GRID_Selected(), c.wantCell);
            ASSERT_LT(c.wantCell, static_cast<int>(form.IconEntries.size()));
            EXPECT_EQ(form.IconEntries[static_cast<size_t>(c.wantCell)].FilePosition, c.wantFile);
            EXPECT_EQ(form.IconEntries[static_cast<size_t>(c.wantCell)].FileName, dir.path() + "/" + fileName(c.wantFile));
            EXPECT_EQ(form.FileLabel.caption(), fileName(c.wantFile));
            // The page on screen starts at position x rows.
            EXPECT_EQ(form.IconEntries[0].FilePosition, c.wantPosition * 4);
            EXPECT_TRUE(oneFrameAround(c.wantCell, Black));
            // The key stayed with the grid: the focus did not move.
            EXPECT_TRUE(form.IconPicture.hasFocus());
        }
    }
};

constexpr auto None = Qt::NoModifier;

} // namespace

TEST_F(Navigation, FortyFilesFourRowsSevenColumns)
{
    open(40);
    ASSERT_EQ(GRID_Dimensions().rows, 4);
    ASSERT_EQ(GRID_Dimensions().columns, 7);
    ASSERT_TRUE(form.IconScroll.enabled());
    ASSERT_EQ(form.IconScroll.max(), 9);
    ASSERT_EQ(form.IconScroll.largeChange(), 7);
    run({
        // Within the page.
        {"Right from cell 1", 0, 1, Qt::Key_Right, None, 0, 5, 5},
        {"Left from cell 5", 0, 5, Qt::Key_Left, None, 0, 1, 1},
        {"Down from cell 3 to the next column", 0, 3, Qt::Key_Down, None, 0, 4, 4},
        {"Up from cell 4 to the previous column", 0, 4, Qt::Key_Up, None, 0, 3, 3},
        {"Up within a column", 0, 6, Qt::Key_Up, None, 0, 5, 5},
        // At the start of the list nothing moves.
        {"Up on cell 0 at 0", 0, 0, Qt::Key_Up, None, 0, 0, 0},
        {"Left on cell 0 at 0", 0, 0, Qt::Key_Left, None, 0, 0, 0},
        {"Left on cell 1 at 0", 0, 1, Qt::Key_Left, None, 0, 1, 1},
        {"Left on cell 2 at 0", 0, 2, Qt::Key_Left, None, 0, 2, 2},
        {"Left on cell 3 at 0", 0, 3, Qt::Key_Left, None, 0, 3, 3},
        {"Page Up at 0", 0, 5, Qt::Key_PageUp, None, 0, 5, 5},
        // Past the right and bottom edges of the page: one column further.
        {"Down on cell 27 at 0", 0, 27, Qt::Key_Down, None, 1, 24, 28},
        {"Right on cell 25 at 0", 0, 25, Qt::Key_Right, None, 1, 25, 29},
        {"Right on cell 24 at 0", 0, 24, Qt::Key_Right, None, 1, 24, 28},
        {"Right on cell 27 at 0", 0, 27, Qt::Key_Right, None, 1, 27, 31},
        // Past the left and top edges: one column back.
        {"Left on cell 1 at 1", 1, 1, Qt::Key_Left, None, 0, 1, 1},
        {"Up on cell 0 at 1", 1, 0, Qt::Key_Up, None, 0, 3, 3},
        {"Up on cell 0 at 9", 9, 0, Qt::Key_Up, None, 8, 3, 35},
        {"Left on cell 2 at 9", 9, 2, Qt::Key_Left, None, 8, 2, 34},
        // Pages.
        {"Page Down at 0", 0, 0, Qt::Key_PageDown, None, 7, 0, 28},
        {"Page Down at 7 stops at the maximum", 7, 0, Qt::Key_PageDown, None, 9, 0, 36},
        {"Page Down at 9", 9, 2, Qt::Key_PageDown, None, 9, 2, 38},
        {"Page Up at 9", 9, 0, Qt::Key_PageUp, None, 2, 0, 8},
        {"Page Up at 2 stops at 0", 2, 6, Qt::Key_PageUp, None, 0, 0, 0},
        {"Page Down at 5", 5, 9, Qt::Key_PageDown, None, 9, 0, 36},
        {"Page Up at 5", 5, 9, Qt::Key_PageUp, None, 0, 0, 0},
        {"Page Down from a cell in the middle", 0, 13, Qt::Key_PageDown, None, 7, 0, 28},
        // At the end of the list nothing moves.
        {"Right on cell 26 at 3", 3, 26, Qt::Key_Right, None, 3, 26, 38},
        {"Down on cell 27 at 3", 3, 27, Qt::Key_Down, None, 3, 27, 39},
        {"Right on cell 0 at 9", 9, 0, Qt::Key_Right, None, 9, 0, 36},
        {"Down on cell 3 at 9", 9, 3, Qt::Key_Down, None, 9, 3, 39},
        // Shift, Ctrl and Alt are not looked at.
        {"Shift+Left", 0, 5, Qt::Key_Left, Qt::ShiftModifier, 0, 1, 1},
        {"Ctrl+Down", 0, 3, Qt::Key_Down, Qt::ControlModifier, 0, 4, 4},
        {"Alt+Right", 0, 1, Qt::Key_Right, Qt::AltModifier, 0, 5, 5},
        {"Shift+Page Down", 0, 0, Qt::Key_PageDown, Qt::ShiftModifier, 7, 0, 28},
        {"Ctrl+Page Up", 7, 4, Qt::Key_PageUp, Qt::ControlModifier, 0, 0, 0},
        {"Ctrl+Shift+Right at the edge", 0, 25, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 1, 25, 29},
        // Every other key does nothing.
        {"Home", 2, 5, Qt::Key_Home, None, 2, 5, 13},
        {"End", 2, 5, Qt::Key_End, None, 2, 5, 13},
        {"Ctrl+Home", 2, 5, Qt::Key_Home, Qt::ControlModifier, 2, 5, 13},
        {"Shift+End", 2, 5, Qt::Key_End, Qt::ShiftModifier, 2, 5, 13},
        {"Enter", 2, 5, Qt::Key_Return, None, 2, 5, 13},
        {"Space", 2, 5, Qt::Key_Space, None, 2, 5, 13},
        {"letter", 2, 5, Qt::Key_A, None, 2, 5, 13},
        {"Shift+letter", 2, 5, Qt::Key_Z, Qt::ShiftModifier, 2, 5, 13},
        {"Ctrl+letter", 2, 5, Qt::Key_X, Qt::ControlModifier, 2, 5, 13},
        {"digit", 2, 5, Qt::Key_7, None, 2, 5, 13},
        {"Insert", 2, 5, Qt::Key_Insert, None, 2, 5, 13},
        {"Delete", 2, 5, Qt::Key_Delete, None, 2, 5, 13},
        {"Backspace", 2, 5, Qt::Key_Backspace, None, 2, 5, 13},
        {"F5", 2, 5, Qt::Key_F5, None, 2, 5, 13},
        {"Alt+Home", 2, 5, Qt::Key_Home, Qt::AltModifier, 2, 5, 13},
        {"Shift alone", 2, 5, Qt::Key_Shift, Qt::ShiftModifier, 2, 5, 13},
        {"Ctrl alone", 2, 5, Qt::Key_Control, Qt::ControlModifier, 2, 5, 13},
    });
}

TEST_F(Navigation, ThirtyFilesFourRowsSevenColumns)
{
    open(30);
    ASSERT_EQ(form.IconScroll.max(), 7);
    run({
        {"Right on cell 26 at 0: no file in row 2 of the eighth column", 0, 26, Qt::Key_Right, None, 1, 25, 29},
        {"Right on cell 27 at 0", 0, 27, Qt::Key_Right, None, 1, 25, 29},
        {"Right on cell 25 at 0", 0, 25, Qt::Key_Right, None, 1, 25, 29},
        {"Right on cell 24 at 0", 0, 24, Qt::Key_Right, None, 1, 24, 28},
        {"Right on cell 22 at 1: the seventh column is short", 1, 22, Qt::Key_Right, None, 1, 22, 26},
        {"Right on cell 21 at 1", 1, 21, Qt::Key_Right, None, 1, 25, 29},
        {"Down on cell 27 at 0", 0, 27, Qt::Key_Down, None, 1, 24, 28},
        {"Down on the last file at 1", 1, 25, Qt::Key_Down, None, 1, 25, 29},
        {"Right on the last file at 1", 1, 25, Qt::Key_Right, None, 1, 25, 29},
        {"Page Down at 0", 0, 3, Qt::Key_PageDown, None, 7, 0, 28},
        {"Page Down at 1 stops at the maximum", 1, 3, Qt::Key_PageDown, None, 7, 0, 28},
        {"Down on the last file at 7", 7, 1, Qt::Key_Down, None, 7, 1, 29},
        {"Up on cell 0 at 7", 7, 0, Qt::Key_Up, None, 6, 3, 27},
        {"Page Up at 7", 7, 1, Qt::Key_PageUp, None, 0, 0, 0},
    });
}

TEST_F(Navigation, OnePageWithoutScrolling)
{
    open(28);
    ASSERT_FALSE(form.IconScroll.enabled());
    run({
        {"Down on the last cell", 0, 27, Qt::Key_Down, None, 0, 27, 27},
        {"Right on cell 24", 0, 24, Qt::Key_Right, None, 0, 24, 24},
        {"Page Down", 0, 4, Qt::Key_PageDown, None, 0, 4, 4},
        {"Page Up", 0, 4, Qt::Key_PageUp, None, 0, 4, 4},
        {"Right within the page", 0, 19, Qt::Key_Right, None, 0, 23, 23},
    });
}

TEST_F(Grid, KeysInAnEmptyDirectoryDoNothing)
{
    open(0);
    ASSERT_TRUE(form.NoFilesLabel.visible());
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        QTest::keyClick(grid(), key);
        EXPECT_EQ(GRID_Selected(), -1);
        EXPECT_EQ(form.FileLabel.caption(), "");
        EXPECT_EQ(form.IconScroll.value(), 0);
    }
    // Focus changes only record the state; no frame is drawn.
    form.DirList.setFocus();
    EXPECT_FALSE(gridToldFocus);
    form.IconPicture.setFocus();
    EXPECT_TRUE(gridToldFocus);
    EXPECT_EQ(GRID_Selected(), -1);
    for (int y = 0; y < form.IconPicture.clientHeightPx(); ++y)
        for (int x = 0; x < form.IconPicture.clientWidthPx(); ++x)
            ASSERT_EQ(layerPixel(form.IconPicture, x, y).alpha(), 0) << x << "," << y;
    // A change of the scroll value from the program loads nothing.
    form.IconScroll.setValue(3);
    EXPECT_EQ(GRID_Selected(), -1);
    EXPECT_TRUE(form.NoFilesLabel.visible());
}

TEST_F(Grid, ArrowKeysStayWithTheGridWhenSentToTheWindow)
{
    // Keys typed go to the window's focus widget; none of them moves the focus away.
    open(40);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, grid());
    const std::vector<std::pair<Qt::Key, int>> keys = {
        {Qt::Key_Right, 4}, {Qt::Key_Down, 5}, {Qt::Key_Left, 1}, {Qt::Key_Up, 0}, {Qt::Key_Down, 1},
    };
    for (const auto& [key, cell] : keys) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(QApplication::focusWidget(), grid());
        EXPECT_EQ(GRID_Selected(), cell);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(form.IconScroll.value(), 7);
    EXPECT_EQ(QApplication::focusWidget(), grid());
}

TEST_F(Grid, ClickingACellSelectsItAndTakesTheFocus)
{
    open(40);
    struct Case {
        int position, cell, file;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 27, 27}, Case{0, 6, 6}, Case{3, 13, 25}, Case{9, 3, 39}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell << " at " << c.position);
        if (form.IconScroll.value() != c.position)
            form.IconScroll.setValue(c.position);
        // The focus is elsewhere before the click.
        form.DirList.setFocus();
        ASSERT_FALSE(form.IconPicture.hasFocus());
        ASSERT_FALSE(gridToldFocus);
        click(c.cell);
        EXPECT_TRUE(form.IconPicture.hasFocus());
        EXPECT_EQ(GRID_Selected(), c.cell);
        EXPECT_EQ(form.FileLabel.caption(), fileName(c.file));
        EXPECT_TRUE(oneFrameAround(c.cell, Black));
        EXPECT_EQ(form.IconScroll.value(), c.position);
        // And on screen.
        settle();
        const QImage shot = grid()->grab().toImage();
        const QRect r = form.IconImage[c.cell].rectPx().translated(1, 1);
        EXPECT_EQ(shot.pixelColor(QPoint(r.left() - 3, r.top() - 3) * shot.devicePixelRatio()), Black);
        EXPECT_EQ(shot.pixelColor(QPoint(r.right() + 3, r.bottom() + 3) * shot.devicePixelRatio()), Black);
    }
}

TEST_F(Grid, ADoubleClickActsAsOneClick)
{
    open(40);
    int clicks = 0;
    const auto original = form.IconImage.onClick;
    form.IconImage.onClick = [&](int k) {
        ++clicks;
        original(k);
    };
    form.DirList.setFocus();
    // As the window system reports a double click: press, release, double-click press,
    // release.
    QTest::mousePress(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(9));
    QTest::mouseRelease(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(9));
    QTest::mouseDClick(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(9));
    QTest::mouseRelease(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(9));
    settle();
    EXPECT_EQ(GRID_Selected(), 9);
    EXPECT_EQ(form.FileLabel.caption(), fileName(9));
    EXPECT_TRUE(form.IconPicture.hasFocus());
    EXPECT_TRUE(oneFrameAround(9, Black));
    EXPECT_EQ(clicks, 1);
    // A click next to the cells selects nothing new.
    QTest::mouseClick(grid(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(GRID_Selected(), 9);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Grid, FrameIsBlackWithTheFocusAndLightGreyWithout)
{
    open(40);
    click(6);
    EXPECT_TRUE(oneFrameAround(6, Black));
    // Tab away: the frame turns light grey in place, the selection stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(form.IconPicture.hasFocus());
    EXPECT_FALSE(gridToldFocus);
    EXPECT_TRUE(oneFrameAround(6, LightGrey));
    EXPECT_EQ(GRID_Selected(), 6);
    EXPECT_EQ(form.FileLabel.caption(), fileName(6));
    // Back: black again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form.IconPicture.hasFocus());
    EXPECT_TRUE(gridToldFocus);
    EXPECT_TRUE(oneFrameAround(6, Black));
    // Keys move a grey frame's selection only once the grid has the focus again.
    form.CopyBtn.setFocus();
    EXPECT_TRUE(oneFrameAround(6, LightGrey));
    form.IconPicture.setFocus();
    QTest::keyClick(grid(), Qt::Key_Down);
    EXPECT_TRUE(oneFrameAround(7, Black));
    settle();
    const QImage shot = grid()->grab().toImage();
    const QRect r = form.IconImage[7].rectPx().translated(1, 1);
    EXPECT_EQ(shot.pixelColor(QPoint(r.left() - 2, r.top()) * shot.devicePixelRatio()), Black);
}

TEST_F(Grid, GainingTheFocusWithoutASelectionSelectsTheFirstCell)
{
    open(40);
    form.DirList.setFocus();
    GRID_Clear();
    form.IconPicture.setFocus();
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), fileName(0));
    EXPECT_TRUE(oneFrameAround(0, Black));
}

TEST_F(Grid, ScrollBarChangesLoadThePageAndFocusTheGrid)
{
    open(40);
    form.DirList.setFocus();
    // The user moves the scroll bar one column right with its arrow.
    QScrollBar* bar = form.IconScroll.scrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(form.IconScroll.value(), 1);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 4);
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), fileName(4));
    EXPECT_TRUE(form.IconPicture.hasFocus());
    EXPECT_TRUE(oneFrameAround(0, Black));
    EXPECT_TRUE(form.IconScroll.enabled());
    // A page to the right.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(form.IconScroll.value(), 8);
    EXPECT_EQ(form.IconEntries.size(), 8u);
    EXPECT_EQ(form.FileLabel.caption(), fileName(32));
    // A change announced as the set-up's own is not loaded, and only once.
    form.SuppressScrollChange = true;
    form.IconScroll.setValue(2);
    EXPECT_FALSE(form.SuppressScrollChange);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 32);
    EXPECT_EQ(form.FileLabel.caption(), fileName(32));
    form.IconScroll.setValue(3);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 12);
    EXPECT_EQ(form.FileLabel.caption(), fileName(12));
    // Setting the value it already has changes nothing.
    click(5);
    form.IconScroll.setValue(3);
    EXPECT_EQ(GRID_Selected(), 5);
}

TEST_F(Grid, ADirectoryChangeResetsTheScrollBarWithoutASecondLoad)
{
    open(40);
    QTemporaryDir other;
    QStringList names;
    for (int i = 0; i < 33; ++i)
        names << fileName(i);
    writeIcons(other.path(), names);
    form.IconScroll.setValue(6);
    ASSERT_EQ(form.IconEntries[0].FilePosition, 24);
    // Each page load of the new directory would report this unreadable first file once.
    writeFile(other.path() + "/a-bad.ico", "not an icon");
    ModalCloser closer;
    form.DirList.setPath(other.path());
    EXPECT_EQ(closer.count(), 1);
    EXPECT_EQ(form.IconScroll.value(), 0);
    EXPECT_FALSE(form.SuppressScrollChange);
    EXPECT_EQ(form.IconScroll.max(), 8);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 0);
    EXPECT_EQ(form.FileLabel.caption(), "a-bad.ico");
}
