/*
 * Shows the mounted volumes in a combo box and keeps the chosen one's text in drive_. A pick by
 * the user and a call to setDrive both end in onChange, while refresh rebuilds the rows without
 * it. Qt signals index changes made by code too, so syncing_ mutes userPicked during those.
 */
#include "platform/DriveList.h"

#include "platform/Canvas.h"
#include "platform/Directories.h"
#include "platform/Drives.h"
#include "platform/Error.h"
#include "platform/Units.h"

#include <QComboBox>
#include <algorithm>

namespace rt {

DriveList::DriveList(Canvas* container, QString name)
    : Control(container, std::move(name)), combo_(new QComboBox(widgetParentIn(container)))
{
    combo_->setEditable(false);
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

void DriveList::refresh()
{
    syncing_ = true;
    combo_->clear();
    const QString current = drive_.isEmpty() ? drives::textOf(CurDir()) : drive_;
    for (const drives::Volume& v : drives::volumes())
        combo_->addItem(v.text(), v.root);
    // findData gives -1 for a volume that is not listed; max then selects row 0.
    combo_->setCurrentIndex(std::max(0, combo_->findData(drives::rootOf(current))));
    drive_ = combo_->currentText();
    syncing_ = false;
}

QString DriveList::drive() const { return drive_; }

void DriveList::setDrive(const QString& drive)
{
    const int index = combo_->findData(drives::rootOf(drive));
    if (index < 0)
        throw Error(QStringLiteral("Device unavailable: ") + drive);
    // Setting the drive that is already shown fires no onChange.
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
    // Qt reports -1 when no row is selected.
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

void DriveList::applyGeometry()
{
    if (!container())
        return;
    const int inset = container()->clientInset();
    // height_ is no input here: the size hint decides, and the result is written back in twips.
    combo_->setGeometry(twipsToPx(left_) + inset, twipsToPx(top_) + inset, twipsToPx(width_),
                        combo_->sizeHint().height());
    height_ = pxToTwips(combo_->height());
}

} // namespace rt
