// The grid's pages, the selection, the keys and the scroll bar of the main window.
#include "windows/MAIN/MainForm.h"

#include "platform/base/Error.h"
#include "platform/base/Keys.h"
#include "platform/files/Paths.h"
#include "platform/files/FileNames.h"
#include "platform/forms/Control.h"
#include "platform/forms/Events.h"
#include "platform/pictures/PageLoad.h"

#include <algorithm>
#include <chrono>

namespace {

// Long enough for the watches of a usual directory, on a worker, to be in place.
constexpr std::chrono::milliseconds WatchWait{5};

// Columns of `rows` cells that `count` files fill, the last one perhaps in part.
int columnsNeeded(int count, int rows)
{
    return rows > 0 ? (count + rows - 1) / rows : count;
}

void restoreFocus(rt::Control* control)
{
    if (!control)
        return;
    try {
        control->setFocus();
    } catch (const rt::Error&) {
        // The control went hidden or disabled meanwhile: the focus stays where it is.
    }
}

} // namespace


// A page goes into the cells with the window disabled, so that no key or click lands in a
// page half loaded; the scroll bar waits too, and the "no files" text gives way.
void MainForm::beginPageLoad()
{
    setEnabled(false);
    IconScroll.setEnabled(false);
    NoFilesLabel.setVisible(false);
}

// The page is in: a screen reader is told which, and the window takes input again with the
// focus where it was.
void MainForm::endPageLoad(rt::Control* focused)
{
    describePage();
    GridLoadPending = false;
    setEnabled(true);
    restoreFocus(focused);
}

// The scroll bar pages through `needed` columns, `columns` at a time.
void MainForm::setScrollRange(int needed, int columns)
{
    IconScroll.setMin(0);
    IconScroll.setMax(needed - 1);
    IconScroll.setSmallChange(1);
    IconScroll.setLargeChange(columns);
}

// Puts the files at positions first .. first + n - 1 of the file list into the cells, then
// selects the first cell and shows its name.
void MainForm::loadPage(int first, int n)
{
    IconEntries = PageFiles(FileList, first, n);
    // The watches of a usual directory are in place within a moment, and its page is read
    // after them: the kernel tells of every file written since. Those of a huge directory
    // (the kernel walks all its entries) or on a network volume are not waited for: the
    // files read before they are in place are looked at again then, and those whose bytes
    // changed since they were read are read again.
    ShownDirWatch.awaitWatches(WatchWait);
    const rt::DirectoryWatch::Reading reading = ShownDirWatch.startReading();
    // What is read before the watches are in place is compared again by its bytes.
    rt::page::fingerprintReads(!reading.watched);
    GRID_Load(IconEntries);
    if (!reading.watched) {
        QStringList names;
        QList<quint64> contents;
        for (int i = 0; i < n; ++i) {
            names << FileList.list(first + i);
            contents << IconImage[i].picture().content();
        }
        ShownDirWatch.readBeforeWatching(reading, names, contents);
    }
    // Files that failed while still being written are judged once they are still.
    ShownDirWatch.recheckWhenStill(GRID_UnsettledFiles());
    if (!GRID_VanishedFiles().isEmpty())
        ShownDirWatch.lookAgain();
    GRID_Select(0);
    ShowFileName(IconEntries[0].FileName);
}


void MainForm::RefreshIconGrid()
{
    const GridSize size = GRID_Dimensions();
    const int pageSize = size.rows * size.columns;
    rt::Control* focused = activeControl();
    const int count = FileList.listCount();
    if (count >= 1) {
        beginPageLoad();
        loadPage(0, count > pageSize ? pageSize : count);
    } else {
        GRID_Clear();
        NoFilesLabel.setVisible(true);
        FileLabel.setCaption(QString());
        FileLabel.setToolTip(QString());
    }
    SetupIconScroll();
    endPageLoad(focused);
    if (!StartIcon.isEmpty())
        showStartIcon();
}

// The icon the command line named, once: the page that shows it, and its cell selected.
// Nothing happens when the window opened elsewhere or the file is not in the list.
void MainForm::showStartIcon()
{
    const QString icon = StartIcon;
    StartIcon.clear();
    const qsizetype slash = icon.lastIndexOf(u'/');
    if (rt::paths::withSeparator(FileList.path()) != icon.left(slash + 1))
        return;
    const QString name = icon.mid(slash + 1);
    int position = -1;
    for (int i = 0; i < FileList.listCount() && position < 0; ++i)
        if (FileList.list(i) == name)
            position = i;
    if (position < 0)
        return;
    const GridSize size = GRID_Dimensions();
    const int column = position / size.rows;
    // Scrolled no further than brings the icon's column in, as the arrow keys would.
    if (column >= size.columns && IconScroll.enabled())
        IconScroll.setValue(std::min(column - size.columns + 1, IconScroll.max()));
    selectCell(position - IconScroll.value() * size.rows);
    StartChoice = name;
}

void MainForm::ShowScrollPage()
{
    StartChoice.clear();
    const GridSize size = GRID_Dimensions();
    const int pageSize = size.rows * size.columns;
    const int first = IconScroll.value() * size.rows;
    rt::Control* focused = activeControl();
    const int count = FileList.listCount();
    if (count > first) {
        beginPageLoad();
        loadPage(first, (count - first) > pageSize ? pageSize : (count - first));
        IconScroll.setEnabled(true);
    }
    endPageLoad(focused);
}

void MainForm::ShowFileAt(int position, int scroll)
{
    const int count = FileList.listCount();
    if (count == 0) {
        RefreshIconGrid();
        return;
    }
    const GridSize size = GRID_Dimensions();
    const int rows = size.rows, columns = size.columns;
    position = std::clamp(position, 0, count - 1);
    const int needed = columnsNeeded(count, rows);
    const bool scrolls = needed > columns;
    int value = scrolls ? std::clamp(scroll, 0, needed - 1) : 0;
    const int column = position / rows;
    if (column < value)
        value = column;
    else if (column > value + columns - 1)
        value = column - (columns - 1);

    rt::Control* focused = activeControl();
    beginPageLoad();
    if (scrolls)
        setScrollRange(needed, columns);
    // The page is loaded here, not by the scroll bar's change handling.
    if (IconScroll.value() != value) {
        SuppressScrollChange = true;
        IconScroll.setValue(value);
    }
    const int first = value * rows;
    loadPage(first, std::min(rows * columns, count - first));
    selectCell(position - first);
    IconScroll.setEnabled(scrolls);
    endPageLoad(focused);
}

void MainForm::SetupIconScroll()
{
    IconScroll.setEnabled(false);
    const int count = FileList.listCount();
    if (count == 0)
        return;
    const GridSize size = GRID_Dimensions();
    const int needed = columnsNeeded(count, size.rows);
    if (needed > size.columns) {
        setScrollRange(needed, size.columns);
        if (IconScroll.value() != 0)
            SuppressScrollChange = true;
        IconScroll.setValue(0);
        IconScroll.setEnabled(true);
    }
}

// Tells a screen reader which page is on screen, on the grid and on the scroll bar (the
// bar pages by columns: page k holds the columns from (k - 1) × columns on).
void MainForm::describePage()
{
    const int count = FileList.listCount();
    if (count == 0 || IconEntries.empty()) {
        IconPicture.setAccessibleDescription(count == 0 ? NoFilesLabel.caption() : QString());
        IconScroll.setAccessibleDescription(QString());
        return;
    }
    const GridSize size = GRID_Dimensions();
    const int rows = size.rows > 0 ? size.rows : 1, columns = size.columns > 0 ? size.columns : 1;
    const int needed = columnsNeeded(count, rows);
    const int pages = (needed + columns - 1) / columns;
    const int position = IconScroll.enabled() ? IconScroll.value() : 0;
    const int page = std::min(pages, position / columns + 1);
    const QString text = GRID_PageDescription(page, pages, IconEntries.front().FilePosition,
                                              IconEntries.back().FilePosition, count);
    IconPicture.setAccessibleDescription(text);
    IconScroll.setAccessibleDescription(IconScroll.enabled() ? text : QString());
}

void MainForm::ShowFileName(const QString& path)
{
    // A name's control characters are shown as escapes, on the label and in its tip.
    FileLabel.setCaption(rt::shownName(GRID_FileNameOf(path)));
    // The label keeps its size; a name longer than it is read whole in its tip.
    FileLabel.setToolTip(rt::shownName(path));
}

void MainForm::selectCell(int cell)
{
    // A resize reported while the page was loading may have put a smaller page in its place.
    if (cell >= static_cast<int>(IconEntries.size()))
        return;
    GRID_Select(cell);
    ShowFileName(IconEntries[static_cast<size_t>(GRID_Selected())].FileName);
}

void MainForm::IconPicture_KeyDown(int keyCode, int)
{
    StartChoice.clear();
    if (FileList.listCount() == 0)
        return;
    const GridSize size = GRID_Dimensions();
    const int rows = size.rows, columns = size.columns;
    const int sel = GRID_Selected();
    if (sel < 0)
        return;
    const RowCol rc = GRID_RowCol(sel);
    const int last = static_cast<int>(IconEntries.size()) - 1;
    const int count = FileList.listCount();
    const bool scrollEnabled = IconScroll.enabled();
    auto position = [this] { return IconScroll.value(); };

    switch (keyCode) {
    case rt::vk::Left:
        if (sel - rows >= 0) {
            selectCell(sel - rows);
        } else if (position() > IconScroll.min() && scrollEnabled) {
            IconScroll.setValue(position() - 1);
            selectCell(sel);
        }
        break;
    case rt::vk::Right:
        if (rc.column < columns - 1 && sel + rows <= last) {
            selectCell(sel + rows);
        } else if (rc.column == columns - 1) {
            if (IconEntries[static_cast<size_t>(sel)].FilePosition + rows <= count - 1) {
                if (scrollEnabled) {
                    IconScroll.setValue(position() + 1);
                    selectCell(sel);
                }
            } else if (IconEntries[static_cast<size_t>(last)].FilePosition < count - 1) {
                if (scrollEnabled) {
                    IconScroll.setValue(position() + 1);
                    selectCell(static_cast<int>(IconEntries.size()) - 1);
                }
            }
        }
        break;
    case rt::vk::Up:
        if (sel > 0) {
            selectCell(sel - 1);
        } else if (position() > IconScroll.min() && scrollEnabled) {
            IconScroll.setValue(position() - 1);
            selectCell(sel + rows - 1);
        }
        break;
    case rt::vk::Down:
        if (sel < last) {
            selectCell(sel + 1);
        } else if (IconEntries[static_cast<size_t>(last)].FilePosition < count - 1 && scrollEnabled) {
            IconScroll.setValue(position() + 1);
            selectCell(rows * (columns - 1));
        }
        break;
    case rt::vk::Prior:
        if (scrollEnabled && position() > IconScroll.min()) {
            IconScroll.setValue(position() - columns >= IconScroll.min() ? position() - columns : 0);
            GRID_Select(0);
        }
        break;
    case rt::vk::Next:
        if (scrollEnabled && position() < IconScroll.max()) {
            IconScroll.setValue(position() + columns <= IconScroll.max() ? position() + columns : IconScroll.max());
            GRID_Select(0);
        }
        break;
    default:
        break;
    }
}

void MainForm::IconImage_Click(int index)
{
    StartChoice.clear();
    IconPicture.setFocus();
    ShowFileName(IconEntries[static_cast<size_t>(index)].FileName);
    GRID_Select(index);
}

void MainForm::IconPicture_GotFocus()
{
    GRID_FocusChanged(GRID_FOCUS_GOT);
    // Before the first page is in place there is no entry to select.
    if (FileList.listCount() == 0 || IconEntries.empty())
        return;
    if (GRID_Selected() < 0) {
        GRID_Select(0);
        ShowFileName(IconEntries[0].FileName);
    } else {
        GRID_Select(GRID_Selected());
    }
}

void MainForm::IconPicture_LostFocus()
{
    GRID_FocusChanged(GRID_FOCUS_LOST);
    if (FileList.listCount() == 0 || GRID_Selected() < 0)
        return;
    GRID_DrawFrame(GRID_Selected(), FrameColorUnfocused);
}

void MainForm::IconScroll_Change()
{
    if (!SuppressScrollChange) {
        IconPicture.setFocus();
        rt::DoEvents();
        ShowScrollPage();
    } else {
        SuppressScrollChange = false;
    }
}
