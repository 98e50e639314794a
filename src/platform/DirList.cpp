#include "platform/DirList.h"

#include "platform/Directories.h"
#include "platform/Drives.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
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
    QString target = drives::isDriveText(path) ? drives::lastDirOn(path) : path;
    target = cleanDirPath(target);
    const QFileInfo info(target);
    // The reasons are worded for the user: the main window shows them as they are.
    if (!info.isDir())
        throw Error(QStringLiteral("Directory not found: ") + target);
    if (!info.isReadable() || !info.isExecutable())
        throw Error(QStringLiteral("Directory cannot be opened: ") + target);
    if (target == path_)
        return;
    path_ = target;
    fill();
    if (onChange)
        onChange();
}

void DirList::fill()
{
    ancestors_.clear();
    for (QString p = path_;; p = QFileInfo(p).path()) {
        ancestors_.prepend(p);
        if (p == "/" || QFileInfo(p).path() == p)
            break;
    }
    QDir dir(path_);
    subdirs_ = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);

    list_->clear();
    const QIcon open = list_->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = list_->style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto add = [this](const QIcon& icon, const QString& text, int depth) {
        auto* item = new QListWidgetItem(icon, text);
        item->setData(DirListWidget::DepthRole, depth);
        list_->addItem(item);
    };
    for (int i = 0; i < ancestors_.size(); ++i) {
        const QString& a = ancestors_[i];
        add(open, a == "/" ? QStringLiteral("/") : QFileInfo(a).fileName(), i);
    }
    for (const QString& s : subdirs_)
        add(closed, s, static_cast<int>(ancestors_.size()));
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
    if (index >= 0 && index < listCount())
        return path_.endsWith('/') ? path_ + subdirs_.at(index) : path_ + '/' + subdirs_.at(index);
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
