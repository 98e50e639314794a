#pragma once
#include "grid/Grid.h"
#include "platform/forms/Control.h"
#include "platform/controls/DirList.h"
#include "platform/files/BoundedCalls.h"
#include "platform/files/DirectoryWatch.h"
#include "platform/controls/DriveList.h"
#include "platform/controls/FileList.h"
#include "platform/controls/PictureControls.h"
#include "platform/controls/SimpleControls.h"
#include "platform/forms/Form.h"

namespace rt {
class Error;
}

#include <QCoreApplication>
#include <array>
#include <functional>
#include <vector>

// What one of the resizable controls keeps when the window changes size (twips; -1 where
// a field does not apply).
struct ControlAnchor {
    float FixedTop = -1;
    float FixedLeft = -1;
    float RightGap = -1;
    float BottomGap = -1;
    float FixedWidth = -1;
    float FixedHeight = -1;
};

inline constexpr int AnchorCount = 11;
inline constexpr int MinFormWidth = 5000;
inline constexpr int MinFormHeight = 3150;

// The program's operations the main window calls. Start-up sits above the window and
// hands them over, so the window never reaches up to it by name.
struct ProgramOperations {
    std::function<void()> Quit;                         // APP_Quit: save Last Dir and end
    std::function<void(const QString& dir)> SetLastDir; // APP_SetLastDir: record the directory shown
};

// The main window: the directory and drive choosers, the icon grid with its scroll bar, the
// selected file's name and the four commands.
class MainForm : public rt::Form {
    Q_DECLARE_TR_FUNCTIONS(MainForm)

public:
    MainForm();
    ~MainForm() override;

    // Controls, in creation order.
    rt::CommandButton HelpBtn;
    rt::CommandButton CopyBtn;
    rt::CommandButton AboutBtn;
    rt::HScrollBar IconScroll;
    rt::PictureBox FileNamePicture;
    rt::Label FileLabel;
    rt::PictureBox IconPicture;
    rt::ImageArray IconImage;
    rt::Label NoFilesLabel;
    rt::CommandButton QuitBtn;
    rt::FileList FileList;
    rt::DirList DirList;
    rt::DriveList DriveList;
    rt::Image LoadErrorIconImage;
    rt::Label DrivePromptLabel;
    rt::Label Label2;  // "&Icons" above the grid
    rt::Label Label1;  // "&Directories" above the directory list
    rt::Label FilePromptLabel;

    // The directory shown, watched for icon files and subdirectories added, removed or
    // renamed by other programs.
    rt::DirectoryWatch ShownDirWatch;

    ProgramOperations App;
    // Where the command line asked the window to open: a directory instead of Last Dir, and
    // an icon file in it to select at the first load of the grid ("" for neither).
    QString StartDir;
    QString StartIcon;
    // The icon the command line named, once selected: reloads of its directory (resize,
    // restore) keep it selected until the user selects, scrolls or leaves.
    QString StartChoice;
    // The directory to open at start-up whose volume did not answer in time: the window
    // opens in the current directory meanwhile, and in this one once its volume answers,
    // unless the user has gone elsewhere by then ("" for none).
    QString AwaitedDir;
    rt::fs::AnswerWatch AwaitedDirWatch;

    // What the grid engine draws on: the grid, its cells, the load-error picture, the name.
    GridSurface gridSurface();

    // Window state.
    bool WindowReady = false;
    bool GridLoadPending = false;
    bool SuppressScrollChange = false;
    PageFiles IconEntries;  // the page on screen
    std::array<ControlAnchor, AnchorCount + 1> Anchors{};          // slots 1 .. AnchorCount
    std::array<rt::Control*, AnchorCount + 1> AnchoredControls{};  // slots 1 .. AnchorCount

    // Notifications of the window.
    void onLoad() override;
    void onPaintForm() override;
    void onResize() override;
    void onUnload(bool& cancel) override;

    // Directory navigation.
    void DriveList_Change();
    void DirList_Change();
    void DirList_KeyPress(int ascii);
    void FileList_PathChange();
    void FileNamePicture_Paint();

    // The grid pages.
    void RefreshIconGrid();
    void ShowScrollPage();
    void SetupIconScroll();
    void ShowFileName(const QString& path);

    // Selection, scrolling and keys.
    void IconPicture_KeyDown(int keyCode, int shift);
    void IconImage_Click(int index);
    void IconPicture_GotFocus();
    void IconPicture_LostFocus();
    void IconScroll_Change();

    // Resizing.
    void RecordAnchor(int slot, rt::Control& control);
    void RepositionControl(int slot);

    // The directory shown kept current: its lists read again and, when its icon files
    // changed, the page reloaded with the scroll position and the selected file kept.
    void ShownDir_Change();
    // Shows the page with file `position` of the file list, the scroll bar kept at `scroll`
    // when that page holds the file, and selects it.
    void ShowFileAt(int position, int scroll);
    // Opens a directory, or the directory of an icon file with that file selected.
    void OpenPath(const QString& path);

    // Opens AwaitedDir now that its volume answers (or records the directory shown when the
    // answer is that it cannot be used); waits on when the volume has stopped again or the
    // user is busy with a modal window.
    void OpenAwaitedDir();
    void openStartDirectory(QString dir, bool driveAfterDirectory = false);

    // Files dropped on the window from other programs.
    bool takesDroppedFile(const QString& path) const override;
    void onFileDropped(const QString& path) override;

    // Commands.
    void CopyBtn_Click();
    void HelpBtn_Click();
    void AboutBtn_Click();
    void QuitBtn_Click();

private:
    void layout();
    void connect();
    void selectCell(int cell);
    void describePage();
    void showStartIcon();
    void loadPage(int first, int n);
    void beginPageLoad();
    void endPageLoad(rt::Control* focused);
    void setScrollRange(int needed, int columns);
    void loadShownDirectory();
    bool followShownDirectory(const QString& dir);
    static void reportDirError(const rt::Error& e);
    // Whether the selected cell's file is there (after catching up with changes); false
    // when no file is selected.
    bool confirmSelectedFile();
    bool followingRename_ = false;
    bool openingStartDir_ = false;
    bool inLiveReload_ = false;
    // The file of an OpenPath that the next load of its directory shows and selects.
    QString selectOnLoad_;
};

// True when the current directory can be changed to `path`; the current directory is the
// same afterwards.
bool MAIN_DirExists(const QString& path);

// The one text normalisation of paths compared and copied: surrounding blanks removed.
// (Folding letter case would be wrong here, where file names are case-sensitive.)
QString MAIN_NormalizePath(const QString& path);
