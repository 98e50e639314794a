/*
 * Builds pictures for a cell from two sources: embedded resource bytes, decoded at once on the
 * calling thread, and files, whose decoded result comes from page::decoded. A resource that fails
 * gives a null Picture, while a file that fails throws.
 */
#include "platform/pictures/Picture.h"

#include "platform/base/Error.h"
#include "ico/IconReader.h"
#include "platform/pictures/PageLoad.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace rt {
qreal pictureScreenRatio()
{
    // Without a primary screen the ratio is 1.0, so decoding still has a density to work with.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

Picture Picture::fromResource(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return Picture();
    const QByteArray bytes = file.readAll();
    rt::ico::Decoded d = rt::ico::decodeIcon(reinterpret_cast<const uchar*>(bytes.constData()),
                                             bytes.size(), PictureCellPixels, pictureScreenRatio());
    return d ? Picture(std::move(d.image)) : Picture();
}

Picture LoadPicture(const QString& path)
{
    ErrorKind failure = ErrorKind::Failed;
    rt::ico::Decoded d = page::decoded(path, &failure);
    if (!d)
        throw Error(d.error, failure);
    return Picture(std::move(d.image), std::move(d.frames), d.content);
}

} // namespace rt
