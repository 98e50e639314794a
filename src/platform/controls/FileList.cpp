#include "platform/controls/FileList.h"

#include "platform/files/DirectoryReader.h"
#include "platform/files/Directories.h"

#include <stdexcept>

namespace rt {

FileList::FileList(Canvas* container, QString name) : Control(container, std::move(name))
{
    setVisible(false);
}

FileList::~FileList() = default;

void FileList::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    if (!path_.isEmpty())
        read(false);
}

void FileList::setPath(const QString& path)
{
    const QString target = cleanDirPath(path);
    requireListableDir(target);
    if (target == path_)
        return;
    path_ = target;
    // The directory list has usually just read this directory: its listing serves here too.
    read(false);
    if (onPathChange)
        onPathChange();
}

void FileList::refresh()
{
    read(true);
}

QString FileList::list(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= order_.size())
        throw std::out_of_range("FileList::list");
    return listing_->nameOf(listing_->entries.at(order_.at(static_cast<std::size_t>(index))));
}

bool FileList::listedAsRegular(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= order_.size())
        return false;
    return listing_->entries.at(order_.at(static_cast<std::size_t>(index))).isRegular;
}

void FileList::read(bool fresh)
{
    listing_ = sharedListing(path_, fresh);
    const NamePattern pattern(pattern_);
    const DirListing& l = *listing_;
    order_ = NameOrder(listing_, [&](const DirEntry& e) {
        const std::string_view name = l.bytesOf(e);
        return !e.isDir && !isHiddenName(name) && pattern.matches(name);
    }, SortedAtOnce);
}

} // namespace rt
