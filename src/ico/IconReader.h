#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// The program's own .ico reader. It parses the icon directory, ranks the valid frames by
// the most detail for the target size (the exact size, else the nearest larger, else the
// largest smaller), and decodes only the best one, falling back to the next when it turns
// out damaged: 1, 4, 8, 16, 24 and 32-bit bitmap frames (BITFIELDS too) with their masks, and
// PNG frames: 8-bit RGB and RGBA ones inflated with libdeflate and unfiltered here, any
// other kind through Qt's PNG decoder. Like the platform's picture loader it goes by
// content: a cursor, or a whole PNG or BMP image under an .ico name, shows too. Everything
// it cannot show is a failure with a reason, never a crash or a hang.
namespace rt::ico {

// One frame of a file as the reader saw it. For a whole PNG or BMP image the file is its
// one frame.
struct FrameInfo {
    int width = 0;        // the frame's own header's size where it could be read, else the
    int height = 0;       // directory's (whose byte 0 stands for 256)
    int depth = 0;        // bits per pixel; 0 when nothing says
    bool png = false;     // PNG-compressed
    bool bitmap = false;  // a bitmap (DIB); neither flag is set when its header was unreadable
    bool chosen = false;  // the frame the picture was drawn from
    QString problem;      // why this frame cannot be shown; empty when nothing is known
                          // against it (frames ranked below the chosen one are not decoded)
};

struct Decoded {
    QImage image;   // ARGB32_Premultiplied, round(cellSize * dpr) pixels square, dpr set
                    // (readIconFrame: the frame at its own size)
    QString error;  // why the file cannot be shown; empty on success
    QList<FrameInfo> frames;  // every frame of the file in directory order, also on failure
    // contentFingerprint() of the bytes read, when asked for and the file was read whole
    // with one read (up to WholeFileBytes), success or not; else 0.
    quint64 content = 0;
    explicit operator bool() const { return error.isEmpty(); }
};

// Limits that a real icon never reaches; anything beyond them is refused before allocating.
inline constexpr int MaxFrames = 256;
inline constexpr int MaxFrameSide = 1024;
inline constexpr qint64 MaxFrameBytes = 8 * 1024 * 1024;
inline constexpr int MaxCellPixels = 4096;
// Files up to this size are read whole with one read; larger ones by the ranges needed.
inline constexpr qint64 WholeFileBytes = 64 * 1024;

// The picture for a square cell of `cellSize` logical pixels at device pixel ratio `dpr`.
// Opens regular files only (a FIFO or device named x.ico is refused without being opened)
// and reads a small file whole, a large one by its header, directory, frame headers and
// the frame it draws. `path` is the file's name as the file system has it, in bytes.
//
// `listedRegular`: the directory's listing said the name is a regular file (not a link).
// Such a file is opened without a look first and read with one read at its start; only a
// read that fills the whole-file buffer asks for its size. What took the name's place since
// cannot block or be read: the open neither follows a link nor waits (a FIFO or device
// opens at once, a socket not at all), a FIFO refuses a read at an offset, so its data
// stays in it, and then, as for a read that fills the buffer, the file is looked at before
// anything is taken from it; only someone allowed to make device nodes could put a
// device there. The answers are the same as without the hint.
//
// `fingerprint`: Decoded::content is filled in (the bytes' CRC-32 costs about a tenth of a
// small icon's read, so only reads that may have to be compared again ask for it).
Decoded readIconFile(const QByteArray& path, int cellSize = 32, qreal dpr = 1.0, bool listedRegular = false,
                     bool fingerprint = false);

// The same, with `remote` for a listed regular file on a network or FUSE volume, where every
// call waits for its server: the size is the one the open itself brought (no call of its
// own), and a small file is read with one request that bypasses the page cache (a cached
// read would ask for the file's attributes again whenever it asks past their size, and
// would queue behind the volume's few read-aheads in flight). A volume that refuses such
// reads is read the usual way. `closeFile`, when set, is given the file to close once its
// bytes are in, so that a close that waits for the server does not hold up the picture.
struct ReadHow {
    bool listedRegular = false;
    bool fingerprint = false;
    bool remote = false;
    void (*closeFile)(int fd) = nullptr;
};
Decoded readIconFile(const QByteArray& path, int cellSize, qreal dpr, const ReadHow& how);

// A fingerprint of a small file's bytes (their CRC-32 and their count), never 0: two reads
// that give the same fingerprint almost surely read the same bytes.
quint64 contentFingerprint(const uchar* data, qsizetype size);
// The fingerprint of the file `path` names now, read the same careful way as a picture (a
// FIFO, device or link is not read); 0 when it is not a regular file of at most
// WholeFileBytes that could be read.
quint64 fileFingerprint(const QByteArray& path);

// Gives the pages of every thread's whole-file buffer back to the system, but for those of
// reads under way; a thread's next read takes them again. For when the pages stop coming.
void releaseReadBuffers();

// The same for icon bytes in memory; needs no QGuiApplication.
Decoded decodeIcon(const uchar* data, qsizetype size, int cellSize = 32, qreal dpr = 1.0);

// The frame with the most detail for a picture of `size` pixels, by the same ranking, as
// the file holds it: ARGB32_Premultiplied at the frame's own size, neither placed in a cell
// nor scaled. For thumbnails, which are never enlarged. `size` is 1 .. MaxCellPixels.
Decoded readIconFrame(const QByteArray& path, int size);
Decoded decodeIconFrame(const uchar* data, qsizetype dataSize, int size);

// The frames in one line, in directory order: "32×32 32-bit · 16×16 8-bit · 256×256 PNG";
// a frame that cannot be shown is followed by "(unreadable)". With `markShown` the frame
// drawn is followed by "(shown)" instead.
QString describeFrames(const QList<FrameInfo>& frames, bool markShown = false);

} // namespace rt::ico
