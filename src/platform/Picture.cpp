/*
 * Turns icon data into a Picture, from an embedded resource or from a file. Both routes decode for
 * the same cell size and screen ratio but fail differently: a resource that cannot be opened or
 * decoded gives a null Picture, while a file throws Error with the decoder's reason.
 */
#include "platform/Picture.h"

#include "platform/Error.h"
#include "platform/IconReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace rt {
namespace {
// Cells are 32 x 32 logical pixels; pictures are decoded at the screen's pixel density.
constexpr int CellPixels = 32;

qreal screenRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the ratio is 1.0, so decoding still has a usable density.
    return screen ? screen->devicePixelRatio() : 1.0;
}
} // namespace

Picture Picture::fromResource(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return Picture();
    const QByteArray bytes = file.readAll();
    rt::ico::Decoded d = rt::ico::decodeIcon(reinterpret_cast<const uchar*>(bytes.constData()),
                                             bytes.size(), CellPixels, screenRatio());
    return d ? Picture(std::move(d.image)) : Picture();
}

Picture LoadPicture(const QString& path)
{
    rt::ico::Decoded d = rt::ico::readIconFile(path, CellPixels, screenRatio());
    if (!d)
        throw Error(d.error);
    return Picture(std::move(d.image));
}

} // namespace rt
