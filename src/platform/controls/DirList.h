#pragma once
#include "platform/forms/Control.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QListWidget;

namespace rt {

class DirListWidget;
struct DirListing;

// The directory tree of a drive: the open ancestors of the path down to it, indented, then
// its subdirectories (entries that are directories after following links; hidden ones left
// out; names that are not valid UTF-8 kept, shown with replacement characters). Indexes follow the classic scheme: -1 is the path itself, -2 its
// parent and so on up to the root; 0 .. listCount() - 1 are the subdirectories.
class DirList : public Control {
public:
    DirList(Canvas* container, QString name);
    ~DirList() override;
    QString path() const { return path_; }
    // Points the list at a directory, or at a drive (a drive text or a volume root shows
    // that volume's last-used directory). Throws rt::Error when it cannot be read.
    void setPath(const QString& path);
    int listCount() const { return static_cast<int>(subdirs_.size()); }
    int listIndex() const;
    void setListIndex(int index);
    QString list(int index) const;
    // Reads the subdirectories again; the highlighted entry stays on the same name, or on
    // the nearest one when that has gone. Raises nothing.
    void refresh();
    QWidget* widget() const override;
    QListWidget* listWidget() const;
    // Where the entry in row `row` of the list widget begins: its indent, in pixels.
    int entryIndentPx(int row) const;
    std::function<void()> onChange;
    // Called with the directory about to be read and entered, just before it is read.
    std::function<void(const QString& dir)> onEntering;

private:
    void fill(const std::shared_ptr<const DirListing>& listing);
    void fillFrom(const std::shared_ptr<const DirListing>& listing, QStringList subdirs, bool reveal = true);
    static QStringList subdirsIn(const DirListing& listing);
    void activate(int row);
    int rowOf(int index) const;
    int indexOfRow(int row) const;
    DirListWidget* list_;
    QString path_;
    QStringList ancestors_;  // root first, path last
    // The listing shown, only to know it again: a large one is not kept for its few
    // subdirectories.
    std::weak_ptr<const DirListing> listing_;
    QStringList subdirs_;  // their names, in list order
};

} // namespace rt
