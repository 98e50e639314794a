// The main window while volumes do not answer: a volume list that never comes, one read
// ahead at start-up that answers late, a volume
// marked as not answering, a saved directory whose volume answers late, a drop and a Quit
// naming a stalled path, a directory whose pictures never come, and a Copy of a file whose
// volume stopped answering. The stalls are the
// runtime's seams held shut until the test opens them; driven through the real start-up.
#include "Gate.h"
#include "TestSupport.h"

#include "app/App.h"
#include "grid/Grid.h"
#include "platform/base/Error.h"
#include "platform/base/Seams.h"
#include "platform/files/BoundedCalls.h"
#include "platform/files/Directories.h"
#include "platform/files/DirectoryWatch.h"
#include "platform/files/Drives.h"
#include "platform/services/MessageBox.h"
#include "windows/MAIN/MainForm.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

using testing_support::Gate;

// A program directory with icons and a subdirectory with icons of its own; a directory
// elsewhere standing for a volume whose server can be stopped: every question about a path
// in it waits at the gate.
class StalledVolume : public ::testing::Test {
protected:
    StalledVolume()
    {
        sub = prog.path() + "/sub";
        EXPECT_TRUE(QDir().mkpath(sub));
        writeIcons(prog.path(), {"p1.ico", "p2.ico"});
        writeIcons(sub, {"s1.ico", "s2.ico"});
        stalled = volume.path();
        writeIcons(stalled, {"v1.ico"});
        EXPECT_TRUE(QDir().mkpath(stalled + "/icons"));
        writeIcons(stalled + "/icons", {"v2.ico", "v3.ico"});
    }
    // A gate still shut at the end keeps its threads until the process ends, as a stalled
    // server would: let go now, they would finish while the application object goes away.
    ~StalledVolume() override
    {
        rt::seams().beforeFileSystemCall = nullptr;
        rt::seams().beforePictureRead = nullptr;
        rt::seams().mountedVolumes = nullptr;
    }
    void stopTheServer()
    {
        rt::seams().beforeFileSystemCall = [g = gate, root = stalled](const QString& path) {
            if (path == root || path.startsWith(root + "/"))
                g->pass();
        };
    }
    void openInDirList(MainForm& f, int index)
    {
        f.DirList.setFocus();
        f.DirList.setListIndex(index);
        QTest::keyClick(f.DirList.listWidget(), Qt::Key_Return);
        settle();
    }
    static QStringList names(const MainForm& f)
    {
        QStringList out;
        for (const IconEntry& e : f.IconEntries)
            out << GRID_FileNameOf(e.FileName);
        return out;
    }

    ProgramDir prog;
    EndRecorder end;
    QTemporaryDir volume;
    QString sub, stalled;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(StalledVolume, AVolumeListThatNeverComesLeavesTheWindowWorking)
{
    rt::seams().mountedVolumes = [g = gate] {
        g->pass();
        return QList<rt::MountedVolume>{};
    };
    MainForm& f = startProgram();
    EXPECT_EQ(f.FileList.path(), prog.path());
    EXPECT_EQ(names(f), (QStringList{"p1.ico", "p2.ico"}));
    // The drive list holds what is known without an answer: the root.
    QComboBox* combo = f.DriveList.comboBox();
    ASSERT_GE(combo->count(), 1);
    EXPECT_EQ(combo->itemText(0), "/ [root]");
    EXPECT_EQ(f.DriveList.drive(), "/ [root]");
    // The lists take the user elsewhere, the drive list opens, Quit ends the program.
    ASSERT_EQ(f.DirList.list(0), sub);
    openInDirList(f, 0);
    EXPECT_EQ(f.FileList.path(), sub);
    EXPECT_EQ(names(f), (QStringList{"s1.ico", "s2.ico"}));
    combo->showPopup();
    settle();
    combo->hidePopup();
    f.QuitBtn.click();
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(savedLastDir(prog.path()), sub);
}

TEST_F(StalledVolume, AVolumeListReadAheadThatAnswersLateIsInTheDriveListWhenTheWindowOpens)
{
    rt::seams().mountedVolumes = [g = gate, root = stalled + "/"] {
        g->pass();
        return rt::drives::machineVolumes() + QList<rt::MountedVolume>{{root, QStringLiteral("server"), true}};
    };
    rt::drives::readVolumesAhead();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    std::thread server([g = gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        g->open();
    });
    MainForm& f = startProgram();
    server.join();
    EXPECT_EQ(f.FileList.path(), prog.path());
    EXPECT_EQ(names(f), (QStringList{"p1.ico", "p2.ico"}));
    // The list as a read of the window's own would have shown it: the late volume in it,
    // the program's volume chosen.
    QComboBox* combo = f.DriveList.comboBox();
    EXPECT_GE(combo->findText(stalled + "/ [server]"), 0);
    EXPECT_EQ(f.DriveList.drive(), rt::drives::textOf(prog.path()));
    EXPECT_EQ(combo->currentText(), f.DriveList.drive());
    EXPECT_EQ(combo->count(), rt::drives::volumes().size());
}

TEST_F(StalledVolume, AVolumeThatDoesNotAnswerIsMarkedAndChoosingItGivesTheDriveError)
{
    rt::seams().mountedVolumes = [root = stalled + "/"] {
        return rt::drives::machineVolumes() + QList<rt::MountedVolume>{{root, QStringLiteral("server"), false}};
    };
    stopTheServer();
    MainForm& f = startProgram();
    QComboBox* combo = f.DriveList.comboBox();
    const QString text = stalled + "/ [server, not answering]";
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString();
    EXPECT_EQ(rt::drives::textOf(stalled + "/icons"), text);
    const QString before = f.DriveList.drive();

    ScriptedMessageBoxes boxes;
    combo->setCurrentIndex(index);  // as choosing it with the keyboard does
    settle();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Error on drive " + text);
    EXPECT_EQ(boxes.calls()[0].title, "Error");
    EXPECT_EQ(f.DriveList.drive(), before);
    EXPECT_EQ(f.FileList.path(), prog.path());
    EXPECT_EQ(names(f), (QStringList{"p1.ico", "p2.ico"}));
}

TEST_F(StalledVolume, ASavedDirectoryThatDoesNotAnswerOpensInTheProgramsDirectoryAndQuitKeepsIt)
{
    writeLastDirIni(prog.path(), stalled + "/icons");
    stopTheServer();
    MainForm& f = startProgram();
    EXPECT_EQ(f.FileList.path(), prog.path());
    EXPECT_EQ(names(f), (QStringList{"p1.ico", "p2.ico"}));
    EXPECT_EQ(f.AwaitedDir, stalled + "/icons");
    f.QuitBtn.click();
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(savedLastDir(prog.path()), stalled + "/icons");
}

TEST_F(StalledVolume, ASavedDirectoryIsShownOnceItsVolumeAnswers)
{
    writeLastDirIni(prog.path(), stalled + "/icons");
    stopTheServer();
    MainForm& f = startProgram();
    ASSERT_EQ(f.FileList.path(), prog.path());
    QTest::qWait(3 * rt::fs::AnswerWatch::LookMs);
    EXPECT_EQ(f.FileList.path(), prog.path()) << "opened before its volume answered";
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return f.FileList.path() == stalled + "/icons"; }));
    EXPECT_EQ(f.DirList.path(), stalled + "/icons");
    EXPECT_EQ(rt::CurDir(), stalled + "/icons");
    EXPECT_EQ(names(f), (QStringList{"v2.ico", "v3.ico"}));
    EXPECT_EQ(f.AwaitedDir, QString());
    f.QuitBtn.click();
    EXPECT_EQ(savedLastDir(prog.path()), stalled + "/icons");
}

TEST_F(StalledVolume, ASavedDirectoryAnsweringAfterTheUserWentElsewhereIsNotOpened)
{
    writeLastDirIni(prog.path(), stalled + "/icons");
    stopTheServer();
    MainForm& f = startProgram();
    openInDirList(f, 0);
    ASSERT_EQ(f.FileList.path(), sub);
    gate->open();
    QTest::qWait(5 * rt::fs::AnswerWatch::LookMs);
    EXPECT_FALSE(rt::fs::unanswered(stalled + "/icons"));
    EXPECT_EQ(f.FileList.path(), sub);
    f.QuitBtn.click();
    EXPECT_EQ(savedLastDir(prog.path()), sub);
}

TEST_F(StalledVolume, TheDropCheckAndTheDirectoryTestOfAStalledPathAnswerNo)
{
    MainForm& f = startProgram();
    stopTheServer();
    EXPECT_FALSE(f.takesDroppedFile(stalled + "/icons"));
    EXPECT_FALSE(f.takesDroppedFile(stalled + "/icons/v2.ico"));
    EXPECT_FALSE(MAIN_DirExists(stalled));
    EXPECT_EQ(rt::directoryState(stalled + "/icons"), rt::DirState::NotAnswering);
    EXPECT_EQ(rt::CurDir(), prog.path()) << "the current directory moved";
    EXPECT_TRUE(f.takesDroppedFile(sub)) << "a healthy directory is still taken";
    // Quit with the stalled directory recorded: the program ends and saves it.
    APP_SetLastDir(stalled + "/icons");
    f.QuitBtn.click();
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(savedLastDir(prog.path()), stalled + "/icons");
    EXPECT_EQ(rt::CurDir(), prog.path());
}

TEST_F(StalledVolume, ADirectoryThatDoesNotAnswerIsReportedAndTheListsStay)
{
    MainForm& f = startProgram();
    stopTheServer();
    f.DirList.setPath(sub);
    settle();
    try {
        f.DirList.setPath(stalled + "/icons");
        ADD_FAILURE() << "a directory whose volume does not answer was entered";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.reason(), "Directory not answering: " + stalled + "/icons");
    }
    EXPECT_EQ(f.FileList.path(), sub);
    EXPECT_EQ(f.DirList.path(), sub);
    EXPECT_EQ(rt::CurDir(), sub);
}

TEST_F(StalledVolume, ADirectoryWhosePicturesNeverComeCanBeLeftAndReportsNoBadFiles)
{
    rt::seams().beforePictureRead = [g = gate, dir = sub](const QString& path) {
        if (path.startsWith(dir + "/"))
            g->pass();
    };
    ModalCloser modal;
    MainForm& f = startProgram();
    ASSERT_EQ(f.DirList.list(0), sub);
    openInDirList(f, 0);
    // The page gave up waiting: its cells say why they show no picture, and no window
    // reports them as bad files.
    ASSERT_EQ(f.FileList.path(), sub);
    ASSERT_EQ(names(f), (QStringList{"s1.ico", "s2.ico"}));
    EXPECT_TRUE(f.enabled());
    EXPECT_EQ(modal.count(), 0);
    EXPECT_EQ(f.IconImage[0].toolTip(), "s1.ico\nthe file system does not answer");
    EXPECT_EQ(f.IconImage[1].toolTip(), "s2.ico\nthe file system does not answer");
    // The directory list leads out of it, and Quit ends the program.
    openInDirList(f, -2);
    EXPECT_EQ(f.FileList.path(), prog.path());
    EXPECT_EQ(f.DirList.path(), prog.path());
    EXPECT_EQ(names(f), (QStringList{"p1.ico", "p2.ico"}));
    f.QuitBtn.click();
    EXPECT_EQ(end.count(), 1);
    EXPECT_EQ(savedLastDir(prog.path()), prog.path());
}

TEST_F(StalledVolume, CopyOfAFileWhoseVolumeStoppedAnsweringSaysSoAndCopiesNothing)
{
    MainForm& f = startProgram();
    f.DirList.setPath(stalled + "/icons");
    settle();
    ASSERT_EQ(f.FileList.path(), stalled + "/icons");
    ASSERT_EQ(names(f), (QStringList{"v2.ico", "v3.ico"}));
    ASSERT_TRUE(waitUntil([&] { return !f.ShownDirWatch.adding(); }));
    QGuiApplication::clipboard()->setText("before");
    stopTheServer();
    ScriptedMessageBoxes boxes;
    f.CopyBtn_Click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Directory not answering: " + stalled + "/icons");
    EXPECT_EQ(boxes.calls()[0].title, "Error");
    EXPECT_EQ(boxes.calls()[0].style, rt::mb::OkOnly + rt::mb::Critical);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(f.enabled());
    // Again while the first question is still out: told at once, and nothing copied.
    f.CopyBtn_Click();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, boxes.calls()[0].text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    // Once the volume answers, the name is offered again.
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !rt::fs::unanswered(stalled + "/icons/v2.ico"); }));
    boxes.answer(rt::mb::IdYes);
    f.CopyBtn_Click();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[2].text, "Copy " + stalled + "/icons/v2.ico to clipboard?");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), stalled + "/icons/v2.ico");
}

} // namespace
