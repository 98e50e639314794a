#pragma once
#include "ico/IconReader.h"

#include <QImage>
#include <QList>
#include <QString>

namespace rt {

// A picture an image control shows: an icon decoded for a 32 x 32 cell.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image, QList<ico::FrameInfo> frames = {}, quint64 content = 0)
        : image_(std::move(image)), frames_(std::move(frames)), content_(content) {}
    bool isNull() const { return image_.isNull(); }
    const QImage& image() const { return image_; }

    // The frames of the file the picture was loaded from, in its directory's order, with
    // the one drawn marked `chosen`; taken from what the load read, without opening the
    // file again. Empty for a picture that was not loaded from a file.
    const QList<ico::FrameInfo>& frames() const { return frames_; }
    // The same in one line: "32×32 32-bit · 16×16 8-bit · 256×256 PNG".
    QString framesText() const { return ico::describeFrames(frames_); }
    // The fingerprint of the bytes it was read from (ico::contentFingerprint), when the file
    // was read whole; 0 when not known.
    quint64 content() const { return content_; }

    // A stored icon of the program, from its embedded resources (":/icons/...").
    static Picture fromResource(const QString& resourcePath);

private:
    QImage image_;
    QList<ico::FrameInfo> frames_;
    quint64 content_ = 0;
};

// Loads the picture of an .ico file. When it cannot, it throws rt::Error whose reason()
// is the reader's reason in words a user can be shown, such as "frame 2: lies outside the
// file (…)" or "not an icon: a GIF image". The file is read away from the user-interface
// thread, which repaints the windows while it waits (see PageLoad: a page's pictures are
// read ahead).
Picture LoadPicture(const QString& path);

// Cells are 32 x 32 logical pixels; pictures are decoded at the screen's pixel density.
inline constexpr int PictureCellPixels = 32;
qreal pictureScreenRatio();

} // namespace rt
