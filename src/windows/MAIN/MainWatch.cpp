// The directory shown kept current while other programs change it, and directories and
// icon files dropped on the main window.
#include "windows/MAIN/MainForm.h"

#include "lists/BadFileList.h"
#include "platform/files/Directories.h"
#include "platform/files/Paths.h"
#include "platform/base/Error.h"
#include "platform/forms/HeldInput.h"
#include "platform/services/MessageBox.h"

namespace {

QStringList namesIn(const rt::FileList& list)
{
    QStringList names;
    names.reserve(list.listCount());
    for (int i = 0; i < list.listCount(); ++i)
        names << list.list(i);
    return names;
}

bool isIconName(const QString& path)
{
    return path.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive);
}

} // namespace

// Loads the directory the file list shows: from its first file, or at the file an
// OpenPath asked for.
void MainForm::loadShownDirectory()
{
    const QString name = selectOnLoad_;
    selectOnLoad_.clear();
    const qsizetype at = name.isEmpty() ? -1 : namesIn(FileList).indexOf(name);
    if (at < 0)
        RefreshIconGrid();
    else
        ShowFileAt(static_cast<int>(at), 0);
}

namespace {
// While a reload runs that the user did not cause, bad files are kept for the next load
// the user causes instead of opening a window.
struct QuietBadFiles {
    QuietBadFiles() { BFL_HoldWindow(true); }
    ~QuietBadFiles() { BFL_HoldWindow(false); }
};
} // namespace

void MainForm::ShownDir_Change()
{
    const QString dir = FileList.path();
    if (dir.isEmpty())
        return;
    if (GRID_Loading()) {
        ShownDirWatch.postpone();
        return;
    }
    // Keys and clicks that come meanwhile take effect, in order, once the reload is over.
    rt::InputHold hold;
    QuietBadFiles quiet;
    struct Live {
        bool& flag;
        explicit Live(bool& f) : flag(f) { flag = true; }
        ~Live() { flag = false; }
    } live(inLiveReload_);
    if (ShownDirWatch.directoryMoved() || !MAIN_DirExists(dir)) {
        if (followShownDirectory(dir))
            return;
    }
    const QStringList before = namesIn(FileList);
    FileList.refresh();
    if (DirList.path() == dir)
        DirList.refresh();
    const QStringList after = namesIn(FileList);
    BFL_KeepOnly(after);
    // Files written since they were read are read again when they are on the page.
    const QSet<QString> written = ShownDirWatch.takeWrittenFiles();
    bool pageWritten = false;
    for (const IconEntry& e : IconEntries)
        pageWritten = pageWritten || written.contains(GRID_FileNameOf(e.FileName));
    if (after == before && !pageWritten)
        return;
    if (!WindowReady) {
        GridLoadPending = true;
        return;
    }
    // The selected file where it is now; when it has gone, the file now in its place.
    int position = 0;
    const int sel = GRID_Selected();
    if (sel >= 0 && sel < static_cast<int>(IconEntries.size())) {
        const IconEntry& entry = IconEntries[static_cast<size_t>(sel)];
        const qsizetype now = after.indexOf(GRID_FileNameOf(entry.FileName));
        position = now >= 0 ? static_cast<int>(now) : entry.FilePosition;
    }
    ShowFileAt(position, IconScroll.value());
}

// The directory shown was renamed, moved or removed by another program: the window goes
// to its new name when it was renamed where it was, else to the nearest directory above
// that is still there, keeping the selected file's name. False when it is still there.
bool MainForm::followShownDirectory(const QString& dir)
{
    QString target = ShownDirWatch.movedTo();
    if (target.isEmpty() || !MAIN_DirExists(target)) {
        if (MAIN_DirExists(dir))
            return false;
        target = rt::paths::parentOf(dir);
        while (target != QStringLiteral("/") && !MAIN_DirExists(target))
            target = rt::paths::parentOf(target);
    }
    const int sel = GRID_Selected();
    const bool renamed = target == ShownDirWatch.movedTo();
    if (renamed && sel >= 0 && sel < static_cast<int>(IconEntries.size()))
        selectOnLoad_ = GRID_FileNameOf(IconEntries[static_cast<size_t>(sel)].FileName);
    // The same directory under a new name is the same visit: its bad files were told.
    followingRename_ = renamed;
    try {
        DirList.setPath(target);
    } catch (const rt::Error&) {
        // Nothing left to show; the lists stay as they are.
    }
    followingRename_ = false;
    selectOnLoad_.clear();
    return true;
}

bool MainForm::confirmSelectedFile()
{
    const int cell = GRID_Selected();
    if (cell < 0 || cell >= static_cast<int>(IconEntries.size()))
        return false;
    // A file whose volume does not answer may be gone: it is not handed out, and the user
    // is told why, as for a directory that does not answer.
    auto notAnswering = [](const QString& file) {
        rt::MsgBox(rt::notAnsweringReason(rt::paths::parentOf(file)), rt::mb::OkOnly + rt::mb::Critical, tr("Error"));
        return false;
    };
    const QString file = IconEntries[static_cast<size_t>(cell)].FileName;
    const std::optional<bool> there = rt::DirectoryWatch::entryExists(file);
    if (!there)
        return notAnswering(file);
    if (*there)
        return true;
    // Renamed, moved or deleted a moment ago: the window catches up first.
    ShownDirWatch.catchUp();
    if (ShownDirWatch.pending())
        ShownDirWatch.reportNow();
    else
        ShownDir_Change();
    const int now = GRID_Selected();
    if (now < 0 || now >= static_cast<int>(IconEntries.size()))
        return false;
    const QString shown = IconEntries[static_cast<size_t>(now)].FileName;
    const std::optional<bool> shownThere = rt::DirectoryWatch::entryExists(shown);
    return shownThere ? *shownThere : notAnswering(shown);
}

void MainForm::OpenPath(const QString& path)
{
    const bool isDir = MAIN_DirExists(path);
    const QString dir = rt::cleanDirPath(isDir ? path : rt::paths::parentOf(path));
    const QString name = isDir ? QString() : GRID_FileNameOf(path);
    if (dir != FileList.path()) {
        selectOnLoad_ = name;
        try {
            DirList.setPath(dir);
        } catch (const rt::Error& e) {
            reportDirError(e);
        }
        selectOnLoad_.clear();
        return;
    }
    // The directory shown: read it again, then go to the file.
    ShownDir_Change();
    if (name.isEmpty())
        return;
    const qsizetype at = namesIn(FileList).indexOf(name);
    if (at < 0)
        return;
    const int first = IconEntries.empty() ? -1 : IconEntries.front().FilePosition;
    const int onPage = static_cast<int>(at) - first;
    if (first >= 0 && onPage < static_cast<int>(IconEntries.size()) && onPage >= 0 &&
        GRID_FileNameOf(IconEntries[static_cast<size_t>(onPage)].FileName) == name)
        selectCell(onPage);
    else
        ShowFileAt(static_cast<int>(at), IconScroll.value());
}

bool MainForm::takesDroppedFile(const QString& path) const
{
    return MAIN_DirExists(path) || (isIconName(path) && MAIN_DirExists(rt::paths::parentOf(path)));
}

void MainForm::onFileDropped(const QString& path)
{
    OpenPath(path);
}
