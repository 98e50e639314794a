// Enter and Space press the push button that has the focus, in every window; where no
// button has the focus, Enter goes to the window's default button.
#include "TestSupport.h"

#include "grid/Grid.h"
#include "help/HelpAccess.h"
#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/services/MessageBox.h"
#include "platform/base/Seams.h"
#include "platform/controls/SimpleControls.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Gives `control` the keyboard focus in its active window, as Tab would.
void focusOn(rt::Form& form, rt::Control& control)
{
    // A Qt widget holds the keyboard focus only while its window is active, so the window is
    // activated and awaited before the control asks for the focus.
    form.window()->activateWindow();
    (void)QTest::qWaitForWindowActive(form.window());
    control.setFocus();
    settle(2);
    // A failed ASSERT returns from this helper alone: the failure is recorded, but the caller goes
    // on to its key press.
    ASSERT_TRUE(control.hasFocus()) << control.name().toStdString();
}

class OwnerForm : public rt::Form {};

// Runs the bad-file window without the main program. BFL_Show blocks while the window is up, so a
// test hands its key presses to stillOpenAfter, which runs them from the modalShown hook.
class BadFileWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        BFL_Init(&BadFileListForm::ShowModal);
        HLP_Init(owner);
        // Stands in for the real help call and keeps the last argument, the topic number, which is
        // what the tests compare.
        rt::seams().winHelp = [this](std::intptr_t, const QString&, int, std::int32_t data) {
            topics.push_back(data);
            return true;
        };
    }
    void TearDown() override
    {
        // The hooks capture this fixture and locals of stillOpenAfter, so they must be gone before
        // the fixture is. The message box guard goes in after the reset, so that the reset cannot
        // undo it.
        rt::resetSeams();
        installUnexpectedMessageBoxGuard();
    }
    // Shows the window, runs `body` in it and reports whether it was still open after.
    bool stillOpenAfter(const std::function<void(BadFileListForm&)>& body)
    {
        bool open = false;
        rt::seams().modalShown = [&](rt::Form& form) {
            settle(3);
            auto& bad = dynamic_cast<BadFileListForm&>(form);
            body(bad);
            // Lets the effects of the key press run before visibility is read. A window that is
            // still open is then unloaded, as BFL_Show would otherwise keep waiting.
            settle(3);
            open = bad.window()->isVisible();
            if (open)
                bad.unload();
        };
        BFL_StartVisit();
        BFL_Show(LST_FromArray({"bad.ico"}));
        return open;
    }
    OwnerForm owner;
    std::vector<std::int32_t> topics;
};

} // namespace

TEST_F(BadFileWindowKeys, EnterOrSpaceOnHelpOpensTheHelpAndTheWindowStays)
{
    // Qt tells the main Enter key (Key_Return) from the one on the keypad (Key_Enter), so both are
    // tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        // Without this the second round would compare {200, 200} with {200}.
        topics.clear();
        EXPECT_TRUE(stillOpenAfter([&](BadFileListForm& f) {
            focusOn(f, f.HelpBtn);
            QTest::keyClick(f.HelpBtn.widget(), key);
        }));
        EXPECT_EQ(topics, std::vector<std::int32_t>{200});
    }
}

TEST_F(BadFileWindowKeys, TabFromOkReachesHelpAndEnterPressesIt)
{
    EXPECT_TRUE(stillOpenAfter([&](BadFileListForm& f) {
        focusOn(f, f.OkBtn);
        // Keys go to whichever widget has the focus, not to a named button, so that Tab really
        // decides where Return lands.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle(2);
        ASSERT_EQ(f.activeControl(), &f.HelpBtn);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }));
    EXPECT_EQ(topics, std::vector<std::int32_t>{200});
}

TEST_F(BadFileWindowKeys, EnterOrSpaceOnOkClosesIt)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(stillOpenAfter([&](BadFileListForm& f) {
            focusOn(f, f.OkBtn);
            QTest::keyClick(f.OkBtn.widget(), key);
        }));
    }
    // The list is not cleared between the keys, so this one check covers both rounds.
    EXPECT_TRUE(topics.empty());
}

TEST_F(BadFileWindowKeys, EnterInTheListGoesToTheDefaultButton)
{
    EXPECT_FALSE(stillOpenAfter([&](BadFileListForm& f) {
        // Closing with no topic recorded shows that Enter reached Ok: Help would have left the
        // window open and added a topic.
        focusOn(f, f.FileList);
        QTest::keyClick(f.FileList.widget(), Qt::Key_Return);
    }));
    EXPECT_TRUE(topics.empty());
}

// ---- the main window ----------------------------------------------------------------------

class MainWindowKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The icons must exist before the start, whose first load fills the grid.
        writeIcons(prog.path(), {"a.ico", "b.ico"});
        form = &startProgram();
        form->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->window()));
        QGuiApplication::clipboard()->setText("before");
    }
    ProgramDir prog;
    EndRecorder end;
    MainForm* form = nullptr;
};

TEST_F(MainWindowKeys, TabFromTheGridToCopyThenEnterAsksAndYesCopies)
{
    MainForm& f = *form;
    focusOn(f, f.IconPicture);
    // Moves the selection from a.ico to b.ico, so a copy that took the first file regardless would
    // fail below.
    QTest::keyClick(f.IconPicture.widget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle(2);
    ASSERT_EQ(f.activeControl(), &f.CopyBtn);
    ScriptedMessageBoxes boxes;
    boxes.answer(rt::mb::IdYes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Copy " + prog.path() + "/b.ico to clipboard?");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), prog.path() + "/b.ico");
}

TEST_F(MainWindowKeys, EachButtonAnswersEnterAndSpaceWithItsOwnCommand)
{
    MainForm& f = *form;
    std::vector<std::int32_t> help;
    rt::seams().winHelp = [&](std::intptr_t, const QString&, int command, std::int32_t) {
        help.push_back(command);
        return true;
    };
    int abouts = 0;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        {
            // Scoped to this block, so the count starts at zero for each key.
            ScriptedMessageBoxes boxes;
            boxes.answer(rt::mb::IdNo);
            focusOn(f, f.CopyBtn);
            QTest::keyClick(f.CopyBtn.widget(), key);
            EXPECT_EQ(boxes.calls().size(), 1u);
        }
        focusOn(f, f.HelpBtn);
        QTest::keyClick(f.HelpBtn.widget(), key);
        // The help calls add up over the rounds: Return runs first and makes one, Space makes it
        // two.
        EXPECT_EQ(help.size(), key == Qt::Key_Return ? 1u : 2u);
        {
            ModalCloser closer([&](rt::Form& about) {
                EXPECT_NE(dynamic_cast<AboutForm*>(&about), nullptr);
                ++abouts;
            });
            focusOn(f, f.AboutBtn);
            QTest::keyClick(f.AboutBtn.widget(), key);
            EXPECT_EQ(closer.count(), 1);
        }
        EXPECT_EQ(end.count(), 0);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(abouts, 2);
    // Quit comes last and outside the loop, because the rounds above require that the program has
    // not ended.
    focusOn(f, f.QuitBtn);
    QTest::keyClick(f.QuitBtn.widget(), Qt::Key_Return);
    EXPECT_EQ(end.count(), 1);
}
