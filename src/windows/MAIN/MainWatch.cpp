// The directory shown kept current while other programs change it, and directories and
// icon files dropped on the main window.
#include "windows/MAIN/MainForm.h"

#include "platform/files/Directories.h"
#include "platform/base/Error.h"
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

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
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

void MainForm::ShownDir_Change()
{
    const QString dir = FileList.path();
    if (dir.isEmpty())
        return;
    if (GRID_Loading()) {
        ShownDirWatch.postpone();
        return;
    }
    if (!MAIN_DirExists(dir)) {
        // The directory itself went: show the nearest one that is still there.
        QString up = parentOf(dir);
        while (up != QStringLiteral("/") && !MAIN_DirExists(up))
            up = parentOf(up);
        try {
            DirList.setPath(up);
        } catch (const rt::Error&) {
            // Nothing left to show; the lists stay as they are.
        }
        return;
    }
    const QStringList before = namesIn(FileList);
    FileList.refresh();
    if (DirList.path() == dir)
        DirList.refresh();
    if (namesIn(FileList) == before)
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
        const qsizetype now = namesIn(FileList).indexOf(GRID_FileNameOf(entry.FileName));
        position = now >= 0 ? static_cast<int>(now) : entry.FilePosition;
    }
    ShowFileAt(position, IconScroll.value());
}

void MainForm::OpenPath(const QString& path)
{
    const bool isDir = MAIN_DirExists(path);
    const QString dir = rt::cleanDirPath(isDir ? path : parentOf(path));
    const QString name = isDir ? QString() : GRID_FileNameOf(path);
    if (dir != FileList.path()) {
        selectOnLoad_ = name;
        try {
            DirList.setPath(dir);
        } catch (const rt::Error& e) {
            rt::MsgBox(e.reason(), rt::mb::OkOnly + rt::mb::Critical, tr("Error"));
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
    return MAIN_DirExists(path) || (isIconName(path) && MAIN_DirExists(parentOf(path)));
}

void MainForm::onFileDropped(const QString& path)
{
    OpenPath(path);
}
