/*
 * Builds the concrete controls on Qt. Each one backed by a widget creates it in its constructor,
 * wires its signals and attaches it last; its destructor detaches before deleting. Images have no
 * widget: they register with their canvas, report their pixel rectangle to it and ask it to
 * repaint. The scroll bar and the drive list keep their own copy of the state and use a flag to
 * tell their own changes from the user's, so a handler runs once per change. The directory and
 * file lists check a new path before storing it, then reread the disk and call their handler.
 */
#include "platform/Controls.h"

#include "platform/Drives.h"
#include "platform/Error.h"
#include "platform/Form.h"
#include "platform/Services.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>

namespace rt {
namespace {
QWidget* parentWidgetOf(Canvas* container)
{
    // A null container gives a widget without a parent, which Qt treats as a top-level window.
    return container ? container->surfaceWidget() : nullptr;
}

// Resolves a relative path against CurDir() and folds "." and "..": with "/home/u" current, "../x"
// becomes "/home/x". Apart from the root the result has no trailing slash, which lets the setPath
// methods detect an unchanged directory by comparing strings. Symbolic links are not resolved.
QString cleanDir(const QString& path)
{
    QString p = QDir::cleanPath(QDir(CurDir()).absoluteFilePath(path));
    return p.isEmpty() ? QStringLiteral("/") : p;
}
} // namespace

// ---- Label ----------------------------------------------------------------------------

Label::Label(Canvas* container, QString name)
    : Control(container, std::move(name)), label_(new QLabel(parentWidgetOf(container)))
{
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setMargin(0);
    label_->setIndent(0);
    // Without this Qt guesses the format, and a caption containing tags such as "<b>" could be
    // rendered as rich text instead of shown as typed.
    label_->setTextFormat(Qt::PlainText);
    applyPalette();
    attach(label_);
}

Label::~Label()
{
    detach();
    delete label_;
}
QWidget* Label::widget() const { return label_; }

void Label::setCaption(const QString& caption)
{
    caption_ = caption;
    label_->setText(caption);
}

void Label::setForeColor(const QColor& color) { fore_ = color; applyPalette(); }
void Label::setBackColor(const QColor& color) { back_ = color; applyPalette(); }
void Label::setTransparent(bool on) { transparent_ = on; applyPalette(); }

void Label::setCentered(bool on)
{
    label_->setAlignment((on ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
}

void Label::setFont(const QFont& font) { label_->setFont(font); }

// All colour and transparency setters end here. back_ stays in the palette while the label is
// transparent, so turning transparency off brings the colour back.
void Label::applyPalette()
{
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, fore_);
    pal.setColor(QPalette::Window, back_);
    label_->setPalette(pal);
    label_->setAutoFillBackground(!transparent_);
    label_->setAttribute(Qt::WA_TranslucentBackground, transparent_);
}

// ---- CommandButton --------------------------------------------------------------------

CommandButton::CommandButton(Canvas* container, QString name)
    : Control(container, std::move(name)), button_(new QPushButton(parentWidgetOf(container)))
{
    // In a dialog an auto-default button becomes the default when it gets the focus; switching
    // that off leaves the choice to setDefault.
    button_->setAutoDefault(false);
    // onClick is looked up at the time of the click, so it may be assigned or replaced after
    // construction.
    QObject::connect(button_, &QPushButton::clicked, [this] { if (onClick) onClick(); });
    attach(button_);
}

CommandButton::~CommandButton()
{
    detach();
    delete button_;
}
QWidget* CommandButton::widget() const { return button_; }
QString CommandButton::caption() const { return button_->text(); }
void CommandButton::setCaption(const QString& caption) { button_->setText(caption); }
void CommandButton::setDefault(bool on) { button_->setDefault(on); }

void CommandButton::setCancel(bool on)
{
    if (on && !cancel_) {
        // The shortcut belongs to the window the button is in at this moment, so the button must
        // already be placed in its final window.
        auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), button_->window());
        esc->setContext(Qt::WindowShortcut);
        // The window may keep the shortcut longer than the button lives. Naming button_ as the
        // context ends the connection with the button, so the lambda cannot run on a destroyed
        // control.
        QObject::connect(esc, &QShortcut::activated, button_, [this] { click(); });
    }
    cancel_ = on;
}

// Goes through Qt's own click, so onClick is reached by the same signal as for the mouse, and a
// disabled button does nothing.
void CommandButton::click()
{
    button_->click();
}

// ---- HScrollBar -----------------------------------------------------------------------

HScrollBar::HScrollBar(Canvas* container, QString name)
    : Control(container, std::move(name)), bar_(new QScrollBar(Qt::Horizontal, parentWidgetOf(container)))
{
    // Only a completed move counts: dragging the thumb reports when it is let go.
    bar_->setTracking(false);
    bar_->setRange(min_, max_);
    QObject::connect(bar_, &QScrollBar::valueChanged, [this](int v) { userMoved(v); });
    attach(bar_);
}

HScrollBar::~HScrollBar()
{
    detach();
    delete bar_;
}
QWidget* HScrollBar::widget() const { return bar_; }
int HScrollBar::smallChange() const { return bar_->singleStep(); }
int HScrollBar::largeChange() const { return bar_->pageStep(); }
void HScrollBar::setSmallChange(int v) { bar_->setSingleStep(v); }
void HScrollBar::setLargeChange(int v) { bar_->setPageStep(v); }

// Narrowing the range can make Qt move the value and signal it. The flag makes userMoved ignore
// that signal, and value_ is read back from the bar: at value 80, setMax(50) leaves value_ at 50
// without calling onChange.
void HScrollBar::syncRange()
{
    syncing_ = true;
    bar_->setRange(min_, max_);
    value_ = bar_->value();
    syncing_ = false;
}

void HScrollBar::setMin(int v) { min_ = v; syncRange(); }
void HScrollBar::setMax(int v) { max_ = v; syncRange(); }

void HScrollBar::setValue(int v)
{
    // Clamping comes before the comparison: with a range of 0 to 100 and value_ at 100, assigning
    // 150 becomes 100 and returns without calling onChange.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_)
        return;
    // The bar signals this change too; the flag keeps userMoved out so that onChange runs once,
    // below, after value_ is up to date.
    syncing_ = true;
    bar_->setValue(v);
    syncing_ = false;
    value_ = v;
    if (onChange)
        onChange();
}

void HScrollBar::userMoved(int v)
{
    if (syncing_ || v == value_)
        return;
    value_ = v;
    if (onChange)
        onChange();
}

// ---- PictureBox -----------------------------------------------------------------------

PictureBox::PictureBox(Canvas* container, QString name)
    : Control(container, std::move(name)), surface_(new SurfaceWidget(this, parentWidgetOf(container)))
{
    setBackColor(QColor(192, 192, 192));
    attach(surface_);
}

PictureBox::~PictureBox()
{
    detach();
    // Qt deletes child widgets along with the surface, so controls placed in the box must be
    // destroyed before it; their destructors delete those same widgets themselves.
    delete surface_;
}
QWidget* PictureBox::widget() const { return surface_; }
QWidget* PictureBox::surfaceWidget() const { return surface_; }

void PictureBox::setBorder(bool single)
{
    // The flag must change first, because clientInset() depends on it. Each child is then moved to
    // its unchanged twips position so that its pixel place is worked out with the new inset.
    border_ = single;
    for (Control* child : children())
        child->move(child->left(), child->top());
    surfaceResized();
    surface_->update();
}

// ---- Image ----------------------------------------------------------------------------

Image::Image(Canvas* container, QString name, int index) : Control(container, std::move(name)), index_(index)
{
    if (container)
        container->addWindowless(this);
}

Image::~Image()
{
    // The canvas holds plain pointers to its windowless children, so the image must be taken out
    // before it goes, and the canvas must still exist at this point.
    if (container())
        container()->removeWindowless(this);
}

void Image::setPicture(const Picture& picture)
{
    picture_ = picture;
    // A hidden image needs no repaint here; applyVisible requests one when it is shown.
    if (visible() && container())
        container()->invalidatePx(rectPx());
}

void Image::paint(QPainter& painter) const
{
    // The picture is drawn at its own size from the top left corner; the control's width and
    // height neither scale nor clip it here.
    if (!picture_.isNull())
        painter.drawImage(rectPx().topLeft(), picture_.image());
}

void Image::applyGeometry()
{
    if (!container())
        return;
    const QRect was = rectPx_;
    rectPx_ = QRect(twipsToPx(left_), twipsToPx(top_), twipsToPx(width_), twipsToPx(height_));
    // Reported for hidden images too, so that the canvas already knows the right place when the
    // image is shown.
    container()->windowlessMoved(this, rectPx_);
    // Both the place it left and the place it went need repainting.
    if (visible() && rectPx_ != was) {
        container()->invalidatePx(was);
        container()->invalidatePx(rectPx_);
    }
}

// Showing and hiding both change what is seen in the same rectangle, so either way that area is
// repainted.
void Image::applyVisible()
{
    if (container())
        container()->invalidatePx(rectPx());
}

// ---- ImageArray -----------------------------------------------------------------------

ImageArray::ImageArray(Canvas* container, QString name) : container_(container), name_(std::move(name))
{
    elements_.push_back(std::make_unique<Image>(container_, name_, 0));
    // The element handlers capture this, so the array must stay at the same address for as long as
    // its elements live.
    elements_[0]->onClick = [this] { if (onClick) onClick(0); };
}

void ImageArray::load(int index)
{
    // Elements are created strictly in order: with three present (0 to 2) only load(3) is
    // accepted, which keeps each index equal to its position in the vector.
    if (index != count())
        throw Error(QStringLiteral("Control array element %1 cannot be loaded").arg(index));
    const Image& first = *elements_[0];
    auto element = std::make_unique<Image>(container_, name_, index);
    // Hidden before it is placed and given its picture, so neither step requests a repaint.
    element->setVisible(false);
    element->move(first.left(), first.top(), first.width(), first.height());
    element->setPicture(first.picture());
    element->onClick = [this, index] { if (onClick) onClick(index); };
    elements_.push_back(std::move(element));
}

// ---- ListBox --------------------------------------------------------------------------

ListBox::ListBox(Canvas* container, QString name)
    : Control(container, std::move(name)), list_(new QListWidget(parentWidgetOf(container)))
{
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    attach(list_);
}

ListBox::~ListBox()
{
    detach();
    delete list_;
}
QWidget* ListBox::widget() const { return list_; }
void ListBox::addItem(const QString& text) { list_->addItem(text); }
void ListBox::clear() { list_->clear(); }
int ListBox::listCount() const { return list_->count(); }
QString ListBox::list(int index) const
{
    // Qt returns null for a row out of range, which becomes an empty string here.
    const QListWidgetItem* item = list_->item(index);
    return item ? item->text() : QString();
}
int ListBox::listIndex() const { return list_->currentRow(); }
void ListBox::setListIndex(int index) { list_->setCurrentRow(index); }

void ListBox::setBackColor(const QColor& color)
{
    QPalette pal = list_->palette();
    // Item views paint their background with the Base role, not with Window as a label does.
    pal.setColor(QPalette::Base, color);
    list_->setPalette(pal);
}

// ---- DriveList ------------------------------------------------------------------------

DriveList::DriveList(Canvas* container, QString name)
    : Control(container, std::move(name)), combo_(new QComboBox(parentWidgetOf(container)))
{
    combo_->setEditable(false);
    // Filled before the signal is connected, so drive_ is set before any pick can be reported.
    refresh();
    QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int i) { userPicked(i); });
    attach(combo_);
}

DriveList::~DriveList()
{
    detach();
    delete combo_;
}
QWidget* DriveList::widget() const { return combo_; }

// Clearing and refilling the combo emits index changes, which the flag hides from userPicked. The
// previous drive is selected again by its root, or the current directory's volume the first time;
// if it is gone, findData gives -1 and the first entry is taken. onChange is not called even if
// the drive differs.
void DriveList::refresh()
{
    syncing_ = true;
    combo_->clear();
    const QString current = drive_.isEmpty() ? drives::textOf(CurDir()) : drive_;
    for (const drives::Volume& v : drives::volumes())
        combo_->addItem(v.text(), v.root);
    combo_->setCurrentIndex(std::max(0, combo_->findData(drives::rootOf(current))));
    drive_ = combo_->currentText();
    syncing_ = false;
}

QString DriveList::drive() const { return drive_; }

void DriveList::setDrive(const QString& drive)
{
    // Entries are matched by the volume root stored as item data, so any path on the volume will
    // do. An unknown root throws before anything has changed.
    const int index = combo_->findData(drives::rootOf(drive));
    if (index < 0)
        throw Error(QStringLiteral("Device unavailable: ") + drive);
    if (combo_->itemText(index) == drive_)
        return;
    syncing_ = true;
    combo_->setCurrentIndex(index);
    syncing_ = false;
    drive_ = combo_->itemText(index);
    if (onChange)
        onChange();
}

void DriveList::userPicked(int index)
{
    // Qt reports index -1 when nothing is selected; picking the current drive again is not a
    // change either.
    if (syncing_ || index < 0 || combo_->itemText(index) == drive_)
        return;
    drive_ = combo_->itemText(index);
    if (onChange)
        onChange();
}

int DriveList::height() const
{
    return pxToTwips(combo_->height());
}

void DriveList::setHeight(int)
{
    throw Error(QStringLiteral("The height of a drive list is set by the platform"));
}

void DriveList::applyGeometry()
{
    if (!container())
        return;
    const int inset = container()->clientInset();
    // The height comes from the combo's size hint, whatever height was asked for. The inset is
    // added because the twips position counts from the client area, while Qt counts from the
    // surface widget's corner.
    combo_->setGeometry(twipsToPx(left_) + inset, twipsToPx(top_) + inset, twipsToPx(width_),
                        combo_->sizeHint().height());
    // Written back so that later moves, which pass height_ along, carry the real height.
    height_ = pxToTwips(combo_->height());
}

// ---- DirList --------------------------------------------------------------------------

namespace {
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves, so the right edge stays in line: a row at depth 2 starts 2 *
        // IndentPx further in, icon included.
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
    // A view does not own its delegate; the parent passed here is what frees it.
    setItemDelegate(new IndentDelegate(this));
    setIconSize(QSize(16, 16));
}

DirList::DirList(Canvas* container, QString name)
    : Control(container, std::move(name)), list_(new DirListWidget(parentWidgetOf(container)))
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
    // A drive text is first replaced by that volume's last directory. All checks run before path_
    // changes, so a throw leaves the list as it was, and they run even for the current path, so
    // its disappearance is noticed.
    QString target = drives::isDriveText(path) ? drives::lastDirOn(path) : path;
    target = cleanDir(target);
    const QFileInfo info(target);
    // The reasons are worded for the user: the main window shows them as they are.
    if (!info.isDir())
        throw Error(QStringLiteral("Directory not found: ") + target);
    // On Unix, listing a directory takes read permission and entering it takes execute permission,
    // so both are required.
    if (!info.isReadable() || !info.isExecutable())
        throw Error(QStringLiteral("Directory cannot be opened: ") + target);
    if (target == path_)
        return;
    path_ = target;
    fill();
    if (onChange)
        onChange();
}

// For "/home/u/docs" the ancestors are "/", "/home", "/home/u" and "/home/u/docs" at depths 0 to
// 3, and the subdirectories follow at depth 4. The row of the path itself, 3, becomes current.
void DirList::fill()
{
    ancestors_.clear();
    for (QString p = path_;; p = QFileInfo(p).path()) {
        ancestors_.prepend(p);
        // The second test ends the walk at any root that is its own parent, where the loop would
        // otherwise never stop.
        if (p == "/" || QFileInfo(p).path() == p)
            break;
    }
    QDir dir(path_);
    // Hidden directories are left out, since the filter does not ask for them.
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
        // fileName() is empty for the root, so its text is given explicitly.
        add(open, a == "/" ? QStringLiteral("/") : QFileInfo(a).fileName(), i);
    }
    for (const QString& s : subdirs_)
        add(closed, s, static_cast<int>(ancestors_.size()));
    list_->setCurrentRow(rowOf(-1));
}

// With four ancestors, index -1 is row 3, -4 is row 0 (the root) and 0 is row 4, the first
// subdirectory. indexOfRow is the inverse.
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
    // With no current row Qt gives -1, which lands one below the root's index: -5 with four
    // ancestors. list() returns an empty string for it.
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
    // Returns full paths, though the rows show bare names. The root already ends in a slash, so
    // "/" and "etc" give "/etc" and not "//etc".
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
        // setPath calls onChange inside this try, so an Error thrown by that handler is shown in
        // the same message box.
        setPath(target);
    } catch (const Error& e) {
        MsgBox(e.reason(), mb::Critical, QStringLiteral("Error"));
    }
}

// ---- FileList -------------------------------------------------------------------------

FileList::FileList(Canvas* container, QString name) : Control(container, std::move(name))
{
    // There is no widget behind this control; it only supplies file names to other code.
    setVisible(false);
}

void FileList::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    // Before a path is set there is nothing to read, and QDir would take an empty path as the
    // current directory.
    if (!path_.isEmpty())
        read();
}

void FileList::setPath(const QString& path)
{
    const QString target = cleanDir(path);
    const QFileInfo info(target);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        throw Error(QStringLiteral("Path not found: ") + target);
    // Setting the same path again neither rereads nor notifies; refresh() picks up changes on
    // disk.
    if (target == path_)
        return;
    path_ = target;
    // Read before the handler runs, so that it sees the files of the new directory.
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
    // "*.ico;*.cur" becomes two filters, and a file is kept if it matches either. Qt ignores
    // letter case here unless told otherwise. An empty pattern gives no filters, which lets every
    // name through.
    dir.setNameFilters(pattern_.split(';', Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    files_ = dir.entryList();
}

} // namespace rt
