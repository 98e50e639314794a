#include "platform/files/DirectoryWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace rt {

DirectoryWatch::DirectoryWatch(std::function<bool()> mustWait)
    : mustWait_(std::move(mustWait)), watcher_(std::make_unique<QFileSystemWatcher>()), quiet_(std::make_unique<QTimer>()),
      latest_(std::make_unique<QTimer>())
{
    quiet_->setSingleShot(true);
    latest_->setSingleShot(true);
    // A change still queued for a directory no longer watched is not this one's.
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged,
                     [this](const QString& dir) { if (dir == path_) changed(); });
    QObject::connect(quiet_.get(), &QTimer::timeout, [this] { due(); });
    QObject::connect(latest_.get(), &QTimer::timeout, [this] { due(); });
}

DirectoryWatch::~DirectoryWatch() = default;

void DirectoryWatch::setPath(const QString& dir)
{
    if (dir == path_) {
        rewatch();
        return;
    }
    if (const QStringList old = watcher_->directories(); !old.isEmpty())
        watcher_->removePaths(old);
    path_ = dir;
    pending_ = held_ = false;
    quiet_->stop();
    latest_->stop();
    rewatch();
}

// The watcher forgets a directory that was removed; one made again under the same name is
// watched again.
void DirectoryWatch::rewatch()
{
    if (!path_.isEmpty() && watcher_->directories().isEmpty() && QFileInfo(path_).isDir())
        watcher_->addPath(path_);
}

void DirectoryWatch::postpone()
{
    pending_ = held_ = true;
    quiet_->start(HeldRetryMs);
}

void DirectoryWatch::changed()
{
    // Already due: it is given when the wait ends, whatever else changes meanwhile.
    if (held_)
        return;
    quiet_->start(QuietMs);
    if (!pending_)
        latest_->start(LatestMs);
    pending_ = true;
}

void DirectoryWatch::due()
{
    if (!pending_)
        return;
    if (mustWait_ && mustWait_()) {
        held_ = true;
        quiet_->start(HeldRetryMs);
        return;
    }
    quiet_->stop();
    latest_->stop();
    pending_ = held_ = false;
    rewatch();
    if (onChange)
        onChange();
}

} // namespace rt
