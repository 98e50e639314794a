#include "ico/IconReaderInternal.h"

#include <cmath>

// The decoded frame placed in its square cell.
namespace rt::ico::detail {
namespace {

// Copies `from` into `to` with its top-left corner at (x, y); both premultiplied ARGB32.
void blit(const QImage& from, QImage& to, int x, int y)
{
    for (int row = 0; row < from.height(); ++row)
        std::memcpy(to.scanLine(y + row) + x * 4, from.constScanLine(row), size_t(from.width()) * 4);
}

} // namespace

QImage placeInCell(const QImage& frame, int target)
{
    if (frame.width() == target && frame.height() == target)
        return frame;
    QImage cell(target, target, QImage::Format_ARGB32_Premultiplied);
    if (cell.isNull())
        return cell;
    cell.fill(0u);
    const int w = frame.width();
    const int h = frame.height();
    const int extent = std::max(w, h);
    if (extent == target) {
        blit(frame, cell, (target - w) / 2, (target - h) / 2);
        return cell;
    }
    if (extent < target && target % extent == 0) {
        const int k = target / extent;
        const int left = (target - w * k) / 2;
        const int top = (target - h * k) / 2;
        for (int y = 0; y < h * k; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(frame.constScanLine(y / k));
            auto* dst = reinterpret_cast<QRgb*>(cell.scanLine(top + y)) + left;
            for (int x = 0; x < w * k; ++x)
                dst[x] = src[x / k];
        }
        return cell;
    }
    const int sw = std::max(1, int(std::lround(double(w) * target / extent)));
    const int sh = std::max(1, int(std::lround(double(h) * target / extent)));
    QImage scaled = frame.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return QImage();
    blit(scaled, cell, (target - sw) / 2, (target - sh) / 2);
    return cell;
}

} // namespace rt::ico::detail
