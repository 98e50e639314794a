#include "platform/files/DirectoryWatch.h"

#include "platform/base/Seams.h"
#include "platform/files/BoundedCalls.h"
#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/files/Paths.h"
#include "platform/files/Stamps.h"
#include "platform/threads/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>
#include <vector>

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

// What a look at the directory itself finds. Any entry added, removed or renamed in it
// changes its times (and on most file systems its size or links); its identity tells
// another directory made under the same name.
struct Look {
    bool there = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    nlink_t links = 0;
    timespec mtime{}, ctime{};
    bool sameDirectory(const Look& o) const { return there == o.there && dev == o.dev && ino == o.ino; }
    bool operator==(const Look& o) const
    {
        return sameDirectory(o) && size == o.size && links == o.links && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

Look lookAt(const QByteArray& dir)
{
    struct stat st {};
    if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_nlink, st.st_mtim, st.st_ctim};
}

std::atomic<int> addsUnderWayCount{0};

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
    Look look;        // the answer, once done
    Look previous;    // the answer before, kept by the user-interface thread
    bool hasPrevious = false;

protected:
    void run() override { look = lookAt(dir_); }

private:
    const QByteArray dir_;
};

// ---- putting the watches in place on a worker -------------------------------------------

// One inotify instance per path shown: a watch still being added for a path left behind
// lands in an instance of its own, never in the one of the path shown now (the kernel
// gives the same watch, with the last mask asked, to one inode watched twice in an
// instance). Closing it drops its watches; that waits for the kernel, so it is done on a
// worker.
struct DirectoryWatch::Instance {
    explicit Instance(int f) : fd(f) {}
    ~Instance() { ::close(fd); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    const int fd;
};

// The watches of one directory (and its parent) added on a worker, then a look at the
// directory, to be compared with the look taken when the path was set.
struct DirectoryWatch::Add : work::Task, std::enable_shared_from_this<DirectoryWatch::Add> {
    // Set before the worker starts; read-only afterwards.
    std::shared_ptr<Instance> instance;  // the worker's hold on it, let go when done
    QString dirPath;
    QByteArray dir, parent;               // parent empty: not watched
    bool addDir = false;
    std::function<void(const QString&)> before, beforeWatching;  // the seams, copied when asked
    // The user-interface thread's.
    DirectoryWatch* owner = nullptr;
    std::optional<Look> atPath;  // the look when the path was set; none when it did not answer
    bool lookFirst = false;      // atPath is the worker's to take, before the watches
    bool waitedFor = false;      // a page load waited for it once

    // The answer, written by the worker before `finished` and read after it.
    std::mutex mutex;
    bool finished = false, abandoned = false;
    int dirWd = -1, parentWd = -1, error = 0;
    Look inPlace;  // the look once the watches were in place

protected:
    void run() override
    {
        if (before)
            before(dirPath);
        if (beforeWatching)
            beforeWatching(dirPath);
        // Written here, read by the user-interface thread once `finished` says so.
        if (lookFirst)
            atPath = lookAt(dir);
        const int fd = instance->fd;
        int wd = -1, err = 0, pwd = -1;
        if (addDir) {
            wd = ::inotify_add_watch(fd, dir.constData(), DirMask);
            err = wd < 0 ? errno : 0;
        }
        if (!parent.isEmpty() && (!addDir || wd >= 0)) {
            pwd = ::inotify_add_watch(fd, parent.constData(), ParentMask);
            if (pwd < 0 && err == 0 && outOfWatches(errno))
                err = errno;
        }
        // After both watches: whatever happens from here on, the kernel tells.
        const Look now = lookAt(dir);
        bool left;
        {
            std::lock_guard lock(mutex);
            dirWd = wd;
            parentWd = pwd;
            error = err;
            inPlace = now;
            finished = true;
            left = abandoned;
        }
        if (left) {
            // The path was left meanwhile: its watches go at once.
            if (wd >= 0)
                ::inotify_rm_watch(fd, wd);
            if (pwd >= 0)
                ::inotify_rm_watch(fd, pwd);
        }
        instance.reset();
        if (!left)
            post(shared_from_this());
        --addsUnderWayCount;
    }
};

// Files read before the watches were in place, looked at once they are: a file changed
// since its read began (stamped at or after then) may have been written after it was read.
struct DirectoryWatch::Check : work::Task, std::enable_shared_from_this<DirectoryWatch::Check> {
    QByteArray dir;
    QHash<QString, quint64> files;  // the names read, with the fingerprints of what was read
    std::function<quint64(const QByteArray& path)> fingerprintOf;
    qint64 sinceNs = 0;
    DirectoryWatch* owner = nullptr;  // the user-interface thread's

    std::mutex mutex;
    QStringList changed;  // the answer, once done

protected:
    void run() override
    {
        QStringList found;
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            struct stat st {};
            const QByteArray path = dir + '/' + nameToBytes(it.key());
            if (::stat(path.constData(), &st) != 0)
                continue;  // gone: the listing tells
            if (stamps::changedNs(st) < sinceNs)
                continue;
            // Stamped in the tick the reads began, or later: written before or after it was
            // read. The same bytes as were read mean before.
            if (it.value() != 0 && fingerprintOf && fingerprintOf(path) == it.value())
                continue;
            found << it.key();
        }
        {
            std::lock_guard lock(mutex);
            changed = std::move(found);
        }
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app,
            [c = shared_from_this()] {
                if (c->owner)
                    c->owner->checked(c);
            },
            Qt::QueuedConnection);
    }
};

namespace {
// Lets go of an instance on a worker, after removing watches it holds.
struct Retire : work::Task {
    Retire(std::shared_ptr<DirectoryWatch::Instance> i, std::vector<int> w) : instance(std::move(i)), wds(std::move(w))
    {
    }
    std::shared_ptr<DirectoryWatch::Instance> instance;
    std::vector<int> wds;

protected:
    void run() override
    {
        for (int wd : wds)
            ::inotify_rm_watch(instance->fd, wd);
        instance.reset();
    }
};
} // namespace

namespace {
// Lets an addition of watches go: the worker removes them itself if it has not finished,
// else those it gave are returned for the caller to remove.
std::vector<int> abandon(DirectoryWatch::Add& add)
{
    std::lock_guard lock(add.mutex);
    add.abandoned = true;
    add.owner = nullptr;
    // An answer already given and not yet taken: its watches are the instance's.
    if (add.finished)
        return {add.dirWd, add.parentWd};
    return {};
}

// The instance let go of on a worker, after the watches of `wds` that were given.
void retire(std::shared_ptr<DirectoryWatch::Instance> instance, std::vector<int> wds)
{
    std::erase_if(wds, [](int wd) { return wd < 0; });
    work::callPool().submit(std::make_shared<Retire>(std::move(instance), std::move(wds)));
}
} // namespace

int DirectoryWatch::addsUnderWay() { return addsUnderWayCount.load(); }

void DirectoryWatch::post(const std::shared_ptr<Add>& add)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Taken from the event loop, also inside a wait for a worker: the kernel's reports are
    // then read as before, and only the owner's handlers wait.
    QMetaObject::invokeMethod(
        app,
        [add] {
            if (add->owner)
                add->owner->land(add);
        },
        Qt::QueuedConnection);
}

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
    dropPrepared();
    unwatch();
}

void DirectoryWatch::unwatch()
{
    std::vector<int> wds;
    if (adding_)
        wds = abandon(*adding_);
    adding_.reset();
    for (const std::shared_ptr<Check>& c : checks_)
        c->owner = nullptr;
    checks_.clear();
    readEarly_.clear();
    readEarlyNs_ = 0;
    wds.push_back(dirWd_);
    wds.push_back(parentWd_);
    notifier_.reset();
    if (instance_)
        retire(std::exchange(instance_, nullptr), std::move(wds));
    fd_ = dirWd_ = parentWd_ = -1;
}

void DirectoryWatch::setPath(const QString& dir)
{
    if (dir == path_) {
        dropPrepared();
        rewatch();
        return;
    }
    unwatch();
    path_ = dir;
    if (prepared_ && prepared_->dirPath == dir && mode_ != Mode::Polling) {
        // Taken over: its instance becomes this path's, and its answer, if already given,
        // is taken at once.
        adding_ = std::exchange(prepared_, nullptr);
        instance_ = std::exchange(preparedInstance_, nullptr);
        fd_ = instance_->fd;
        adding_->owner = this;
    }
    dropPrepared();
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
    if (adding_)
        land(adding_);  // nothing unless it has finished
}

void DirectoryWatch::prepare(const QString& dir)
{
    dropPrepared();
    if (dir.isEmpty() || dir == path_ || mode_ == Mode::Polling)
        return;
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;  // setPath finds out for itself
    preparedInstance_ = std::make_shared<Instance>(fd);
    prepared_ = startAdding(dir, preparedInstance_, true, dir != QStringLiteral("/"));
}

void DirectoryWatch::dropPrepared()
{
    if (!prepared_)
        return;
    retire(std::exchange(preparedInstance_, nullptr), abandon(*std::exchange(prepared_, nullptr)));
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
    if (!instance_) {
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd < 0) {
            startPolling(errno);
            return;
        }
        instance_ = std::make_shared<Instance>(fd);
        fd_ = fd;
    }
    mode_ = Mode::Events;
    const bool root = path_ == QStringLiteral("/");
    // The directory's name in its parent too, so that its rename is known by the new name.
    if (adding_ || (dirWd_ >= 0 && (parentWd_ >= 0 || root)))
        return;
    adding_ = startAdding(path_, instance_, dirWd_ < 0, parentWd_ < 0 && !root);
    adding_->owner = this;
}

std::shared_ptr<DirectoryWatch::Add> DirectoryWatch::startAdding(const QString& dir,
                                                                 const std::shared_ptr<Instance>& instance,
                                                                 bool addDir, bool addParent)
{
    // The directory as it is now, before its listing: once the watches are in place it is
    // looked at again, and what changed in between is reported. On a network or FUSE file
    // system the first look is the worker's, made before it adds the watches: the page's
    // reads need not wait for that round trip; none at all counts as a change.
    const QByteArray native = nameToBytes(dir);
    const bool local = mounts::onLocalFileSystem(dir);
    auto add = std::make_shared<Add>();
    add->instance = instance;
    add->dirPath = dir;
    add->dir = native;
    add->addDir = addDir;
    if (addParent)
        add->parent = nameToBytes(paths::parentOf(dir));
    add->before = seams().beforeFileSystemCall;
    add->beforeWatching = seams().beforeWatching;
    add->atPath = local ? std::optional(lookAt(native)) : std::nullopt;
    add->lookFirst = !local;
    ++addsUnderWayCount;
    // Adding a watch walks every entry of the directory the kernel holds (and on a network
    // or FUSE file system may never return): never on the user-interface thread, nor on a
    // pool thread another task waits for.
    work::submitSpare(add);
    return add;
}

void DirectoryWatch::land(std::shared_ptr<Add> add)
{
    if (add != adding_)
        return;
    int dirWd, parentWd, error;
    Look inPlace;
    {
        std::lock_guard lock(add->mutex);
        if (!add->finished)
            return;
        dirWd = add->dirWd;
        parentWd = add->parentWd;
        error = add->error;
        inPlace = add->inPlace;
    }
    if (outOfWatches(error) && work::waiting()) {
        // The owner is told of polling from the event loop, not inside a wait.
        work::whenDoneWaiting(QCoreApplication::instance(), [add] {
            if (add->owner)
                add->owner->land(add);
        });
        return;
    }
    adding_.reset();
    // Taken: the answer still in the event queue finds no owner (who may be gone by then).
    add->owner = nullptr;
    if (dirWd >= 0)
        dirWd_ = dirWd;
    if (parentWd >= 0)
        parentWd_ = parentWd;
    if (outOfWatches(error)) {
        startPolling(error);
        return;
    }
    if (!notifier_) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
    if (!readEarly_.isEmpty() && dirWd_ >= 0)
        check(std::exchange(readEarly_, {}), readEarlyNs_);
    // What the kernel could not tell: a change between the path being set and the watches
    // being in place.
    if (!add->atPath || !(*add->atPath == inPlace)) {
        if (add->atPath && !add->atPath->sameDirectory(inPlace))
            selfMoved_ = true;
        changed();
    }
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
        const Look now = polling_->look;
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

DirectoryWatch::Reading DirectoryWatch::startReading() const
{
    Reading r;
    r.sinceNs = stamps::kernelNowNs();
    if (mode_ != Mode::Events)
        return r;
    if (adding_) {
        // In place on the worker already: the kernel keeps what it tells until it is read.
        std::lock_guard lock(adding_->mutex);
        r.watched = adding_->finished && (adding_->dirWd >= 0 || dirWd_ >= 0);
    } else {
        r.watched = dirWd_ >= 0;
    }
    return r;
}

bool DirectoryWatch::awaitWatches(std::chrono::milliseconds bound)
{
    // Waited for once: watches that did not come in time are not waited for again. On a
    // network or FUSE file system (each watch a round trip to the server) not at all: the
    // files read meanwhile are looked at again once the watches are there.
    if (adding_ && !adding_->waitedFor && !adding_->lookFirst) {
        const std::shared_ptr<Add> add = adding_;
        add->waitedFor = true;
        // Watches on a healthy disk are in place well within a frame: no events run meanwhile.
        if (work::waitFor(*add, bound, std::chrono::milliseconds(20)))
            land(add);
    }
    return startReading().watched;
}

void DirectoryWatch::readBeforeWatching(const Reading& reading, const QStringList& names, const QList<quint64>& contents)
{
    if (reading.watched || names.isEmpty() || mode_ != Mode::Events)
        return;
    QHash<QString, quint64> files;
    for (qsizetype i = 0; i < names.size(); ++i)
        files.insert(names[i], i < contents.size() ? contents[i] : 0);
    if (adding_) {
        readEarlyNs_ = readEarly_.isEmpty() ? reading.sinceNs : std::min(readEarlyNs_, reading.sinceNs);
        readEarly_.insert(files);  // a file read again is compared with what was read last
    } else if (dirWd_ >= 0) {
        check(std::move(files), reading.sinceNs);  // the watches came while they were read
    }
}

void DirectoryWatch::check(QHash<QString, quint64> files, qint64 sinceNs)
{
    auto c = std::make_shared<Check>();
    c->dir = nameToBytes(path_);
    c->files = std::move(files);
    c->fingerprintOf = fingerprintOf;
    c->sinceNs = sinceNs;
    c->owner = this;
    checks_.push_back(c);
    work::submitSpare(c);
}

void DirectoryWatch::checked(const std::shared_ptr<Check>& c)
{
    c->owner = nullptr;
    std::erase(checks_, c);
    QStringList names;
    {
        std::lock_guard lock(c->mutex);
        names = c->changed;
    }
    if (names.isEmpty())
        return;
    for (const QString& n : names)
        written_.insert(n);
    changed();
}

bool DirectoryWatch::seenWritten(const QString& name) const
{
    const auto it = lastWritten_.constFind(name);
    return it != lastWritten_.constEnd() && clock() - *it < StillMs;
}

void DirectoryWatch::catchUp()
{
    // Watches put in place whose answer has not come through the event loop yet count.
    if (adding_)
        land(adding_);
    if (notifier_)
        readEvents();
}

std::optional<bool> DirectoryWatch::entryExists(const QString& path)
{
    // Asked of every file system alike: a local disk can stop answering too, and a look
    // that answers at once costs a thread hand-over, not a wait.
    return fs::ask(path, [native = nameToBytes(path)] {
        struct stat st {};
        return ::lstat(native.constData(), &st) == 0;
    });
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
