#include "platform/PageLoad.h"

#include "platform/Canvas.h"
#include "platform/Picture.h"
#include "platform/Seams.h"
#include "platform/Workers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace rt {

// ---- one picture's read ---------------------------------------------------------------

class PictureTask : public work::Task {
public:
    PictureTask(QString path, int cellSize, qreal dpr)
        : path_(std::move(path)), cellSize_(cellSize), dpr_(dpr), beforeRead_(seams().beforePictureRead)
    {
    }
    const QString& path() const { return path_; }
    // Only once done.
    ico::Decoded take() { return std::move(result_); }

protected:
    void run() override
    {
        if (beforeRead_)
            beforeRead_(path_);
        result_ = ico::readIconFile(path_, cellSize_, dpr_);
    }

private:
    const QString path_;
    const int cellSize_;
    const qreal dpr_;
    const std::function<void(const QString&)> beforeRead_;
    ico::Decoded result_;
};

// ---- pushing the window to the screen once a frame --------------------------------------

namespace {

qint64 frameClock()
{
    if (seams().frameClock)
        return seams().frameClock();
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Holds back the window's update requests (each one paints what changed and pushes the
// window to the screen) so that at most one goes through a frame; the one held back goes
// at the frame's end, from the events after a cell or from a timer while a read is awaited.
class FramePacer : public QObject {
public:
    explicit FramePacer(QWidget* window) : window_(window)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { deliverIfDue(); });
        if (window_)
            window_->installEventFilter(this);
    }
    ~FramePacer() override
    {
        if (window_)
            window_->removeEventFilter(this);
        if (pending_)
            deliver();
    }

    void deliverIfDue()
    {
        if (!pending_)
            return;
        const qint64 left = lastFlush_ + FrameMs - frameClock();
        if (left <= 0)
            deliver();
        else if (!timer_.isActive())
            timer_.start(static_cast<int>(left));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != window_ || e->type() != QEvent::UpdateRequest || delivering_)
            return false;
        const qint64 now = frameClock();
        if (now - lastFlush_ >= FrameMs) {
            lastFlush_ = now;
            pending_ = false;
            return false;
        }
        pending_ = true;
        if (!timer_.isActive())
            timer_.start(static_cast<int>(lastFlush_ + FrameMs - now));
        return true;
    }

private:
    void deliver()
    {
        pending_ = false;
        timer_.stop();
        if (!window_)
            return;
        lastFlush_ = frameClock();
        delivering_ = true;
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
        delivering_ = false;
    }

    QPointer<QWidget> window_;
    QTimer timer_;
    qint64 lastFlush_ = std::numeric_limits<qint64>::min() / 2;
    bool pending_ = false, delivering_ = false;
};

} // namespace

// ---- where a read may run -------------------------------------------------------------

namespace {

// File systems on this machine's own disks or in its memory. Any other (a network file
// system, FUSE) may answer slowly or not at all: its files are read on workers only, and
// the user-interface thread waits for them painting. A local file the user-interface thread
// reads itself when no worker has started it yet, which spares the hand-over.
bool isLocalType(const QByteArray& type)
{
    static const char* const local[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "jfs",
                                        "reiserfs", "tmpfs", "ramfs", "devtmpfs", "overlay",
                                        "squashfs", "vfat", "msdos", "exfat", "ntfs3", "iso9660",
                                        "udf", "hfsplus", "zfs", "bcachefs", "erofs"};
    return std::any_of(std::begin(local), std::end(local), [&](const char* t) { return type == t; });
}

// "\040" and the like in /proc/self/mounts stand for a space and other bytes.
QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

// Whether `resolved` (a real path, no links) lies on a local file system, by the mount
// whose directory is its longest prefix; `table` is the text of /proc/self/mounts.
bool mountIsLocal(const QByteArray& resolved, const QByteArray& table)
{
    qsizetype best = -1;
    bool local = false;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3)
            continue;
        const QByteArray dir = unescapeMountField(f[1]);
        const bool covers = dir == "/" || resolved == dir || resolved.startsWith(dir + "/");
        if (covers && dir.size() >= best) {
            best = dir.size();
            local = isLocalType(f[2]);
        }
    }
    return local;
}

// The mount table, read again only when the kernel says it changed (the file is pollable).
class MountTable {
public:
    const QByteArray& text()
    {
        if (fd_ < 0) {
            fd_ = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
            reread();
        } else {
            pollfd p{fd_, POLLPRI, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI)))
                reread();
        }
        return text_;
    }
    quint64 generation() const { return generation_; }

private:
    void reread()
    {
        ++generation_;
        text_.clear();
        if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0)
            return;
        char buf[8192];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            text_.append(buf, n);
    }
    int fd_ = -1;
    QByteArray text_;
    quint64 generation_ = 0;
};

MountTable mounts;
// By directory and mount table: an answer holds until something is mounted or unmounted.
std::map<std::pair<QString, quint64>, bool> localDirectories;

} // namespace

namespace page {

bool readsMayRunHere(const QString& file)
{
    // A test's stand-in before every read plays a slow file system.
    if (seams().beforePictureRead)
        return false;
    const qsizetype slash = file.lastIndexOf('/');
    return onLocalFileSystem(slash <= 0 ? QStringLiteral("/") : file.left(slash));
}

bool onLocalFileSystem(const QString& dir)
{
    const QByteArray& table = mounts.text();
    const auto key = std::make_pair(dir, mounts.generation());
    if (const auto it = localDirectories.find(key); it != localDirectories.end())
        return it->second;
    // Resolving the links of the path asks the file system, which may be the slow one.
    const QByteArray resolved = work::Call([native = QFile::encodeName(dir)] {
        char buf[PATH_MAX];
        return ::realpath(native.constData(), buf) ? QByteArray(buf) : QByteArray();
    });
    const bool local = !resolved.isEmpty() && mountIsLocal(resolved, table);
    if (localDirectories.size() > 64)
        localDirectories.clear();
    localDirectories[key] = local;
    return local;
}

} // namespace page

// ---- the page -------------------------------------------------------------------------

struct PageLoad::State {
    std::vector<std::shared_ptr<PictureTask>> tasks;  // in page order; taken ones are null
    size_t next = 0;                                  // the first that may still be there
    std::unique_ptr<FramePacer> pacer;
    QString localDir;  // a directory of the page whose files may be read here, if any

    std::shared_ptr<PictureTask> take(const QString& path)
    {
        for (size_t i = next; i < tasks.size(); ++i) {
            if (tasks[i] && tasks[i]->path() == path) {
                std::shared_ptr<PictureTask> t = std::move(tasks[i]);
                while (next < tasks.size() && !tasks[next])
                    ++next;
                return t;
            }
        }
        return nullptr;
    }
};

namespace {
std::vector<PageLoad::State*> openPages;  // innermost last
}

PageLoad::PageLoad(Canvas& surface, const std::vector<QString>& files) : state_(std::make_unique<State>())
{
    const qreal dpr = PictureScreenRatio();
    state_->tasks.reserve(files.size());
    work::Pool& pool = work::picturePool();
    for (const QString& f : files) {
        auto task = std::make_shared<PictureTask>(f, PictureCellPixels, dpr);
        state_->tasks.push_back(task);
        pool.submit(std::move(task));
    }
    QWidget* w = surface.surfaceWidget();
    state_->pacer = std::make_unique<FramePacer>(w ? w->window() : nullptr);
    // (Asking may wait for the file system, with events: the pacer is in place before.)
    if (!files.empty() && page::readsMayRunHere(files.front()))
        state_->localDir = files.front().left(files.front().lastIndexOf('/') + 1);
    openPages.push_back(state_.get());
}

PageLoad::~PageLoad()
{
    openPages.erase(std::remove(openPages.begin(), openPages.end(), state_.get()), openPages.end());
    for (const auto& task : state_->tasks)
        if (task)
            task->cancel();
}

namespace page {

void eventsProcessed()
{
    for (PageLoad::State* s : openPages)
        s->pacer->deliverIfDue();
}

ico::Decoded decoded(const QString& path)
{
    std::shared_ptr<PictureTask> task;
    bool here = false;
    for (auto it = openPages.rbegin(); it != openPages.rend() && !task; ++it) {
        task = (*it)->take(path);
        if (task)
            here = !(*it)->localDir.isEmpty() && path.startsWith((*it)->localDir) &&
                   path.indexOf('/', (*it)->localDir.size()) < 0;
    }
    if (!task) {
        task = std::make_shared<PictureTask>(path, PictureCellPixels, PictureScreenRatio());
        if (readsMayRunHere(path)) {
            task->runHere();
            return task->take();
        }
        work::picturePool().submit(task, true);
    }
    if (here)
        task->runHere();
    work::Wait(*task);
    return task->take();
}

} // namespace page
} // namespace rt
