#include "ico/IconReader.h"

#include "ico/IconReaderInternal.h"

#include <QCoreApplication>
#include <libdeflate.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The reader's entry points. The steps live beside it: IconSource (the bytes),
// IconDirectory (directory, frame headers, ranking), IconPng and IconBitmap (one frame
// each), IconCell (the frame placed in the cell), IconSniff (a file that is no icon).
namespace rt::ico {
namespace {

using detail::decodeBitmap;
using detail::decodePng;
using detail::Entry;
using detail::FileSource;
using detail::inventory;
using detail::Kind;
using detail::listFrames;
using detail::MemorySource;
using detail::placeInCell;
using detail::prefetchHeads;
using detail::rankOf;
using detail::readHead;
using detail::Source;

Decoded fail(const QString& why, QList<FrameInfo> frames = {})
{
    return Decoded{QImage(), why, std::move(frames)};
}

// What a decode is for: a square cell of `cellSize` logical pixels at `dpr`, or the frame
// itself for a picture of `frameFor` pixels.
struct Target {
    bool frameOnly = false;
    int cellSize = 0;
    qreal dpr = 1.0;
    int frameFor = 0;
    bool fingerprint = false;  // a file read whole: Decoded::content filled in
};

Decoded decode(Source& src, Target t)
{
    const int cellSize = t.cellSize;
    const qreal dpr = t.dpr;
    if (t.frameOnly && (t.frameFor < 1 || t.frameFor > MaxCellPixels))
        return fail(QCoreApplication::translate("IconReader", "invalid picture size %1").arg(t.frameFor));
    if (!t.frameOnly && (cellSize < 1 || !std::isfinite(dpr) || dpr <= 0 || cellSize * dpr > MaxCellPixels))
        return fail(QCoreApplication::translate("IconReader", "invalid cell size %1 at device pixel ratio %2").arg(cellSize).arg(dpr));
    const int target = t.frameOnly ? t.frameFor : std::max(1, int(std::lround(cellSize * dpr)));
    if (src.size() == 0)
        return fail(QCoreApplication::translate("IconReader", "the file is empty"));

    std::vector<Entry> entries;
    qint64 bmpPixelsAt = 0;
    if (QString why = listFrames(src, entries, bmpPixelsAt); !why.isEmpty())
        return fail(why);
    prefetchHeads(src, entries);
    for (Entry& e : entries)
        if (e.problem.isEmpty())
            readHead(src, e);

    std::vector<int> order;
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[size_t(i)].problem.isEmpty())
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return rankOf(entries[size_t(a)], a, target) < rankOf(entries[size_t(b)], b, target);
    });

    // The best frame that decodes; a damaged one gives way to the next.
    QImage frame;
    int chosen = -1;
    QString firstFailure;
    for (int i : order) {
        Entry& e = entries[size_t(i)];
        e.problem = e.kind == Kind::Png ? decodePng(src, e, frame) : decodeBitmap(src, e, bmpPixelsAt, frame);
        if (e.problem.isEmpty()) {
            chosen = i;
            break;
        }
        if (firstFailure.isEmpty())
            firstFailure = e.problem;
    }
    if (chosen < 0) {
        if (firstFailure.isEmpty())  // no frame got as far as decoding: the first one's reason
            firstFailure = entries.front().problem;
        return fail(firstFailure, inventory(entries, -1));
    }
    if (t.frameOnly)
        return Decoded{std::move(frame), QString(), inventory(entries, chosen)};
    QImage cell = placeInCell(frame, target);
    if (cell.isNull())
        return fail(QCoreApplication::translate("IconReader", "out of memory"), inventory(entries, -1));
    cell.setDevicePixelRatio(dpr);
    return Decoded{std::move(cell), QString(), inventory(entries, chosen)};
}

QString describeNonRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("IconReader", "not a regular file: a directory");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("IconReader", "not a regular file: a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("IconReader", "not a regular file: a device");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("IconReader", "not a regular file: a socket");
    return QCoreApplication::translate("IconReader", "not a regular file");
}

QString describeErrno(int e)
{
    switch (e) {
    case ENOENT: return QCoreApplication::translate("IconReader", "the file does not exist");
    case EACCES:
    case EPERM: return QCoreApplication::translate("IconReader", "permission denied");
    default: return QCoreApplication::translate("IconReader", "cannot open the file: %1").arg(qt_error_string(e));
    }
}

// One read of up to WholeFileBytes at the start of the file, into `buffer`.
ssize_t readStart(int fd, uchar* buffer)
{
    ssize_t got;
    do
        got = ::pread(fd, buffer, size_t(WholeFileBytes), 0);
    while (got < 0 && errno == EINTR);
    return got;
}

std::optional<Decoded> readOpenedListed(int fd, Target target);

// An open of a listed name that failed (errno): a file that is gone or closed to us is told
// so; anything else (a link, a socket...) goes the careful way, which tells what it is.
std::optional<Decoded> openRefused()
{
    if (errno == ENOENT || errno == EACCES || errno == EPERM)
        return fail(describeErrno(errno));
    return std::nullopt;
}

// Reads of `fd` from now on go through the page cache.
bool readCached(int fd)
{
    return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_DIRECT) == 0;
}

// A name the listing saw as a regular file: open, one read at the start, close; the size is
// asked only when the read fills the buffer. Empty when the name turns out to be something
// else now (a link, a FIFO, a directory...), which the careful way then tells about.
std::optional<Decoded> readListedRegularFile(const QByteArray& native, Target target)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return openRefused();
    return readOpenedListed(fd, target);
}

// The rest of readListedRegularFile, from the open file on; closes it.
std::optional<Decoded> readOpenedListed(int fd, Target target)
{
    uchar* const buffer = FileSource::wholeFileBuffer();
    const ssize_t got = readStart(fd, buffer);
    if (got < 0) {
        ::close(fd);
        return std::nullopt;
    }
    // A read of a regular file that stops short has reached its end.
    qint64 size = got;
    if (got == WholeFileBytes) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return std::nullopt;
        }
        size = std::max(qint64(st.st_size), qint64(got));
    }
    FileSource src(fd, size, got);
    Decoded d = decode(src, target);
    if (target.fingerprint && got < WholeFileBytes)
        d.content = contentFingerprint(buffer, got);
    return d;
}

// The bytes at the start of a file opened for direct reads, `size` of them, into `buffer`;
// a file system that refuses a direct read of that size is asked again the cached way.
ssize_t readDirect(int fd, uchar* buffer, qint64 size)
{
    bool direct = true;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, size_t(size), 0);
        if (got >= 0)
            return got;
        if (errno == EINTR)
            continue;
        if (errno != EINVAL || !direct || !readCached(fd))
            return got;
        direct = false;
    }
}

// A name the listing saw as a regular file on a volume whose every call is a round trip:
// open, the size the open brought, one direct read of exactly that many bytes. Empty, as for
// readListedRegularFile, when the name is something else now.
std::optional<Decoded> readRemoteFile(const QByteArray& native, Target target, void (*closeFile)(int))
{
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW | O_DIRECT);
    if (fd < 0 && errno == EINVAL)  // no direct reads here
        return readListedRegularFile(native, target);
    if (fd < 0)
        return openRefused();
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE, &sx) != 0 ||
        !S_ISREG(sx.stx_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    const qint64 size = qint64(sx.stx_size);
    if (size == 0 || size > WholeFileBytes) {
        // A large file is read by its ranges, and a size of 0 may only be a server's way of
        // not telling: both the cached way.
        readCached(fd);
        return readOpenedListed(fd, target);
    }
    uchar* const buffer = FileSource::wholeFileBuffer();
    const ssize_t got = readDirect(fd, buffer, size);
    if (got < 0) {
        ::close(fd);
        return std::nullopt;
    }
    closeFile ? closeFile(fd) : void(::close(fd));
    FileSource src(-1, got, got);
    Decoded d = decode(src, target);
    if (target.fingerprint)
        d.content = contentFingerprint(buffer, got);
    return d;
}

Decoded readFile(const QByteArray& native, Target target, const ReadHow& how = {})
{
    const detail::BufferInUse holding;
    if (native.isEmpty())
        return fail(QCoreApplication::translate("IconReader", "no file name"));
    if (native.contains('\0'))
        return fail(QCoreApplication::translate("IconReader", "the file name is not valid"));
    if (how.listedRegular)
        if (std::optional<Decoded> d = how.remote ? readRemoteFile(native, target, how.closeFile)
                                                  : readListedRegularFile(native, target))
            return std::move(*d);

    // Look before opening, so that a FIFO or a device is never opened at all; look again at
    // what was opened, in case the name changed hands in between.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return fail(describeErrno(errno));
    if (!S_ISREG(st.st_mode))
        return fail(describeNonRegular(st.st_mode));
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(describeErrno(errno));
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(describeErrno(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(describeNonRegular(st.st_mode));
    }
    FileSource src(fd, qint64(st.st_size));
    if (!src.error().isEmpty())
        return fail(src.error());
    Decoded d = decode(src, target);
    if (target.fingerprint && st.st_size <= WholeFileBytes)
        d.content = contentFingerprint(FileSource::wholeFileBuffer(), qint64(st.st_size));
    return d;
}

Decoded decodeMemory(const uchar* data, qsizetype size, Target target)
{
    if (size < 0 || (size > 0 && !data))
        return fail(QCoreApplication::translate("IconReader", "no data"));
    MemorySource src(data, size);
    return decode(src, target);
}

} // namespace

quint64 contentFingerprint(const uchar* data, qsizetype size)
{
    const quint64 crc = size > 0 ? libdeflate_crc32(0, data, size_t(size)) : 0;
    return (quint64(1) << 63) | (quint64(size) << 32) | crc;
}

quint64 fileFingerprint(const QByteArray& path)
{
    if (path.isEmpty() || path.contains('\0'))
        return 0;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return 0;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > WholeFileBytes)
        return 0;
    const detail::BufferInUse holding;
    uchar* const buffer = FileSource::wholeFileBuffer();
    const ssize_t got = readStart(fd, buffer);
    return got < 0 || got == WholeFileBytes ? 0 : contentFingerprint(buffer, got);
}

Decoded readIconFile(const QByteArray& path, int cellSize, qreal dpr, bool listedRegular, bool fingerprint)
{
    return readIconFile(path, cellSize, dpr, ReadHow{listedRegular, fingerprint});
}

Decoded readIconFile(const QByteArray& path, int cellSize, qreal dpr, const ReadHow& how)
{
    return readFile(path, Target{false, cellSize, dpr, 0, how.fingerprint}, how);
}

Decoded decodeIcon(const uchar* data, qsizetype size, int cellSize, qreal dpr)
{
    return decodeMemory(data, size, Target{false, cellSize, dpr, 0, false});
}

Decoded readIconFrame(const QByteArray& path, int size)
{
    return readFile(path, Target{true, 0, 1.0, size, false});
}

Decoded decodeIconFrame(const uchar* data, qsizetype dataSize, int size)
{
    return decodeMemory(data, dataSize, Target{true, 0, 1.0, size, false});
}

QString describeFrames(const QList<FrameInfo>& frames, bool markShown)
{
    QStringList parts;
    for (const FrameInfo& f : frames) {
        QString s = QStringLiteral("%1×%2").arg(f.width).arg(f.height);
        if (f.png)
            s += QStringLiteral(" PNG");
        else if (f.depth > 0)
            s += ' ' + QCoreApplication::translate("IconReader", "%1-bit").arg(f.depth);
        if (markShown && f.chosen)
            s += ' ' + QCoreApplication::translate("IconReader", "(shown)");
        else if (!f.problem.isEmpty())
            s += ' ' + QCoreApplication::translate("IconReader", "(unreadable)");
        parts << s;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace rt::ico
