#include "platform/files/DirectoryReader.h"

#include "platform/files/BoundedCalls.h"
#include "platform/files/Directories.h"
#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/files/Stamps.h"

#include "platform/threads/Workers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <tuple>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace rt {
namespace {

bool isDotOrDotDot(const char* n)
{
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

// readdir tells the type of most entries; links are followed, and a file system that does
// not say asks for a stat.
bool typeUntold(unsigned char type) { return type == DT_LNK || type == DT_UNKNOWN; }

bool isDirectoryAt(int dirFd, const char* name)
{
    struct stat st {};
    return ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// The stats of the entries readdir did not type, shared by the listing's thread and the
// workers that help it. Each takes the next entry until none is left; once the listing's
// thread has none left it closes the round and waits for the helpers still inside a stat,
// so that no helper uses the directory after the listing has closed it.
struct TypeRound {
    int dirFd = -1;
    std::vector<std::string> names;
    std::vector<char> isDir;
    std::atomic<size_t> next = 0;
    std::mutex mutex;
    std::condition_variable left;
    int inside = 0;
    bool closed = false;

    void take()
    {
        for (size_t i; (i = next.fetch_add(1)) < names.size();)
            isDir[i] = isDirectoryAt(dirFd, names[i].c_str());
    }
    void help()
    {
        {
            std::lock_guard lock(mutex);
            if (closed)
                return;
            ++inside;
        }
        take();
        std::lock_guard lock(mutex);
        --inside;
        left.notify_all();
    }
    void finish()
    {
        take();
        std::unique_lock lock(mutex);
        closed = true;
        left.wait(lock, [this] { return inside == 0; });
    }
};

class TypeHelper : public work::Task {
public:
    explicit TypeHelper(std::shared_ptr<TypeRound> round) : round_(std::move(round)) {}

protected:
    void run() override { round_->help(); }

private:
    std::shared_ptr<TypeRound> round_;
};

void resolveUntoldTypes(int dirFd, DirListing& out, const std::vector<std::uint32_t>& untold, bool atOnce)
{
    auto round = std::make_shared<TypeRound>();
    round->dirFd = dirFd;
    round->isDir.assign(untold.size(), 0);
    for (std::uint32_t i : untold)
        round->names.emplace_back(out.bytesOf(out.entries[i]));
    if (atOnce && untold.size() > 1) {
        work::Pool& pool = work::picturePool();
        std::vector<std::shared_ptr<work::Task>> helpers;
        for (size_t i = 1; i < untold.size() && int(i) < pool.threads(); ++i)
            helpers.push_back(std::make_shared<TypeHelper>(round));
        pool.submit(helpers);
    }
    round->finish();
    for (size_t k = 0; k < untold.size(); ++k)
        out.entries[untold[k]].isDir = round->isDir[k] != 0;
}

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The sort key of a name: its lower-case form in UTF-16, appended to `keys`.
void appendKey(std::string_view name, std::u16string& keys)
{
    if (isAscii(name)) {
        const std::size_t at = keys.size();
        keys.resize(at + name.size());
        char16_t* out = keys.data() + at;
        for (char c : name)
            *out++ = char16_t(asciiLower(c));
        return;
    }
    const QString lower = nameFromBytes(name).toLower();
    keys.append(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
}

bool sameDirectory(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Listings this large leave megabytes freed that the allocator would otherwise keep.
constexpr std::size_t LargeListing = 10000;

} // namespace

QString DirListing::nameOf(const DirEntry& e) const
{
    return nameFromBytes(bytesOf(e));
}

namespace {

// What the kernel learnt of a file as it opened it or looked its name up, without asking
// again: on a network or FUSE volume that look up is the round trip, and the identity needs
// no other.
std::pair<bool, struct stat> lookWithoutSync(int at, const char* name, int flags)
{
    struct statx sx {};
    struct stat st {};
    if (::statx(at, name, flags | AT_STATX_DONT_SYNC, STATX_BASIC_STATS, &sx) != 0)
        return std::make_pair(false, st);
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_size = off_t(sx.stx_size);
    st.st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    st.st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    st.st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
    return std::make_pair(true, st);
}

// What the open of a directory learnt of it.
std::pair<bool, struct stat> lookAtOpened(int fd)
{
    return lookWithoutSync(fd, "", AT_EMPTY_PATH);
}

// The entries of the open directory `fd`, by getdents64 itself: readdir's fdopendir would
// first ask for the directory's attributes, one more round trip to a server.
DirListing readOpened(int fd, bool statsAtOnce)
{
    DirListing out;
    constexpr size_t BufferBytes = 32 * 1024;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    std::vector<std::uint32_t> untold;
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer.get(), BufferBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            out.error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer.get() + at);
            at += e->d_reclen;
            if (isDotOrDotDot(e->d_name))
                continue;
            const std::size_t size = std::strlen(e->d_name);
            if (size > std::numeric_limits<std::uint16_t>::max()
                || out.names.size() + size > std::numeric_limits<std::uint32_t>::max()) {
                out.error = EOVERFLOW;
                break;
            }
            if (typeUntold(e->d_type))
                untold.push_back(std::uint32_t(out.entries.size()));
            out.entries.push_back(
                {std::uint32_t(out.names.size()), std::uint16_t(size), e->d_type == DT_DIR, e->d_type == DT_REG});
            out.names.append(e->d_name, size);
        }
        if (out.error)
            break;
    }
    if (!untold.empty())
        resolveUntoldTypes(fd, out, untold, statsAtOnce);
    out.names.shrink_to_fit();
    out.entries.shrink_to_fit();
    return out;
}

// Opens and reads `dir`; `look`, when given, gets what the open learnt of the directory.
DirListing openAndRead(const QString& dir, bool statsAtOnce, std::pair<bool, struct stat>* look)
{
    const QByteArray native = nameToBytes(dir);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        DirListing out;
        out.error = errno;
        if (look)
            look->first = false;
        return out;
    }
    if (look)
        *look = lookAtOpened(fd);
    DirListing out = readOpened(fd, statsAtOnce);
    ::close(fd);
    return out;
}

} // namespace

DirListing readDirectory(const QString& dir, bool statsAtOnce)
{
    return openAndRead(dir, statsAtOnce, nullptr);
}

// ---- the order by name -------------------------------------------------------------------

// The entries picked, their sort keys back to back, and their order as indexes into
// `picked`; the first `prefix` of `byKey` are final once made, the rest once `restDone`.
struct NameOrder::State {
    std::shared_ptr<const DirListing> listing;
    std::vector<std::uint32_t> picked;
    std::u16string keys;
    std::vector<std::uint32_t> keyStart;
    // Each key's first units after the start all keys share, packed into one number that
    // orders as they do (a key that ends sooner has zeros there, below every unit of a name):
    // most comparisons are settled by these, which lie side by side in memory.
    std::vector<std::uint64_t> head;
    std::vector<std::uint32_t> byKey;
    std::size_t prefix = 0;

    std::mutex mutex;
    std::condition_variable sorted;
    std::atomic<bool> restDone = false;
    std::shared_ptr<work::Task> rest;
    std::function<void()> whenRestSorted;

    std::u16string_view keyOf(std::uint32_t k) const
    {
        return std::u16string_view(keys.data() + keyStart[k], keyStart[k + 1] - keyStart[k]);
    }
    // The lower-case names, then their bytes; a listing holds each name once, and the
    // index settles even a name listed twice, so that the order is one and the same
    // however it is sorted.
    bool before(std::uint32_t a, std::uint32_t b) const
    {
        if (head[a] != head[b])
            return head[a] < head[b];
        if (const int c = keyOf(a).compare(keyOf(b)); c != 0)
            return c < 0;
        const DirListing& l = *listing;
        if (const int c = l.bytesOf(l.entries[picked[a]]).compare(l.bytesOf(l.entries[picked[b]])); c != 0)
            return c < 0;
        return a < b;
    }
    void packHeads()
    {
        const std::size_t n = keyStart.size() - 1;
        std::size_t common = n ? keyOf(0).size() : 0;
        for (std::uint32_t k = 1; k < n && common > 0; ++k) {
            const std::u16string_view a = keyOf(0), b = keyOf(k);
            const std::size_t upTo = std::min(common, b.size());
            std::size_t same = 0;
            while (same < upTo && a[same] == b[same])
                ++same;
            common = same;
        }
        // Eight units of a byte each where every key's are (the usual names), else four.
        bool narrow = true;
        for (std::uint32_t k = 0; k < n && narrow; ++k) {
            const std::u16string_view key = keyOf(k);
            for (std::size_t i = common; i < std::min(key.size(), common + 8); ++i)
                narrow = narrow && key[i] < 0x100;
        }
        const std::size_t units = narrow ? 8 : 4;
        const int bits = narrow ? 8 : 16;
        head.resize(n);
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::u16string_view key = keyOf(k);
            std::uint64_t h = 0;
            for (std::size_t i = common; i < common + units; ++i)
                h = (h << bits) | (i < key.size() ? std::uint64_t(key[i]) : 0u);
            head[k] = h;
        }
    }
    void sortRest()
    {
        std::sort(byKey.begin() + std::ptrdiff_t(prefix), byKey.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return before(a, b); });
        finish(false);
        if (whenRestSorted)
            whenRestSorted();
    }
    void finish(bool release)
    {
        std::u16string().swap(keys);
        std::vector<std::uint32_t>().swap(keyStart);
        std::vector<std::uint64_t>().swap(head);
        if (release)
            releaseFreedMemory(listing->entries.size());
        {
            std::lock_guard lock(mutex);
            restDone = true;
        }
        sorted.notify_all();
    }
};

namespace {
class SortRestTask : public work::Task {
public:
    explicit SortRestTask(std::weak_ptr<NameOrder::State> state) : state_(std::move(state)) {}

protected:
    void run() override
    {
        std::size_t entries = 0;
        // An order dropped before its rest was sorted needs it no more.
        if (const std::shared_ptr<NameOrder::State> s = state_.lock()) {
            entries = s->listing->entries.size();
            s->sortRest();
        }
        // The sort keys, and whatever was let go of once the order was whole.
        releaseFreedMemory(entries);
    }

private:
    std::weak_ptr<NameOrder::State> state_;
};
} // namespace

NameOrder::NameOrder(std::shared_ptr<const DirListing> listing, const std::function<bool(const DirEntry&)>& keep,
                     std::size_t firstSorted, std::function<void()> whenRestSorted)
    : state_(std::make_shared<State>())
{
    State& s = *state_;
    s.listing = std::move(listing);
    s.whenRestSorted = std::move(whenRestSorted);
    const DirListing& l = *s.listing;
    for (std::uint32_t i = 0; i < l.entries.size(); ++i)
        if (keep(l.entries[i]))
            s.picked.push_back(i);
    const std::size_t n = s.picked.size();
    s.keyStart.reserve(n + 1);
    // A name's key has at most as many units as the name has bytes.
    std::size_t units = 0;
    for (std::uint32_t i : s.picked)
        units += l.entries[i].size;
    s.keys.reserve(units);
    for (std::uint32_t i : s.picked) {
        s.keyStart.push_back(std::uint32_t(s.keys.size()));
        appendKey(l.bytesOf(l.entries[i]), s.keys);
    }
    s.keyStart.push_back(std::uint32_t(s.keys.size()));
    s.packHeads();
    s.byKey.resize(n);
    for (std::uint32_t k = 0; k < n; ++k)
        s.byKey[k] = k;
    auto before = [&s](std::uint32_t a, std::uint32_t b) { return s.before(a, b); };
    // A few more than asked before the rest is worth its own sort.
    if (n <= firstSorted + firstSorted / 2) {
        std::sort(s.byKey.begin(), s.byKey.end(), before);
        s.prefix = n;
        s.finish(true);
        return;
    }
    const auto cut = s.byKey.begin() + std::ptrdiff_t(firstSorted);
    std::nth_element(s.byKey.begin(), cut, s.byKey.end(), before);
    std::sort(s.byKey.begin(), cut, before);
    s.prefix = firstSorted;
    s.rest = std::make_shared<SortRestTask>(state_);
    work::callPool().submit(s.rest);
}

std::size_t NameOrder::size() const
{
    return state_ ? state_->picked.size() : 0;
}

bool NameOrder::whole() const
{
    return !state_ || state_->restDone;
}

std::uint32_t NameOrder::at(std::size_t i) const
{
    State& s = *state_;
    if (i >= s.prefix && !s.restDone) {
        s.rest->runHere();
        std::unique_lock lock(s.mutex);
        s.sorted.wait(lock, [&] { return s.restDone.load(); });
    }
    return s.picked[s.byKey[i]];
}

std::vector<std::uint32_t> sortedByName(const DirListing& listing,
                                        const std::function<bool(const DirEntry&)>& keep)
{
    // A listing the order only borrows: it is sorted whole, before this returns.
    const NameOrder order(std::shared_ptr<const DirListing>(&listing, [](const DirListing*) {}), keep,
                          std::numeric_limits<std::size_t>::max() / 2);
    std::vector<std::uint32_t> out(order.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = order.at(i);
    return out;
}

// ---- OrderedNames -----------------------------------------------------------------------

struct OrderedNames::Shared {
    std::mutex mutex;
    std::size_t count = 0;
    // Until the names are packed:
    std::shared_ptr<const DirListing> listing;
    NameOrder order;
    // Then:
    std::shared_ptr<const PackedNames> packed;

    // The names as they are held now; the order may wait, so it is asked outside the lock.
    struct View {
        std::shared_ptr<const DirListing> listing;
        NameOrder order;
        std::shared_ptr<const PackedNames> packed;
        const DirEntry& entry(std::size_t i) const { return listing->entries[order.at(i)]; }
    };
    View view()
    {
        std::lock_guard lock(mutex);
        return packed ? View{nullptr, NameOrder(), packed} : View{listing, order, nullptr};
    }
    void pack()
    {
        View v = view();
        if (v.packed || !v.listing || !v.order.whole())
            return;
        PackedNames::Builder b;
        for (std::size_t i = 0; i < count; ++i) {
            const DirEntry& e = v.entry(i);
            b.add(v.listing->bytesOf(e), e.isRegular);
        }
        auto names = std::make_shared<const PackedNames>(b.finish());
        std::lock_guard lock(mutex);
        if (!packed) {
            packed = std::move(names);
            listing.reset();
            order = NameOrder();
        }
    }
};

OrderedNames::OrderedNames(std::shared_ptr<const DirListing> listing,
                           const std::function<bool(const DirEntry&)>& keep, std::size_t firstSorted)
    : shared_(std::make_shared<Shared>())
{
    const std::size_t entries = listing->entries.size();
    std::weak_ptr<Shared> weak = shared_;
    NameOrder order(listing, keep, firstSorted, [weak] {
        if (const std::shared_ptr<Shared> s = weak.lock())
            s->pack();
    });
    const NameOrder mine = order;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->count = order.size();
        shared_->listing = std::move(listing);
        shared_->order = std::move(order);
    }
    // Sorted at once, or by a worker before the names were here to pack: packed now.
    if (mine.whole()) {
        shared_->pack();
        releaseFreedMemory(entries);
    }
}

std::size_t OrderedNames::size() const { return shared_ ? shared_->count : 0; }

std::string OrderedNames::bytes(std::size_t i) const
{
    const Shared::View v = shared_->view();
    if (v.packed)
        return v.packed->bytes(i);
    return std::string(v.listing->bytesOf(v.entry(i)));
}

bool OrderedNames::listedAsRegular(std::size_t i) const
{
    const Shared::View v = shared_->view();
    return v.packed ? v.packed->flag(i) : v.entry(i).isRegular;
}

bool OrderedNames::packed() const
{
    if (!shared_)
        return false;
    std::lock_guard lock(shared_->mutex);
    return shared_->packed != nullptr;
}

namespace {
// The last listing read, for the other list of the same directory change: held until the
// event loop is back (every list has taken what it keeps by then), then only known again
// while someone still holds it.
struct ListingCache {
    QString dir;
    struct stat identity {};
    std::shared_ptr<const DirListing> held;
    std::weak_ptr<const DirListing> known;
    std::uint64_t generation = 0;
    QDeadlineTimer keptUntil{0};  // a remote listing serves without a look until then

    std::shared_ptr<const DirListing> listing() const { return held ? held : known.lock(); }
};
ListingCache cache;

// A large listing gives its memory back to the system when its last holder lets it go.
std::shared_ptr<const DirListing> shared(DirListing&& read)
{
    return std::shared_ptr<const DirListing>(new DirListing(std::move(read)), [](const DirListing* l) {
        const std::size_t entries = l->entries.size();
        delete l;
        releaseFreedMemory(entries);
    });
}

// A network or FUSE directory read a moment ago serves the file list without asking its
// server again: the directory list and the file list of one step read the same directory,
// and on such a volume even the look that tells whether it changed is a round trip.
constexpr int KeepRemoteListingMs = 1000;

// A look at a directory (whether it is there, and what it is), then its listing.
struct LookedAndRead {
    bool known = false;
    struct stat identity {};
    DirListing listing;
};

std::pair<bool, struct stat> lookAtDir(const QByteArray& native)
{
    struct stat s {};
    return std::make_pair(::stat(native.constData(), &s) == 0, s);
}

LookedAndRead lookAndRead(const QString& dir, bool statsAtOnce)
{
    LookedAndRead r;
    std::pair<bool, struct stat> look;
    r.listing = openAndRead(dir, statsAtOnce, &look);
    std::tie(r.known, r.identity) = look;
    return r;
}

// A listing begun before it was asked for (readListingAhead), and the clock the kernel
// stamps with as it began.
struct AheadRead {
    qint64 beganNs = 0;
    LookedAndRead read;
};
AheadRead readAhead(const QString& dir, bool statsAtOnce)
{
    AheadRead r;
    r.beganNs = stamps::kernelNowNs();
    r.read = lookAndRead(dir, statsAtOnce);
    return r;
}
struct ReadAhead {
    QString dir;
    // On a disk of this machine's: a task of the call pool, waited for as a listing is.
    std::shared_ptr<work::detail::CallTask<AheadRead>> local;
    // On a network or FUSE volume: a question to it, waited for within a listing's bound.
    std::unique_ptr<fs::AskedAhead<AheadRead>> remote;

    bool done() const { return local ? local->done() : remote->done(); }
};
std::shared_ptr<ReadAhead> ahead;

// A read that shows the directory as it is now (`now`: a look just taken, once its watch
// was under way): the same directory, unchanged since. A change made in the tick the read
// began in would leave the directory's stamps as they were: such a read is not trusted.
bool stillHolds(const AheadRead& a, const std::pair<bool, struct stat>& now)
{
    const LookedAndRead& r = a.read;
    return r.known && now.first && sameDirectory(r.identity, now.second) && stamps::changedNs(r.identity) < a.beganNs
        && r.listing.error == 0;
}

// The read begun ahead for `dir` on this machine's disks, when there is one and the
// directory is as it was when the read began; nullopt otherwise. Taken once either way.
std::optional<DirListing> takeReadAhead(const QString& dir, const std::pair<bool, struct stat>& now)
{
    if (!ahead || ahead->dir != dir || !ahead->local)
        return std::nullopt;
    const std::shared_ptr<ReadAhead> a = std::exchange(ahead, nullptr);
    // A listing on a healthy disk is done within a frame; only a longer one lets the
    // windows repaint meanwhile.
    work::wait(*a->local, std::chrono::milliseconds(20));
    AheadRead r = a->local->take();
    if (!stillHolds(r, now))
        return std::nullopt;
    return std::move(r.read.listing);
}

// The same on a network or FUSE volume. The look is asked now, while the read may still
// be under way: whatever changed since the read began shows in it all the same. A question
// that gets no answer in time leaves the directory not answering, as a read of its own
// would.
std::optional<LookedAndRead> takeRemoteReadAhead(const QString& dir)
{
    if (!ahead || ahead->dir != dir || !ahead->remote)
        return std::nullopt;
    const std::shared_ptr<ReadAhead> a = std::exchange(ahead, nullptr);
    // The look up of its name brings the attributes along: asking for them again would be
    // a second round trip. A change made through this machine is in them all the same.
    fs::AskedAhead<std::pair<bool, struct stat>> look(dir, [native = nameToBytes(dir)] {
        return lookWithoutSync(AT_FDCWD, native.constData(), 0);
    });
    std::optional<AheadRead> r = a->remote->answer(fs::ListingWait);
    if (!r)
        return std::nullopt;
    const auto now = look.answer();
    if (!now || !stillHolds(*r, *now))
        return std::nullopt;
    return std::move(r->read);
}

} // namespace

void readListingAhead(const QString& dir)
{
    const QString clean = dir.isEmpty() ? QString() : cleanDirPath(dir);
    if (ahead && ahead->dir == clean)
        return;  // under way already
    ahead.reset();
    if (clean.isEmpty())
        return;
    auto a = std::make_shared<ReadAhead>();
    a->dir = clean;
    if (mounts::namedOnLocalFileSystem(clean)) {
        a->local = std::make_shared<work::detail::CallTask<AheadRead>>(std::function<AheadRead()>([clean] {
            return readAhead(clean, false);
        }));
        work::callPool().submit(a->local);
    } else {
        a->remote = std::make_unique<fs::AskedAhead<AheadRead>>(clean, [clean] { return readAhead(clean, true); });
    }
    ahead = a;
}

bool listingAheadEnded(const QString& dir)
{
    return ahead && ahead->dir == dir && ahead->done();
}

std::shared_ptr<const DirListing> sharedListing(const QString& dir, bool fresh)
{
    // The window went elsewhere first: what was read ahead serves nothing.
    if (ahead && ahead->dir != dir)
        ahead.reset();
    const std::shared_ptr<const DirListing> cached = cache.dir == dir ? cache.listing() : nullptr;
    // A network or FUSE directory may answer slowly or not at all: it is looked at and read
    // on a worker while the windows repaint, for a bounded time.
    const bool local = mounts::onLocalFileSystem(dir);
    if (!local && !fresh && cached && !cache.keptUntil.hasExpired())
        return cached;
    auto look = [native = nameToBytes(dir)] { return lookAtDir(native); };
    std::optional<std::pair<bool, struct stat>> looked;
    std::optional<DirListing> read;
    if (local) {
        looked = look();
        read = takeReadAhead(dir, *looked);
    } else if (fresh || !cached) {
        // To be read anyway: the look and the read are one question to the server.
        std::optional<LookedAndRead> both = takeRemoteReadAhead(dir);
        if (!both)
            both = fs::ask(dir, [dir] { return lookAndRead(dir, true); }, fs::ListingWait);
        if (both) {
            looked = std::make_pair(both->known, both->identity);
            read = std::move(both->listing);
        }
    } else {
        looked = fs::ask(dir, look);
    }
    const bool known = looked && looked->first;
    struct stat st {};
    if (known)
        st = looked->second;
    // A directory that was just read and now does not answer keeps the listing read.
    if (!looked && !fresh && cached)
        return cached;
    if (!read && !fresh && known && cached && sameDirectory(cache.identity, st))
        return cached;
    if (!read) {
        if (local)
            read = readDirectory(dir);
        else if (looked)
            read = fs::ask(dir, [dir] { return readDirectory(dir, true); }, fs::ListingWait);
    }
    if (!read) {
        DirListing none;
        none.error = ETIMEDOUT;
        read = std::move(none);
    }
    std::shared_ptr<const DirListing> listing = shared(std::move(*read));
    const std::uint64_t generation = cache.generation + 1;
    if (known && listing->error == 0)
        cache = {dir, st, listing, listing, generation, QDeadlineTimer(local ? 0 : KeepRemoteListingMs)};
    else
        cache = {QString(), {}, nullptr, {}, generation, QDeadlineTimer(0)};
    if (QCoreApplication* app = QCoreApplication::instance())
        work::whenDoneWaiting(app, [generation] {
            if (cache.generation == generation)
                cache.held.reset();
        });
    return listing;
}

void releaseFreedMemory(std::size_t entries)
{
#if defined(__GLIBC__)
    if (entries >= LargeListing)
        ::malloc_trim(0);
#else
    (void)entries;
#endif
}

// ---- NamePattern ------------------------------------------------------------------------

struct NamePattern::Part {
    // "*" followed by plain ASCII: a suffix compared byte by byte without regard to case.
    // Letters whose case folds also match other characters (K: Kelvin sign, S: long s) go
    // the general way.
    std::string suffix;
    bool bySuffix = false;
    QRegularExpression expression;
};

NamePattern::NamePattern(const QString& patterns)
{
    for (const QString& raw : patterns.split(u';', Qt::SkipEmptyParts)) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        auto part = std::make_shared<Part>();
        const QString tail = p.mid(1);
        const bool simple = p.startsWith(u'*') && !tail.isEmpty()
            && std::all_of(tail.begin(), tail.end(), [](QChar c) {
                   const char16_t u = c.unicode();
                   return u > 0x20 && u < 0x7F && u != '*' && u != '?' && u != '[' && u != ']' && u != '\\'
                       && u != 'k' && u != 'K' && u != 's' && u != 'S';
               });
        if (simple) {
            part->bySuffix = true;
            for (QChar c : tail)
                part->suffix.push_back(asciiLower(char(c.unicode())));
        } else {
            part->expression = QRegularExpression::fromWildcard(p, Qt::CaseInsensitive);
        }
        parts_.push_back(std::move(part));
    }
}

bool NamePattern::matches(std::string_view name) const
{
    for (const auto& part : parts_) {
        if (part->bySuffix) {
            const std::string& s = part->suffix;
            if (name.size() >= s.size()
                && std::equal(s.begin(), s.end(), name.end() - std::ptrdiff_t(s.size()),
                              [](char a, char b) { return a == asciiLower(b); }))
                return true;
        } else if (part->expression.match(nameFromBytes(name)).hasMatch()) {
            return true;
        }
    }
    return false;
}

} // namespace rt
