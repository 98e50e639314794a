// The main window's start-up and the chain of drive, directory and file lists.
#include "windows/MAIN/MainForm.h"

#include "lists/BadFileList.h"
#include "look/Bevels.h"
#include "platform/base/Error.h"
#include "platform/base/Keys.h"
#include "platform/files/Directories.h"
#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/services/MessageBox.h"
#include "settings/SavedSettings.h"


void MainForm::onLoad()
{
    WindowReady = false;
    RecordAnchor(1, FilePromptLabel);
    RecordAnchor(2, DrivePromptLabel);
    RecordAnchor(3, FileNamePicture);
    RecordAnchor(4, AboutBtn);
    RecordAnchor(5, QuitBtn);
    RecordAnchor(6, CopyBtn);
    RecordAnchor(7, HelpBtn);
    RecordAnchor(8, IconScroll);
    RecordAnchor(9, IconPicture);
    RecordAnchor(10, DirList);
    RecordAnchor(11, DriveList);
    // The window manager holds the frame to the minimum too, so a drag never goes below it.
    setMinimumOuterSize(MinFormWidth, MinFormHeight);

    const QString dir = StartDir.isEmpty() ? CFG_GetLastDir() : StartDir;
    // A directory on a network or FUSE volume is opened once the window is up: every look
    // at it is a round trip to its server, and the window does not wait for them.
    if (!dir.isEmpty() && !rt::mounts::namedOnLocalFileSystem(dir)) {
        AwaitedDir = dir;
        App.SetLastDir(dir);
        DriveList.showVolumeOf(dir);
        AwaitedDirWatch.await(dir, [this] { OpenAwaitedDir(); }, rt::fs::AnswerWatch::LookNow);
        return;
    }
    openStartDirectory(dir);
}

// Opens the directory the window starts in; when it cannot be used, the current one (the
// program's), and when its volume did not answer in time, that one meanwhile and the
// directory asked for once it answers.
void MainForm::openStartDirectory(QString dir, bool driveAfterDirectory)
{
    // The page is loaded once the lists have reached the directory, not at each step on the
    // way (the drive's own directory first), also when the window is already up.
    openingStartDir_ = true;
    QString awaited;
    if (!MAIN_DirExists(dir)) {
        // Its volume did not answer in time (the question is still out, so this look
        // answers at once): the window opens here meanwhile, and there once it answers.
        if (!dir.isEmpty() && rt::directoryState(dir) == rt::DirState::NotAnswering)
            awaited = dir;
        dir = rt::CurDir();
        App.SetLastDir(dir);
    }
    // Either assignment may fail; the other is still made and nothing is reported. On a
    // network volume the directory comes first: the drive then goes to it, the directory
    // now current there, and its root is not read on the way.
    auto setDrive = [this, &dir] {
        try {
            DriveList.setDrive(dir);
        } catch (const rt::Error&) {
            // The directory list still gets its chance; the window opens either way.
        }
    };
    if (!driveAfterDirectory)
        setDrive();
    try {
        DirList.setPath(dir);
    } catch (const rt::Error&) {
        // The window opens with the lists as they are; the user can pick another directory.
    }
    if (driveAfterDirectory)
        setDrive();
    if (MAIN_NormalizePath(dir) == MAIN_NormalizePath(rt::CurDir()))
        FileList_PathChange();
    openingStartDir_ = false;
    if (WindowReady && GridLoadPending && !GRID_Loading())
        loadShownDirectory();
    if (!awaited.isEmpty()) {
        // Until then, ending the run keeps the directory asked for.
        AwaitedDir = awaited;
        App.SetLastDir(awaited);
        AwaitedDirWatch.await(awaited, [this] { OpenAwaitedDir(); });
    }
}

void MainForm::OpenAwaitedDir()
{
    const QString dir = AwaitedDir;
    if (dir.isEmpty())
        return;
    auto later = [this, dir] { AwaitedDirWatch.await(dir, [this] { OpenAwaitedDir(); }); };
    // Never in the middle of what the user is doing: after the modal window, after the load.
    if (rt::modalWindowOpen() || !enabled() || GRID_Loading()) {
        later();
        return;
    }
    // The window has shown no directory yet (it started on a network or FUSE volume): the
    // start-up's own choice, made now.
    if (FileList.path().isEmpty()) {
        AwaitedDir.clear();
        openStartDirectory(dir, true);
        return;
    }
    switch (rt::directoryState(dir)) {
    case rt::DirState::NotAnswering:
        later();  // stopped again before it answered this look
        return;
    case rt::DirState::Usable:
        AwaitedDir.clear();
        try {
            DriveList.setDrive(dir);
        } catch (const rt::Error&) {
            // The directory list below still gets its chance.
        }
        try {
            DirList.setPath(dir);
        } catch (const rt::Error&) {
            // It went again meanwhile: the window stays where it is, and that is recorded.
            App.SetLastDir(FileList.path());
        }
        return;
    default:
        // Gone or closed: as at start-up, the directory shown is recorded instead.
        AwaitedDir.clear();
        App.SetLastDir(FileList.path());
        return;
    }
}

void MainForm::onPaintForm()
{
    BVL_RaisedWindow(*this);
    BVL_SunkenAround(DriveList);
    BVL_SunkenAround(DirList);
    BVL_SunkenAround(IconPicture);
    BVL_SunkenAround(IconScroll);
    WindowReady = true;
    // A paint during the pending load itself (its cells, its bad-file window) starts no
    // second load inside it: the load under way clears the flag when it ends.
    if (GridLoadPending && !GRID_Loading() && !openingStartDir_)
        loadShownDirectory();
    GRID_Select(GRID_Selected());
}

void MainForm::FileNamePicture_Paint()
{
    BVL_SunkenInner(FileNamePicture);
}

void MainForm::DriveList_Change()
{
    const QString previous = DirList.path();
    try {
        DirList.setPath(DriveList.drive());
    } catch (const rt::Error&) {
        rt::MsgBox(MainForm::tr("Error on drive %1").arg(rt::shownName(DriveList.drive())), rt::mb::Critical, MainForm::tr("Error"));
        DriveList.setDrive(previous);
    }
}


void MainForm::DirList_Change()
{
    // A directory that vanished or cannot be entered since the list was read: say so and
    // put the directory list back on the directory still shown, so that the lists, the
    // grid and the current directory keep agreeing.
    const QString target = DirList.path();
    auto backToShown = [this] {
        const QString shown = FileList.path();
        if (shown.isEmpty() || shown == DirList.path())
            return;
        try {
            DirList.setPath(shown);
        } catch (const rt::Error&) {
            // The shown directory went too: the error for the target was already reported.
        }
    };
    try {
        rt::ChDir(target);
    } catch (const rt::Error& e) {
        reportDirError(e);
        backToShown();
        return;
    }
    // The drive list follows: volumes come and go, and walking up can leave a volume.
    DriveList.refresh();
    try {
        FileList.setPath(target);
    } catch (const rt::Error& e) {
        reportDirError(e);
        backToShown();
    }
}

void MainForm::DirList_KeyPress(int ascii)
{
    if (ascii != rt::vk::Return)
        return;
    try {
        DirList.setPath(DirList.list(DirList.listIndex()));
    } catch (const rt::Error& e) {
        reportDirError(e);
    }
}

void MainForm::FileList_PathChange()
{
    const QString dir = FileList.path();
    // The user has gone to a directory of their own choosing: no other is opened for them.
    AwaitedDir.clear();
    AwaitedDirWatch.cancel();
    App.SetLastDir(dir);
    // Entering a directory, also one seen before, tells its bad files afresh (not the
    // directory shown under the new name another program gave it).
    if (!followingRename_) {
        BFL_StartVisit();
        StartChoice.clear();
    }
    ShownDirWatch.setPath(dir);
    if (WindowReady && !openingStartDir_)
        loadShownDirectory();
    else
        GridLoadPending = true;
}
