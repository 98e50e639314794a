#pragma once
#include <QImage>
#include <QString>

namespace rt {

// A picture an image control shows: an icon decoded for a 32 x 32 cell.
class Picture {
public:
    Picture() = default;
    explicit Picture(QImage image) : image_(std::move(image)) {}
    bool isNull() const { return image_.isNull(); }
    const QImage& image() const { return image_; }

    // A stored icon of the program, from its embedded resources (":/icons/...").
    static Picture fromResource(const QString& resourcePath);

private:
    QImage image_;
};

// Loads the picture of an .ico file; throws rt::Error with the reason when it cannot. The
// file is read away from the user-interface thread, which repaints the windows while it
// waits (see PageLoad: a page's pictures are read ahead).
Picture LoadPicture(const QString& path);

// Cells are 32 x 32 logical pixels; pictures are decoded at the screen's pixel density.
inline constexpr int PictureCellPixels = 32;
qreal PictureScreenRatio();

} // namespace rt
