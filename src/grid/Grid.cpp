#include "grid/Grid.h"

#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/base/Error.h"
#include "platform/forms/Events.h"
#include "platform/forms/FramePacer.h"
#include "platform/controls/FileList.h"
#include "platform/files/Paths.h"
#include "platform/files/FileNames.h"
#include "platform/pictures/PageLoad.h"
#include "platform/controls/PictureControls.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <memory>

namespace {

GridSurface Surface;
int GridRows = 0;
int CellCount = 1;
int SelectedCell = -1;
bool GridHasFocus = false;

// The 2-pixel rectangle around a cell, from its place and size as they are now.
void drawFrame(int cell, const QColor& color)
{
    rt::PictureBox& pic = *Surface.IconPicture;
    const rt::Image& c = (*Surface.IconImage)[cell];
    const int saved = pic.drawWidth();
    pic.setDrawWidth(FrameLineWidth);
    pic.box(c.left() - FrameOffsetLeftTop, c.top() - FrameOffsetLeftTop,
            c.left() + c.width() + FrameOffsetRightBottom, c.top() + c.height() + FrameOffsetRightBottom, color);
    pic.setDrawWidth(saved);
}

// Counts as a person reads them: "1,032".
QString count(int n)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(n);
}

// What a loaded cell's picture holds, or why it could not be shown; the one place that
// says it, so the reader's frame list and reasons reach the screen reader unchanged.
QString pictureDetail(const rt::Picture& shown, const QString& failure)
{
    return failure.isEmpty() ? shown.framesText()
                             : QCoreApplication::translate("Grid", "cannot be shown: %1").arg(failure);
}

std::vector<QString> fileNamesOf(const std::vector<IconEntry>& entries)
{
    std::vector<QString> names;
    names.reserve(entries.size());
    for (const IconEntry& e : entries)
        names.push_back(e.FileName);
    return names;
}

// Which files the directory's listing says are regular ones, where the file list is the
// one the entries come from.
std::vector<bool> listedRegularOf(const std::vector<IconEntry>& entries)
{
    std::vector<bool> regular(entries.size(), false);
    const rt::FileList* list = Surface.FileList;
    if (!list)
        return regular;
    const QString dir = list->path().endsWith('/') ? list->path() : list->path() + '/';
    for (size_t i = 0; i < entries.size(); ++i) {
        const int at = entries[i].FilePosition;
        regular[i] = at >= 0 && at < list->listCount() && list->listedAsRegular(at)
            && entries[i].FileName == dir + list->list(at);
    }
    return regular;
}

// What a cell's tip, name and description are made of, from its last load, besides its file
// (what dragging it carries) and its picture: its place among the directory's icons then,
// and why its file could not be shown. The texts are made when asked for, from these.
struct CellFacts {
    struct Place {
        int position = -1;  // none: never loaded, no texts
        int fileCount = 0;
    };
    std::vector<Place> places;     // by cell
    QHash<int, QString> failures;  // by cell, of the cells whose file could not be shown
};
std::shared_ptr<CellFacts> Facts = std::make_shared<CellFacts>();

QString cellText(const CellFacts& facts, const rt::Image& cell, int index, rt::ImageText text)
{
    const size_t at = static_cast<size_t>(index);
    if (at >= facts.places.size() || facts.places[at].position < 0)
        return QString();
    const QString name = GRID_FileNameOf(cell.dragFile());
    const auto failure = facts.failures.constFind(index);
    const bool failed = failure != facts.failures.constEnd();
    switch (text) {
    case rt::ImageText::ToolTip:
        return failed ? GRID_BadCellTip(name, *failure) : GRID_GoodCellTip(name, cell.picture());
    case rt::ImageText::AccessibleName:
        return name;
    case rt::ImageText::AccessibleDescription:
        return GRID_CellDescription(facts.places[at].position, facts.places[at].fileCount,
                                    pictureDetail(cell.picture(), failed ? *failure : QString()));
    }
    return QString();
}

} // namespace

void GRID_Init(const GridSurface& surface)
{
    Surface = surface;
    // The cells are what a screen reader walks: the items of a list.
    Surface.IconPicture->setItemList(true);
    // Each window's cells read the facts of their own loads.
    Facts = std::make_shared<CellFacts>();
    Surface.IconImage->setTextSource([facts = Facts](const rt::Image& cell, int index, rt::ImageText text) {
        return cellText(*facts, cell, index, text);
    });
    CellCount = 1;
    SelectedCell = -1;
    GridHasFocus = false;
}

GridSize GRID_Dimensions()
{
    const rt::PictureBox& pic = *Surface.IconPicture;
    return {pic.height() / CellHeight, pic.width() / CellWidth};
}

RowCol GRID_RowCol(int cell)
{
    const int column = cell / GridRows;
    return {cell - column * GridRows, column};
}

CellPos GRID_CellPos(int cell)
{
    const RowCol rc = GRID_RowCol(cell);
    return {static_cast<float>(rc.column * CellWidth + CellMarginX),
            static_cast<float>(rc.row * CellHeight + CellMarginY)};
}

void GRID_Clear()
{
    Surface.IconPicture->cls();
    for (int i = 0; i < CellCount; ++i)
        (*Surface.IconImage)[i].setVisible(false);
    SelectedCell = -1;
    Surface.IconPicture->setCurrentItem(nullptr);
}

namespace {
bool Loading = false;
QStringList Unsettled;
QStringList Vanished;
} // namespace

QStringList GRID_VanishedFiles()
{
    return Vanished;
}

QStringList GRID_UnsettledFiles()
{
    return Unsettled;
}

bool GRID_Loading()
{
    return Loading;
}

void GRID_Load(const std::vector<IconEntry>& entries)
{
    // Events are processed after every cell: nothing may start another load meanwhile.
    const bool wasLoading = Loading;
    Loading = true;
    struct Done {
        bool was;
        ~Done() { Loading = was; }
    } done{wasLoading};
    const int n = static_cast<int>(entries.size());
    const int files = Surface.FileList ? Surface.FileList->listCount() : n;
    Unsettled.clear();
    Vanished.clear();
    GridRows = Surface.IconPicture->height() / CellHeight;
    GRID_Clear();
    for (int i = CellCount; i <= n - 1; ++i) {
        Surface.IconImage->load(i);
        CellCount = i + 1;
    }
    QString bad;
    QStringList reasons;
    {
        // The runtime reads the page's pictures ahead on every core and paces the screen
        // to its frames; the cells still come one by one, each with its own picture.
        rt::FramePacer pacer(*Surface.IconPicture);
        rt::PageLoad page(fileNamesOf(entries), listedRegularOf(entries));
        Facts->places.resize(static_cast<size_t>(CellCount));
        for (int i = 0; i < n; ++i) {
            rt::Image& cell = (*Surface.IconImage)[i];
            const CellPos pos = GRID_CellPos(i);
            const QString& file = entries[i].FileName;
            const QString name = GRID_FileNameOf(file);
            cell.move(static_cast<int>(pos.left), static_cast<int>(pos.top));
            rt::Picture picture;
            bool failed = false;
            QString failure;
            rt::ErrorKind kind = rt::ErrorKind::Failed;
            try {
                picture = rt::LoadPicture(file);
            } catch (const rt::Error& e) {
                failed = true;
                failure = e.reason();
                kind = e.kind();
            }
            // The cell's texts are made of its file, its picture and these facts: all change
            // at once, after the read (which runs events) and before a screen reader is told.
            const rt::WindowlessControl::HeardTexts before = cell.heardTexts();
            cell.setDragFile(file);
            cell.setPicture(failed ? Surface.LoadErrorIconImage->picture() : picture);
            Facts->places[static_cast<size_t>(i)] = {entries[i].FilePosition, files};
            if (failed)
                Facts->failures.insert(i, failure);
            else
                Facts->failures.remove(i);
            cell.accessibleTextsChanged(before);
            if (!failed) {
                BFL_Forget(name);
            } else {
                // A file removed since the listing is dropped by the next reload, and one
                // still being written is looked at again once still: neither is bad yet. One
                // whose volume did not answer is not known to be bad either: its cell says why
                // it shows no picture, and no window reports it.
                const bool growing = kind == rt::ErrorKind::Unsettled && Surface.beingWritten &&
                                     Surface.beingWritten(name);
                if (kind == rt::ErrorKind::NoAnswer) {
                    // Told by its cell alone.
                } else if (kind == rt::ErrorKind::Vanished || growing) {
                    BFL_Forget(name);
                    (growing ? Unsettled : Vanished) << name;
                } else {
                    // The list is what the bad-file window shows; a control character in a
                    // name (the list string's own end mark among them) is written as its
                    // escape. Bytes that are not text stay, so that two such names stay two.
                    bad += (rt::hasControlCharacters(name) ? rt::shownName(name) : name) + LST_NameEnd;
                    reasons << failure;
                }
            }
            cell.setVisible(true);
            rt::DoEvents();
        }
    }
    if (!bad.isEmpty() || BFL_HasKept()) {
        if (!bad.isEmpty())
            bad += LST_ListEnd;
        BFL_Show(bad, reasons);
    }
    SelectedCell = -1;
    Surface.IconPicture->setCurrentItem(nullptr);
}

void GRID_Select(int cell)
{
    if (cell < 0)
        return;
    if (SelectedCell >= 0)
        drawFrame(SelectedCell, rt::QBColor(FrameColorErase));
    drawFrame(cell, rt::QBColor(GridHasFocus ? FrameColorFocused : FrameColorUnfocused));
    SelectedCell = cell;
    Surface.IconPicture->setCurrentItem(&(*Surface.IconImage)[cell]);
}

int GRID_Selected()
{
    return SelectedCell;
}

void GRID_FocusChanged(int code)
{
    if (code == GRID_FOCUS_GOT)
        GridHasFocus = true;
    else if (code == GRID_FOCUS_LOST)
        GridHasFocus = false;
}

QString GRID_FileNameOf(const QString& path)
{
    return rt::paths::fileNameOf(path);
}

QString GRID_CellDescription(int filePosition, int fileCount, const QString& detail)
{
    const QString place =
        QCoreApplication::translate("Grid", "icon %1 of %2").arg(count(filePosition + 1), count(fileCount));
    return detail.isEmpty() ? place : place + ", " + detail;
}

QString GRID_PageDescription(int page, int pages, int firstPosition, int lastPosition, int fileCount)
{
    const QString icons = firstPosition == lastPosition
                              ? QCoreApplication::translate("Grid", "icon %1").arg(count(firstPosition + 1))
                              : QCoreApplication::translate("Grid", "icons %1 to %2")
                                    .arg(count(firstPosition + 1), count(lastPosition + 1));
    return QCoreApplication::translate("Grid", "page %1 of %2, %3 of %4")
        .arg(count(page), count(pages), icons, count(fileCount));
}

QString GRID_GoodCellTip(const QString& name, const rt::Picture& picture)
{
    const QString frames = GRID_FramesText(picture);
    const QString shown = rt::shownName(name);
    return frames.isEmpty() ? shown : shown + '\n' + frames;
}

QString GRID_FramesText(const rt::Picture& picture)
{
    return GRID_FramesText(picture.frames());
}

QString GRID_FramesText(const QList<rt::ico::FrameInfo>& frames)
{
    return rt::ico::describeFrames(frames, true);
}

QString GRID_BadCellTip(const QString& name, const QString& reason)
{
    const QString shown = rt::shownName(name);
    return reason.isEmpty() ? shown : shown + '\n' + reason;
}

void GRID_DrawFrame(int cell, int colorIndex)
{
    drawFrame(cell, rt::QBColor(colorIndex));
}
