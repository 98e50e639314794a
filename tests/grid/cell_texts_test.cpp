// What a cell says is made when it is asked for, from what the cell shows then: its tip,
// and its name and description for a screen reader, follow the file a later page puts in
// the same cell (a good file after a bad one and the other way round), a failed cell's tip
// and description give the reason, and a screen reader that holds a cell is told of
// exactly the texts that changed, as when they were kept.
#include "MainWindowTest.h"
#include "TestSupport.h"
#include "grid/Grid.h"
#include "platform/base/Error.h"
#include "platform/controls/PictureControls.h"
#include "platform/pictures/Picture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include <unistd.h>

using namespace testing_support;

namespace {

QString iconName(int i) { return QString("icon%1.ico").arg(i, 2, 10, QChar('0')); }

// Why a file cannot be shown, as loading it alone says.
QString reasonOf(const QString& path)
{
    try {
        rt::LoadPicture(path);
    } catch (const rt::Error& e) {
        return e.reason();
    }
    return QString();
}

class CellTexts : public MainWindowTest {
protected:
    // Forty icons, two pages of 4 x 7 cells; the files of `bad` are not icons.
    QString forty(const QList<int>& bad)
    {
        const QString d = dir("forty");
        QStringList good, broken;
        for (int i = 0; i < 40; ++i)
            (bad.contains(i) ? broken : good) << iconName(i);
        writeIcons(d, good, broken);
        return d;
    }

    void press(int key)
    {
        form.IconPicture.setFocus();
        settle(3);
        QTest::keyClick(form.IconPicture.widget(), static_cast<Qt::Key>(key));
        settle(3);
    }

    // Rests the pointer on the cell, as the window system reports it: the tip shown.
    QString tipShownOn(int cell)
    {
        QWidget* grid = form.IconPicture.widget();
        const QPoint at = form.IconImage[cell].rectPx().center() +
                          QPoint(form.IconPicture.clientInset(), form.IconPicture.clientInset());
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        QHelpEvent help(QEvent::ToolTip, at, grid->mapToGlobal(at));
        QApplication::sendEvent(grid, &help);
        if (!QToolTip::isVisible())
            return QString();
        QTextDocument doc;
        doc.setHtml(QToolTip::text());
        return doc.toPlainText();
    }

    QAccessibleInterface* cell(int i) { return QAccessible::queryAccessibleInterface(form.IconPicture.widget())->child(i); }
};

// The names of the cells that events of `type` were raised for, in order.
QStringList cellsTold(const AccessibilityEvents& events, QAccessible::Event type)
{
    QStringList names;
    for (const auto& e : events.events())
        if (e.type == type && e.role == QAccessible::ListItem)
            names << e.name;
    return names;
}

} // namespace

TEST_F(CellTexts, ACellReusedForAnotherFileSaysWhatThatFileIs)
{
    // Cell 0 shows a good file, then a bad one; cell 1 a bad one, then a good one; cell 2
    // good ones on both pages.
    const QString d = forty({1, 28});
    open(d);
    const QString frames = GRID_FramesText(rt::LoadPicture(d + "/" + iconName(0)));
    const QString shortFrames = rt::LoadPicture(d + "/" + iconName(0)).framesText();
    ASSERT_TRUE(frames.contains("(shown)")) << frames.toStdString();
    const QString reason = reasonOf(d + "/" + iconName(1));
    ASSERT_FALSE(reason.isEmpty());
    ASSERT_EQ(reason, reasonOf(d + "/" + iconName(28)));

    struct Case {
        int page;  // 0 or 1
        int cell;
        int file;
        bool bad;
    };
    const Case cases[] = {{0, 0, 0, false}, {0, 1, 1, true}, {0, 2, 2, false},
                          {1, 0, 28, true}, {1, 1, 29, false}, {1, 2, 30, false}};
    int page = 0;
    for (const Case& c : cases) {
        if (c.page != page) {
            press(Qt::Key_PageDown);
            ASSERT_EQ(form.IconScroll.value(), 7);
            page = c.page;
        }
        SCOPED_TRACE(iconName(c.file).toStdString());
        const QString name = iconName(c.file);
        const QString tip = name + "\n" + (c.bad ? reason : frames);
        const QString description = QString("icon %1 of 40, ").arg(c.file + 1) +
                                    (c.bad ? "cannot be shown: " + reason : shortFrames);
        EXPECT_EQ(form.IconImage[c.cell].toolTip(), tip);
        EXPECT_EQ(tipShownOn(c.cell), tip);
        EXPECT_EQ(cell(c.cell)->text(QAccessible::Name), name);
        EXPECT_EQ(cell(c.cell)->text(QAccessible::Description), description);
        EXPECT_EQ(form.IconImage[c.cell].dragFile(), d + "/" + name);
    }
}

TEST_F(CellTexts, ACellOfAnEarlierLargerPageKeepsWhatItSaidWhileHidden)
{
    const QString three = dir("three");
    writeIcons(three, {"a.ico", "b.ico", "c.ico"});
    open(three);
    const QString tipOfC = form.IconImage[2].toolTip();
    ASSERT_TRUE(tipOfC.startsWith("c.ico\n")) << tipOfC.toStdString();
    const QString one = dir("one");
    writeIcons(one, {"z.ico"});
    open(one);
    ASSERT_EQ(visibleCells(), 1);
    EXPECT_TRUE(form.IconImage[0].toolTip().startsWith("z.ico\n"));
    // The cell left over is hidden, read by no one, and still what its last load made it.
    EXPECT_FALSE(form.IconImage[2].visible());
    EXPECT_EQ(form.IconImage[2].toolTip(), tipOfC);
    EXPECT_EQ(form.IconImage[2].accessibleName(), "c.ico");
    EXPECT_EQ(tipShownOn(2), "");
}

TEST_F(CellTexts, AScreenReaderHoldingACellIsToldOfTheTextsThatChanged)
{
    const QString first = dir("first");
    writeIcons(first, {"a.ico", "b.ico", "c.ico"});
    const QString same = dir("same");        // the same names, count and pictures
    writeIcons(same, {"a.ico", "b.ico", "c.ico"});
    const QString more = dir("more");        // the same first name, one file more
    writeIcons(more, {"a.ico", "b.ico", "c.ico", "d.ico"});
    const QString other = dir("other");      // another first name, as many files as before
    writeIcons(other, {"0.ico", "b.ico", "c.ico", "d.ico"});
    open(first);
    AccessibilityEvents events;
    ASSERT_EQ(cell(0)->text(QAccessible::Name), "a.ico");  // held from now on

    struct Step {
        QString dir;
        QStringList named;      // the names the events were raised with
        QStringList described;
        QString description;    // what is read afterwards
    };
    const QString frames = rt::LoadPicture(first + "/a.ico").framesText();
    const Step steps[] = {
        {same, {}, {}, "icon 1 of 3, " + frames},
        {more, {}, {"a.ico"}, "icon 1 of 4, " + frames},
        {other, {"0.ico"}, {}, "icon 1 of 4, " + frames},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dir.toStdString());
        events.clear();
        open(s.dir);
        EXPECT_EQ(cellsTold(events, QAccessible::NameChanged), s.named);
        EXPECT_EQ(cellsTold(events, QAccessible::DescriptionChanged), s.described);
        EXPECT_EQ(cell(0)->text(QAccessible::Description), s.description);
    }
}

// Dragging a cell carries the file of its last load: a page's cells follow their new files,
// the cells left over by a smaller page keep theirs while hidden (even once their directory
// is gone and later pages came), and a cell not reached yet by a load still carries what it
// carried before.
TEST_F(CellTexts, ACellsDragFileIsTheFileOfItsLastLoad)
{
    const QString three = dir("three");
    writeIcons(three, {"a.ico", "b.ico", "c.ico"});
    const QString one = dir("one");
    writeIcons(one, {"z.ico"});
    const QString two = dir("two");
    writeIcons(two, {"x.ico", "y.ico"});
    open(three);
    const QStringList threeFiles{three + "/a.ico", three + "/b.ico", three + "/c.ico"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(form.IconImage[i].dragFile(), threeFiles[i]) << i;

    // While the next page loads, each cell carries its old file or its new one, the new ones
    // from the first cell on.
    const QStringList oneFiles{one + "/z.ico"};
    QStringList seen;
    std::function<void()> look = [&] {
        if (GRID_Loading()) {
            QString state;
            for (int i = 0; i < 3; ++i) {
                const QString f = form.IconImage[i].dragFile();
                state += f == threeFiles[i] ? 'o' : i < oneFiles.size() && f == oneFiles[i] ? 'n' : '?';
            }
            seen << state;
        }
        if (seen.size() < 50)
            QTimer::singleShot(0, look);
    };
    QTimer::singleShot(0, look);
    open(one);
    settle();
    for (const QString& s : seen)
        EXPECT_TRUE(s == "ooo" || s == "noo") << s.toStdString();
    EXPECT_TRUE(seen.contains("noo")) << seen.join(' ').toStdString();

    ASSERT_EQ(visibleCells(), 1);
    EXPECT_EQ(form.IconImage[0].dragFile(), one + "/z.ico");
    EXPECT_EQ(form.IconImage[1].dragFile(), three + "/b.ico");
    EXPECT_EQ(form.IconImage[2].dragFile(), three + "/c.ico");
    const QString tipOfC = form.IconImage[2].toolTip();

    ASSERT_TRUE(QDir(three).removeRecursively());
    open(two);
    ASSERT_EQ(visibleCells(), 2);
    EXPECT_EQ(form.IconImage[0].dragFile(), two + "/x.ico");
    EXPECT_EQ(form.IconImage[1].dragFile(), two + "/y.ico");
    EXPECT_FALSE(form.IconImage[2].visible());
    EXPECT_EQ(form.IconImage[2].dragFile(), three + "/c.ico");
    EXPECT_EQ(form.IconImage[2].toolTip(), tipOfC);
    EXPECT_EQ(form.IconImage[2].accessibleName(), "c.ico");
    // Whatever the page, a cell carries the file the page's entry names.
    for (size_t i = 0; i < form.IconEntries.size(); ++i)
        EXPECT_EQ(form.IconImage[int(i)].dragFile(), form.IconEntries[i].FileName) << i;
}

// A page's files are those of the list as it was when the page was made: the list reading
// its directory again changes none of them; entries given by their whole paths stay those.
TEST_F(CellTexts, APagesFilesAreThoseOfTheListWhenThePageWasMade)
{
    const QString d = dir("list");
    writeIcons(d, {"b.ico", "c.ico", "d.ico"});
    ASSERT_EQ(::symlink("d.ico", QFile::encodeName(d + "/e.ico").constData()), 0);
    open(d);
    const PageFiles page(form.FileList, 1, 3);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_FALSE(page.empty());
    struct Want {
        QString file;
        int position;
        bool regular;
    };
    const Want want[] = {{d + "/c.ico", 1, true}, {d + "/d.ico", 2, true}, {d + "/e.ico", 3, false}};
    const auto check = [&] {
        size_t i = 0;
        for (const IconEntry& e : page) {
            SCOPED_TRACE(i);
            ASSERT_LT(i, std::size(want));
            EXPECT_EQ(e.FileName, want[i].file);
            EXPECT_EQ(page.fileName(i), want[i].file);
            EXPECT_EQ(e.FilePosition, want[i].position);
            EXPECT_EQ(page.listedAsRegular(i, &form.FileList), want[i].regular);
            ++i;
        }
        EXPECT_EQ(i, 3u);
        EXPECT_EQ(page.front().FileName, want[0].file);
        EXPECT_EQ(page.back().FilePosition, 3);
    };
    check();
    writeIcons(d, {"a.ico"});
    form.FileList.refresh();
    ASSERT_EQ(form.FileList.list(1), "b.ico");
    check();
    EXPECT_EQ(PageFiles(form.FileList, 1, 3)[0].FileName, d + "/b.ico");

    const PageFiles whole(std::vector<IconEntry>{{d + "/d.ico", 3}, {"/elsewhere/x.ico", 0}});
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].FileName, d + "/d.ico");
    EXPECT_EQ(whole[1].FileName, "/elsewhere/x.ico");
    EXPECT_EQ(whole[1].FilePosition, 0);
    // Listed as regular only where the list holds that very file at that place.
    EXPECT_TRUE(whole.listedAsRegular(0, &form.FileList));
    EXPECT_FALSE(whole.listedAsRegular(1, &form.FileList));
    EXPECT_FALSE(whole.listedAsRegular(0, nullptr));
    EXPECT_TRUE(PageFiles().empty());
}
