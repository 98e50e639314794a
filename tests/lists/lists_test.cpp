// List strings and the bad-file list hand-over.
#include "TestSupport.h"
#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/controls/ListBox.h"
#include "platform/base/Seams.h"
#include "platform/forms/Form.h"
#include "windows/BADFLIST/BadFileListForm.h"

#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// A window to hold a list box.
class HostForm : public rt::Form {
public:
    rt::ListBox List{this, "List"};
};

// Builds a list string from names written with '|' for the character 0 and '#' for 3.
QString ls(const char* text)
{
    // The separators can't stand in the literal itself, because a character 0 would end the text
    // fromUtf8 reads. "a.ico|#" becomes seven characters: five for the name, then 0, then 3. A
    // name written this way can therefore hold neither '|' nor '#'.
    QString s = QString::fromUtf8(text);
    s.replace('|', QChar(0));
    s.replace('#', QChar(3));
    return s;
}

// The call is qualified because lookup from inside this namespace would stop at this function,
// which takes a form and not a list box.
QStringList itemsOf(const BadFileListForm& form) { return testing_support::itemsOf(form.FileList); }

} // namespace

// ---- the format ---------------------------------------------------------------------

TEST(ListString, TwoNamesMakeThirteenCharacters)
{
    // Each name is closed by a 0 and the whole list by one 3, so the size is 5 + 1 + 5 + 1 + 1 =
    // 13.
    const QString s = LST_FromArray({"a.ico", "b.ico"});
    // Stops the test on a wrong size, because at(12) below needs an index inside the string.
    ASSERT_EQ(s.size(), 13);
    EXPECT_EQ(s, QString("a.ico") + QChar(0) + "b.ico" + QChar(0) + QChar(3));
    EXPECT_EQ(s.at(5).unicode(), 0);
    EXPECT_EQ(s.at(11).unicode(), 0);
    EXPECT_EQ(s.at(12).unicode(), 3);
}

// ---- LST_ToListBox ------------------------------------------------------------------

TEST(ListToListBox, Table)
{
    // The items in before are put in the box first, so a case can tell replacing the contents from
    // appending to them.
    struct Case {
        const char* what;
        const char* s;
        QStringList before;
        QStringList after;
    };
    // What stands where a name would begin decides the reading: a 0 there is an empty name, a 3
    // there ends the list. So "|#" gives one empty item, while the empty string gives none.
    const std::vector<Case> cases = {
        {"empty string, empty box", "", {}, {}},
        {"empty string clears a filled box", "", {"old1", "old2", "old3"}, {}},
        {"one name", "a.ico|#", {}, {"a.ico"}},
        {"two names, in order", "a.ico|b.ico|#", {}, {"a.ico", "b.ico"}},
        {"two names replace earlier items", "a.ico|b.ico|#", {"x", "y", "z"}, {"a.ico", "b.ico"}},
        {"an empty name between two others", "a.ico||c.ico|#", {}, {"a.ico", "", "c.ico"}},
        {"a single empty name", "|#", {}, {""}},
        {"an empty name first", "|b.ico|#", {}, {"", "b.ico"}},
        {"names with blanks and dots", "my icon.ico|.hidden.ico| lead|#", {}, {"my icon.ico", ".hidden.ico", " lead"}},
        {"nothing after the closing 3 is read", "a|#b|c|#", {}, {"a"}},
    };
    // One box serves all cases, so it is cleared at the start of each pass to keep one case's
    // result out of the next.
    HostForm host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.List.clear();
        for (const QString& item : c.before)
            host.List.addItem(item);
        LST_ToListBox(ls(c.s), host.List);
        EXPECT_EQ(itemsOf(host.List), c.after);
    }
}

TEST(ListToListBox, ANameMayHoldTheCharacterThreeAfterItsFirstCharacter)
{
    // Only a 3 where a name would begin closes the list. The list box shows the 3 as its
    // escape, as it shows every control character of a name.
    HostForm host;
    // The characters are a, 3, b, 0, c, 0, 3. The 3 at index 1 lies inside a name that has already
    // begun, so it belongs to that name. The 3 at index 6 follows a closing 0 and ends the list.
    const QString s = QString("a") + QChar(3) + "b" + QChar(0) + "c" + QChar(0) + QChar(3);
    LST_ToListBox(s, host.List);
    EXPECT_EQ(itemsOf(host.List), (QStringList{"a\\u0003b", "c"}));
    QStringList names;
    // The array must carry the raw 3, not the escape the list box shows, or joining the names
    // again would not give s back.
    EXPECT_EQ(LST_ToArray(s, names), 2);
    EXPECT_EQ(LST_FromArray(names), s);
}

TEST(ListToListBox, TheListBoxDoesNotSortItsItems)
{
    // The input order differs from both usual sort orders: ignoring case gives alpha, Mid, zeta,
    // and by character code gives Mid, alpha, zeta. Either kind of sorting would fail the
    // comparison.
    HostForm host;
    LST_ToListBox(ls("zeta.ico|alpha.ico|Mid.ico|#"), host.List);
    EXPECT_EQ(itemsOf(host.List), (QStringList{"zeta.ico", "alpha.ico", "Mid.ico"}));
    EXPECT_FALSE(host.List.listWidget()->isSortingEnabled());
}

// ---- LST_FromArray ------------------------------------------------------------------

TEST(ListFromArray, Table)
{
    struct Case {
        const char* what;
        QStringList names;
        const char* s;
    };
    const std::vector<Case> cases = {
        {"one empty name gives the characters 0 and 3", {""}, "|#"},
        {"one name", {"a.ico"}, "a.ico|#"},
        {"two names", {"a.ico", "b.ico"}, "a.ico|b.ico|#"},
        {"three names, one empty", {"a", "", "c"}, "a||c|#"},
        // No name at all: the empty list, which is the empty string,
        // never a lone character 3 that no reader could take apart.
        {"no names", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LST_FromArray(c.names), ls(c.s));
    }
    // One empty name still takes two characters, 0 and 3. That keeps it distinct from a list with
    // no names, whose string has size 0.
    EXPECT_EQ(LST_FromArray({""}).size(), 2);
}

// ---- LST_FromListBox ----------------------------------------------------------------

TEST(ListFromListBox, Table)
{
    struct Case {
        const char* what;
        QStringList items;
        const char* s;
    };
    const std::vector<Case> cases = {
        {"an empty box gives the empty string", {}, ""},
        {"one item", {"a.ico"}, "a.ico|#"},
        {"one empty item", {""}, "|#"},
        {"three items in box order", {"c.ico", "a.ico", "b.ico"}, "c.ico|a.ico|b.ico|#"},
        {"an empty item between two", {"a", "", "c"}, "a||c|#"},
    };
    HostForm host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.List.clear();
        for (const QString& item : c.items)
            host.List.addItem(item);
        // The target starts filled, so appending to it, or leaving it untouched for an empty box,
        // fails the comparison.
        QString s = "left over from before";
        LST_FromListBox(host.List, s);
        EXPECT_EQ(s, ls(c.s));
    }
}

// ---- LST_ToArray --------------------------------------------------------------------

TEST(ListToArray, Table)
{
    struct Case {
        const char* what;
        const char* s;
        int count;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"three names fill indexes 0, 1 and 2", "a.ico|b.ico|c.ico|#", 3, {"a.ico", "b.ico", "c.ico"}},
        {"one name", "a.ico|#", 1, {"a.ico"}},
        {"one empty name", "|#", 1, {""}},
        {"an empty name between two", "a||c|#", 3, {"a", "", "c"}},
        {"nothing after the closing 3 is read", "a|b|#c|#", 2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Five old entries are more than the longest case needs, so entries left behind past the
        // new names would show up in the comparison.
        QStringList names{"stale", "stale", "stale", "stale", "stale"};
        EXPECT_EQ(LST_ToArray(ls(c.s), names), c.count);
        EXPECT_EQ(names, c.names);
    }
}

// Unlike a string with names, which replaces the whole array, an empty string leaves the old names
// in place. A caller must go by the returned 0 and not by the array's contents.
TEST(ListToArray, EmptyStringReturnsZeroAndLeavesTheArrayAsItWas)
{
    QStringList names{"kept", "as", "it was"};
    EXPECT_EQ(LST_ToArray(QString(), names), 0);
    EXPECT_EQ(names, (QStringList{"kept", "as", "it was"}));
    QStringList none;
    EXPECT_EQ(LST_ToArray(QString(), none), 0);
    EXPECT_TRUE(none.isEmpty());
}

// ---- round trips --------------------------------------------------------------------

TEST(ListRoundTrip, ArrayToStringAndBackKeepsNamesAndOrder)
{
    // The sixteen numbers catch a reordering by text, which would put "10" before "2". The names
    // outside ASCII check that characters survive the trip, not just bytes.
    const std::vector<QStringList> arrays = {
        {"a.ico"},
        {"b.ico", "a.ico"},
        {"", "x", ""},
        {"with space.ico", "ümlaut.ico", "日本.ico", "semi;colon.ico", "a\\b.ico"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
    };
    for (const QStringList& names : arrays) {
        SCOPED_TRACE(names.join(',').toStdString());
        QStringList back;
        EXPECT_EQ(LST_ToArray(LST_FromArray(names), back), names.size());
        EXPECT_EQ(back, names);
    }
}

TEST(ListRoundTrip, ListBoxToStringAndBack)
{
    HostForm host;
    for (const char* item : {"one.ico", "", "three.ico"})
        host.List.addItem(item);
    QString s;
    LST_FromListBox(host.List, s);
    // A second box with an item of its own receives the string, so the result can't come from the
    // first box or from adding to what was there.
    HostForm other;
    other.List.addItem("stale");
    LST_ToListBox(s, other.List);
    EXPECT_EQ(itemsOf(other.List), (QStringList{"one.ico", "", "three.ico"}));
}

// ---- BFL_: the hand-over ------------------------------------------------------------

class BadFileHandOver : public ::testing::Test {
protected:
    // Hands over the function that opens the window, which BFL_Show needs, and puts the showing
    // flag down before each test.
    void SetUp() override { BFL_Init(&BadFileListForm::ShowModal); }
    // The modalShown handlers capture locals of the test body by reference, so they must be gone
    // once the test ends. The message box guard is installed after the reset, so the reset cannot
    // undo it.
    void TearDown() override { rt::resetSeams(); installUnexpectedMessageBoxGuard(); }
};

TEST_F(BadFileHandOver, InitClearsTheShowingFlag)
{
    // No window is opened here: the flag alone makes the window count as up, and a new BFL_Init
    // takes it down.
    BFL_SetShowing(true);
    EXPECT_TRUE(badFileWindowCountsAsUp());
    BFL_Init(&BadFileListForm::ShowModal);
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(BadFileHandOver, ShowStoresTheListAndShowsTheWindowModallyOnce)
{
    QStringList shown;
    bool showingWhileUp = false, modal = false, fillMatchesStore = false;
    // The callback runs while the window is up and only records what it sees; closing is left to
    // ModalCloser. BFL_Show returns after that, so the recorded values are ready for the checks
    // below.
    ModalCloser closer([&](rt::Form& form) {
        // The cast to a reference throws if some other form was shown.
        auto& bad = dynamic_cast<BadFileListForm&>(form);
        shown = itemsOf(bad);
        showingWhileUp = form.shown();
        modal = form.window()->isModal() && form.window()->isVisible();
        // The window's list is the stored list: filling another list box gives the same.
        HostForm host;
        BFL_FillList(host.List);
        fillMatchesStore = itemsOf(host.List) == shown;
    });
    BFL_Show(ls("bad1.ico|bad2.ico|#"));
    EXPECT_EQ(closer.count(), 1);
    EXPECT_EQ(shown, (QStringList{"bad1.ico", "bad2.ico"}));
    EXPECT_TRUE(showingWhileUp);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(fillMatchesStore);
    // Closed: the stored list stays in place, and the flag is down again.
    HostForm host;
    BFL_FillList(host.List);
    EXPECT_EQ(itemsOf(host.List), (QStringList{"bad1.ico", "bad2.ico"}));
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(BadFileHandOver, ShowReturnsOnlyAfterTheWindowIsClosed)
{
    bool closedBeforeReturn = false;
    BadFileListForm* seen = nullptr;
    // This handler has to close the window itself, because BFL_Show does not return while the
    // window is open.
    rt::seams().modalShown = [&](rt::Form& form) {
        settle(3);
        seen = dynamic_cast<BadFileListForm*>(&form);
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(form.window()->isVisible());
        seen->OkBtn.click();
        // Read directly after the click, still inside BFL_Show, so it shows that the button itself
        // closed the window before the call returned.
        closedBeforeReturn = !form.window()->isVisible();
    };
    BFL_Show(ls("x.ico|#"));
    EXPECT_TRUE(closedBeforeReturn);
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(BadFileHandOver, SecondHandOverWhileShowingShowsNoSecondWindowAndKeepsTheListShown)
{
    int windows = 0;
    QStringList before, after;
    BadFileListForm* first = nullptr;
    rt::seams().modalShown = [&](rt::Form& form) {
        ++windows;
        settle(3);
        auto& bad = dynamic_cast<BadFileListForm&>(form);
        // Only the first window makes the nested hand-over. If that opened a second window, this
        // handler would run again with windows at 2, skip the block and just close it, so the test
        // would fail on the count and not recurse without end.
        if (windows == 1) {
            first = &bad;
            before = itemsOf(bad);
            // The grid is reloaded while the window is up.
            BFL_Show(ls("other1.ico|other2.ico|other3.ico|#"));
            // Lets pending events run before the items are read again, so that a delayed refill of
            // the list would be noticed.
            settle(3);
            after = itemsOf(bad);
            EXPECT_TRUE(bad.window()->isVisible());
        }
        bad.OkBtn.click();
    };
    BFL_Show(ls("first.ico|#"));
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(before, QStringList{"first.ico"});
    EXPECT_EQ(after, QStringList{"first.ico"});
    EXPECT_FALSE(badFileWindowCountsAsUp());

    // After closing, the next hand-over shows the window again, with the new list.
    QStringList third;
    // Replaces the first handler but keeps counting in windows, so the total of 2 means one window
    // for each of the two hand-overs made from outside.
    rt::seams().modalShown = [&](rt::Form& form) {
        ++windows;
        settle(3);
        auto& bad = dynamic_cast<BadFileListForm&>(form);
        third = itemsOf(bad);
        bad.OkBtn.click();
    };
    BFL_Show(ls("new1.ico|new2.ico|#"));
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(third, (QStringList{"new1.ico", "new2.ico"}));
}

TEST_F(BadFileHandOver, TheListReplacedWhileShowingIsTheStoredListAfterwards)
{
    rt::seams().modalShown = [&](rt::Form& form) {
        settle(3);
        // This hand-over opens no window, yet it still replaces the stored list. The window on
        // screen and the stored list can therefore differ until the window closes.
        BFL_Show(ls("later.ico|#"));
        form.unload();
    };
    BFL_Show(ls("sooner.ico|#"));
    HostForm host;
    BFL_FillList(host.List);
    EXPECT_EQ(itemsOf(host.List), QStringList{"later.ico"});
}

TEST_F(BadFileHandOver, ClosingThroughTheWindowsCloseClearsTheFlagToo)
{
    int windows = 0;
    QStringList shown;
    rt::seams().modalShown = [&](rt::Form& form) {
        ++windows;
        settle(3);
        EXPECT_TRUE(badFileWindowCountsAsUp());
        shown = itemsOf(dynamic_cast<BadFileListForm&>(form));
        // The control menu's Close: the window system asks the window to close.
        form.window()->close();
    };
    BFL_Show(ls("a.ico|#"));
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(badFileWindowCountsAsUp());

    // A flag left up by the first close would make this hand-over pass without a window, as a
    // nested one does, and windows would stay at 1.
    BFL_Show(ls("b.ico|c.ico|#"));
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(shown, (QStringList{"b.ico", "c.ico"}));
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(BadFileHandOver, ManyHandOversInARowEachShowTheirOwnList)
{
    QStringList last;
    ModalCloser closer([&](rt::Form& form) { last = itemsOf(dynamic_cast<BadFileListForm&>(form)); });
    for (int i = 0; i < 5; ++i) {
        // Each pass needs a new name, bad0.ico to bad4.ico. No new visit is started between them,
        // and a name already told in a visit opens no window again, so one repeated name would not
        // bring the count to 5.
        const QString name = QString("bad%1.ico").arg(i);
        BFL_Show(LST_FromArray({name}));
        EXPECT_EQ(last, QStringList{name});
    }
    EXPECT_EQ(closer.count(), 5);
    EXPECT_FALSE(badFileWindowCountsAsUp());
}

TEST_F(BadFileHandOver, EachNameIsToldOncePerVisit)
{
    // Gains one entry per window, so comparing its size before and after a hand-over tells whether
    // a window opened.
    std::vector<QStringList> shown;
    ModalCloser closer([&](rt::Form& form) { shown.push_back(itemsOf(dynamic_cast<BadFileListForm&>(form))); });
    struct Step {
        const char* handOver;   // a list string, "|" for the character 0, "#" for 3
        bool newVisit;          // BFL_StartVisit before the hand-over
        QStringList expected;   // the window's items; empty: no window
    };
    // The steps build on each other and can't be reordered. After a and b are told,
    // "c.ico|a.ico|d.ico|#" leaves c and d. The new visit in the fifth step forgets them all, so
    // d.ico, told in the fourth step, is told again in the sixth.
    const std::vector<Step> steps = {
        {"a.ico|b.ico|#", true, {"a.ico", "b.ico"}},
        {"a.ico|b.ico|#", false, {}},                  // the same page again
        {"b.ico|#", false, {}},                        // part of it
        {"c.ico|a.ico|d.ico|#", false, {"c.ico", "d.ico"}},  // only the new ones, in order
        {"a.ico|#", true, {"a.ico"}},                  // entering again starts afresh
        {"d.ico|a.ico|#", false, {"d.ico"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].handOver);
        const size_t before = shown.size();
        if (steps[i].newVisit)
            BFL_StartVisit();
        BFL_Show(ls(steps[i].handOver));
        if (steps[i].expected.isEmpty()) {
            EXPECT_EQ(shown.size(), before);
        } else {
            // Must hold before back() is read, since the vector could otherwise be empty or end
            // with an earlier step's window.
            ASSERT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back(), steps[i].expected);
        }
        EXPECT_FALSE(badFileWindowCountsAsUp());
    }
}

TEST_F(BadFileHandOver, NamesHandedOverWhileTheWindowIsUpAreToldAfterIt)
{
    std::vector<QStringList> shown;
    // The nested hand-over is made only for the first window, and every window is closed here by
    // unload, so both outer BFL_Show calls return.
    rt::seams().modalShown = [&](rt::Form& form) {
        settle(3);
        shown.push_back(itemsOf(dynamic_cast<BadFileListForm&>(form)));
        if (shown.size() == 1)
            BFL_Show(ls("first.ico|second.ico|#"));  // a reload while the window is up
        form.unload();
    };
    BFL_StartVisit();
    BFL_Show(ls("first.ico|#"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringList{"first.ico"});
    // The next hand-over tells what the window that was up could not show.
    BFL_Show(ls("first.ico|second.ico|#"));
    ASSERT_EQ(shown.size(), 2u);
    // first.ico is left out because the first window told it. second.ico must still be new: being
    // handed over while a window was up does not count as told.
    EXPECT_EQ(shown[1], QStringList{"second.ico"});
}
