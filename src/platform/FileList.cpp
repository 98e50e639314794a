/*
 * A control hidden from the start that holds a directory's matching file names, reread when path
 * or pattern is set or on refresh; only a new path fires onPathChange.
 */
#include "platform/FileList.h"

#include "platform/Directories.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>

namespace rt {

FileList::FileList(Canvas* container, QString name) : Control(container, std::move(name))
{
    setVisible(false);
}

void FileList::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    // Without a path yet, the pattern is just stored for the first read.
    if (!path_.isEmpty())
        read();
}

void FileList::setPath(const QString& path)
{
    const QString target = cleanDirPath(path);
    // Listing names takes read permission, reaching the files takes execute.
    const QFileInfo info(target);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        throw Error(QStringLiteral("Path not found: ") + target);
    if (target == path_)
        return;
    path_ = target;
    read();
    if (onPathChange)
        onPathChange();
}

void FileList::refresh()
{
    read();
}

void FileList::read()
{
    QDir dir(path_);
    // "*.ico;*.png" becomes two filters, and a file matching either is kept.
    dir.setNameFilters(pattern_.split(';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    files_ = dir.entryList();
}

} // namespace rt
