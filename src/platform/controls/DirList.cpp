#include "platform/controls/DirList.h"

#include "platform/files/DirectoryReader.h"
#include "platform/files/Directories.h"
#include "platform/files/Drives.h"
#include "platform/base/Error.h"
#include "platform/files/FileNames.h"
#include "platform/files/Paths.h"
#include "platform/services/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>

namespace rt {

// The directory list: each entry is indented by its depth in the tree, folder icon included.
// A tree too deep for the list's width is drawn with a narrower indent, so that the open
// directory's entry and its subdirectories always start in the left half of the list.
class DirListWidget : public QListWidget {
public:
    explicit DirListWidget(QWidget* parent);
    static constexpr int DepthRole = Qt::UserRole + 1;
    static constexpr int IndentPx = 8;
    void setDeepest(int depth) { deepest_ = depth; }
    int indentOf(int depth) const;
    // Scrolls so that the open directory's entry is in view with as many of its
    // subdirectories below it as fit; waits for the list to be on screen when it is not.
    void revealCurrent();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int deepest_ = 0;
    bool revealPending_ = false;
};

namespace {
// A folder icon of the directory lists, looked up once for all of them: the desktop icon
// theme's, as the style shows it, where the theme has one; else the style's own picture,
// read by Qt's PNG decoder alone (the style's way would load every image-format plug-in
// first, to ask each whether it reads PNG). "hicolor" is no desktop's choice but every
// theme's fallback, which holds programs' icons and no folders: it is not searched.
QIcon lookUpFolderIcon(QStyle::StandardPixmap which, const QString& themeName, const QString& picture)
{
    QStyle* style = QApplication::style();
    const QString theme = QIcon::themeName();
    if (QGuiApplication::desktopSettingsAware() && !theme.isEmpty() && theme != u"hicolor"
        && QIcon::hasThemeIcon(themeName))
        return style->standardIcon(which);
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + picture, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? style->standardIcon(which) : QIcon(QPixmap::fromImage(image));
}

// Never destroyed: a picture must not outlive the application object.
const QIcon& openFolderIcon()
{
    static const QIcon* icon = new QIcon(lookUpFolderIcon(QStyle::SP_DirOpenIcon, QStringLiteral("folder-open"),
                                                          QStringLiteral("diropen-16.png")));
    return *icon;
}

const QIcon& closedFolderIcon()
{
    static const QIcon* icon = new QIcon(lookUpFolderIcon(QStyle::SP_DirClosedIcon, QStringLiteral("folder"),
                                                          QStringLiteral("dirclosed-16.png")));
    return *icon;
}

class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = dynamic_cast<const DirListWidget*>(option.widget);
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + indent(view, index));
        shifted.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, shifted, index);
        // The entry that has the keyboard focus wears a dotted frame whenever the list has
        // the focus, not only after a Tab as the style would have it.
        if (view && view->hasFocus() && index == view->currentIndex()) {
            const bool selected = option.state & QStyle::State_Selected;
            painter->save();
            painter->setPen(QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(shifted.rect.adjusted(0, 0, -1, -1));
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indent(dynamic_cast<const DirListWidget*>(option.widget), index);
        return size;
    }

private:
    static int indent(const DirListWidget* view, const QModelIndex& index)
    {
        const int depth = index.data(DirListWidget::DepthRole).toInt();
        return view ? view->indentOf(depth) : depth * DirListWidget::IndentPx;
    }
};
} // namespace

DirListWidget::DirListWidget(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
}

int DirListWidget::indentOf(int depth) const
{
    const int room = viewport()->width() / 2;
    if (deepest_ * IndentPx <= room)
        return depth * IndentPx;
    return depth * room / deepest_;
}

void DirListWidget::revealCurrent()
{
    if (!isVisible()) {
        revealPending_ = true;
        return;
    }
    revealPending_ = false;
    horizontalScrollBar()->setValue(0);
    if (count() > 0)
        scrollToItem(item(count() - 1), QAbstractItemView::EnsureVisible);
    if (QListWidgetItem* open = currentItem())
        scrollToItem(open, QAbstractItemView::EnsureVisible);
}

void DirListWidget::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    if (revealPending_)
        revealCurrent();
}

void DirListWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    if (revealPending_)
        revealCurrent();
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

int DirList::entryIndentPx(int row) const
{
    const QListWidgetItem* item = list_->item(row);
    return item ? list_->indentOf(item->data(DirListWidget::DepthRole).toInt()) : 0;
}

void DirList::setPath(const QString& path)
{
    QString target = path;
    if (drives::isDriveText(path)) {
        // A volume unmounted since the drive list was read cannot be read.
        if (!drives::isMounted(path))
            throw Error(QCoreApplication::translate("Directories", "Drive cannot be read: %1").arg(shownName(path)));
        target = drives::lastDirOn(path);
    }
    target = cleanDirPath(target);
    // The reasons are worded for the user: the main window shows them as they are.
    requireListableDir(target);
    if (target == path_)
        return;
    // Read afresh before the list changes (this is the first list of a directory change;
    // the file list shares it): a directory whose listing does not come in time is not
    // entered.
    if (onEntering)
        onEntering(target);
    std::shared_ptr<const DirListing> listing = sharedListing(target, true);
    if (listing->error == ETIMEDOUT)
        throw Error(notAnsweringReason(target));
    path_ = target;
    fill(listing);
    // Still held here: the file list takes the same listing.
    if (onChange)
        onChange();
}


void DirList::fill(const std::shared_ptr<const DirListing>& listing)
{
    ancestors_.clear();
    for (QString p = path_;; p = paths::parentOf(p)) {
        ancestors_.prepend(p);
        if (p == u"/")
            break;
    }
    fillFrom(listing, subdirsIn(*listing));
}

QStringList DirList::subdirsIn(const DirListing& l)
{
    QStringList names;
    for (std::uint32_t s : sortedByName(l, [&](const DirEntry& e) { return e.isDir && !isHiddenName(l.bytesOf(e)); }))
        names << l.nameOf(l.entries[s]);
    return names;
}

void DirList::fillFrom(const std::shared_ptr<const DirListing>& listing, QStringList subdirs, bool reveal)
{
    listing_ = listing;
    subdirs_ = std::move(subdirs);

    list_->clear();
    const QIcon& open = openFolderIcon();
    const QIcon& closed = closedFolderIcon();
    auto add = [this](const QIcon& icon, const QString& text, int depth) {
        auto* item = new QListWidgetItem(icon, shownName(text));
        item->setData(DirListWidget::DepthRole, depth);
        list_->addItem(item);
    };
    for (int i = 0; i < ancestors_.size(); ++i)
        add(open, ancestors_[i] == u"/" ? ancestors_[i] : paths::fileNameOf(ancestors_[i]), i);
    for (const QString& s : subdirs_)
        add(closed, s, static_cast<int>(ancestors_.size()));
    list_->setDeepest(subdirs_.empty() ? static_cast<int>(ancestors_.size()) - 1 : static_cast<int>(ancestors_.size()));
    if (!reveal)
        return;
    list_->setCurrentRow(rowOf(-1));
    list_->revealCurrent();
}

void DirList::refresh()
{
    if (path_.isEmpty())
        return;
    // The file list has usually just read the directory again: its listing serves here.
    std::shared_ptr<const DirListing> now = sharedListing(path_, false);
    // A directory that does not answer now keeps the entries it had.
    if (now == listing_.lock() || now->error == ETIMEDOUT)
        return;
    const QStringList before = subdirs_;
    const QStringList after = subdirsIn(*now);
    if (after == before) {
        // Nothing to show anew; the list keeps its entries and its highlight.
        listing_ = now;
        return;
    }
    const int index = listIndex();
    // The open directory has not moved: the list stays scrolled where the user left it.
    const int vertical = list_->verticalScrollBar()->value();
    const int horizontal = list_->horizontalScrollBar()->value();
    fillFrom(now, after, false);
    if (index < 0) {
        setListIndex(index);
    } else if (const qsizetype at = after.indexOf(before.value(index)); at >= 0) {
        setListIndex(static_cast<int>(at));
    } else if (listCount() > 0) {
        setListIndex(std::min(index, listCount() - 1));
    }
    list_->verticalScrollBar()->setValue(vertical);
    list_->horizontalScrollBar()->setValue(horizontal);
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
        return paths::join(path_, subdirs_.at(index));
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
        MsgBox(e.reason(), mb::Critical, QCoreApplication::translate("DirList", "Error"));
    }
}

} // namespace rt
