#pragma once
#include <QString>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace rt {

// Watches one directory for entries added, removed or renamed and reports the changes
// coalesced: one report once the directory has been quiet for QuietMs, and never later
// than LatestMs after the first change of a burst, so a long copy reloads a few times
// and never once per file. A report is held while `mustWait` says so (a modal window is
// open, a page is loading) and given as soon as it no longer does.
class DirectoryWatch {
public:
    static constexpr int QuietMs = 150;
    static constexpr int LatestMs = 400;
    static constexpr int HeldRetryMs = 50;

    explicit DirectoryWatch(std::function<bool()> mustWait);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Watches `dir` from now on (an empty path watches nothing); a change not yet
    // reported for the previous directory is dropped.
    void setPath(const QString& dir);
    QString path() const { return path_; }
    // A change was seen and not reported yet.
    bool pending() const { return pending_; }
    // The report is due but waits for a modal window or the owner.
    bool held() const { return held_; }

    std::function<void()> onChange;
    // Called from onChange when the report cannot be acted on now: it is given again soon.
    void postpone();

private:
    void changed();
    void due();
    void rewatch();

    const std::function<bool()> mustWait_;
    QString path_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::unique_ptr<QTimer> quiet_, latest_;
    bool pending_ = false, held_ = false;
};

} // namespace rt
