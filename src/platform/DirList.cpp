#include "platform/DirList.h"

#include "platform/DirectoryReader.h"
#include "platform/Directories.h"
#include "platform/Drives.h"
#include "platform/Error.h"
#include "platform/FileNames.h"
#include "platform/MessageBox.h"

#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace rt {

// The directory list: each entry is indented by its depth in the tree, folder icon included.
class DirListWidget : public QListWidget {
public:
    explicit DirListWidget(QWidget* parent);
    static constexpr int DepthRole = Qt::UserRole + 1;
    static constexpr int IndentPx = 8;
};

namespace {
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + index.data(DirListWidget::DepthRole).toInt() * DirListWidget::IndentPx);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += index.data(DirListWidget::DepthRole).toInt() * DirListWidget::IndentPx;
        return size;
    }
};
} // namespace

DirListWidget::DirListWidget(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
}

DirList::DirList(Canvas* container, QString name)
    : Control(container, std::move(name)), list_(new DirListWidget(widgetParentIn(container)))
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    QObject::connect(list_, &QListWidget::itemDoubleClicked,
                     [this](QListWidgetItem* item) { activate(list_->row(item)); });
    attach(list_);
}

DirList::~DirList()
{
    detach();
    delete list_;
}
QWidget* DirList::widget() const { return list_; }
QListWidget* DirList::listWidget() const { return list_; }

void DirList::setPath(const QString& path)
{
    QString target = path;
    if (drives::isDriveText(path)) {
        // A volume unmounted since the drive list was read cannot be read.
        if (!drives::isMounted(path))
            throw Error(QStringLiteral("Drive cannot be read: ") + path);
        target = drives::lastDirOn(path);
    }
    target = cleanDirPath(target);
    // The reasons are worded for the user: the main window shows them as they are.
    requireListableDir(target);
    if (target == path_)
        return;
    path_ = target;
    fill();
    if (onChange)
        onChange();
}

namespace {
// The parent of a clean absolute path; "/" is its own.
QString parentOf(const QString& p)
{
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : p.first(slash);
}
QString lastNameOf(const QString& p)
{
    return p == u"/" ? p : p.sliced(p.lastIndexOf(u'/') + 1);
}
} // namespace

void DirList::fill()
{
    ancestors_.clear();
    for (QString p = path_;; p = parentOf(p)) {
        ancestors_.prepend(p);
        if (p == u"/")
            break;
    }
    // Read afresh: this is the first list of a directory change; the file list shares it.
    listing_ = SharedListing(path_, true);
    const DirListing& l = *listing_;
    subdirs_ = SortedByName(l, [&](const DirEntry& e) { return e.isDir && !IsHiddenName(l.bytesOf(e)); });

    list_->clear();
    const QIcon open = list_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, const QString& text, int depth) {
        auto* item = new QListWidgetItem(icon, ShownText(text));
        item->setData(DirListWidget::DepthRole, depth);
        list_->addItem(item);
    };
    for (int i = 0; i < ancestors_.size(); ++i)
        add(open, lastNameOf(ancestors_[i]), i);
    for (std::uint32_t s : subdirs_)
        add(closed, l.nameOf(l.entries[s]), static_cast<int>(ancestors_.size()));
    list_->setCurrentRow(rowOf(-1));
}

int DirList::rowOf(int index) const
{
    return static_cast<int>(ancestors_.size()) + index;
}

int DirList::indexOfRow(int row) const
{
    return row - static_cast<int>(ancestors_.size());
}

int DirList::listIndex() const
{
    return indexOfRow(list_->currentRow());
}

void DirList::setListIndex(int index)
{
    list_->setCurrentRow(rowOf(index));
}

QString DirList::list(int index) const
{
    const int row = rowOf(index);
    if (index < 0 && row >= 0)
        return ancestors_.at(row);
    if (index >= 0 && index < listCount()) {
        const QString name = listing_->nameOf(listing_->entries.at(subdirs_.at(static_cast<size_t>(index))));
        return path_.endsWith('/') ? path_ + name : path_ + '/' + name;
    }
    return QString();
}

void DirList::activate(int row)
{
    // A double click opens the entry as assigning its path would; a directory that has
    // gone or cannot be entered is reported and the list stays as it is.
    const QString target = list(indexOfRow(row));
    try {
        setPath(target);
    } catch (const Error& e) {
        MsgBox(e.reason(), mb::Critical, QStringLiteral("Error"));
    }
}

} // namespace rt
