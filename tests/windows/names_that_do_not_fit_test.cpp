// Names that do not fit: the name below the grid keeps its place and size and shows the
// selected file's full name as its tip; each grid cell's tip is its file name; a deep
// directory tree keeps the open directory's entry in view, and opening a directory shows
// its subdirectories; the directory list shows which entry has the focus.
#include "TestSupport.h"

#include "grid/Grid.h"
#include "platform/controls/DirList.h"
#include "platform/controls/PictureControls.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QString LongName = QString(247, 'n') + ".ico";  // 251 characters

// What a tip shows: its markup read back as text.
QString shownTip(const QString& markup)
{
    QTextDocument doc;
    doc.setHtml(markup);
    return doc.toPlainText();
}

class Names : public ::testing::Test {
protected:
    void open(const QStringList& names, const QString& sub = QString())
    {
        const QString dir = sub.isEmpty() ? prog.path() : prog.path() + "/" + sub;
        ASSERT_TRUE(QDir().mkpath(dir));
        writeIcons(dir, names);
        ASSERT_TRUE(showMainWindow(form, dir));
        shownDir = dir;
    }
    // Rests the pointer on a point of the grid, as the window system reports it.
    QString tipAt(const QPoint& clientPx)
    {
        QWidget* grid = form.IconPicture.widget();
        const QPoint at = clientPx + QPoint(form.IconPicture.clientInset(), form.IconPicture.clientInset());
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        return QToolTip::isVisible() ? shownTip(QToolTip::text()) : QString();
    }
    ProgramDir prog;
    MainForm form;
    QString shownDir;
};

} // namespace

TEST_F(Names, TheSelectedNameKeepsItsPlaceAndSizeAndItsTipIsTheFullName)
{
    const QStringList names = {"<b>bold.ico", "a&b.ico", LongName};
    open(names, "some dir");
    const QRect place = form.FileLabel.widget()->geometry();
    const QStringList sorted = {"<b>bold.ico", "a&b.ico", LongName};
    for (int cell = 0; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        form.IconImage_Click(cell);
        const QString full = shownDir + "/" + sorted[cell];
        EXPECT_EQ(form.FileLabel.caption(), sorted[cell]);
        EXPECT_EQ(form.FileLabel.toolTip(), full);
        EXPECT_EQ(shownTip(form.FileLabel.widget()->toolTip()), full);
        EXPECT_EQ(form.FileLabel.widget()->geometry(), place);
        EXPECT_EQ(form.FileLabel.width(), 1215);
        EXPECT_EQ(form.FileLabel.height(), 195);
    }
    // The empty state: no name, no tip.
    ASSERT_TRUE(QDir().mkpath(prog.path() + "/empty"));
    form.FileList.setPath(prog.path() + "/empty");
    settle();
    EXPECT_EQ(form.FileLabel.caption(), "");
    EXPECT_EQ(form.FileLabel.toolTip(), "");
    EXPECT_EQ(form.FileLabel.widget()->toolTip(), "");
}

// The tip's first line is the file name; the frames the file holds follow on the second.
TEST_F(Names, EachCellsTipIsItsFileName)
{
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names << QString("icon %1 <i>.ico").arg(i);
    open(names);
    for (int cell = 0; cell < 6; ++cell) {
        SCOPED_TRACE(cell);
        const QString frames = GRID_FramesText(form.IconImage[cell].picture());
        EXPECT_FALSE(frames.isEmpty());
        EXPECT_EQ(form.IconImage[cell].toolTip(), names[cell] + "\n" + frames);
        EXPECT_EQ(tipAt(form.IconImage[cell].rectPx().center()), names[cell] + "\n" + frames);
    }
    // Between the cells there is no tip.
    const QRect c0 = form.IconImage[0].rectPx();
    EXPECT_EQ(tipAt(QPoint(c0.right() + 3, c0.center().y())), "");
    // A page loaded later gives the cells their new names.
    const QString other = prog.path() + "/other";
    ASSERT_TRUE(QDir().mkpath(other));
    writeIcons(other, {"only.ico"});
    form.FileList.setPath(other);
    settle();
    EXPECT_EQ(tipAt(form.IconImage[0].rectPx().center()).section('\n', 0, 0), "only.ico");
    EXPECT_EQ(tipAt(form.IconImage[1].rectPx().center()), "");  // hidden now
}

// ---- the directory list ---------------------------------------------------------------

namespace {

// The directory `levels` deep under `base`, with two subdirectories.
QString deepDir(const QString& base, int levels)
{
    QString dir = base;
    for (int i = 1; i <= levels; ++i)
        dir += QString("/level%1").arg(i, 2, 10, QChar('0'));
    EXPECT_TRUE(QDir().mkpath(dir + "/child-a"));
    EXPECT_TRUE(QDir().mkpath(dir + "/child-b"));
    return dir;
}

// Pixels of row `row` that differ from the row's own background, right of where its icon
// ends: the entry's text as drawn.
int inkOfRow(const rt::DirList& dirs, int row)
{
    QListWidget* list = dirs.listWidget();
    const QRect rect = list->visualItemRect(list->item(row));
    const QImage shot = list->viewport()->grab().toImage();
    const QRect visible = rect.intersected(shot.rect());
    if (visible.isEmpty())
        return 0;
    const QColor back = shot.pixelColor(visible.right() - 1, visible.center().y());
    int ink = 0;
    for (int y = visible.top() + 2; y < visible.bottom() - 1; ++y)
        for (int x = std::max(visible.left(), rect.left() + dirs.entryIndentPx(row) + 20); x < visible.right() - 1; ++x) {
            const QColor c = shot.pixelColor(x, y);
            ink += std::abs(c.lightness() - back.lightness()) > 60 ? 1 : 0;
        }
    return ink;
}

// Whether a row lies within the list's height (its width may run on under the scroll bar).
bool rowInView(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    const QRect view = list->viewport()->rect();
    return r.top() >= view.top() && r.bottom() <= view.bottom() && r.left() < view.right();
}

} // namespace

TEST_F(Names, ADeepTreeKeepsTheOpenDirectoryAndItsSubdirectoriesInView)
{
    open({});
    QListWidget* list = form.DirList.listWidget();
    const int width = list->viewport()->width();
    for (const int levels : {1, 5, 19, 20, 40}) {
        SCOPED_TRACE(levels);
        const QString dir = deepDir(prog.path() + QString("/t%1").arg(levels), levels);
        form.DirList.setPath(dir);
        settle();
        const int current = list->currentRow();
        ASSERT_EQ(form.DirList.list(-1), dir);
        // The open directory's entry and its subdirectories begin in the left half of the
        // list and their names are drawn there; nothing needs scrolling sideways.
        for (const int row : {current, current + 1, current + 2}) {
            SCOPED_TRACE(row);
            EXPECT_LE(form.DirList.entryIndentPx(row), width / 2 + 8);
            EXPECT_TRUE(rowInView(list, row));
            EXPECT_GT(inkOfRow(form.DirList, row), 10);
        }
        EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
        // Deeper entries stay indented further than their parents.
        EXPECT_GE(form.DirList.entryIndentPx(current), form.DirList.entryIndentPx(current - 1));
        EXPECT_GT(form.DirList.entryIndentPx(current + 1), form.DirList.entryIndentPx(0));
    }
    // A shallow tree keeps the usual indent of 8 pixels a level.
    form.DirList.setPath(prog.path() + "/t1/level01");
    settle();
    const int current = list->currentRow();
    EXPECT_EQ(form.DirList.entryIndentPx(current) - form.DirList.entryIndentPx(current - 1), 8);
}

TEST_F(Names, OpeningADirectoryScrollsItsSubdirectoriesIntoView)
{
    open({});
    QListWidget* list = form.DirList.listWidget();
    // Seven ancestors fill the list's height; opening the deepest shows its children.
    const QString dir = deepDir(prog.path() + "/tall", 7);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QDir().mkpath(dir + QString("/more-%1").arg(i)));
    form.DirList.setPath(dir);
    settle();
    const int current = list->currentRow();
    const QRect view = list->viewport()->rect();
    // The open directory, and below it as many of its subdirectories as fit.
    EXPECT_TRUE(rowInView(list, current));
    EXPECT_TRUE(rowInView(list, current + 1));
    EXPECT_TRUE(rowInView(list, current + 2));
    EXPECT_TRUE(rowInView(list, list->count() - 1) || list->visualItemRect(list->item(current)).top() <= view.top() + 2);
    // With more subdirectories than fit, the open directory is the top entry.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(QDir().mkpath(dir + QString("/many-%1").arg(i, 2, 10, QChar('0'))));
    form.DirList.setPath(prog.path());
    form.DirList.setPath(dir);
    settle();
    const QRect open = list->visualItemRect(list->currentItem());
    EXPECT_TRUE(rowInView(list, list->currentRow()));
    EXPECT_LE(open.top(), view.top() + 2);
    EXPECT_TRUE(rowInView(list, list->currentRow() + 4));
}

TEST_F(Names, TheDirectoryListShowsWhichEntryHasTheFocus)
{
    open({});
    QListWidget* list = form.DirList.listWidget();
    form.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.window()));
    const QRect row = list->visualItemRect(list->currentItem());
    form.IconPicture.setFocus();
    settle(2);
    ASSERT_FALSE(form.DirList.hasFocus());
    const QImage without = list->viewport()->grab().toImage().copy(row);
    form.DirList.setFocus();
    settle(2);
    ASSERT_TRUE(form.DirList.hasFocus());
    const QImage with = list->viewport()->grab().toImage().copy(row);
    EXPECT_NE(with, without) << "the focused entry looks as it does without the focus";
    // Moving the highlight moves the mark with it.
    QTest::keyClick(list, Qt::Key_Up);
    settle(2);
    const QImage moved = list->viewport()->grab().toImage().copy(row);
    EXPECT_NE(moved, with);
}
