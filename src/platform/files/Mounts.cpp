#include "platform/files/Mounts.h"

#include "platform/files/BoundedCalls.h"
#include "platform/files/FileNames.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace rt {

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

} // namespace

// "\040" and the like in /proc/self/mounts stand for a space and other bytes.
QByteArray mounts::unescapedField(const QByteArray& field)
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

namespace {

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
        const QByteArray dir = mounts::unescapedField(f[1]);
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
    // The table's text and its version, as one.
    std::pair<QByteArray, quint64> current()
    {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) {
            fd_ = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
            reread();
        } else {
            pollfd p{fd_, POLLPRI, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLPRI)))
                reread();
        }
        return {text_, generation_};
    }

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
    std::mutex mutex_;
    int fd_ = -1;
    QByteArray text_;
    quint64 generation_ = 0;
};

MountTable mountTable;
// By directory and mount table: an answer holds until something is mounted or unmounted.
std::map<std::pair<QString, quint64>, bool> localDirectories;

void remember(const std::pair<QString, quint64>& key, bool local)
{
    if (localDirectories.size() > 64)
        localDirectories.clear();
    localDirectories[key] = local;
}

} // namespace

namespace mounts {

bool onLocalFileSystem(const QString& dir)
{
    const auto [table, version] = mountTable.current();
    const auto key = std::make_pair(dir, version);
    if (const auto it = localDirectories.find(key); it != localDirectories.end())
        return it->second;
    // A path named under a volume that may be slow is taken as on it without asking that
    // volume (a round trip to its server): at worst a link from there to a local directory
    // is read with a slow volume's care.
    if (const QByteArray named = nameToBytes(dir); named.startsWith('/') && !mountIsLocal(named, table)) {
        remember(key, false);
        return false;
    }
    // Resolving the links of the path asks the file system, which may be the slow one; one
    // that does not answer is no local one.
    const std::optional<QByteArray> resolved = fs::ask(dir, [native = nameToBytes(dir)] {
        char buf[PATH_MAX];
        return ::realpath(native.constData(), buf) ? QByteArray(buf) : QByteArray();
    });
    if (!resolved)
        return false;
    const bool local = !resolved->isEmpty() && mountIsLocal(*resolved, table);
    remember(key, local);
    return local;
}

bool namedOnLocalFileSystem(const QString& dir)
{
    const QByteArray native = nameToBytes(dir);
    if (!native.startsWith('/'))
        return true;
    return mountIsLocal(native, mountTable.current().first);
}

quint64 tableVersion()
{
    return mountTable.current().second;
}

} // namespace mounts


} // namespace rt
