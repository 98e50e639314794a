// mkpng: scales an icon to a square PNG of the icon theme's sizes.
//
//   mkpng IN.ico SIZE OUT.png
//
// Pixel art keeps its crisp edges only under whole-number factors: SIZE = source * up / down
// with the smallest such factors. The picture is first blown up `up` times by repeating
// pixels, then shrunk `down` times by averaging each down x down block (with its alpha), so
// 64, 128 and 256 from a 32-pixel icon are exact copies of its pixels, and 16, 24 and 48
// average whole pixels instead of blending neighbours at fractional positions.
// Exit status 1 with a message on failure; no output file is left behind then.

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <numeric>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "mkpng: %s\n", qPrintable(message));
    return 1;
}

// Each down x down block of `image` averaged into one pixel, in premultiplied colour so
// that transparent pixels do not darken the edges.
QImage shrink(const QImage& image, int down)
{
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(src.width() / down, src.height() / down, QImage::Format_ARGB32_Premultiplied);
    const int area = down * down;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < down; ++dy) {
                const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y * down + dy));
                for (int dx = 0; dx < down; ++dx) {
                    const QRgb p = line[x * down + dx];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                }
            }
            const auto mean = [area](int sum) { return (sum + area / 2) / area; };
            out.setPixel(x, y, qRgba(mean(r), mean(g), mean(b), mean(a)));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail(QStringLiteral("usage: mkpng IN.ico SIZE OUT.png"));
    const QString in = QString::fromLocal8Bit(argv[1]);
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&ok);
    const QString out = QString::fromLocal8Bit(argv[3]);
    // Whatever happens below, an old output must not outlive a failed run.
    QFile::remove(out);
    if (!ok || size < 1 || size > 1024)
        return fail(QStringLiteral("%1: not a size from 1 to 1024").arg(QString::fromLocal8Bit(argv[2])));

    QImageReader reader(in);
    QImage icon = reader.read();
    if (icon.isNull())
        return fail(QStringLiteral("%1: %2").arg(in, reader.errorString()));
    if (icon.width() != icon.height())
        return fail(QStringLiteral("%1: the icon is not square").arg(in));

    const int gcd = std::gcd(size, icon.width());
    const int up = size / gcd;
    const int down = icon.width() / gcd;
    if (up > 64)
        return fail(QStringLiteral("%1 cannot be made from %2 pixels by small whole-number factors")
                        .arg(size).arg(icon.width()));
    QImage scaled = icon.convertToFormat(QImage::Format_ARGB32)
                        .scaled(icon.width() * up, icon.height() * up, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (down > 1)
        scaled = shrink(scaled, down);

    // Written beside the target and renamed, so that the target is whole or absent.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || !scaled.convertToFormat(QImage::Format_ARGB32).save(&file, "PNG")
        || !file.commit())
        return fail(QStringLiteral("%1: cannot write the PNG").arg(out));
    return 0;
}
