#pragma once
#include "platform/files/PackedNames.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One pass over a directory serves every list of it: each entry's raw name and whether it
// is a directory after following links, from readdir's type where it tells, and a stat
// only for links and entries of unknown type. Names are kept back to back in one buffer.
namespace rt {

struct DirEntry {
    std::uint32_t offset = 0;  // of the name in DirListing::names
    std::uint16_t size = 0;    // of the name, in bytes
    bool isDir = false;        // a directory, or a link to one
    bool isRegular = false;    // readdir's type says a regular file (so not a link)
};

struct DirListing {
    int error = 0;            // errno of opening or reading the directory; 0 when read whole
    std::string names;        // every name's bytes, back to back
    std::vector<DirEntry> entries;  // in the directory's own order, "." and ".." left out

    std::string_view bytesOf(const DirEntry& e) const { return {names.data() + e.offset, e.size}; }
    // The name as the program holds it (see FileNames.h).
    QString nameOf(const DirEntry& e) const;
};

// Reads the directory `dir` (a path as the program holds it). Touches no other state, so
// any thread may call it. `statsAtOnce`: the entries whose type readdir does not tell are
// looked at several at a time on the picture workers, the calling thread taking its share
// (for a file system that answers slowly: the listing then waits for the slowest of them,
// not for all of them in a row).
DirListing readDirectory(const QString& dir, bool statsAtOnce = false);

// The positions in `listing.entries` of the entries that `keep` accepts, sorted by name
// without regard to letter case (the lower-case names compared; equal ones by their
// bytes). Each name's key is worked out once.
std::vector<std::uint32_t> sortedByName(const DirListing& listing,
                                        const std::function<bool(const DirEntry&)>& keep);

// The same order, of which only the first `firstSorted` positions are worked out at once
// (picked from all and sorted); the rest are sorted on a worker meanwhile, and a position
// beyond the first ones waits for that sort (it runs on the asking thread if no worker has
// taken it yet). Every position is exactly what sortedByName gives. Copies share the order.
// `whenRestSorted`, when given, runs on the thread that sorted the rest, once it is sorted.
class NameOrder {
public:
    NameOrder() = default;
    NameOrder(std::shared_ptr<const DirListing> listing, const std::function<bool(const DirEntry&)>& keep,
              std::size_t firstSorted, std::function<void()> whenRestSorted = {});
    std::size_t size() const;
    // The position in the listing's entries of the i-th name in order.
    std::uint32_t at(std::size_t i) const;
    // Whether every position is known without waiting.
    bool whole() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The names of the entries that `keep` accepts, in NameOrder's order (the first
// `firstSorted` at once), each with whether its entry was listed as a regular file. Once the
// whole order is known the names are packed (PackedNames) and the listing and the order
// let go of: a large directory then costs a few bytes a name. Copies share the names; any
// thread may read them.
class OrderedNames {
public:
    OrderedNames() = default;
    OrderedNames(std::shared_ptr<const DirListing> listing, const std::function<bool(const DirEntry&)>& keep,
                 std::size_t firstSorted);
    std::size_t size() const;
    // The bytes of the i-th name; one beyond the first sorted ones may wait for the sort.
    std::string bytes(std::size_t i) const;
    bool listedAsRegular(std::size_t i) const;
    // Whether the names are packed and the listing let go of.
    bool packed() const;

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// Whether a name starts with a dot (hidden, and left out of the lists as the desktop does).
inline bool isHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

// The listing of `dir` both lists of one directory change share: read afresh when `fresh`
// is set, otherwise the last one read when it is of the same directory and that directory
// has not changed since (same device, inode and change times), or cannot be looked at now
// because its volume does not answer. A directory on a network or FUSE file system is
// looked at and read on a worker for a bounded time: a listing that does not come in time
// is empty with the error ETIMEDOUT. User-interface thread only.
std::shared_ptr<const DirListing> sharedListing(const QString& dir, bool fresh);

// Starts reading the directory `dir` on a worker now, for the first sharedListing of it,
// which takes that read instead of reading again when the directory has not changed since
// the read began (a change in the clock tick the read began in counts as one). For the
// program's start, where the directory to open is known before the window that lists it is
// built. On a network or FUSE file system (by its name) the read is a question to its
// server, waited for within a listing's bound, and the look that tells whether the
// directory changed since is asked once the read has come.
// A sharedListing of another directory, or a read ahead of another one, lets it go; the
// same directory again while its read is under way changes nothing. It may be called
// before the application object is made. User-interface thread only.
void readListingAhead(const QString& dir);
// Whether a read begun ahead for `dir` is there, taken or not, and has ended (tests).
bool listingAheadEnded(const QString& dir);

// Gives memory freed after a large listing back to the system.
void releaseFreedMemory(std::size_t entries);

// Patterns such as "*.ico", several separated by ";", matched without regard to letter case.
class NamePattern {
public:
    explicit NamePattern(const QString& patterns);
    bool matches(std::string_view name) const;

private:
    struct Part;
    std::vector<std::shared_ptr<const Part>> parts_;
};

} // namespace rt
