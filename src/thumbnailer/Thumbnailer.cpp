#include "thumbnailer/Thumbnailer.h"

#include "ico/IconReader.h"

#include <QBuffer>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace thumb {
namespace {

const char Usage[] = "Usage: zintara-thumbnailer -s SIZE INPUT OUTPUT\n";

CommandLine wrong(const QByteArray& why)
{
    CommandLine cl;
    cl.status = 2;
    cl.text = "zintara-thumbnailer: " + why + "\n" + Usage;
    return cl;
}

bool parseSize(std::string_view s, int& size)
{
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), size);
    return ec == std::errc() && end == s.data() + s.size() && size >= 1 && size <= MaxSize;
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    CommandLine cl;
    QList<QByteArray> files;
    bool haveSize = false;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (options && (a == "-h" || a == "--help")) {
            CommandLine help;
            help.text = QByteArray(Usage)
                        + "Writes OUTPUT, a PNG of at most SIZE x SIZE pixels, from the icon or cursor INPUT:\n"
                          "its frame with the most detail for SIZE, scaled down when larger, never enlarged.\n"
                          "Ends with 1 and writes nothing for a file it cannot show.\n";
            return help;
        }
        if (options && (a == "-v" || a == "--version")) {
            CommandLine version;
            version.text = "zintara-thumbnailer " ZINTARA_VERSION "\n";
            return version;
        }
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "-s" || a == "--size")) {
            if (i + 1 >= argc)
                return wrong("-s needs a size");
            if (!parseSize(argv[++i], cl.size))
                return wrong("the size must be a whole number from 1 to " + QByteArray::number(MaxSize) + ", not '"
                             + QByteArray(argv[i]) + "'");
            haveSize = true;
        } else if (options && a.starts_with("--size=")) {
            if (!parseSize(a.substr(7), cl.size))
                return wrong("the size must be a whole number from 1 to " + QByteArray::number(MaxSize) + ", not '"
                             + QByteArray(a.substr(7).data(), qsizetype(a.size() - 7)) + "'");
            haveSize = true;
        } else if (options && a.size() > 1 && a[0] == '-') {
            return wrong("unknown option '" + QByteArray(argv[i]) + "'");
        } else {
            files << QByteArray(argv[i]);
        }
    }
    if (!haveSize)
        return wrong("the size is missing (-s SIZE)");
    if (files.size() != 2)
        return wrong("INPUT and OUTPUT are needed, and nothing more");
    if (files[0].isEmpty() || files[1].isEmpty())
        return wrong("an empty file name");
    cl.run = true;
    cl.input = files[0];
    cl.output = files[1];
    return cl;
}

QImage fitInto(const QImage& frame, int size)
{
    if (frame.width() <= size && frame.height() <= size)
        return frame;
    return frame.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

namespace {

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// All of `bytes` to `fd`, from its start; the reason when it fails.
QString writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return QStringLiteral("cannot write the output: %1").arg(errnoText(n < 0 ? errno : ENOSPC));
        done += n;
    }
    return {};
}

} // namespace

QString writePng(const QImage& picture, const QByteArray& output)
{
    // The whole PNG first, so that nothing is touched unless it is ready.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return QStringLiteral("cannot encode the thumbnail");

    // A client that made the output file itself may read it through its own descriptor
    // (tumbler does): that file is filled in place, since a file renamed over it would go
    // unseen. O_NONBLOCK: a FIFO of that name is never waited on.
    int fd = ::open(output.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        QString why;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            why = QStringLiteral("the output exists and is not a regular file");
        } else if (::ftruncate(fd, 0) != 0) {
            why = QStringLiteral("cannot write the output: %1").arg(errnoText(errno));
        } else if (why = writeAll(fd, png); !why.isEmpty()) {
            // An empty file rather than half a picture.
            if (::ftruncate(fd, 0) != 0)
                why += QStringLiteral(", and it cannot be emptied");
        }
        if (::close(fd) != 0 && why.isEmpty())
            why = QStringLiteral("cannot write the output: %1").arg(errnoText(errno));
        return why;
    }
    if (errno != ENOENT)
        return QStringLiteral("cannot write the output: %1").arg(errnoText(errno));

    // A new output: written beside it under another name, renamed to it when whole.
    QByteArray temp = output + ".XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot write beside the output: %1").arg(errnoText(errno));
    // As any new file is made: what the umask allows, not mkstemp's owner-only mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    QString why = writeAll(fd, png);
    if (::close(fd) != 0 && why.isEmpty())
        why = QStringLiteral("cannot write the output: %1").arg(errnoText(errno));
    if (why.isEmpty() && ::rename(temp.constData(), output.constData()) != 0)
        why = QStringLiteral("cannot put the output in place: %1").arg(errnoText(errno));
    if (!why.isEmpty())
        ::unlink(temp.constData());
    return why;
}

int run(int argc, const char* const* argv)
{
    const CommandLine cl = parseCommandLine(argc, argv);
    if (!cl.run) {
        std::fputs(cl.text.constData(), cl.status == 0 ? stdout : stderr);
        return cl.status;
    }
    // The reader opens regular files only, without blocking (a FIFO or a device is refused
    // before it is opened), and bounds every size it reads.
    const rt::ico::Decoded d = rt::ico::readIconFrame(cl.input, cl.size);
    if (!d) {
        std::fprintf(stderr, "zintara-thumbnailer: %s: %s\n", cl.input.constData(), d.error.toUtf8().constData());
        return 1;
    }
    const QImage picture = fitInto(d.image, cl.size);
    if (picture.isNull()) {
        std::fprintf(stderr, "zintara-thumbnailer: %s: out of memory\n", cl.input.constData());
        return 1;
    }
    if (const QString why = writePng(picture, cl.output); !why.isEmpty()) {
        std::fprintf(stderr, "zintara-thumbnailer: %s: %s\n", cl.output.constData(), why.toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace thumb
