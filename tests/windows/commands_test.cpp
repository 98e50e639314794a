// The main window's commands: Copy, Help, About, Quit and closing the window, driven
// through the program's real start-up in a temporary program directory.
#include "TestSupport.h"

#include "app/App.h"
#include "grid/Grid.h"
#include "platform/services/Clipboard.h"
#include "platform/files/Directories.h"
#include "platform/services/MessageBox.h"
#include "platform/controls/PictureControls.h"
#include "platform/base/Seams.h"
#include "platform/controls/SimpleControls.h"
#include "platform/services/SessionSignals.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace testing_support;

namespace {

// No Copy can produce this text, so finding it afterwards proves that the clipboard was not
// written.
const QString Sentinel = "clipboard before the command";

// Reads the text back at once, so that a clipboard that does not take text fails here and not in a
// later comparison.
void putOnClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    ASSERT_EQ(QGuiApplication::clipboard()->text(), text);
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Opens a directory as a user would from the keyboard. The path must equal a list entry in full.
// Without a match the failure is recorded, but the caller carries on, which is why callers check
// the resulting path themselves.
void openSubdir(MainForm& f, const QString& path)
{
    for (int i = 0; i < f.DirList.listCount(); ++i)
        if (f.DirList.list(i) == path) {
            f.DirList.setFocus();
            f.DirList.setListIndex(i);
            QTest::keyClick(f.DirList.listWidget(), Qt::Key_Return);
            settle();
            // Leaves the loop at once, since opening a directory can change the list being walked.
            return;
        }
    ADD_FAILURE() << "no entry " << path.toStdString();
}

// ---- Copy -------------------------------------------------------------------------------

TEST(Copy, WithoutIconFilesAsksNothingAndLeavesTheClipboard)
{
    ProgramDir prog;
    EndRecorder end;
    MainForm& f = startProgram();
    // An index of -1 means that no icon is selected; the first cell is 0.
    ASSERT_EQ(GRID_Selected(), -1);
    ASSERT_TRUE(f.NoFilesLabel.visible());
    putOnClipboard(Sentinel);
    f.CopyBtn.click();  // the guard fails the test on any message box
    EXPECT_EQ(clipboardText(), Sentinel);
}

TEST(Copy, AfterMovingToADirectoryWithoutIconFilesAsksNothing)
{
    ProgramDir prog;
    EndRecorder end;
    writeIcons(prog.path(), {"a.ico"});
    ASSERT_TRUE(QDir().mkpath(prog.path() + "/empty"));
    MainForm& f = startProgram();
    // The selection is valid first, so the later -1 shows that the move cleared it. A stale index
    // would make Copy ask about a file that is no longer shown.
    ASSERT_EQ(GRID_Selected(), 0);
    openSubdir(f, prog.path() + "/empty");
    ASSERT_EQ(f.FileList.path(), prog.path() + "/empty");
    EXPECT_EQ(GRID_Selected(), -1);
    putOnClipboard(Sentinel);
    f.CopyBtn.click();
    EXPECT_EQ(clipboardText(), Sentinel);
}

struct CopyCase {
    const char* name;
    const char* subdir;  // where the icons are ("" for the program's directory)
    int downPresses;     // selection moves before copying
    // Must be the file at index downPresses in the order of the grid, since the selection starts
    // at 0 and each press moves it by one.
    const char* expectedFile;
};

// GoogleTest finds this overload by argument type and prints the name of the case instead of the
// bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyYes : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyYes, AsksAboutTheSelectedFileAndPutsExactlyItsFullNameOnTheClipboard)
{
    const CopyCase c = GetParam();
    ProgramDir prog;
    EndRecorder end;
    // An empty subdir gives the program's directory itself, without a trailing slash; "my icons"
    // gives that path plus "/my icons". The later comparisons need this exact form.
    const QString dir = QString(c.subdir).isEmpty() ? prog.path() : prog.path() + "/" + c.subdir;
    ASSERT_TRUE(QDir().mkpath(dir));
    // The mixed case matters: the cases expect first, Second, third, which is alphabetical order
    // without regard to case. By character code the capital S would come before the small f.
    writeIcons(dir, {"first.ico", "Second Icon.ICO", "third.ico"});
    MainForm& f = startProgram();
    // The program starts in its own directory, so just the other directories have to be opened.
    if (dir != prog.path())
        openSubdir(f, dir);
    ASSERT_EQ(f.FileList.path(), dir);
    f.IconPicture.setFocus();
    for (int i = 0; i < c.downPresses; ++i)
        QTest::keyClick(f.IconPicture.widget(), Qt::Key_Down);
    ASSERT_EQ(GRID_Selected(), c.downPresses);
    putOnClipboard(Sentinel);

    ScriptedMessageBoxes boxes;
    // The answer must be queued before the click, because the question is asked and answered
    // inside click().
    boxes.answer(rt::mb::IdYes);
    f.CopyBtn.click();

    const QString expected = dir + "/" + c.expectedFile;
    ASSERT_EQ(boxes.calls().size(), 1u);
    const MsgBoxCall& call = boxes.calls()[0];
    EXPECT_EQ(call.text, "Copy " + expected + " to clipboard?");
    EXPECT_EQ(call.style, 36);
    EXPECT_EQ(call.title, "Zintara");
    ASSERT_TRUE(call.text.startsWith("Copy ") && call.text.endsWith(" to clipboard?"));
    // Cuts the file name out of the question: 5 characters of "Copy " in front and 14 of " to
    // clipboard?" behind. For "Copy /p/a.ico to clipboard?" that is 27 - 5 - 14 = 8 characters,
    // "/p/a.ico". The clipboard must then hold exactly what the user was asked about.
    const QString asked = call.text.mid(5, call.text.size() - 5 - QString(" to clipboard?").size());
    EXPECT_EQ(clipboardText(), asked);
    EXPECT_EQ(clipboardText(), expected);
    // Reads through the program's own clipboard function as well, so that it and Qt must agree.
    EXPECT_EQ(rt::clipboardGetText(), expected);
}

// The last argument turns each case name into a part of the test name. GoogleTest requires such
// names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyYes,
    ::testing::Values(CopyCase{"FirstCellRightAfterTheLoad", "", 0, "first.ico"},
                      CopyCase{"SecondCellWithBlankAndCapitals", "", 1, "Second Icon.ICO"},
                      CopyCase{"LastCell", "", 2, "third.ico"},
                      CopyCase{"InADirectoryWithBlanks", "my icons", 1, "Second Icon.ICO"}),
    [](const ::testing::TestParamInfo<CopyCase>& p) { return std::string(p.param.name); });

TEST(Copy, AnsweringNoLeavesTheClipboardAsItWas)
{
    ProgramDir prog;
    EndRecorder end;
    writeIcons(prog.path(), {"a.ico", "b.ico"});
    MainForm& f = startProgram();
    putOnClipboard(Sentinel);
    ScriptedMessageBoxes boxes;
    boxes.answer(rt::mb::IdNo);
    f.CopyBtn.click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Copy " + prog.path() + "/a.ico to clipboard?");
    EXPECT_EQ(boxes.calls()[0].style, 36);
    EXPECT_EQ(clipboardText(), Sentinel);

    // Asking again and answering Yes copies after all; the selection is still there.
    boxes.answer(rt::mb::IdYes);
    // The same recorder goes on counting, so the second question brings the total to 2.
    f.CopyBtn.click();
    EXPECT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(clipboardText(), prog.path() + "/a.ico");
}

TEST(Copy, TheAccessKeyAltCCopiesToo)
{
    ProgramDir prog;
    EndRecorder end;
    writeIcons(prog.path(), {"a.ico"});
    MainForm& f = startProgram();
    putOnClipboard(Sentinel);
    ScriptedMessageBoxes boxes;
    boxes.answer(rt::mb::IdYes);
    f.window()->activateWindow();
    settle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
    // Sent to the window handle and not to the button, so that the key has to find its button as
    // an access key.
    QTest::keyClick(f.window()->windowHandle(), Qt::Key_C, Qt::AltModifier);
    // An access key presses the button as an animated click, a moment later.
    for (int i = 0; i < 100 && boxes.calls().empty(); ++i)
        QTest::qWait(10);
    // The wait above gives up after 100 rounds of 10 ms, about one second. If no box has come by
    // then, the test stops here, before it reads the clipboard.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(clipboardText(), prog.path() + "/a.ico");
}

// ---- Help -------------------------------------------------------------------------------

TEST(Help, OpensTheHelpFileAtItsContentsEachTime)
{
    ProgramDir prog;
    EndRecorder end;
    // Keeps every argument of a help call, because this test checks the whole call.
    struct Call {
        std::intptr_t window;
        QString file;
        int command;
        std::int32_t data;
    };
    std::vector<Call> calls;
    rt::seams().winHelp = [&](std::intptr_t w, const QString& file, int command, std::int32_t data) {
        calls.push_back({w, file, command, data});
        return true;
    };
    MainForm& f = startProgram();
    f.HelpBtn.click();
    f.HelpBtn.click();
    // The hook writes to the local vector by reference, so it is removed before that vector goes
    // out of scope.
    rt::seams().winHelp = nullptr;
    ASSERT_EQ(calls.size(), 2u);
    for (const Call& c : calls) {
        EXPECT_EQ(c.file, "zintar.hlp");
        EXPECT_EQ(c.command, 3);
        EXPECT_EQ(c.data, 0);
        // The help call must carry the main window's own handle.
        EXPECT_EQ(c.window, f.hWnd());
    }
}

// ---- About ------------------------------------------------------------------------------

// Everything a user sees of the About window.
struct AboutLook {
    QString caption;
    QStringList texts;
    std::vector<QImage> pictures;
    QSize size;
    bool modal = false;
    // True when the About window is modal and the main window is not the active modal widget.
    bool mainBlocked = false;
    // Compares every member, and QImage compares by content, so one EXPECT_EQ can tell whether two
    // showings look alike.
    bool operator==(const AboutLook&) const = default;
};

// Must run while the About window is up, since it asks Qt which modal widget is active. The order
// of the lists is fixed: the test compares texts by position, and pictures 0, 1 and 2 are Image3,
// Image2 and Image1.
AboutLook lookOf(AboutForm& a, MainForm& main)
{
    AboutLook l;
    l.caption = a.caption();
    for (rt::Label* label : {&a.Label5, &a.Label3, &a.Label1, &a.Label9, &a.Label8, &a.Label2})
        l.texts << label->caption();
    l.texts << a.OkBtn.caption();
    for (rt::Image* image : {&a.Image3, &a.Image2, &a.Image1})
        l.pictures.push_back(image->picture().image());
    l.size = a.window()->size();
    l.modal = QApplication::activeModalWidget() == a.window();
    l.mainBlocked = QApplication::activeModalWidget() != main.window() && a.window()->isModal();
    return l;
}

TEST(About, ShowsTheSameWindowModallyAtEveryShowing)
{
    ProgramDir prog;
    EndRecorder end;
    writeIcons(prog.path(), {"a.ico"});
    MainForm& f = startProgram();
    std::vector<AboutLook> looks;
    // The callback runs inside each click on About, while the window is showing, and the closer
    // then ends that showing so that the click can return.
    ModalCloser closer([&](rt::Form& form) {
        auto* about = dynamic_cast<AboutForm*>(&form);
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->shown());
        looks.push_back(lookOf(*about, f));
    });
    f.AboutBtn.click();
    f.AboutBtn.click();
    f.AboutBtn.click();
    ASSERT_EQ(closer.count(), 3);
    // Guards the indexing below: a callback that stopped at its ASSERT would have left fewer than
    // three entries.
    ASSERT_EQ(looks.size(), 3u);
    const AboutLook& first = looks[0];
    EXPECT_EQ(first.caption, "About - Zintara");
    EXPECT_EQ(first.texts, (QStringList{"v1.1",
                                        "Copy a selected icon file name to the clipboard. From the clipboard the "
                                        "file name can be pasted into any application that requires an icon file "
                                        "name.",
                                        "View entire directories of ICO files.", "Zintara", "Zintara",
                                        "This program is designed to be an aid to those who work with icons "
                                        "(software developers, software installers, etc.) by providing a way to "
                                        "....",
                                        "Ok"}));
    for (const QImage& picture : first.pictures)
        EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(first.pictures[1], first.pictures[2]);  // the two hands
    EXPECT_NE(first.pictures[0], first.pictures[1]);  // the program icon is another picture
    EXPECT_EQ(first.size, QSize(457, 345));
    EXPECT_TRUE(first.modal);
    EXPECT_TRUE(first.mainBlocked);
    EXPECT_EQ(looks[1], first);
    EXPECT_EQ(looks[2], first);

    // The main window works again afterwards.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Copy has to ask its question again, which shows that the main window's commands still
    // respond after three modal showings.
    ScriptedMessageBoxes boxes;
    boxes.answer(rt::mb::IdNo);
    f.CopyBtn.click();
    EXPECT_EQ(boxes.calls().size(), 1u);
}

// The ways a user can close the About window; each becomes one run of the test below.
enum class CloseBy { OkClick, OkSpace, Return, Escape };

void PrintTo(CloseBy c, std::ostream* os) { *os << static_cast<int>(c); }

class AboutCloses : public ::testing::TestWithParam<CloseBy> {};

TEST_P(AboutCloses, AndTheAboutCommandReturns)
{
    ProgramDir prog;
    EndRecorder end;
    MainForm& f = startProgram();
    int shown = 0;
    bool closedByUser = false;
    // Installed before the click, because AboutBtn.click() does not return until the window has
    // closed. The whole user action therefore takes place in this hook.
    rt::seams().modalShown = [&](rt::Form& form) {
        ++shown;
        auto* about = dynamic_cast<AboutForm*>(&form);
        ASSERT_NE(about, nullptr);
        settle(3);
        QWidget* w = about->window();
        w->activateWindow();
        settle(2);
        // Return and Escape go to the focused widget, as real keys would, or to the window itself
        // when nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        switch (GetParam()) {
        case CloseBy::OkClick: QTest::mouseClick(about->OkBtn.widget(), Qt::LeftButton); break;
        case CloseBy::OkSpace:
            about->OkBtn.setFocus();
            QTest::keyClick(about->OkBtn.widget(), Qt::Key_Space);
            break;
        case CloseBy::Return: QTest::keyClick(target, Qt::Key_Return); break;
        case CloseBy::Escape: QTest::keyClick(target, Qt::Key_Escape); break;
        }
        settle(2);
        // Requires the window to be both hidden and unloaded, so one that was merely hidden does
        // not count as closed. It is read before the fallback unload, which would otherwise make
        // every way of closing look successful.
        closedByUser = !about->shown() && !about->loaded();
        if (!closedByUser)
            about->unload();  // never leave the test waiting in the modal loop
    };
    f.AboutBtn.click();
    rt::seams().modalShown = nullptr;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(closedByUser);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(end.count(), 0);  // the About window never ends the program
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutCloses,
                         ::testing::Values(CloseBy::OkClick, CloseBy::OkSpace, CloseBy::Return, CloseBy::Escape),
                         [](const ::testing::TestParamInfo<CloseBy>& p) {
                             switch (p.param) {
                             case CloseBy::OkClick: return "OkClicked";
                             case CloseBy::OkSpace: return "OkSpace";
                             case CloseBy::Return: return "Return";
                             case CloseBy::Escape: return "Escape";
                             }
                             // No listed value gets here; it gives the lambda a result on every
                             // path.
                             return "";
                         });

// ---- Quit and closing the window --------------------------------------------------------

struct QuitCase {
    const char* name;
    // The action that ends the program. The test calls it once and then expects the same outcome
    // for every way.
    std::function<void(MainForm&)> quit;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Quit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(Quit, SavesTheDirectoryShownReturnsToTheProgramsDirectoryAndEndsOnce)
{
    ProgramDir prog;
    EndRecorder end;
    const QString sub = prog.path() + "/shown last";
    ASSERT_TRUE(QDir().mkpath(sub));
    writeIcons(sub, {"x.ico"});
    MainForm& f = startProgram();
    openSubdir(f, sub);
    ASSERT_EQ(rt::CurDir(), sub);
    // No settings file may exist yet, so the value read after quitting must have been written by
    // the quit.
    EXPECT_FALSE(QFile::exists(prog.path() + "/zintar.ini"));

    GetParam().quit(f);
    settle();

    // Exactly one end is required, even where quitting also unloads or closes the window.
    EXPECT_EQ(end.count(), 1);
    // Starts as false and is set by savedLastDir, so that a missing entry shows up as such.
    bool found = false;
    EXPECT_EQ(savedLastDir(prog.path(), &found), sub);
    EXPECT_TRUE(found);
    // While running, the current directory was the subdirectory; quitting must return to the
    // program's directory but save the one that was shown.
    EXPECT_EQ(rt::CurDir(), prog.path());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Quit,
    ::testing::Values(QuitCase{"QuitButton", [](MainForm& f) { f.QuitBtn.click(); }},
                      QuitCase{"AltQ",
                               [](MainForm& f) {
                                   f.window()->activateWindow();
                                   settle();
                                   ASSERT_TRUE(QTest::qWaitForWindowActive(f.window()));
                                   QTest::keyClick(f.window()->windowHandle(), Qt::Key_Q, Qt::AltModifier);
                                   QTest::qWait(300);  // the access key's animated click
                               }},
                      QuitCase{"FormUnload", [](MainForm& f) { f.unload(); }},
                      QuitCase{"WindowClose", [](MainForm& f) { f.window()->close(); }}),
    [](const ::testing::TestParamInfo<QuitCase>& p) { return std::string(p.param.name); });

TEST(Quit, BeforeAnyDirectoryChangeSavesTheProgramsDirectory)
{
    ProgramDir prog;
    EndRecorder end;
    MainForm& f = startProgram();
    f.QuitBtn.click();
    EXPECT_EQ(end.count(), 1);
    // With no move made, the directory shown is still the program's own, and it must be saved all
    // the same.
    EXPECT_EQ(savedLastDir(prog.path()), prog.path());
}

TEST(Quit, TheNextStartOpensTheSavedDirectory)
{
    ProgramDir prog;
    EndRecorder end;
    const QString sub = prog.path() + "/next";
    ASSERT_TRUE(QDir().mkpath(sub));
    writeIcons(sub, {"n.ico"});
    // Written before the start, because the saved directory is read while the program starts.
    writeLastDirIni(prog.path(), sub);
    MainForm& f = startProgram();
    EXPECT_EQ(f.FileList.path(), sub);
    ASSERT_EQ(f.IconEntries.size(), 1u);
    EXPECT_EQ(f.IconEntries[0].FileName, sub + "/n.ico");
    f.window()->close();
    EXPECT_EQ(end.count(), 1);
    // Closing without a move must save the same directory again and not fall back to the program's
    // own.
    EXPECT_EQ(savedLastDir(prog.path()), sub);
}

// ---- the session asks the program to end ----------------------------------------------------

class SessionSignal : public ::testing::TestWithParam<int> {
protected:
    // Signal handling belongs to the whole process, so it is cleared here to keep it from reaching
    // later tests. The destructor runs even when an ASSERT has left the test early.
    ~SessionSignal() override { rt::endOnSessionSignals({}); }
};

TEST_P(SessionSignal, EndsTheProgramAsQuitDoesFromTheEventLoop)
{
    ProgramDir prog;
    EndRecorder end;
    const QString sub = prog.path() + "/shown last";
    ASSERT_TRUE(QDir().mkpath(sub));
    writeIcons(sub, {"x.ico"});
    MainForm& f = startProgram();
    openSubdir(f, sub);
    // Must come before the kill below: by default each of these signals would end the test process
    // itself.
    APP_QuitOnSessionSignals();

    ASSERT_EQ(::kill(::getpid(), GetParam()), 0);
    // The handler only notes the signal; the program's code runs once the loop reads it.
    EXPECT_EQ(end.count(), 0);
    // Runs the event loop until the end is recorded. The settle after it gives a second end time
    // to appear before the count is checked for exactly one.
    EXPECT_TRUE(waitUntil([&] { return end.count() > 0; }));
    settle();
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(savedLastDir(prog.path()), sub);
    EXPECT_EQ(rt::CurDir(), prog.path());
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == SIGTERM ? "Term" : p.param == SIGHUP ? "Hangup" : "Interrupt");
                         });

// A plain TEST does not use the SessionSignal fixture, so its destructor does not run and the
// handler is cleared by hand at the end.
TEST(SessionSignal, WhileTheAboutWindowIsUpEndsTheProgramToo)
{
    ProgramDir prog;
    EndRecorder end;
    MainForm& f = startProgram();
    APP_QuitOnSessionSignals();
    bool signalled = false;
    // The start value -1 tells a hook that never ran from one that ran but saw no end, which would
    // give 0.
    int endsWhileUp = -1;
    rt::seams().modalShown = [&](rt::Form& about) {
        // Sends the signal once, even if the hook is called for a further modal window.
        if (signalled)
            return;
        signalled = true;
        ::kill(::getpid(), SIGTERM);
        // Waits inside the modal loop of the About window, so the program must end while that
        // window is still open and not after it closes.
        waitUntil([&] { return end.count() > 0; });
        endsWhileUp = end.count();
        // The recorded end does not stop the test process, so the window is unloaded here to let
        // AboutBtn.click() return.
        about.unload();
    };
    f.AboutBtn.click();
    rt::seams().modalShown = nullptr;
    rt::endOnSessionSignals({});
    EXPECT_EQ(endsWhileUp, 1);
    EXPECT_EQ(savedLastDir(prog.path()), prog.path());
}

} // namespace
