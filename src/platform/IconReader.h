#pragma once
#include <QImage>
#include <QString>

// The program's own .ico reader. It parses the icon directory, chooses the one frame that
// best fits a square cell at the screen's pixel size and decodes only that frame: 1, 4, 8,
// 24 and 32-bit bitmap frames with their masks, and PNG-compressed frames through Qt's PNG
// decoder. Everything it cannot show is a failure with a reason, never a crash or a hang.
namespace rt::ico {

struct Decoded {
    QImage image;   // ARGB32_Premultiplied, round(cellSize * dpr) pixels square, dpr set
    QString error;  // why the file cannot be shown; empty on success
    explicit operator bool() const { return error.isEmpty(); }
};

// Limits that a real icon never reaches; anything beyond them is refused before allocating.
inline constexpr int MaxFrames = 256;
inline constexpr int MaxFrameSide = 1024;
inline constexpr qint64 MaxFrameBytes = 8 * 1024 * 1024;
inline constexpr int MaxCellPixels = 4096;

// The picture for a square cell of `cellSize` logical pixels at device pixel ratio `dpr`.
// Opens regular files only (a FIFO or device named x.ico is refused without being opened)
// and reads just the header, the directory and the chosen frame.
Decoded readIconFile(const QString& path, int cellSize = 32, qreal dpr = 1.0);

// The same for icon bytes in memory; needs no QGuiApplication.
Decoded decodeIcon(const uchar* data, qsizetype size, int cellSize = 32, qreal dpr = 1.0);

} // namespace rt::ico
