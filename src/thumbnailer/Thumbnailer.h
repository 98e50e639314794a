#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// `zintara-thumbnailer -s SIZE INPUT OUTPUT`: the freedesktop thumbnailer for icons and
// cursors. It writes a PNG (with alpha) of the icon's frame with the most detail for SIZE,
// by the reader's own ranking: scaled down to fit SIZE when it is larger, as it is when it
// is not (a thumbnail is never enlarged). A file it cannot show gets no output at all.
namespace thumb {

// What the command line asks for: a thumbnail, or a text to print and the status to end with.
struct CommandLine {
    bool run = false;
    int size = 0;
    QByteArray input;   // file names as bytes, as the file system has them
    QByteArray output;
    QByteArray text;    // when not run: for standard output with status 0, else standard error
    int status = 0;
};
CommandLine parseCommandLine(int argc, const char* const* argv);

// The largest thumbnail size taken; the reader's frames are at most 1024 pixels.
inline constexpr int MaxSize = 4096;

// `frame` scaled smoothly so that its long side is `size`, when it is longer; else as it is.
QImage fitInto(const QImage& frame, int size);

// Writes `picture` as a PNG to `output`, never half: a new output through a temporary file
// beside it, renamed to it at the end; an output file that a client made for it (and may
// read through its own descriptor) filled in place once the whole PNG is ready. The reason
// when it fails, leaving no file behind and an existing one empty.
QString writePng(const QImage& picture, const QByteArray& output);

// The whole program: the exit status (0 written, 1 not, 2 a wrong command line).
int run(int argc, const char* const* argv);

} // namespace thumb
