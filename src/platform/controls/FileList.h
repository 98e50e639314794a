#pragma once
#include "platform/files/DirectoryReader.h"
#include "platform/forms/Control.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

// The entries of a directory that match a pattern ("*.ico", without regard to letter
// case) and are not directories after following links: regular files, links to them, and
// also FIFOs, sockets, devices and dangling links, which then fail to load as pictures
// instead of vanishing. Sorted by name without regard to letter case; hidden (dot) names
// left out. Names that are not valid UTF-8 are kept (see FileNames.h).
class FileList : public Control {
public:
    FileList(Canvas* container, QString name);
    ~FileList() override;
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);
    QString path() const { return path_; }
    // Throws rt::Error when the directory cannot be read, or its volume does not answer.
    void setPath(const QString& path);
    int listCount() const { return static_cast<int>(names_.size()); }
    // The first names in order are known as soon as the directory is read, enough for a
    // page of any screen; the others are sorted on a worker meanwhile, and the first of
    // them asked for waits for that sort if it has not ended yet.
    static constexpr std::size_t SortedAtOnce = 8192;
    QString list(int index) const;
    // Whether the directory's listing said that entry is a regular file (not a link).
    bool listedAsRegular(int index) const;
    // The names as they are now, shared: what a holder keeps stays as it is when the list
    // reads its directory again.
    const OrderedNames& names() const { return names_; }
    // Reads the directory again; one that does not answer now keeps its files.
    void refresh();
    bool takesFocus() const override { return false; }
    std::function<void()> onPathChange;

private:
    void read(bool fresh);
    void take(std::shared_ptr<const DirListing> listing);
    QString pattern_ = QStringLiteral("*.*");
    QString path_;
    bool listed_ = false;  // a listing was taken
    OrderedNames names_;
};

} // namespace rt
