#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace rt {

// Watches one directory for entries added, removed or renamed, for the content of its
// files written, and for the directory itself renamed, moved or removed, and reports the
// changes coalesced: one report once the directory has been quiet for QuietMs, and never
// later than LatestMs after the first change of a burst, so a long copy reloads a few times
// and never once per file. A report is held while the user-interface thread waits for a
// worker or `mustWait` says so (a modal window is open, a page is loading) and given as
// soon as neither holds.
//
// The kernel's inotify is read directly on the event loop; the directory's parent is
// watched too, so that a rename of the directory is followed by name. The watches are put
// in place on a worker (the kernel walks every cached entry of the directory to add one),
// and the directory is looked at when the path is set and again once they are in place: a
// change in between is reported as if the kernel had told it. Where the system has no
// watch left to give (too many instances or watches), the directory is looked at on a
// worker every PollMs instead, never on the user-interface thread, and the owner is told
// once by notice().
class DirectoryWatch {
public:
    static constexpr int QuietMs = 150;
    static constexpr int LatestMs = 400;
    static constexpr int HeldRetryMs = 50;
    static constexpr int PollMs = 2000;
    // A file whose content has not changed for this long is no longer being written.
    static constexpr int StillMs = 1000;

    enum class Mode { Idle, Events, Polling };

    explicit DirectoryWatch(std::function<bool()> mustWait);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Watches `dir` from now on (an empty path watches nothing); a change not yet
    // reported for the previous directory is dropped, and so are the watches of it still
    // being put in place. The same path again looks whether the directory can be watched
    // again (it was removed and made anew). Call it before the directory is listed.
    void setPath(const QString& dir);
    // The directory about to be entered, before it is listed: its watches begin to be put
    // in place now, so that the kernel's walk of its entries runs beside the listing. A
    // setPath of the same directory takes them over; another path, or another call, lets
    // them go.
    void prepare(const QString& dir);
    QString path() const { return path_; }
    // A change was seen and not reported yet.
    bool pending() const { return pending_; }
    // The report is due but waits for a wait, a modal window or the owner.
    bool held() const { return held_; }
    Mode mode() const { return mode_; }
    // The watches are being put in place on a worker (changes meanwhile are told once they
    // are).
    bool adding() const { return adding_ != nullptr; }
    // Files read before the watches were in place are being looked at again (tests).
    bool lookingAgain() const { return !checks_.empty() || !readEarly_.isEmpty(); }
    // How many additions of watches, of every DirectoryWatch, have not ended on their
    // worker yet (tests).
    static int addsUnderWay();
    // Why changes are looked for by polling, for the user; empty while the kernel tells.
    QString notice() const { return notice_; }

    std::function<void()> onChange;
    // Called once, the first time the watch falls back to polling, with notice().
    std::function<void(const QString& notice)> onNotice;
    // Called from onChange when the report cannot be acted on now: it is given again soon.
    void postpone();
    // Gives a change not reported yet at once, unless the report must wait.
    void reportNow();

    // What the report is about, for onChange: the names of files whose content was written
    // since the last report (taken, so each is told once), and whether the directory itself
    // was renamed, moved or removed; movedTo() is its new path when it was renamed in its
    // own parent, else empty.
    QSet<QString> takeWrittenFiles();
    bool directoryMoved() const { return selfMoved_; }
    QString movedTo() const { return movedTo_; }

    // Looks at these files again once they have been still for StillMs: they are then
    // reported as written.
    void recheckWhenStill(const QStringList& names);
    // Taken before files of the directory are read: whether the kernel tells of every file
    // written from then on (its watches are in place), and when the reads began, as the
    // kernel stamps files.
    struct Reading {
        bool watched = false;
        qint64 sinceNs = 0;
    };
    Reading startReading() const;
    // Waits, with the windows repainting, until the watches being put in place on a local
    // file system are (at most `bound`): reads begun after that need no second look. False
    // when they are not.
    bool awaitWatches(std::chrono::milliseconds bound);
    // Files read since `reading` while it was not watched: once the watches are in place
    // they are looked at on a worker, and those changed since the reads began are reported
    // as written (they may have been written after they were read). `contents` (empty, or
    // one for each name) holds a fingerprint of the bytes each was read from, 0 where none
    // is known: a file stamped since then whose bytes give the same fingerprint through
    // `fingerprintOf` again was not written after it was read (the kernel's stamps are too
    // coarse to tell), and is not reported.
    void readBeforeWatching(const Reading& reading, const QStringList& names, const QList<quint64>& contents = {});
    // Reads the fingerprint of the file a path names now (on a worker), 0 when it cannot.
    std::function<quint64(const QByteArray& path)> fingerprintOf;
    // Whether the kernel told of `name` being written within the last StillMs.
    bool seenWritten(const QString& name) const;
    // Reports a change soon, as if the kernel had told one (the directory is known to
    // differ from its listing).
    void lookAgain() { changed(); }
    // Reads what the kernel has told and not yet been read (before acting on the path).
    void catchUp();

    // Whether `path` names an entry now: asked on a spare thread and waited for a bounded
    // time (see BoundedCalls.h); nullopt when its volume did not answer in time.
    static std::optional<bool> entryExists(const QString& path);

    struct Poll;
    struct Instance;
    struct Add;
    struct Check;

private:
    void changed();
    void due();
    void rewatch();
    void readEvents();
    void startPolling(int error);
    void pollTick();
    void unwatch();
    void land(std::shared_ptr<Add> add);  // by value: it may be adding_ itself
    std::shared_ptr<Add> startAdding(const QString& dir, const std::shared_ptr<Instance>& instance, bool addDir,
                                     bool addParent);
    void dropPrepared();
    void check(QHash<QString, quint64> files, qint64 sinceNs);
    void checked(const std::shared_ptr<Check>& check);
    static void post(const std::shared_ptr<Add>& add);

    const std::function<bool()> mustWait_;
    QString path_;
    std::shared_ptr<Instance> instance_;  // the inotify instance of this path
    std::shared_ptr<Add> adding_;         // the watches being put in place
    std::shared_ptr<Add> prepared_;       // those of the directory about to be entered,
    std::shared_ptr<Instance> preparedInstance_;  // in an instance of their own
    std::vector<std::shared_ptr<Check>> checks_;  // files read before, being looked at
    QHash<QString, quint64> readEarly_;   // read before the watches were in place, with
                                          // what was read of each
    qint64 readEarlyNs_ = 0;              // since when
    int fd_ = -1, dirWd_ = -1, parentWd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> quiet_, latest_, still_, poll_;
    std::shared_ptr<Poll> polling_;
    QSet<QString> written_, unsettled_;
    QHash<QString, qint64> lastWritten_;  // steady-clock milliseconds
    bool pending_ = false, held_ = false, selfMoved_ = false;
    quint32 moveCookie_ = 0;
    QString movedTo_;
    Mode mode_ = Mode::Idle;
    QString notice_;
};

} // namespace rt
