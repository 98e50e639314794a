#include "platform/pictures/PageLoad.h"

#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/files/Paths.h"
#include "platform/pictures/Picture.h"
#include "platform/base/Seams.h"
#include "platform/threads/Workers.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <malloc.h>

#include <sys/stat.h>
#include <unistd.h>

namespace rt {

// ---- one picture's read ---------------------------------------------------------------

class PictureTask : public work::Task {
public:
    PictureTask(QString path, int cellSize, qreal dpr, bool listedRegular, bool remote)
        : path_(std::move(path)), cellSize_(cellSize), dpr_(dpr), listedRegular_(listedRegular), remote_(remote),
          fingerprint_(fingerprinting), beforeRead_(seams().beforePictureRead)
    {
    }
    static inline bool fingerprinting = false;  // the user-interface thread's
    const QString& path() const { return path_; }
    // Only once done.
    ico::Decoded take() { return std::move(result_); }
    ErrorKind failure() const { return failure_; }

protected:
    void run() override
    {
        if (beforeRead_)
            beforeRead_(path_);
        const QByteArray native = nameToBytes(path_);
        result_ = ico::readIconFile(native, cellSize_, dpr_,
                                    ico::ReadHow{listedRegular_, fingerprint_, remote_, remote_ ? &closeLater : nullptr});
        if (!result_)
            failure_ = lookAt(native);
    }

private:
    // A close on a network or FUSE volume waits for its server: the picture does not.
    static void closeLater(int fd)
    {
        work::slowVolumePool().submit(
            std::make_shared<work::detail::CallTask<void>>(std::function<void()>([fd] { ::close(fd); })));
    }

    // A file that failed: gone since the listing, written a moment ago, or just bad.
    static ErrorKind lookAt(const QByteArray& native)
    {
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR ? ErrorKind::Vanished : ErrorKind::Failed;
        if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
            return ErrorKind::Failed;  // a dangling link stays a bad file
        if (!S_ISREG(st.st_mode))
            return ErrorKind::Failed;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto ms = [](const timespec& t) { return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000; };
        const qint64 age = ms(now) - std::max(ms(st.st_mtim), ms(st.st_ctim));
        return age >= 0 && age < page::StillMs ? ErrorKind::Unsettled : ErrorKind::Failed;
    }

private:
    const QString path_;
    const int cellSize_;
    const qreal dpr_;
    const bool listedRegular_;
    const bool remote_;
    const bool fingerprint_;
    const std::function<void(const QString&)> beforeRead_;
    ico::Decoded result_;
    ErrorKind failure_ = ErrorKind::Failed;
};

// ---- where a read may run -------------------------------------------------------------

namespace {
// A test's stand-in before every read plays a slow file system.
bool readsMayRunHereOn(bool localFileSystem)
{
    return localFileSystem && !seams().beforePictureRead;
}
} // namespace

namespace page {

bool readsMayRunHere(const QString& file)
{
    return readsMayRunHereOn(mounts::onLocalFileSystem(paths::parentOf(file)));
}

} // namespace page

// ---- the page -------------------------------------------------------------------------

struct PageLoad::State {
    std::vector<std::shared_ptr<PictureTask>> tasks;  // in page order; taken ones are null
    size_t next = 0;                                  // the first that may still be there
    QString localDir;  // a directory of the page whose files may be read here, if any
    QString slowDir;   // the page's directory when it is on a network or FUSE volume
    // A picture of the page did not come in time: its volume is taken not to answer, and
    // the page's other pictures are not waited for.
    bool stalled = false;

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

// A page of many pictures leaves what its reads and its tasks used free in the heaps, still
// resident (the C library gives back only the end of a heap, and only past a megabyte):
// whole free pages of them are given back once the pages stop coming, with the pages the
// threads' whole-file buffers were read into.
constexpr size_t TrimAfterPictures = 100;
class TrimTask : public work::Task {
protected:
    void run() override
    {
        ico::releaseReadBuffers();
#if defined(__GLIBC__)
        ::malloc_trim(0);
#endif
    }
};

// Once no page has come for a moment: pages in quick succession (a key held down) reuse
// what the one before freed, and would only take it back from the system page by page.
constexpr int TrimAfterMs = 400;
void trimWhenPagesStop()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    static QTimer* timer = nullptr;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, app, [app] {
            work::whenDoneWaiting(app, [] { work::callPool().submit(std::make_shared<TrimTask>()); });
        });
        QObject::connect(app, &QObject::destroyed, [] { timer = nullptr; });
    }
    timer->start(TrimAfterMs);
}

// The pictures of the last page read from a network or FUSE volume: the same page loaded
// again (the window resized, a page left and taken again) is not read from its server
// again. Kept only until the file list reads its directory again, for the cell they were
// made for. Local reads are quick and never kept.
struct Kept {
    ico::Decoded decoded;
    ErrorKind failure = ErrorKind::Failed;
    int cellSize = 0;
    qreal dpr = 0;
};
QHash<QString, Kept> keptPictures;

const Kept* keptFor(const QString& path, int cellSize, qreal dpr)
{
    const auto it = keptPictures.constFind(path);
    return it != keptPictures.constEnd() && it->cellSize == cellSize && it->dpr == dpr ? &*it : nullptr;
}

// Only what the file was found to be: a picture that did not come, or a file caught while
// being written or gone, is asked again.
void keep(const QString& path, const ico::Decoded& decoded, ErrorKind failure, int cellSize, qreal dpr)
{
    if (!decoded && failure != ErrorKind::Failed)
        return;
    keptPictures.insert(path, Kept{decoded, failure, cellSize, dpr});
}
} // namespace

PageLoad::PageLoad(const std::vector<QString>& files, const std::vector<bool>& listedRegular)
    : state_(std::make_unique<State>())
{
    const qreal dpr = pictureScreenRatio();
    // (Asking may wait for the file system, with events: a pacer is in place before.)
    const QString dir = files.empty() ? QString() : paths::parentOf(files.front());
    const bool slowVolume = !dir.isEmpty() && !mounts::onLocalFileSystem(dir);
    // Of the pictures kept, this page's own stay kept, and are not read again.
    QHash<QString, Kept> stillKept;
    std::vector<std::shared_ptr<work::Task>> reads;
    state_->tasks.reserve(files.size());
    reads.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (const Kept* kept = keptPictures.isEmpty() ? nullptr : keptFor(files[i], PictureCellPixels, dpr)) {
            stillKept.insert(files[i], *kept);
            continue;
        }
        state_->tasks.push_back(std::make_shared<PictureTask>(
            files[i], PictureCellPixels, dpr, i < listedRegular.size() && listedRegular[i], slowVolume));
        reads.push_back(state_->tasks.back());
    }
    keptPictures = std::move(stillKept);
    (slowVolume ? work::slowVolumePool() : work::picturePool()).submit(std::move(reads));
    if (slowVolume)
        state_->slowDir = paths::withSeparator(dir);
    else if (!dir.isEmpty() && readsMayRunHereOn(true))
        state_->localDir = paths::withSeparator(dir);
    openPages.push_back(state_.get());
}

PageLoad::~PageLoad()
{
    openPages.erase(std::remove(openPages.begin(), openPages.end(), state_.get()), openPages.end());
    for (const auto& task : state_->tasks)
        if (task)
            task->cancel();
    const bool many = state_->tasks.size() >= TrimAfterPictures;
    state_.reset();
    if (many)
        trimWhenPagesStop();
}

namespace page {

void fingerprintReads(bool on)
{
    PictureTask::fingerprinting = on;
}

void forgetKeptPictures()
{
    keptPictures.clear();
}

ico::Decoded decoded(const QString& path, ErrorKind* failure)
{
    const qreal dpr = keptPictures.isEmpty() ? 0 : pictureScreenRatio();
    if (const Kept* kept = dpr > 0 ? keptFor(path, PictureCellPixels, dpr) : nullptr) {
        if (failure)
            *failure = kept->failure;
        return kept->decoded;
    }
    std::shared_ptr<PictureTask> task;
    PageLoad::State* page = nullptr;
    bool here = false;
    bool slow = false;
    for (auto it = openPages.rbegin(); it != openPages.rend() && !task; ++it) {
        task = (*it)->take(path);
        if (task) {
            page = *it;
            const auto inDir = [&path](const QString& dir) {
                return !dir.isEmpty() && path.startsWith(dir) && path.indexOf('/', dir.size()) < 0;
            };
            here = inDir((*it)->localDir);
            slow = inDir((*it)->slowDir);
        }
    }
    if (!task) {
        task = std::make_shared<PictureTask>(path, PictureCellPixels, pictureScreenRatio(), false, false);
        if (readsMayRunHere(path)) {
            task->runHere();
            if (failure)
                *failure = task->failure();
            return task->take();
        }
        work::picturePool().submit(task, true);
    }
    if (here)
        task->runHere();
    const std::chrono::milliseconds bound = page && page->stalled ? std::chrono::milliseconds(0) : PictureWait;
    if (!work::waitFor(*task, bound)) {
        // The read goes on unseen on its worker, which holds the task until it returns.
        if (page)
            page->stalled = true;
        if (failure)
            *failure = ErrorKind::NoAnswer;
        ico::Decoded none;
        none.error = QCoreApplication::translate("PageLoad", "the file system does not answer");
        return none;
    }
    if (failure)
        *failure = task->failure();
    ico::Decoded result = task->take();
    if (slow || (!page && !mounts::onLocalFileSystem(paths::parentOf(path))))
        keep(path, result, task->failure(), PictureCellPixels, pictureScreenRatio());
    return result;
}

} // namespace page
} // namespace rt
