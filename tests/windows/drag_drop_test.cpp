// Icons that travel: dragging a grid cell out of the main window carries its file (its URL,
// and its full name as text) while a click without moving still just selects; a directory
// or an .ico file dropped on the main window from a file manager is opened, a file with
// itself selected.
#include "TestSupport.h"
#include "grid/Grid.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

using namespace testing_support;

namespace {

struct Carried {
    QList<QUrl> urls;
    QString text;
};

class Travel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        rt::seams().startDrag = [this](const QMimeData& data) { drags.push_back({data.urls(), data.text()}); };
    }
    void TearDown() override { rt::seams().startDrag = nullptr; }

    // Shows the window on `shown`, a directory inside the temporary one.
    void open(const QString& shown)
    {
        ASSERT_TRUE(showMainWindow(form, shown));
        ASSERT_EQ(form.FileList.path(), shown);
    }

    QString make(const QString& sub, const QStringList& good, const QStringList& bad = {})
    {
        const QString path = dir.path() + "/" + sub;
        EXPECT_TRUE(QDir().mkpath(path));
        writeIcons(path, good, bad);
        return path;
    }

    QWidget* grid() { return form.IconPicture.widget(); }
    QPoint cellPoint(int k)
    {
        const int inset = form.IconPicture.clientInset();
        return form.IconImage[k].rectPx().center() + QPoint(inset, inset);
    }

    // A move with the left button held, as the window system reports it.
    void moveHolding(const QPoint& to)
    {
        QMouseEvent move(QEvent::MouseMove, to, grid()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid(), &move);
    }

    QString selectedName() const
    {
        const int sel = GRID_Selected();
        return sel < 0 ? QString() : GRID_FileNameOf(form.IconEntries[static_cast<size_t>(sel)].FileName);
    }

    // Drags `urls` over the main window and drops them there; whether the window took them.
    bool drop(const QList<QUrl>& urls, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        QMimeData data;
        data.setUrls(urls);
        QWidget* window = form.window();
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        if (!enter.isAccepted())
            return false;
        EXPECT_EQ(enter.dropAction(), actions & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
        QDropEvent dropped(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_NE(dropped.dropAction(), Qt::MoveAction);
        settle();
        return dropped.isAccepted();
    }

    ProgramDir program;
    QTemporaryDir dir;
    MainForm form;
    std::vector<Carried> drags;
};

} // namespace

TEST_F(Travel, DraggingACellCarriesItsFileAndSelectsNothing)
{
    ModalCloser closer;
    const QString shown = make("icons", {"a.ico", "c.ico"}, {"b-broken.ico"});
    open(shown);
    ASSERT_EQ(GRID_Selected(), 0);
    int clicks = 0;
    const auto original = form.IconImage.onClick;
    form.IconImage.onClick = [&](int k) {
        ++clicks;
        original(k);
    };
    struct Case {
        int cell;
        const char* file;
    };
    for (const Case& c : {Case{2, "c.ico"}, Case{1, "b-broken.ico"}}) {
        SCOPED_TRACE(c.file);
        drags.clear();
        QTest::mousePress(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(c.cell));
        moveHolding(cellPoint(c.cell) + QPoint(QApplication::startDragDistance() + 2, 0));
        QTest::mouseRelease(grid(), Qt::LeftButton, Qt::NoModifier,
                            cellPoint(c.cell) + QPoint(QApplication::startDragDistance() + 2, 0));
        ASSERT_EQ(drags.size(), 1u);
        const QString full = shown + "/" + c.file;
        EXPECT_EQ(drags[0].urls, QList<QUrl>{QUrl::fromLocalFile(full)});
        EXPECT_EQ(drags[0].urls[0].toString(), "file://" + full);
        EXPECT_EQ(drags[0].text, full);
        // The drag was no click: the selection stayed on the first cell.
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(GRID_Selected(), 0);
        EXPECT_EQ(form.FileLabel.caption(), "a.ico");
    }
}

TEST_F(Travel, AClickWithoutMovingStillJustSelects)
{
    open(make("icons", fileNames(5)));
    // A press, a move shorter than the drag distance, a release: a click.
    QTest::mousePress(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(3));
    moveHolding(cellPoint(3) + QPoint(1, 0));
    QTest::mouseRelease(grid(), Qt::LeftButton, Qt::NoModifier, cellPoint(3) + QPoint(1, 0));
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(GRID_Selected(), 3);
    EXPECT_EQ(form.FileLabel.caption(), "f03.ico");
    // A drag started beside the cells carries nothing.
    QTest::mousePress(grid(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    moveHolding(QPoint(60, 60));
    QTest::mouseRelease(grid(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(GRID_Selected(), 3);
}

TEST_F(Travel, ADroppedDirectoryIsOpened)
{
    const QString first = make("first", fileNames(2));
    const QString second = make("second", {"x.ico", "y.ico", "z.ico"});
    open(first);
    ASSERT_TRUE(drop({QUrl::fromLocalFile(second)}));
    EXPECT_EQ(form.DirList.path(), second);
    EXPECT_EQ(form.FileList.path(), second);
    EXPECT_EQ(QDir::currentPath(), second);
    EXPECT_EQ(form.FileList.listCount(), 3);
    EXPECT_EQ(GRID_Selected(), 0);
    EXPECT_EQ(form.FileLabel.caption(), "x.ico");
}

TEST_F(Travel, ADroppedIconFileOpensItsDirectoryWithItSelected)
{
    const QString first = make("first", fileNames(2));
    const QString many = make("many", fileNames(40));
    open(first);
    // f35 is in column 8, beyond the first page of 7 columns.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(many + "/f35.ico")}));
    EXPECT_EQ(form.FileList.path(), many);
    EXPECT_EQ(selectedName(), "f35.ico");
    EXPECT_EQ(form.FileLabel.caption(), "f35.ico");
    EXPECT_TRUE(form.IconScroll.enabled());
    EXPECT_EQ(form.IconScroll.value(), 2);
    EXPECT_EQ(form.IconEntries[0].FilePosition, 8);
    // The same directory again: the selection goes to the dropped file, on this page or
    // another.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(many + "/f10.ico")}));
    EXPECT_EQ(selectedName(), "f10.ico");
    EXPECT_EQ(form.IconScroll.value(), 2);
    ASSERT_TRUE(drop({QUrl::fromLocalFile(many + "/f01.ico")}));
    EXPECT_EQ(selectedName(), "f01.ico");
    EXPECT_EQ(form.IconScroll.value(), 0);
}

TEST_F(Travel, OnlyDirectoriesAndIconFilesAreTaken)
{
    const QString shown = make("icons", fileNames(2));
    writeFile(shown + "/notes.txt", "text");
    open(shown);
    struct Case {
        const char* what;
        QList<QUrl> urls;
        Qt::DropActions actions;
        bool taken;
    };
    const QList<Case> cases = {
        {"a text file", {QUrl::fromLocalFile(shown + "/notes.txt")}, Qt::CopyAction, false},
        {"a web address", {QUrl("https://example.org/favicon.ico")}, Qt::CopyAction, false},
        {"a directory that does not exist", {QUrl::fromLocalFile(shown + "/gone")}, Qt::CopyAction, false},
        {"only a move offered", {QUrl::fromLocalFile(shown + "/f01.ico")}, Qt::MoveAction, false},
        {"the text file first, then an icon", {QUrl::fromLocalFile(shown + "/notes.txt"),
                                                 QUrl::fromLocalFile(shown + "/f01.ico")}, Qt::CopyAction, true},
        {"a link offered", {QUrl::fromLocalFile(shown + "/f01.ico")}, Qt::LinkAction, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drop(c.urls, c.actions), c.taken);
    }
    EXPECT_EQ(selectedName(), "f01.ico");
    EXPECT_EQ(form.FileList.path(), shown);
}
