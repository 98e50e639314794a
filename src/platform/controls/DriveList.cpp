#include "platform/controls/DriveList.h"

#include "platform/forms/Canvas.h"
#include "platform/files/Directories.h"
#include "platform/files/Drives.h"
#include "platform/files/FileNames.h"
#include "platform/base/Error.h"
#include "platform/base/Units.h"

#include <QCoreApplication>
#include <QComboBox>
#include <algorithm>

namespace rt {

namespace {
// Each entry shows its drive text with a control character of a label or mount point as
// its escape; the text itself and the volume's root are kept beside it.
constexpr int RootRole = Qt::UserRole;
constexpr int DriveTextRole = Qt::UserRole + 1;

// A drive list that reads the volumes again just before it opens.
class DriveCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};
} // namespace

DriveList::DriveList(Canvas* container, QString name)
    : Control(container, std::move(name)), combo_(new DriveCombo(widgetParentIn(container)))
{
    combo_->setEditable(false);
    refresh();
    static_cast<DriveCombo*>(combo_)->beforePopup = [this] { refresh(); };
    QObject::connect(combo_, &QComboBox::currentIndexChanged, [this](int i) { userPicked(i); });
    attach(combo_);
}

DriveList::~DriveList()
{
    detach();
    delete combo_;
}
QWidget* DriveList::widget() const { return combo_; }

void DriveList::reload()
{
    // On a worker, waited for a bounded time: a volume that does not answer is marked, and
    // a list that does not come leaves the last one read.
    drives::readVolumes();
    const QList<drives::Volume> now = drives::volumes();
    bool same = now.size() == combo_->count();
    for (int i = 0; same && i < now.size(); ++i)
        same = combo_->itemData(i, DriveTextRole).toString() == now[i].text() && combo_->itemData(i, RootRole).toString() == now[i].root;
    if (same)
        return;
    // The selection is put back by the callers; the rebuild itself raises nothing.
    syncing_ = true;
    combo_->clear();
    for (const drives::Volume& v : now) {
        combo_->addItem(shownName(v.text()), v.root);
        combo_->setItemData(combo_->count() - 1, v.text(), DriveTextRole);
    }
    const int kept = combo_->findData(drive_, DriveTextRole);
    combo_->setCurrentIndex(kept);
    syncing_ = false;
}

void DriveList::refresh()
{
    showVolumeOf(CurDir());
}

void DriveList::showVolumeOf(const QString& path)
{
    reload();
    syncing_ = true;
    combo_->setCurrentIndex(std::max(0, combo_->findData(drives::rootOf(path), RootRole)));
    drive_ = combo_->currentData(DriveTextRole).toString();
    syncing_ = false;
}

QString DriveList::drive() const { return drive_; }

void DriveList::setDrive(const QString& drive)
{
    reload();
    const int index = combo_->findData(drives::rootOf(drive), RootRole);
    if (index < 0)
        throw Error(QCoreApplication::translate("DriveList", "Device unavailable: %1").arg(shownName(drive)));
    if (combo_->itemData(index, DriveTextRole).toString() == drive_)
        return;
    syncing_ = true;
    combo_->setCurrentIndex(index);
    syncing_ = false;
    drive_ = combo_->itemData(index, DriveTextRole).toString();
    if (onChange)
        onChange();
}

void DriveList::userPicked(int index)
{
    if (syncing_ || index < 0 || combo_->itemData(index, DriveTextRole).toString() == drive_)
        return;
    drive_ = combo_->itemData(index, DriveTextRole).toString();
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
    combo_->setGeometry(twipsToPx(left_) + inset, twipsToPx(top_) + inset, twipsToPx(width_),
                        combo_->sizeHint().height());
    height_ = pxToTwips(combo_->height());
}

} // namespace rt
