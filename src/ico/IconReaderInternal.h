#pragma once
#include "ico/IconReader.h"

#include <QImage>
#include <QList>
#include <QString>

#include <algorithm>
#include <compare>
#include <cstring>
#include <memory>
#include <vector>

// What the parts of the icon reader share: the byte source, a frame's directory entry and
// header, and the steps from one to the picture. Only the reader's own files include this.
namespace rt::ico::detail {

inline constexpr qint64 HeaderBytes = 6;
inline constexpr qint64 EntryBytes = 16;
inline constexpr qint64 BmpFileHeaderBytes = 14;  // "BM", file size, reserved, pixel offset
inline constexpr qint64 BitmapHeaderBytes = 40;  // BITMAPINFOHEADER
inline constexpr qint64 LargestBitmapHeader = 124;  // BITMAPV5HEADER
inline constexpr qint64 PngHeadBytes = 8 + 8 + 13 + 4;  // signature, IHDR chunk with its CRC
inline constexpr qint64 HeadBytes = BitmapHeaderBytes;  // what is read of every frame to rank it
inline constexpr qint64 SniffBytes = 256;  // what is looked at to name a file that is no icon
inline constexpr uchar PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
inline constexpr quint32 BiRgb = 0;
inline constexpr quint32 BiBitfields = 3;
static_assert(HeadBytes >= PngHeadBytes);

inline quint16 le16(const uchar* p) { return quint16(p[0] | (p[1] << 8)); }
inline quint32 le32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
inline qint32 les32(const uchar* p) { return static_cast<qint32>(le32(p)); }
inline quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
inline bool isPng(const uchar* p, qint64 n) { return n >= 8 && std::memcmp(p, PngSignature, 8) == 0; }

// ---- the bytes (IconSource.cpp) ----------------------------------------------------------

// Where the bytes come from. read() returns exactly `len` bytes at `off`, or null with the
// reason; the pointer is valid until the next read().
class Source {
public:
    explicit Source(qint64 size) : size_(size) {}
    virtual ~Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    qint64 size() const { return size_; }
    virtual const uchar* read(qint64 off, qint64 len, QString& err) = 0;
    // A hint that reads inside [off, off + len) follow; a source may fetch the range at once.
    virtual void prefetch(qint64 /*off*/, qint64 /*len*/) {}

protected:
    bool outside(qint64 off, qint64 len) const
    {
        return off < 0 || len < 0 || off > size_ || len > size_ - off;
    }

private:
    qint64 size_;
};

class MemorySource final : public Source {
public:
    MemorySource(const uchar* data, qint64 size) : Source(size), data_(data) {}
    const uchar* read(qint64 off, qint64 len, QString& err) override;

private:
    const uchar* data_;
};

// This thread's whole-file buffer held for a read (uses may nest): releaseReadBuffers()
// leaves it alone meanwhile. Every use of FileSource::wholeFileBuffer() is inside one.
class BufferInUse {
public:
    BufferInUse();
    ~BufferInUse();
    BufferInUse(const BufferInUse&) = delete;
    BufferInUse& operator=(const BufferInUse&) = delete;
};

// An open regular file, closed with the source. A small one is read whole at once (one
// system call instead of a handful) into a buffer each thread keeps, so that its load
// allocates and clears nothing; a large one by exact ranges, the last of which is kept for
// the reads inside it.
class FileSource final : public Source {
public:
    FileSource(int fd, qint64 size);
    // The first `held` bytes (all of a small file) were read already into wholeFileBuffer().
    // An `fd` of -1: the file is closed already, and `held` is all of it.
    FileSource(int fd, qint64 size, qint64 held);
    // This thread's buffer of WholeFileBytes, which a small file is read into.
    static uchar* wholeFileBuffer();
    ~FileSource() override;
    const QString& error() const { return error_; }

    const uchar* read(qint64 off, qint64 len, QString& err) override;
    void prefetch(qint64 off, qint64 len) override;

private:
    bool holds(qint64 off, qint64 len) const { return off >= at_ && off + len <= at_ + held_; }
    bool fetch(qint64 off, qint64 len);

    int fd_;
    uchar* data_ = nullptr;
    std::unique_ptr<uchar[]> own_;
    qint64 ownCapacity_ = 0;
    qint64 at_ = 0;
    qint64 held_ = 0;
    QString error_;
};

// ---- the frames (IconDirectory.cpp) ------------------------------------------------------

// What a frame's bytes are.
enum class Kind {
    IconBitmap,  // a DIB with colour rows, then AND-mask rows; its height counts both
    Png,         // a PNG stream
    BmpFile,     // a whole BMP file under an icon's name: file header, DIB, no mask
};

struct Entry {
    int number = 0;  // 1-based, as reasons name it; 0 for a whole image file
    // The directory's word on the frame; 0 where there is no directory.
    int listedWidth = 0;
    int listedHeight = 0;
    int listedDepth = 0;
    qint64 offset = 0;
    qint64 bytes = 0;
    QString problem;  // set once the frame is known to be unusable
    // From the frame's own header.
    Kind kind = Kind::IconBitmap;
    int width = 0;
    int height = 0;
    int depth = 0;
    int extent() const { return std::max(width, height); }
};

// Where a frame stands for a picture of `target` device pixels; lower is better. The frame
// with the most detail: the exact size; then the nearest larger frame, scaled down; then the
// largest smaller one, scaled up. Within a size more colours come first, a square frame
// before one that is not, and then the directory's order. The cell at every pixel ratio and
// a thumbnail of any size go by this one rule.
struct Rank {
    int group;
    int size;
    int colours;
    int shape;
    int order;
    auto operator<=>(const Rank&) const = default;
};

// A reason about one frame: "frame 3: …", or "PNG image: …" for a whole image file.
QString frameReason(const Entry& e, const QString& what);

// The frames a file holds: the entries of an icon or cursor directory, or a whole PNG or
// BMP image as its one frame. Returns the reason when the file is none of these.
// `bmpPixelsAt` is where a BMP file's pixels start, counted from its bitmap header.
QString listFrames(Source& src, std::vector<Entry>& entries, qint64& bmpPixelsAt);

// The heads of the frames usually lie close together; fetch them with one read.
void prefetchHeads(Source& src, const std::vector<Entry>& entries);

// Reads a frame's header: its kind, size and depth. A frame whose header already rules it
// out gets its problem.
void readHead(Source& src, Entry& e);

Rank rankOf(const Entry& e, int index, int target);

// The frames as the public inventory says them; `chosen` is the index drawn from, or -1.
QList<FrameInfo> inventory(const std::vector<Entry>& entries, int chosen);

// ---- decoding one frame (IconPng.cpp, IconBitmap.cpp) ------------------------------------

// Each returns the reason the frame cannot be shown, or empty with the frame in `out`.
QString decodePng(Source& src, const Entry& e, QImage& out);
// A DIB: a bitmap frame of an icon (colour rows, then its AND mask) or a BMP file's bitmap.
// readHead has checked the header's size, dimensions and kind.
QString decodeBitmap(Source& src, const Entry& e, qint64 bmpPixelsAt, QImage& out);

// ---- the cell (IconCell.cpp) -------------------------------------------------------------

// The cell picture, filled by the frame's long side and centred on a transparent square:
// enlarged crisply when a whole factor fits exactly, smoothly scaled otherwise. Null when
// out of memory.
QImage placeInCell(const QImage& frame, int target);

// ---- a file that is no icon (IconSniff.cpp) ----------------------------------------------

// The reason for a file that is no icon: what it is when recognisable, else `otherwise`.
QString notAnIcon(Source& src, const QString& otherwise);

} // namespace rt::ico::detail
