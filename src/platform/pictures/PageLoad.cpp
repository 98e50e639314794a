#include "platform/pictures/PageLoad.h"

#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/pictures/Picture.h"
#include "platform/base/Seams.h"
#include "platform/threads/Workers.h"

#include <algorithm>
namespace rt {

// ---- one picture's read ---------------------------------------------------------------

class PictureTask : public work::Task {
public:
    PictureTask(QString path, int cellSize, qreal dpr, bool listedRegular = false)
        : path_(std::move(path)), cellSize_(cellSize), dpr_(dpr), listedRegular_(listedRegular),
          beforeRead_(seams().beforePictureRead)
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
        result_ = ico::readIconFile(nameToBytes(path_), cellSize_, dpr_, listedRegular_);
    }

private:
    const QString path_;
    const int cellSize_;
    const qreal dpr_;
    const bool listedRegular_;
    const std::function<void(const QString&)> beforeRead_;
    ico::Decoded result_;
};

// ---- where a read may run -------------------------------------------------------------

namespace page {

bool readsMayRunHere(const QString& file)
{
    // A test's stand-in before every read plays a slow file system.
    if (seams().beforePictureRead)
        return false;
    const qsizetype slash = file.lastIndexOf('/');
    return mounts::onLocalFileSystem(slash <= 0 ? QStringLiteral("/") : file.left(slash));
}

} // namespace page

// ---- the page -------------------------------------------------------------------------

struct PageLoad::State {
    std::vector<std::shared_ptr<PictureTask>> tasks;  // in page order; taken ones are null
    size_t next = 0;                                  // the first that may still be there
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

PageLoad::PageLoad(const std::vector<QString>& files, const std::vector<bool>& listedRegular)
    : state_(std::make_unique<State>())
{
    const qreal dpr = pictureScreenRatio();
    state_->tasks.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        state_->tasks.push_back(std::make_shared<PictureTask>(files[i], PictureCellPixels, dpr,
                                                              i < listedRegular.size() && listedRegular[i]));
    work::picturePool().submit(std::vector<std::shared_ptr<work::Task>>(state_->tasks.begin(), state_->tasks.end()));
    // (Asking may wait for the file system, with events: a pacer is in place before.)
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
        task = std::make_shared<PictureTask>(path, PictureCellPixels, pictureScreenRatio());
        if (readsMayRunHere(path)) {
            task->runHere();
            return task->take();
        }
        work::picturePool().submit(task, true);
    }
    if (here)
        task->runHere();
    work::wait(*task);
    return task->take();
}

} // namespace page
} // namespace rt
