#pragma once
#include "platform/forms/Control.h"

#include <QString>
#include <functional>

class QComboBox;

namespace rt {

// The machine's drives (mounted volumes), read again whenever the list is opened. Its
// height is the platform's.
class DriveList : public Control {
public:
    DriveList(Canvas* container, QString name);
    ~DriveList() override;
    // The drive text of the selected volume: its root path, then its label in brackets.
    QString drive() const;
    // Selects the volume that holds `drive` (a drive text or any path on it), with the
    // volumes read again first; throws rt::Error when no mounted volume holds it.
    void setDrive(const QString& drive);
    int height() const override;
    bool fixedHeight() const override { return true; }
    QWidget* widget() const override;
    QComboBox* comboBox() const { return combo_; }
    // Reads the volumes again and shows the volume of the current directory, without a
    // change notification: the list follows the machine and the directory shown.
    void refresh();
    // The same for the volume that holds `path` (the directory about to be shown): asks
    // nothing of that volume.
    void showVolumeOf(const QString& path);
    std::function<void()> onChange;

protected:
    void applyGeometry() override;

private:
    void reload();
    void userPicked(int index);
    QComboBox* combo_;
    QString drive_;
    bool syncing_ = false;
};

} // namespace rt
