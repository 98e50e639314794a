#include "app/IconInfo.h"

#include "grid/Grid.h"
#include "ico/IconReader.h"
#include "platform/files/FileNames.h"

#include <QDir>

IconInfo APP_IconInfo(const QStringList& files, const QString& currentDir)
{
    IconInfo info;
    for (const QString& file : files) {
        // The picture a cell would show at the usual density; the reader names the frames.
        const rt::ico::Decoded d = rt::ico::readIconFile(rt::nameToBytes(QDir(currentDir).absoluteFilePath(file)), 32, 1.0);
        if (d) {
            info.text += file + QStringLiteral(": good: ") + GRID_FramesText(d.frames) + '\n';
        } else {
            info.text += file + QStringLiteral(": bad: ") + d.error + '\n';
            info.status = 1;
        }
    }
    return info;
}
