#pragma once
#include "ico/IconReader.h"
#include "platform/files/DirectoryReader.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <QString>
#include <vector>

namespace rt {
class FileList;
class Image;
class ImageArray;
class Label;
class Picture;
class PictureBox;
} // namespace rt

// What the engine draws on, handed over by the window that shows the grid.
struct GridSurface {
    rt::PictureBox* IconPicture = nullptr;           // the grid's area, holding the cells
    rt::ImageArray* IconImage = nullptr;             // the cells, element 0 from the layout
    const rt::Image* LoadErrorIconImage = nullptr;   // its picture stands in for a bad icon
    rt::Label* FileLabel = nullptr;                  // shows the selected cell's file name
    const rt::FileList* FileList = nullptr;          // the directory's icon files (how many)
    // Whether another program is writing the file of this name just now (it is then not
    // judged until it is still).
    std::function<bool(const QString& name)> beingWritten;
};

// One cell of the page on screen: the icon file's full path and its place in the file list.
struct IconEntry {
    QString FileName;
    int FilePosition = 0;
};

// The files of a page, in order: positions first .. first + count - 1 of a directory's file
// list as it was when the page was made (the list's names are shared, not copied), their
// paths made when asked for; or the whole paths of the entries given.
class PageFiles {
public:
    PageFiles() = default;
    PageFiles(const rt::FileList& list, int first, int count);
    PageFiles(std::vector<IconEntry> entries);  // whole paths, as they are given
    size_t size() const { return whole_.empty() ? size_t(count_) : whole_.size(); }
    bool empty() const { return size() == 0; }
    // The entry's full path and its place in the file list.
    IconEntry operator[](size_t i) const { return {fileName(i), position(i)}; }
    IconEntry front() const { return (*this)[0]; }
    IconEntry back() const { return (*this)[size() - 1]; }
    QString fileName(size_t i) const;
    int position(size_t i) const { return whole_.empty() ? first_ + int(i) : whole_[i].FilePosition; }
    // Whether the list's listing said the entry is a regular file; for whole paths, whether
    // `list` holds the entry at its place and says so.
    bool listedAsRegular(size_t i, const rt::FileList* list) const;

    class const_iterator {
    public:
        const_iterator(const PageFiles* files, size_t i) : files_(files), i_(i) {}
        IconEntry operator*() const { return (*files_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const PageFiles* files_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    QString dir_;  // with its separator
    rt::OrderedNames names_;
    int first_ = 0;
    int count_ = 0;
    std::vector<IconEntry> whole_;
};

struct GridSize {
    int rows = 0;
    int columns = 0;
};

struct RowCol {
    int row = 0;
    int column = 0;
};

struct CellPos {
    float left = 0;
    float top = 0;
};

inline constexpr int CellWidth = 600;
inline constexpr int CellHeight = 600;
inline constexpr int CellMarginX = 70;
inline constexpr int CellMarginY = 70;
inline constexpr int GRID_FOCUS_GOT = 1;
inline constexpr int GRID_FOCUS_LOST = 2;

// Colours of the selection frame, as colour numbers.
inline constexpr int FrameColorFocused = 0;   // black
inline constexpr int FrameColorUnfocused = 7; // light grey
inline constexpr int FrameColorErase = 15;    // white, the grid's background

// The frame lies this far outside a cell's left and top edges and beyond its right and
// bottom edges; it is drawn this many pixels wide.
inline constexpr int FrameOffsetLeftTop = 45;
inline constexpr int FrameOffsetRightBottom = 30;
inline constexpr int FrameLineWidth = 2;

void GRID_Init(const GridSurface& surface);
GridSize GRID_Dimensions();
RowCol GRID_RowCol(int cell);
CellPos GRID_CellPos(int cell);
void GRID_Clear();
void GRID_Load(const PageFiles& entries);
// True while a page is being put into the cells.
bool GRID_Loading();
// The files of the last page that failed while still being written: not judged yet.
QStringList GRID_UnsettledFiles();
// The files of the last page that had gone by the time they were read: not bad files, and
// dropped by the next reload.
QStringList GRID_VanishedFiles();
void GRID_Select(int cell);
int GRID_Selected();
void GRID_FocusChanged(int code);
QString GRID_FileNameOf(const QString& path);

// What a screen reader says of a cell besides its file name: its place among the
// directory's icons ("icon 5 of 1,032") and what its picture holds or why it could not be
// shown; and of the page on screen.
QString GRID_CellDescription(int filePosition, int fileCount, const QString& detail);
QString GRID_PageDescription(int page, int pages, int firstPosition, int lastPosition, int fileCount);

// What a cell says when the pointer rests on it: the file name, then on a second line the
// frames the file holds ("32×32 32-bit (shown) · 16×16 8-bit") or why it cannot be shown.
QString GRID_GoodCellTip(const QString& name, const rt::Picture& picture);
QString GRID_BadCellTip(const QString& name, const QString& reason);
// The frames of a loaded picture in one line, the one drawn marked "(shown)"; empty when
// nothing is known of them.
QString GRID_FramesText(const rt::Picture& picture);
QString GRID_FramesText(const QList<rt::ico::FrameInfo>& frames);

// Draws the selection frame of `cell` in `color` (the loss of focus recolours it so).
void GRID_DrawFrame(int cell, int colorIndex);
