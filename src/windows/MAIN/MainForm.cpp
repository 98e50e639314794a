/*
 * Builds the main window: creates the controls, gives them their places, captions and tab order,
 * and ties their events to the form's handlers. The constructor runs this in a fixed order, layout
 * first and handlers second. From then on control passes through the callbacks set in connect(),
 * and the work is done in the handlers they call. gridSurface() lends the grid code the controls
 * it draws on, so both sides work on the same objects.
 */
#include "windows/MAIN/MainForm.h"

#include "ico/IconReader.h"
#include "platform/base/Colors.h"
#include "platform/forms/HeldInput.h"
#include "platform/pictures/StoredIcons.h"

namespace {
using rt::colors::LightGrey;
const QColor White(255, 255, 255);

void button(rt::CommandButton& b, int left, int top, const QString& caption, int tab)
{
    b.move(left, top, 975, 315);
    b.setCaption(caption);
    b.setTabIndex(tab);
}

// A prompt in another language than English may need more room than the English one was
// given: it grows into the free space beside it, to the right or, for `leftward`, to the left.
enum class Grow { Rightward, Leftward };

// The English text is passed untranslated, marked with QT_TR_NOOP by the callers, so that it can
// be both translated here and compared with the result. An English caption keeps the given width
// even if it measures wider.
void prompt(rt::Label& l, int left, int top, int width, const char* english, int tab, Grow grow = Grow::Rightward)
{
    const QString caption = MainForm::tr(english);
    l.move(left, top, width, 195);
    l.setCaption(caption);
    l.setBackColor(LightGrey);
    l.setTabIndex(tab);
    // Measured only after the caption is set, since the width depends on the translated text.
    const int needed = l.captionWidth();
    // Leftward growth keeps the right edge: with left 2760, width 375 and 600 needed, the label
    // moves to 2535 and still ends at 3135.
    if (caption != QLatin1String(english) && needed > width)
        l.move(grow == Grow::Leftward ? left + width - needed : left, top, needed, 195);
}
} // namespace

// FileNamePicture and IconPicture are declared before the controls that take them as parent, so
// the parents exist first. The condition given to ShownDirWatch also holds during a page load,
// because beginPageLoad() disables the window.
MainForm::MainForm()
    : HelpBtn(this, "HelpBtn"), CopyBtn(this, "CopyBtn"), AboutBtn(this, "AboutBtn"),
      IconScroll(this, "IconScroll"), FileNamePicture(this, "FileNamePicture"),
      FileLabel(&FileNamePicture, "FileLabel"), IconPicture(this, "IconPicture"),
      IconImage(&IconPicture, "IconImage"), NoFilesLabel(&IconPicture, "NoFilesLabel"),
      QuitBtn(this, "QuitBtn"), FileList(this, "FileList"), DirList(this, "DirList"),
      DriveList(this, "DriveList"), LoadErrorIconImage(this, "LoadErrorIconImage"),
      DrivePromptLabel(this, "DrivePromptLabel"), Label2(this, "Label2"), Label1(this, "Label1"),
      FilePromptLabel(this, "FilePromptLabel"), ShownDirWatch([this] { return rt::modalWindowOpen() || !enabled() || rt::input::held(); })
{
    // No handler is attached yet, so setting properties here cannot start a directory change or a
    // page load.
    layout();
    connect();
    finishLayout();
}

MainForm::~MainForm() = default;

// The result points into this form and its last member captures the form, so it must not be used
// after the form is gone.
GridSurface MainForm::gridSurface()
{
    return {&IconPicture, &IconImage, &LoadErrorIconImage, &FileLabel, &FileList,
            [this](const QString& name) { return inLiveReload_ && ShownDirWatch.seenWritten(name); }};
}

void MainForm::layout()
{
    setCaption("Zintara");
    setBackColor(LightGrey);
    setBorderStyle(rt::BorderStyle::Sizable);
    setIcon(rt::icons::program());
    setClientSize(7230, 3825);
    setPosition(1350, 1650);

    button(HelpBtn, 1320, 3300, tr("&Help"), 9);
    button(CopyBtn, 240, 2940, tr("&Copy"), 6);
    button(AboutBtn, 1320, 2940, tr("&About"), 7);

    IconScroll.move(2760, 2760, 4335, 255);
    IconScroll.setTabStop(false);
    IconScroll.setTabIndex(15);
    IconScroll.setAccessibleName(tr("Icon pages"));

    FileNamePicture.move(3240, 3120, 1335, 315);
    FileNamePicture.setBackColor(LightGrey);
    FileNamePicture.setTabStop(false);
    FileNamePicture.setTabIndex(13);

    FileLabel.move(60, 60, 1215, 195);
    FileLabel.setBackColor(LightGrey);
    FileLabel.setTabIndex(14);
    FileLabel.setAccessibleName(tr("Selected file"));

    IconPicture.move(2760, 300, 4335, 2475);
    IconPicture.setBackColor(White);
    IconPicture.setBorder(true);
    IconPicture.setTabIndex(5);

    IconImage[0].move(720, 660, 480, 480);

    NoFilesLabel.move(60, 60, 1275, 195);
    // describePage() also reads this caption to a screen reader when the list is empty.
    NoFilesLabel.setCaption(tr("No .ICO files"));
    NoFilesLabel.setTabIndex(11);
    NoFilesLabel.setVisible(false);

    button(QuitBtn, 240, 3300, tr("&Quit"), 8);

    FileList.move(4860, 3120, 495, 225);
    FileList.setPattern("*.ico");
    FileList.setTabIndex(10);

    DirList.move(120, 300, 2355, 1830);
    DirList.setTabIndex(1);

    DriveList.move(120, 2400, 2355, 315);
    DriveList.setTabIndex(3);

    LoadErrorIconImage.move(5700, 3240, 480, 480);
    LoadErrorIconImage.setPicture(rt::icons::loadError());
    LoadErrorIconImage.setVisible(false);

    // Each prompt's tab index is one below that of the control it names, such as 2 and 3 for the
    // drives; renumber them in pairs.
    prompt(DrivePromptLabel, 120, 2160, 615, QT_TR_NOOP("D&rives"), 2);
    prompt(Label2, 2760, 60, 555, QT_TR_NOOP("&Icons"), 4);
    prompt(Label1, 120, 60, 1035, QT_TR_NOOP("&Directories"), 0);
    prompt(FilePromptLabel, 2760, 3180, 375, QT_TR_NOOP("File:"), 12, Grow::Leftward);
}

void MainForm::connect()
{
    // A drive change sets the directory list's path, whose change sets the file list's path, and
    // that loads the page.
    DriveList.onChange = [this] { DriveList_Change(); };
    DirList.onChange = [this] { DirList_Change(); };
    // The watch of a directory begins while it is listed: on a huge one the kernel's walk of
    // its entries then costs the first page nothing.
    DirList.onEntering = [this](const QString& dir) { ShownDirWatch.prepare(dir); };
    DirList.onKeyPress = [this](int ascii) { DirList_KeyPress(ascii); };
    FileList.onPathChange = [this] { FileList_PathChange(); };
    FileNamePicture.onPaint = [this] { FileNamePicture_Paint(); };

    IconPicture.onKeyDown = [this](int key, int shift) { IconPicture_KeyDown(key, shift); };
    IconPicture.onGotFocus = [this] { IconPicture_GotFocus(); };
    IconPicture.onLostFocus = [this] { IconPicture_LostFocus(); };
    IconImage.onClick = [this](int index) { IconImage_Click(index); };
    IconScroll.onChange = [this] { IconScroll_Change(); };

    CopyBtn.onClick = [this] { CopyBtn_Click(); };
    HelpBtn.onClick = [this] { HelpBtn_Click(); };
    AboutBtn.onClick = [this] { AboutBtn_Click(); };
    QuitBtn.onClick = [this] { QuitBtn_Click(); };

    ShownDirWatch.onChange = [this] { ShownDir_Change(); };
    ShownDirWatch.fingerprintOf = [](const QByteArray& path) { return rt::ico::fileFingerprint(path); };
    setAcceptFileDrops(true);
}
