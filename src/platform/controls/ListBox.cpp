#include "platform/controls/ListBox.h"

#include "platform/base/Colors.h"
#include "platform/files/FileNames.h"

#include <QListWidget>

namespace rt {

ListBox::ListBox(Canvas* container, QString name)
    : Control(container, std::move(name)), list_(new QListWidget(widgetParentIn(container)))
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
// An entry is one line: a name's control characters are shown as escapes, never acted on.
void ListBox::addItem(const QString& text) { list_->addItem(shownName(text)); }
void ListBox::clear() { list_->clear(); }
int ListBox::listCount() const { return list_->count(); }
QString ListBox::list(int index) const
{
    const QListWidgetItem* item = list_->item(index);
    return item ? item->text() : QString();
}
namespace {
constexpr int PlainTipRole = Qt::UserRole + 1;
} // namespace

QString ListBox::itemToolTip(int index) const
{
    const QListWidgetItem* item = list_->item(index);
    return item ? item->data(PlainTipRole).toString() : QString();
}

// Shown as written, as every tip of the program is.
void ListBox::setItemToolTip(int index, const QString& text)
{
    if (QListWidgetItem* item = list_->item(index)) {
        item->setData(PlainTipRole, text);
        item->setToolTip(toolTipMarkup(text));
    }
}

int ListBox::listIndex() const { return list_->currentRow(); }
void ListBox::setListIndex(int index) { list_->setCurrentRow(index); }

void ListBox::setBackColor(const QColor& color)
{
    // The entries' colour goes with the fixed background, whatever the desktop's palette.
    QPalette pal = list_->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Text, colors::textOn(color));
    list_->setPalette(pal);
}

} // namespace rt
