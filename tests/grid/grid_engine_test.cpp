// The grid engine: cell geometry, the selection frame's pixels, clearing and focus colours.
#include "TestSupport.h"
#include "grid/Grid.h"
#include "windows/MAIN/MainForm.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Drives the grid functions against a real main window and checks what they compute and what they
// paint. Each fixture test loads generated icons straight into the cells, so no directory listing
// decides the page, then selects a cell or changes the focus and reads back positions, visibility
// or pixels. Pixels are read in two ways: from the picture's drawing layer, or from a grab of the
// widget, which follows a settle() call. Positions are in twips, 15 to a pixel, with cells 600
// twips (40 pixels) apart.
const QColor Black(0, 0, 0), LightGrey(192, 192, 192), White(255, 255, 255);

class GridEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs without
        // its directory or window.
        ASSERT_TRUE(dir.isValid());
        // The window opens in a directory of icons, so no empty-state label covers cells.
        writeIcons(dir.path(), {"first.ico"});
        ASSERT_TRUE(showMainWindow(form, dir.path()));
    }

    // Loads `n` valid icons into the cells.
    void load(int n)
    {
        std::vector<IconEntry> entries;
        for (int i = 0; i < n; ++i) {
            // The number is padded to two digits, so i = 3 gives icon03.ico.
            const QString path = dir.path() + QString("/icon%1.ico").arg(i, 2, 10, QChar('0'));
            writeFile(path, iconBytes(QColor(0, 0, 255)));
            entries.push_back({path, i});
        }
        // The form's own page array is filled with the same entries that the grid gets, so the two
        // agree on what each cell holds.
        form.IconEntries = entries;
        GRID_Load(entries);
    }

    QColor rendered(int x, int y)
    {
        // Pixels of the grid picture as drawn on screen, inside its one-pixel border.
        const QImage shot = form.IconPicture.widget()->grab().toImage();
        return shot.pixelColor(x + 1, y + 1);
    }

    // Declared before the form so that it is destroyed after it: the directory outlives the window
    // that has it open.
    QTemporaryDir dir;
    MainForm form;
};

} // namespace

TEST_F(GridEngine, DesignSizeHoldsFourRowsAndSevenColumns)
{
    const GridSize size = GRID_Dimensions();
    EXPECT_EQ(size.rows, 4);
    EXPECT_EQ(size.columns, 7);
}

TEST_F(GridEngine, CellsFillColumnsTopToBottom)
{
    load(6);
    EXPECT_EQ(gridRows(), 4);
    struct Case { int cell, left, top; };
    // With four rows, cell 5 is column 5 / 4 = 1 and row 5 % 4 = 1, so both offsets are 70 + 600 =
    // 670. Cell 3 is the last of column 0, at 70 + 3 * 600 = 1870.
    for (const Case& c : {Case{0, 70, 70}, Case{3, 70, 1870}, Case{4, 670, 70}, Case{5, 670, 670}}) {
        SCOPED_TRACE(c.cell);
        const CellPos pos = GRID_CellPos(c.cell);
        EXPECT_FLOAT_EQ(pos.left, static_cast<float>(c.left));
        EXPECT_FLOAT_EQ(pos.top, static_cast<float>(c.top));
        EXPECT_EQ(form.IconImage[c.cell].left(), c.left);
        EXPECT_EQ(form.IconImage[c.cell].top(), c.top);
        EXPECT_EQ(form.IconImage[c.cell].width(), 480);
        EXPECT_TRUE(form.IconImage[c.cell].visible());
    }
    const RowCol rc = GRID_RowCol(5);
    EXPECT_EQ(rc.row, 1);
    EXPECT_EQ(rc.column, 1);
    // Loading alone selects nothing; a selection takes a GRID_Select call.
    EXPECT_EQ(GRID_Selected(), -1);
}

TEST_F(GridEngine, CellsAreCreatedOnceAndReused)
{
    load(6);
    EXPECT_EQ(form.IconImage.count(), 6);
    // A shorter page hides cells 3 to 5 but keeps them, so the count stays at 6.
    load(3);
    EXPECT_EQ(form.IconImage.count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(form.IconImage[i].visible(), i < 3) << i;
}

TEST_F(GridEngine, FrameOfCellZeroSpansItsOffsets)
{
    load(2);
    // The frame is black only while the grid has the focus, so the focus is given before the
    // selection is drawn.
    GRID_FocusChanged(GRID_FOCUS_GOT);
    GRID_Select(0);
    settle();
    EXPECT_EQ(GRID_Selected(), 0);
    // (25, 25) to (580, 580) twips is pixels 2 to 39; the 2-pixel line lies inwards.
    struct Px { int x, y; QColor want; };
    // The line covers pixels 2 and 3 at the left and top, 38 and 39 at the right and bottom. The
    // white neighbours at 1 and 40 outside and 4 and 37 inside fix its thickness.
    const std::vector<Px> pixels = {
        {2, 2, Black},   {3, 3, Black},   {39, 39, Black}, {38, 38, Black},
        {20, 2, Black},  {20, 3, Black},  {2, 20, Black},  {39, 20, Black},
        {20, 39, Black}, {1, 20, White},  {20, 1, White},  {40, 20, White},
        {4, 20, White},  {37, 20, White}, {20, 4, White},  {20, 37, White},
    };
    for (const Px& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(rendered(p.x, p.y), p.want);
    }
    // The frame never touches the cell (pixels 5 to 36).
    EXPECT_EQ(rt::twipsToPx(form.IconImage[0].left()), 5);
}

TEST_F(GridEngine, MovingTheFrameErasesTheOldOneInWhite)
{
    load(2);
    GRID_FocusChanged(GRID_FOCUS_GOT);
    GRID_Select(0);
    GRID_Select(1);
    settle();
    // The layer itself must hold white here: the old frame is painted over, not made transparent.
    EXPECT_EQ(layerPixel(form.IconPicture, 2, 2), White);
    EXPECT_EQ(layerPixel(form.IconPicture, 39, 20), White);
    EXPECT_EQ(rendered(2, 2), White);
    // Cell 1 is row 1: its frame runs from 625 to 1180 twips, pixels 42 to 79.
    EXPECT_EQ(rendered(2, 42), Black);
    EXPECT_EQ(rendered(39, 79), Black);
    EXPECT_EQ(GRID_Selected(), 1);
}

TEST_F(GridEngine, FocusLossRecoloursTheFrameInPlace)
{
    load(2);
    GRID_FocusChanged(GRID_FOCUS_GOT);
    GRID_Select(1);
    EXPECT_EQ(layerPixel(form.IconPicture, 2, 42), Black);
    GRID_FocusChanged(GRID_FOCUS_LOST);
    // The same cell is selected again after the focus change and before the colour is checked, so
    // the test does not show whether GRID_FocusChanged repaints by itself.
    GRID_Select(1);
    settle();
    EXPECT_EQ(rendered(2, 42), LightGrey);
    EXPECT_EQ(rendered(39, 79), LightGrey);
    EXPECT_EQ(rendered(2, 2), White);
    GRID_FocusChanged(GRID_FOCUS_GOT);
    GRID_Select(1);
    EXPECT_EQ(layerPixel(form.IconPicture, 2, 42), Black);
}

TEST_F(GridEngine, NegativeSelectionDrawsNothingAndKeepsTheSelection)
{
    load(2);
    GRID_Select(1);
    // Held by value: QImage shares its data only until one copy is written to, so later drawing in
    // the layer cannot alter this snapshot.
    const QImage before = form.IconPicture.layer();
    GRID_Select(-1);
    EXPECT_EQ(GRID_Selected(), 1);
    EXPECT_EQ(form.IconPicture.layer(), before);
}

TEST_F(GridEngine, ClearRemovesFrameAndCellsAndSelection)
{
    load(3);
    GRID_Select(2);
    GRID_Clear();
    settle();
    EXPECT_EQ(GRID_Selected(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(form.IconImage[i].visible());
    // Cell 2 is row 2, two 40-pixel steps down, so the top left corner of its frame was at pixel
    // (2, 82).
    EXPECT_EQ(rendered(2, 2 + 2 * 40), White);
}

TEST_F(GridEngine, FrameWidthIsRestoredAfterDrawing)
{
    load(1);
    // A width other than the frame's 2 pixels, so a width left behind by the drawing would show.
    form.IconPicture.setDrawWidth(1);
    GRID_Select(0);
    EXPECT_EQ(form.IconPicture.drawWidth(), 1);
}

TEST(GridFileName, LastPartOfThePath)
{
    MainForm form;
    // No fixture shows a window here, so the grid is given the form's surface directly.
    GRID_Init(form.gridSurface());
    struct Case { const char* path; const char* name; };
    // The name is what follows the last separator: a path without one is returned whole, and a
    // path that ends in one gives an empty name.
    for (const Case& c : {Case{"/icons/disk.ico", "disk.ico"}, Case{"disk.ico", "disk.ico"},
                          Case{"/icons/", ""}, Case{"/a/b/c/x y.ico", "x y.ico"}, Case{"/", ""}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GRID_FileNameOf(c.path), QString(c.name));
        form.ShowFileName(c.path);
        EXPECT_EQ(form.FileLabel.caption(), QString(c.name));
    }
}
