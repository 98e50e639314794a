// What a screen reader finds in the windows, walked through Qt's accessibility tree as the
// desktop's bridge walks it: the names and roles of the controls, the grid as a list of
// cells with their names, descriptions and states, the reading order of the small
// windows, message boxes, and the focus and selection events raised when the selection
// moves by keys, clicks and pages.
#include "MainWindowTest.h"
#include "TestSupport.h"
#include "grid/Grid.h"
#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/services/MessageBox.h"
#include "platform/pictures/Picture.h"
#include "platform/base/Seams.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QPushButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

using namespace testing_support;

namespace {

QString iconName(int i) { return QString("icon%1.ico").arg(i, 2, 10, QChar('0')); }

// The interface belongs to Qt's accessibility cache, so callers use the pointer and do not delete
// it.
QAccessibleInterface* accessibleOf(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }

// The first interface below `root`, depth first in reading order, with this role and name.
QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    // A null root counts as no match. The two list-building helpers below have no such check and
    // need a valid root.
    if (!root)
        return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        if (!c)
            continue;
        // The role is compared as well as the name because a prompt and its control share a name:
        // "Directories" is both a static text and a list. The root itself is not compared, only
        // what lies below it.
        if (c->role() == role && c->text(QAccessible::Name) == name)
            return c;
        // A child is tested before its own descendants, and those before its next sibling, which
        // gives the reading order.
        if (QAccessibleInterface* hit = find(c, role, name))
            return hit;
    }
    return nullptr;
}

// Everything a screen reader reads aloud below `root`, in order: the names of the visible
// objects that have one, each followed by its items for a list.
QStringList readAloud(QAccessibleInterface* root)
{
    QStringList out;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* c = root->child(i);
        // Skipping an invisible object also skips everything below it.
        if (!c || c->state().invisible)
            continue;
        const QString name = c->text(QAccessible::Name);
        if (!name.isEmpty())
            out << name;
        // An object without a name adds nothing itself, but its children are still read, so plain
        // containers do not hide their contents.
        out << readAloud(c);
    }
    return out;
}

// Looks at direct children only and does not check visibility, unlike readAloud. Items come back
// in child order, which for the grid is cell order.
QStringList childNames(QAccessibleInterface* list, QAccessible::Role role)
{
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* c = list->child(i); c && c->role() == role)
            names << c->text(QAccessible::Name);
    return names;
}

// Tests act on the window through its form and widgets, then read the result back through the
// accessibility interfaces, so that both sides have to agree.
class Accessibility : public MainWindowTest {
protected:
    // Bad-file windows are recorded (what a screen reader reads in them) and closed.
    void badFileWindowUp(BadFileListForm& bad) override { badWindowRead.push_back(readAloud(accessibleOf(bad.window()))); }

    // Writes the files and returns the path without opening it, so a test can add files of its own
    // or use the path before calling open.
    QString dirWith(const QString& name, const QStringList& good, const QStringList& bad = {})
    {
        const QString p = dir(name);
        writeIcons(p, good, bad);
        return p;
    }

    // Numbers the files from 0, while descriptions count from 1: with n = 40 the files are
    // icon00.ico to icon39.ico, and icon28.ico is "icon 29 of 40".
    QString dirOf(const QString& name, int n)
    {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names << iconName(i);
        return dirWith(name, names);
    }

    // The ASSERT ends only this helper. The failure is recorded, but the calling test carries on
    // with its next line.
    void focusGrid()
    {
        form.IconPicture.setFocus();
        settle(3);
        ASSERT_TRUE(form.IconPicture.hasFocus());
    }

    // Sends the key straight to the grid's widget, whichever control has the focus. Tests that
    // check focus states or events therefore call focusGrid first.
    void press(int key)
    {
        QTest::keyClick(form.IconPicture.widget(), static_cast<Qt::Key>(key));
        settle(3);
    }

    QAccessibleInterface* window() { return accessibleOf(form.window()); }
    QAccessibleInterface* grid() { return accessibleOf(form.IconPicture.widget()); }
    // The index counts cells on the page on screen, not files in the directory: after Page Down
    // among 40 files, cell(0) is icon28.ico.
    QAccessibleInterface* cell(int i) { return grid()->child(i); }

    // One entry for each bad-file window, in the order they came up. The hook above fills it while
    // the window is still there to be read, so tests check the size before they index it.
    std::vector<QStringList> badWindowRead;
};

} // namespace

// ---- names and roles ---------------------------------------------------------------

TEST_F(Accessibility, EveryControlOfTheMainWindowHasTheNameAPersonWouldSay)
{
    open(dirWith("icons", {"a.ico"}));
    struct Case {
        QAccessible::Role role;
        QString name;
        QWidget* widget;
    };
    const Case cases[] = {
        {QAccessible::List, "Directories", form.DirList.widget()},
        {QAccessible::ComboBox, "Drives", form.DriveList.widget()},
        {QAccessible::List, "Icons", form.IconPicture.widget()},
        {QAccessible::PushButton, "Copy", form.CopyBtn.widget()},
        {QAccessible::PushButton, "About", form.AboutBtn.widget()},
        {QAccessible::PushButton, "Quit", form.QuitBtn.widget()},
        {QAccessible::PushButton, "Help", form.HelpBtn.widget()},
        {QAccessible::StaticText, "Selected file", form.FileLabel.widget()},
        {QAccessible::ScrollBar, "Icon pages", form.IconScroll.widget()},
    };
    ASSERT_EQ(window()->role(), QAccessible::Window);
    EXPECT_EQ(window()->text(QAccessible::Name), "Zintara");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* found = find(window(), c.role, c.name);
        ASSERT_NE(found, nullptr);
        // Role and name alone could match some other object, so the interface must also belong to
        // the very widget the form uses.
        EXPECT_EQ(found->object(), c.widget);
    }
}

TEST_F(Accessibility, TheDriveListIsNamedByItsLabelAndReadsTheDriveAsItsValue)
{
    QAccessibleInterface* drives = accessibleOf(form.DriveList.widget());
    ASSERT_NE(drives, nullptr);
    EXPECT_EQ(drives->text(QAccessible::Name), "Drives");
    // The expected value comes from the combo box itself, since the drives differ between
    // machines. The check for an empty text keeps two empty strings from passing as equal.
    const QString shown = static_cast<QComboBox*>(form.DriveList.widget())->currentText();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(drives->text(QAccessible::Value), shown);
    ASSERT_EQ(drives->childCount(), 1);  // the drop-down list of the drives
    EXPECT_EQ(drives->child(0)->role(), QAccessible::List);
}

TEST_F(Accessibility, TheMainWindowIsReadInItsTabOrder)
{
    open(dirWith("icons", {"a.ico"}));
    const QStringList expected = {"Directories", "Directories", "Drives", "Drives", "Icons", "Icons"};
    // Collects only as many names as are expected, so later controls do not matter here. If the
    // window has fewer children, the list stays short and the comparison fails.
    QStringList first;
    for (int i = 0; i < window()->childCount() && first.size() < expected.size(); ++i)
        first << window()->child(i)->text(QAccessible::Name);
    EXPECT_EQ(first, expected);  // each prompt, then the control it names
    // The paired names are equal, so the list above cannot show which of the two came first. These
    // checks pin the prompt before its control.
    EXPECT_EQ(window()->child(0)->role(), QAccessible::StaticText);
    EXPECT_EQ(window()->child(1)->object(), form.DirList.widget());
}

TEST_F(Accessibility, TheSelectedFileLabelReadsTheFileNameAsItsDescription)
{
    open(dirWith("icons", {"a.ico", "b.ico"}));
    QAccessibleInterface* label = accessibleOf(form.FileLabel.widget());
    EXPECT_EQ(label->text(QAccessible::Name), "Selected file");
    // No key has been pressed yet: opening a directory already selects its first file.
    EXPECT_EQ(label->text(QAccessible::Description), "a.ico");
    focusGrid();
    press(Qt::Key_Down);
    EXPECT_EQ(label->text(QAccessible::Description), "b.ico");
}

// ---- the grid as a list --------------------------------------------------------------

TEST_F(Accessibility, TheGridIsAListOfItsCellsNamedByFile)
{
    open(dirWith("icons", {"a.ico", "b.ico"}, {"c-broken.ico"}));
    ASSERT_EQ(badWindowRead.size(), 1u);
    QAccessibleInterface* list = grid();
    ASSERT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 3);  // the hidden "No .ICO files" is not read
    EXPECT_EQ(childNames(list, QAccessible::ListItem), QStringList({"a.ico", "b.ico", "c-broken.ico"}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* c = cell(i);
        // These comparisons are of pointers, so a cell must yield the same interface whether it is
        // reached by index, through the list or by a point on screen.
        EXPECT_EQ(c->parent(), list);
        EXPECT_EQ(list->indexOfChild(c), i);
        EXPECT_TRUE(c->state().selectable);
        // Its place on screen is the cell's.
        const QRect r = c->rect();
        EXPECT_EQ(r.size(), QSize(32, 32));
        // Both rect and childAt work in screen coordinates, so the centre needs no mapping here.
        EXPECT_EQ(list->childAt(r.center().x(), r.center().y()), c);
    }
    EXPECT_TRUE(list->rect().contains(cell(2)->rect()));
}

TEST_F(Accessibility, ACellDescribesItsPlaceItsFramesOrWhyItCouldNotBeShown)
{
    const QString d = dirWith("icons", {"a.ico", "b.ico"}, {"c-broken.ico"});
    open(d);
    // A good cell: the frames of its file, as the reader lists them.
    const QString frames = rt::LoadPicture(d + "/a.ico").framesText();
    // Without this check an empty frames text would go unnoticed, since the expected descriptions
    // are built from it. The text of a.ico also serves for b.ico, so both files must hold the same
    // frames.
    ASSERT_TRUE(frames.contains("32×32")) << frames.toStdString();
    EXPECT_EQ(cell(0)->text(QAccessible::Description), "icon 1 of 3, " + frames);
    EXPECT_EQ(cell(1)->text(QAccessible::Description), "icon 2 of 3, " + frames);
    const QString broken = cell(2)->text(QAccessible::Description);
    // Only the fixed beginning is compared. The reason after it may be worded freely, as long as
    // there is one.
    EXPECT_TRUE(broken.startsWith("icon 3 of 3, cannot be shown: ")) << broken.toStdString();
    EXPECT_GT(broken.size(), QString("icon 3 of 3, cannot be shown: ").size());  // the reason
}

TEST_F(Accessibility, ANameThatIsNotTextIsReadAsTheWindowShowsIt)
{
    const QString d = dirWith("icons", {"a.ico"});
    // The byte 0xff cannot occur in UTF-8, so the path is joined as bytes and not as a QString.
    // The escape ends at the dot; a hexadecimal digit right after it would be taken into the
    // escape.
    const QByteArray raw = QFile::encodeName(d) + "/b\xff.ico";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the directory is opened.
    std::ofstream(raw.constData(), std::ios::binary) << iconBytes(Qt::red).toStdString();
    open(d);
    ASSERT_EQ(childNames(grid(), QAccessible::ListItem).size(), 2);
    EXPECT_EQ(cell(1)->text(QAccessible::Name), QString("b") + QChar(0xFFFD) + ".ico");
    focusGrid();
    press(Qt::Key_Down);
    EXPECT_EQ(accessibleOf(form.FileLabel.widget())->text(QAccessible::Description), QString("b") + QChar(0xFFFD) + ".ico");
    // The temporary directory is removed by names that are text.
    std::remove(raw.constData());
}

TEST_F(Accessibility, PositionsAreCountedInTheWholeDirectoryWithThousandsSeparated)
{
    // The index passed in counts from 0 and the text from 1, so 4 reads as 5. An empty detail also
    // drops the comma before it.
    EXPECT_EQ(GRID_CellDescription(4, 1032, QString()), "icon 5 of 1,032");
    EXPECT_EQ(GRID_CellDescription(1031, 1032, "cannot be shown: truncated"),
              "icon 1,032 of 1,032, cannot be shown: truncated");
    // Page numbers are passed as they are read, while the first and last icon count from 0: 28 and
    // 55 become 29 and 56.
    EXPECT_EQ(GRID_PageDescription(2, 37, 28, 55, 1032), "page 2 of 37, icons 29 to 56 of 1,032");
    // When the first and last icon are the same, the text uses the singular and gives no range.
    EXPECT_EQ(GRID_PageDescription(1, 1, 0, 0, 1), "page 1 of 1, icon 1 of 1");
}

TEST_F(Accessibility, TheFramedCellIsSelectedAndFocusedWhileTheGridHasTheFocus)
{
    open(dirWith("icons", {"a.ico", "b.ico", "c.ico"}));
    // Puts the focus elsewhere first, to show that selected and focused are separate states: the
    // framed cell stays selected while another control has the focus.
    form.DirList.setFocus();
    settle(2);
    EXPECT_TRUE(cell(0)->state().selected);
    EXPECT_FALSE(cell(0)->state().focused);
    EXPECT_FALSE(cell(1)->state().selected);

    focusGrid();
    EXPECT_TRUE(cell(0)->state().focused);
    EXPECT_EQ(grid()->focusChild(), cell(0));
    press(Qt::Key_Down);
    EXPECT_FALSE(cell(0)->state().selected);
    EXPECT_FALSE(cell(0)->state().focused);
    EXPECT_TRUE(cell(1)->state().selected);
    EXPECT_TRUE(cell(1)->state().focused);
    EXPECT_EQ(GRID_Selected(), 1);  // the selection the reader reports is the frame's
}

TEST_F(Accessibility, TheGridAndTheScrollBarSayWhichPageIsOnScreen)
{
    open(dirOf("forty", 40));  // 4 rows and 7 columns: 10 columns needed, two pages
    EXPECT_EQ(grid()->text(QAccessible::Description), "page 1 of 2, icons 1 to 28 of 40");
    EXPECT_EQ(accessibleOf(form.IconScroll.widget())->text(QAccessible::Description), "page 1 of 2, icons 1 to 28 of 40");
    focusGrid();
    press(Qt::Key_PageDown);
    // Page Down moves on by seven columns of four, so the second page starts at file 28 and holds
    // the remaining 12 icons.
    EXPECT_EQ(grid()->text(QAccessible::Description), "page 2 of 2, icons 29 to 40 of 40");
    EXPECT_EQ(cell(0)->text(QAccessible::Name), iconName(28));
    EXPECT_TRUE(cell(0)->text(QAccessible::Description).startsWith("icon 29 of 40, "));

    // Opened while the second page is showing, so this also checks that a new directory starts
    // again at page 1.
    open(dirWith("three", {"a.ico", "b.ico", "c.ico"}));
    EXPECT_EQ(grid()->text(QAccessible::Description), "page 1 of 1, icons 1 to 3 of 3");
    // With a single page there is nothing to scroll, and the scroll bar's description is empty.
    EXPECT_EQ(accessibleOf(form.IconScroll.widget())->text(QAccessible::Description), "");
}

TEST_F(Accessibility, AnEmptyDirectoryReadsNoIcoFiles)
{
    // A directory with an icon is opened first, so the empty one has to clear a cell, a selection
    // and a file name that were really there.
    open(dirWith("icons", {"a.ico"}));
    open(dir("empty"));
    QAccessibleInterface* list = grid();
    EXPECT_EQ(childNames(list, QAccessible::ListItem), QStringList());
    // The text is now visible, so it is read, but it is not a list item and the check above finds
    // none.
    EXPECT_EQ(readAloud(list), QStringList({"No .ICO files"}));
    EXPECT_EQ(list->text(QAccessible::Description), "No .ICO files");
    EXPECT_EQ(list->focusChild(), nullptr);
    EXPECT_EQ(accessibleOf(form.FileLabel.widget())->text(QAccessible::Description), "");
}

// ---- events ------------------------------------------------------------------------

TEST_F(Accessibility, KeysMoveTheFocusAndTheSelectionToTheNewCell)
{
    open(dirWith("icons", {"a.ico", "b.ico", "c.ico", "d.ico", "e.ico"}));
    AccessibilityEvents events;
    focusGrid();
    // Calling last() on an empty list is not allowed, so the test stops here if no focus event
    // came.
    ASSERT_FALSE(events.namesOf(QAccessible::Focus).isEmpty());
    EXPECT_EQ(events.namesOf(QAccessible::Focus).last(), "a.ico");

    struct Step {
        int key;
        QString selected;  // empty: the selection stays, and nothing is announced
    };
    // 4 rows: a b c d in the first column, e alone in the second, beside a.
    const Step steps[] = {{Qt::Key_Down, "b.ico"}, {Qt::Key_Down, "c.ico"}, {Qt::Key_Up, "b.ico"},
                          {Qt::Key_Right, ""}, {Qt::Key_Up, "a.ico"}, {Qt::Key_Right, "e.ico"},
                          {Qt::Key_Home, ""}};
    // The name expected in the next removal event. In the steps above, Right from b.ico would need
    // cell 1 + 4 = 5, but five files end at cell 4, so nothing moves; Right from a.ico reaches
    // cell 4, e.ico.
    QString was = "a.ico";
    for (const Step& s : steps) {
        SCOPED_TRACE(s.selected.toStdString());
        events.clear();
        press(s.key);
        if (s.selected.isEmpty()) {
            EXPECT_TRUE(events.namesOf(QAccessible::Focus).isEmpty());
            EXPECT_TRUE(events.namesOf(QAccessible::Selection).isEmpty());
            continue;
        }
        // Whole lists are compared, so an event raised twice for one key press fails as surely as
        // a missing one.
        EXPECT_EQ(events.namesOf(QAccessible::Selection), QStringList({s.selected}));
        EXPECT_EQ(events.namesOf(QAccessible::SelectionRemove), QStringList({was}));
        EXPECT_EQ(events.namesOf(QAccessible::Focus), QStringList({s.selected}));
        for (const auto& e : events.events()) {
            if (e.type == QAccessible::Focus) {
                // The focus has to be announced on the cell, not on the grid that contains it.
                EXPECT_EQ(e.role, QAccessible::ListItem);
            }
        }
        // Steps that move nothing leave the loop body early, so this name changes only with the
        // selection.
        was = s.selected;
    }
}

TEST_F(Accessibility, PagingAnnouncesTheFirstCellOfTheNewPage)
{
    open(dirOf("forty", 40));
    focusGrid();
    // Created after the grid has taken the focus, so that first announcement is not among the
    // recorded events.
    AccessibilityEvents events;
    press(Qt::Key_PageDown);  // position 7: file 28 in cell 0
    // Only the last event is compared, since it is where the reader ends up. Moves within a page,
    // below, must give exactly one.
    EXPECT_EQ(events.namesOf(QAccessible::Focus).last(), iconName(28));
    EXPECT_EQ(events.namesOf(QAccessible::Selection).last(), iconName(28));
    events.clear();
    press(Qt::Key_Down);
    EXPECT_EQ(events.namesOf(QAccessible::Focus), QStringList({iconName(29)}));
    events.clear();
    press(Qt::Key_PageUp);  // position 0
    EXPECT_EQ(events.namesOf(QAccessible::Focus).last(), iconName(0));
    // Down off the last cell of the page scrolls by one column.
    for (int i = 0; i < 27; ++i)
        press(Qt::Key_Down);
    // Drops the events of the 27 moves from cell 0 to cell 27, so that what follows belongs to the
    // one press that scrolls.
    events.clear();
    press(Qt::Key_Down);
    // At position 1 the page starts with file 4, so file 28 now lies in cell 28 - 4 = 24.
    EXPECT_EQ(events.namesOf(QAccessible::Focus).last(), iconName(28));
    EXPECT_EQ(form.IconScroll.value(), 1);
}

TEST_F(Accessibility, AClickFromAnotherControlAnnouncesTheClickedCellLast)
{
    open(dirWith("icons", {"a.ico", "b.ico", "c.ico"}));
    // With the focus on another control, the click has to do two things at once: bring the focus
    // to the grid and move the selection.
    form.DirList.setFocus();
    settle(2);
    AccessibilityEvents events;
    const QRect r = cell(2)->rect();
    // The cell's rectangle is in screen coordinates, while mouseClick expects a point within the
    // widget.
    const QPoint at = form.IconPicture.widget()->mapFromGlobal(r.center());
    QTest::mouseClick(form.IconPicture.widget(), Qt::LeftButton, Qt::NoModifier, at);
    settle(3);
    ASSERT_EQ(GRID_Selected(), 2);
    EXPECT_EQ(events.namesOf(QAccessible::Selection), QStringList({"c.ico"}));
    // The grid itself is announced as it takes the focus; the cell comes after it.
    const QStringList focus = events.namesOf(QAccessible::Focus);
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_EQ(focus.last(), "c.ico");
    EXPECT_TRUE(cell(2)->state().focused);
}

TEST_F(Accessibility, TabbingIntoTheGridAnnouncesTheSelectedCellAfterTheGrid)
{
    open(dirWith("icons", {"a.ico", "b.ico"}));
    focusGrid();
    press(Qt::Key_Down);
    // The selection is moved to b.ico and the focus taken away before recording starts, so the
    // events below come from the return to the grid alone.
    form.DirList.setFocus();
    settle(2);
    AccessibilityEvents events;
    focusGrid();
    const auto& all = events.events();
    // Keeps role and name together in the order raised, since namesOf gives names only and the
    // grid must be told apart from its cell.
    std::vector<std::pair<QAccessible::Role, QString>> focus;
    for (const auto& e : all)
        if (e.type == QAccessible::Focus)
            focus.push_back({e.role, e.name});
    // The size is unsigned, so size() - 2 below would wrap round to a huge index with fewer than
    // two entries.
    ASSERT_GE(focus.size(), 2u);
    // Only the last two events are fixed: first the grid, then its selected cell. Earlier focus
    // events are allowed.
    EXPECT_EQ(focus[focus.size() - 2], std::make_pair(QAccessible::List, QString("Icons")));
    EXPECT_EQ(focus.back(), std::make_pair(QAccessible::ListItem, QString("b.ico")));
    EXPECT_TRUE(events.namesOf(QAccessible::Selection).isEmpty());  // the selection stayed
}

// ---- the small windows and message boxes ----------------------------------------------

TEST_F(Accessibility, TheAboutWindowReadsItsTextsTopToBottomAndTheTitleOnce)
{
    AboutForm about;
    about.show();
    settle(3);
    QAccessibleInterface* w = accessibleOf(about.window());
    EXPECT_EQ(w->role(), QAccessible::Dialog);
    EXPECT_EQ(w->text(QAccessible::Name), "About - Zintara");
    // The walk starts below the window, so the window's own name is not in the list. The
    // comparison is exact, so a title repeated among the texts would fail.
    EXPECT_EQ(readAloud(w),
              QStringList({"Zintara", "v1.1",
                           "This program is designed to be an aid to those who work with icons (software "
                           "developers, software installers, etc.) by providing a way to ....",
                           "View entire directories of ICO files.",
                           "Copy a selected icon file name to the clipboard. From the clipboard the file name "
                           "can be pasted into any application that requires an icon file name.",
                           "Ok"}));
    about.unload();
}

TEST_F(Accessibility, TheBadFileListReadsItsHeadingThenTheFilesInPageOrder)
{
    open(dirWith("icons", {"a.ico"}, {"b-bad.ico", "c-bad.ico"}));
    ASSERT_EQ(badWindowRead.size(), 1u);
    // The window was read during open. "Bad files" is the name of the list itself, and its items
    // follow because readAloud goes down into each object after naming it.
    EXPECT_EQ(badWindowRead[0],
              QStringList({"Errors were encountered while trying to display these ICO files!!", "Bad files",
                           "b-bad.ico", "c-bad.ico", "Ok", "Help"}));
}

TEST_F(Accessibility, AMessageBoxReadsItsText)
{
    rt::seams().msgBox = nullptr;  // the real box
    QString role, name, description;
    QStringList read;
    bool seen = false;
    QTimer poll;
    // MsgBox does not return until the box is answered, so the box is read and answered from a
    // timer that runs in its event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The first ticks may come before the box is up, and later ones while it is closing. Only
        // one tick gets past this line.
        if (!box || seen)
            return;
        seen = true;
        QAccessibleInterface* iface = accessibleOf(box);
        // The results are copied out as plain values while the box is up, because the assertions
        // run after it has been answered.
        role = QString::number(iface->role());
        name = iface->text(QAccessible::Name);
        description = iface->text(QAccessible::Description);
        read = readAloud(iface);
        // Answers with the default button, so the expected IdYes also shows that Yes is the
        // default.
        box->defaultButton()->click();
    });
    poll.start(20);
    const int answer = rt::MsgBox("Copy a.ico to clipboard?", rt::mb::YesNo | rt::mb::Question);
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(answer, rt::mb::IdYes);
    EXPECT_EQ(role, QString::number(QAccessible::AlertMessage));
    EXPECT_EQ(name, "Zintara");
    EXPECT_EQ(description, "Copy a.ico to clipboard?");
    // Walking the box reads the text once, then the buttons.
    EXPECT_EQ(read, QStringList({"Copy a.ico to clipboard?", "Yes", "No"}));
}
