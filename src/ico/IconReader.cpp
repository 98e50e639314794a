#include "ico/IconReader.h"

#include "ico/IconReaderInternal.h"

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

Decoded decode(Source& src, int cellSize, qreal dpr)
{
    if (cellSize < 1 || !std::isfinite(dpr) || dpr <= 0 || cellSize * dpr > MaxCellPixels)
        return fail(QStringLiteral("invalid cell size %1 at device pixel ratio %2").arg(cellSize).arg(dpr));
    const int target = std::max(1, int(std::lround(cellSize * dpr)));
    if (src.size() == 0)
        return fail(QStringLiteral("the file is empty"));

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
    QImage cell = placeInCell(frame, target);
    if (cell.isNull())
        return fail(QStringLiteral("out of memory"), inventory(entries, -1));
    cell.setDevicePixelRatio(dpr);
    return Decoded{std::move(cell), QString(), inventory(entries, chosen)};
}

QString describeNonRegular(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("not a regular file: a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("not a regular file: a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("not a regular file: a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("not a regular file: a socket");
    return QStringLiteral("not a regular file");
}

QString describeErrno(int e)
{
    switch (e) {
    case ENOENT: return QStringLiteral("the file does not exist");
    case EACCES:
    case EPERM: return QStringLiteral("permission denied");
    default: return QStringLiteral("cannot open the file: %1").arg(qt_error_string(e));
    }
}

} // namespace

namespace {
// A name the listing saw as a regular file: open, one read at the start, close; the size is
// asked only when the read fills the buffer. Empty when the name turns out to be something
// else now (a link, a FIFO, a directory...), which the careful way then tells about.
std::optional<Decoded> readListedRegularFile(const QByteArray& native, int cellSize, qreal dpr)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT || errno == EACCES || errno == EPERM ? std::optional(fail(describeErrno(errno)))
                                                                      : std::nullopt;
    uchar* const buffer = FileSource::wholeFileBuffer();
    ssize_t got;
    do
        got = ::pread(fd, buffer, size_t(WholeFileBytes), 0);
    while (got < 0 && errno == EINTR);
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
    return decode(src, cellSize, dpr);
}
} // namespace

Decoded readIconFile(const QByteArray& native, int cellSize, qreal dpr, bool listedRegular)
{
    if (native.isEmpty())
        return fail(QStringLiteral("no file name"));
    if (native.contains('\0'))
        return fail(QStringLiteral("the file name is not valid"));
    if (listedRegular)
        if (std::optional<Decoded> d = readListedRegularFile(native, cellSize, dpr))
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
    return decode(src, cellSize, dpr);
}

Decoded decodeIcon(const uchar* data, qsizetype size, int cellSize, qreal dpr)
{
    if (size < 0 || (size > 0 && !data))
        return fail(QStringLiteral("no data"));
    MemorySource src(data, size);
    return decode(src, cellSize, dpr);
}

QString describeFrames(const QList<FrameInfo>& frames)
{
    QStringList parts;
    for (const FrameInfo& f : frames) {
        QString s = QStringLiteral("%1×%2").arg(f.width).arg(f.height);
        if (f.png)
            s += QStringLiteral(" PNG");
        else if (f.depth > 0)
            s += QStringLiteral(" %1-bit").arg(f.depth);
        if (!f.problem.isEmpty())
            s += QStringLiteral(" (unreadable)");
        parts << s;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace rt::ico
