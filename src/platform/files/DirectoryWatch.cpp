#include "platform/files/DirectoryWatch.h"

#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/files/Paths.h"
#include "platform/threads/Workers.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

constexpr std::uint32_t DirMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                  IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In the parent only what happens to the directory's own name.
constexpr std::uint32_t ParentMask = IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_ONLYDIR;

// Adding a watch looks the path up: on a network or FUSE file system that is done on a
// worker, as the listing is.
int addWatch(int fd, const QString& dir, std::uint32_t mask, int& error)
{
    auto add = [fd, native = nameToBytes(dir), mask]() -> std::pair<int, int> {
        const int wd = ::inotify_add_watch(fd, native.constData(), mask);
        return {wd, wd < 0 ? errno : 0};
    };
    const auto [wd, err] = mounts::onLocalFileSystem(dir) ? add() : work::call(add);
    error = err;
    return wd;
}

qint64 clock()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

bool outOfWatches(int error)
{
    return error == ENOSPC || error == EMFILE || error == ENFILE || error == ENOMEM;
}

} // namespace

// ---- looking at the directory on a worker when the kernel cannot tell -----------------

struct DirectoryWatch::Poll : work::Task {
    explicit Poll(QByteArray dir) : dir_(std::move(dir)) {}
    struct Look {
        bool there = false;
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{}, ctime{};
        bool operator==(const Look& o) const
        {
            return there == o.there && dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
                   mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
                   ctime.tv_nsec == o.ctime.tv_nsec;
        }
    };
    Look look;        // the answer, once done
    Look previous;    // the answer before, kept by the user-interface thread
    bool hasPrevious = false;

protected:
    void run() override
    {
        struct stat st {};
        if (::stat(dir_.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            look = {true, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
        else
            look = {};
    }

private:
    const QByteArray dir_;
};

// ---- the watch --------------------------------------------------------------------------

DirectoryWatch::DirectoryWatch(std::function<bool()> mustWait)
    : mustWait_(std::move(mustWait)), quiet_(std::make_unique<QTimer>()), latest_(std::make_unique<QTimer>()),
      still_(std::make_unique<QTimer>()), poll_(std::make_unique<QTimer>())
{
    quiet_->setSingleShot(true);
    latest_->setSingleShot(true);
    still_->setSingleShot(true);
    QObject::connect(quiet_.get(), &QTimer::timeout, [this] { due(); });
    QObject::connect(latest_.get(), &QTimer::timeout, [this] { due(); });
    QObject::connect(still_.get(), &QTimer::timeout, [this] {
        written_ += unsettled_;
        unsettled_.clear();
        changed();
    });
    QObject::connect(poll_.get(), &QTimer::timeout, [this] { pollTick(); });
}

DirectoryWatch::~DirectoryWatch()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

void DirectoryWatch::unwatch()
{
    if (fd_ >= 0) {
        if (dirWd_ >= 0)
            ::inotify_rm_watch(fd_, dirWd_);
        if (parentWd_ >= 0)
            ::inotify_rm_watch(fd_, parentWd_);
    }
    dirWd_ = parentWd_ = -1;
}

void DirectoryWatch::setPath(const QString& dir)
{
    if (dir == path_) {
        rewatch();
        return;
    }
    unwatch();
    path_ = dir;
    pending_ = held_ = selfMoved_ = false;
    moveCookie_ = 0;
    movedTo_.clear();
    written_.clear();
    unsettled_.clear();
    lastWritten_.clear();
    quiet_->stop();
    latest_->stop();
    still_->stop();
    polling_.reset();
    rewatch();
}

void DirectoryWatch::rewatch()
{
    if (path_.isEmpty()) {
        poll_->stop();
        return;
    }
    if (mode_ == Mode::Polling) {
        // Once the system has run out of watches it is looked at by polling for the rest of
        // the run; a new directory starts its own looks.
        if (!poll_->isActive())
            poll_->start(0);  // the first look at once, from the event loop
        return;
    }
    if (fd_ < 0) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0) {
            startPolling(errno);
            return;
        }
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
    int error = 0;
    if (dirWd_ < 0) {
        dirWd_ = addWatch(fd_, path_, DirMask, error);
        if (dirWd_ < 0 && outOfWatches(error)) {
            startPolling(error);
            return;
        }
    }
    // The directory's name in its parent, so that its rename is known by the new name.
    if (parentWd_ < 0 && dirWd_ >= 0 && path_ != QStringLiteral("/")) {
        parentWd_ = addWatch(fd_, paths::parentOf(path_), ParentMask, error);
        if (parentWd_ < 0 && outOfWatches(error)) {
            startPolling(error);
            return;
        }
    }
    mode_ = Mode::Events;
}

void DirectoryWatch::startPolling(int error)
{
    unwatch();
    mode_ = Mode::Polling;
    const bool first = notice_.isEmpty();
    notice_ = QStringLiteral("The system cannot watch more directories (%1): the directory shown is looked at "
                             "every %2 seconds instead, and files written in it are not seen until then.")
                  .arg(QString::fromLocal8Bit(std::strerror(error)))
                  .arg(PollMs / 1000);
    if (first) {
        std::fprintf(stderr, "zintara: %s\n", notice_.toLocal8Bit().constData());
        if (onNotice)
            onNotice(notice_);
    }
    // The first look at once, from the event loop (a system out of descriptors may have
    // some again by then).
    poll_->start(0);
}

void DirectoryWatch::pollTick()
{
    if (poll_->interval() != PollMs)
        poll_->start(PollMs);
    if (path_.isEmpty())
        return;
    // One look at a time: a directory that does not answer is asked again only once it has.
    if (polling_ && !polling_->done())
        return;
    if (polling_) {
        const Poll::Look now = polling_->look;
        if (polling_->hasPrevious && !(now == polling_->previous)) {
            if (!now.there || now.ino != polling_->previous.ino || now.dev != polling_->previous.dev)
                selfMoved_ = true;
            changed();
        }
        auto next = std::make_shared<Poll>(nameToBytes(path_));
        next->previous = now;
        next->hasPrevious = true;
        polling_ = next;
    } else {
        polling_ = std::make_shared<Poll>(nameToBytes(path_));
    }
    work::callPool().submit(polling_);
}

void DirectoryWatch::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    const QString base = paths::fileNameOf(path_);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            const QString name = e->len ? nameFromBytes(std::string_view(e->name, ::strnlen(e->name, e->len)))
                                        : QString();
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were lost: everything may have changed.
                selfMoved_ = true;
                changed();
                continue;
            }
            if (e->wd == dirWd_ && dirWd_ >= 0) {
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) {
                    selfMoved_ = true;
                    if (e->mask & (IN_IGNORED | IN_UNMOUNT))
                        dirWd_ = -1;
                    changed();
                } else if (!(e->mask & IN_ISDIR) && (e->mask & (IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB))) {
                    written_.insert(name);
                    if (e->mask & IN_MODIFY)
                        lastWritten_.insert(name, clock());
                    changed();
                } else {
                    if (!(e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO)))
                        lastWritten_.insert(name, clock());
                    changed();
                }
            } else if (e->wd == parentWd_ && parentWd_ >= 0) {
                if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                    // The parent itself went elsewhere: the path no longer leads here.
                    if (e->mask & (IN_IGNORED | IN_UNMOUNT))
                        parentWd_ = -1;
                    selfMoved_ = true;
                    changed();
                } else if ((e->mask & IN_MOVED_FROM) && name == base) {
                    moveCookie_ = e->cookie;
                    selfMoved_ = true;
                    changed();
                } else if ((e->mask & IN_MOVED_TO) && moveCookie_ != 0 && e->cookie == moveCookie_) {
                    movedTo_ = paths::join(paths::parentOf(path_), name);
                    changed();
                } else if ((e->mask & IN_DELETE) && name == base) {
                    selfMoved_ = true;
                    changed();
                }
            }
        }
    }
}

void DirectoryWatch::postpone()
{
    pending_ = held_ = true;
    quiet_->start(HeldRetryMs);
}

void DirectoryWatch::reportNow()
{
    if (pending_)
        due();
}

QSet<QString> DirectoryWatch::takeWrittenFiles()
{
    QSet<QString> names = std::move(written_);
    written_.clear();
    return names;
}

void DirectoryWatch::recheckWhenStill(const QStringList& names)
{
    if (names.isEmpty())
        return;
    for (const QString& n : names)
        unsettled_.insert(n);
    still_->start(StillMs + QuietMs);
}

bool DirectoryWatch::seenWritten(const QString& name) const
{
    const auto it = lastWritten_.constFind(name);
    return it != lastWritten_.constEnd() && clock() - *it < StillMs;
}

void DirectoryWatch::catchUp()
{
    if (fd_ >= 0)
        readEvents();
}

bool DirectoryWatch::entryExists(const QString& path)
{
    auto look = [native = nameToBytes(path)] {
        struct stat st {};
        return ::lstat(native.constData(), &st) == 0;
    };
    return mounts::onLocalFileSystem(paths::parentOf(path)) ? look() : work::call(look);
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
    // Never inside a wait for a worker, nor while the owner cannot take it.
    if (work::waiting() || (mustWait_ && mustWait_())) {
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
    // What the report said is over once it was taken (the owner has followed the
    // directory); a report put off keeps it.
    if (!pending_) {
        selfMoved_ = false;
        moveCookie_ = 0;
        movedTo_.clear();
    }
}

} // namespace rt
