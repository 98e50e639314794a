/*
 * Holds the files of one directory that match a pattern, as ordered names. Setting the pattern,
 * setting the path and refreshing each obtain a directory listing and hand it to take(), which
 * filters it and replaces the names. Only a change of path is announced, and only after the new
 * names are in place.
 */
#include "platform/controls/FileList.h"

#include "platform/files/DirectoryReader.h"
#include "platform/files/Directories.h"
#include "platform/files/FileNames.h"
#include "platform/base/Error.h"
#include "platform/pictures/PageLoad.h"

#include <cerrno>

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
    // With no path yet, the pattern just waits for the first listing. Later only the filter has
    // changed, so a shared listing will do.
    if (!path_.isEmpty())
        read(false);
}

void FileList::setPath(const QString& path)
{
    const QString target = cleanDirPath(path);
    requireListableDir(target);
    if (target == path_)
        return;
    // The directory list has usually just read this directory: its listing serves here too.
    std::shared_ptr<const DirListing> listing = sharedListing(target, false);
    if (listing->error == ETIMEDOUT)
        throw Error(notAnsweringReason(target));
    // Reached only once the checks above have passed: a failed call leaves the old path with its
    // old names.
    path_ = target;
    take(std::move(listing));
    if (onPathChange)
        onPathChange();
}

void FileList::refresh()
{
    read(true);
}

QString FileList::list(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size())
        throw std::out_of_range("FileList::list");
    // Names are kept as bytes and become text on each call. With three names, 0 to 2 are valid; -1
    // and 3 throw.
    return nameFromBytes(names_.bytes(static_cast<std::size_t>(index)));
}

bool FileList::listedAsRegular(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= names_.size())
        return false;
    return names_.listedAsRegular(static_cast<std::size_t>(index));
}

void FileList::read(bool fresh)
{
    std::shared_ptr<const DirListing> listing = sharedListing(path_, fresh);
    // A directory that does not answer now keeps the files it had.
    if (listing->error == ETIMEDOUT && listed_)
        return;
    take(std::move(listing));
}

void FileList::take(std::shared_ptr<const DirListing> listing)
{
    // What was read for the directory's pages before may no longer hold.
    page::forgetKeptPictures();
    const NamePattern pattern(pattern_);
    // Bound to the listing itself, because the filter below still needs it after the pointer has
    // been moved away.
    const DirListing& l = *listing;
    names_ = OrderedNames(std::move(listing), [&](const DirEntry& e) {
        const std::string_view name = l.bytesOf(e);
        return !e.isDir && !isHiddenName(name) && pattern.matches(name);
    }, SortedAtOnce);
    listed_ = true;
}

} // namespace rt
