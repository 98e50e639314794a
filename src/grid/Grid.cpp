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

std::vector<QString> fileNamesOf(const PageFiles& entries)
{
    std::vector<QString> names;
    names.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        names.push_back(entries.fileName(i));
    return names;
}

// Which files the directory's listing says are regular ones, where the file list is the
// one the entries come from.
std::vector<bool> listedRegularOf(const PageFiles& entries)
{
    std::vector<bool> regular(entries.size(), false);
    for (size_t i = 0; i < entries.size(); ++i)
        regular[i] = entries.listedAsRegular(i, Surface.FileList);
    return regular;
}

// What a cell's tip, name and description are made of, from its last load, besides its
// picture: its file (what dragging it carries), its place among the directory's icons then,
// and why its file could not be shown. The texts are made when asked for, from these.
struct CellFacts {
    struct Place {
        int position = -1;  // none: never loaded, no file, no texts
        int fileCount = 0;
        quint64 page = 0;  // the load whose files hold the cell's (its index in them); 0: none
    };
    std::vector<Place> places;     // by cell
    QHash<int, QString> failures;  // by cell, of the cells whose file could not be shown
    std::vector<std::pair<quint64, PageFiles>> pages;  // the loads some cell's file is of
    QHash<int, QString> files;  // by cell, of the cells whose file is of no load kept
    quint64 lastPage = 0;

    QString fileOf(int index) const
    {
        const size_t at = static_cast<size_t>(index);
        if (at < places.size() && places[at].page != 0)
            for (const auto& [id, page] : pages)
                if (id == places[at].page)
                    return page.fileName(at);
        return files.value(index);
    }
    // A load of the cells of `page`: the cells beyond them keep their files whole, so that
    // no earlier load's list is held for them.
    quint64 beginPage(const PageFiles& page)
    {
        for (size_t at = page.size(); at < places.size(); ++at)
            if (places[at].page != 0) {
                files.insert(int(at), fileOf(int(at)));
                places[at].page = 0;
            }
        pages.emplace_back(++lastPage, page);
        return lastPage;
    }
    // The loads no cell's file is of any more are let go of.
    void dropUnused()
    {
        std::erase_if(pages, [this](const auto& p) {
            return std::none_of(places.begin(), places.end(), [&p](const Place& c) { return c.page == p.first; });
        });
    }
};
std::shared_ptr<CellFacts> Facts = std::make_shared<CellFacts>();

QString cellText(const CellFacts& facts, const rt::Image& cell, int index, rt::ImageText text)
{
    const size_t at = static_cast<size_t>(index);
    if (at >= facts.places.size() || facts.places[at].position < 0)
        return QString();
    const QString name = GRID_FileNameOf(facts.fileOf(index));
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
    Surface.IconImage->setDragSource([facts = Facts](int index) { return facts->fileOf(index); });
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

void GRID_Load(const PageFiles& entries)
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
        const std::vector<QString> paths = fileNamesOf(entries);
        rt::PageLoad page(paths, listedRegularOf(entries));
        Facts->places.resize(static_cast<size_t>(CellCount));
        const quint64 pageId = Facts->beginPage(entries);
        struct Drop {
            ~Drop() { Facts->dropUnused(); }
        } drop;
        for (int i = 0; i < n; ++i) {
            rt::Image& cell = (*Surface.IconImage)[i];
            const CellPos pos = GRID_CellPos(i);
            const QString& file = paths[static_cast<size_t>(i)];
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
            cell.setPicture(failed ? Surface.LoadErrorIconImage->picture() : picture);
            Facts->places[static_cast<size_t>(i)] = {entries.position(static_cast<size_t>(i)), files, pageId};
            Facts->files.remove(i);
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

// ---- a page's files -------------------------------------------------------------------

PageFiles::PageFiles(const rt::FileList& list, int first, int count)
    : dir_(rt::paths::withSeparator(list.path())), names_(list.names()), first_(first), count_(count)
{
}

PageFiles::PageFiles(std::vector<IconEntry> entries) : whole_(std::move(entries)) {}

QString PageFiles::fileName(size_t i) const
{
    if (!whole_.empty())
        return whole_[i].FileName;
    return dir_ + rt::nameFromBytes(names_.bytes(static_cast<size_t>(first_) + i));
}

bool PageFiles::listedAsRegular(size_t i, const rt::FileList* list) const
{
    if (whole_.empty())
        return names_.listedAsRegular(static_cast<size_t>(first_) + i);
    if (!list)
        return false;
    const int at = whole_[i].FilePosition;
    return at >= 0 && at < list->listCount() && list->listedAsRegular(at)
        && whole_[i].FileName == rt::paths::join(list->path(), list->list(at));
}
