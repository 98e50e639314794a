#include "ico/IconReaderInternal.h"

#include <QCoreApplication>

// What a file that is no icon is, when its first bytes say so.
namespace rt::ico::detail {
namespace {

// Whether the bytes read as text: UTF-8 without control characters other than white space.
// `cut`: the bytes are the start of something longer, so a character may be cut at the end.
bool looksLikeText(const uchar* p, qint64 n, bool cut)
{
    for (qint64 i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
                return false;
            if (c == 0x7f)
                return false;
            ++i;
            continue;
        }
        const int more = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
        if (more < 0 || c == 0xc0 || c == 0xc1 || c > 0xf4)
            return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n)
                return cut;
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return n > 0;
}

// Names the kind of file that is not an icon, when it is recognisable; empty otherwise.
QString otherFormat(const uchar* p, qint64 n, bool cut)
{
    auto starts = [&](const char* magic, qint64 at = 0) {
        const qint64 len = qint64(std::strlen(magic));
        return n >= at + len && std::memcmp(p + at, magic, size_t(len)) == 0;
    };
    if (starts("GIF87a") || starts("GIF89a"))
        return QCoreApplication::translate("IconReader", "not an icon: a GIF image");
    if (starts("\xff\xd8\xff"))
        return QCoreApplication::translate("IconReader", "not an icon: a JPEG image");
    if (starts("RIFF") && starts("WEBP", 8))
        return QCoreApplication::translate("IconReader", "not an icon: a WebP image");
    if (starts("RIFF") && starts("ACON", 8))
        return QCoreApplication::translate("IconReader", "not an icon: an animated cursor");
    if (starts("%PDF-"))
        return QCoreApplication::translate("IconReader", "not an icon: a PDF document");
    if (starts("\x1f\x8b"))
        return QCoreApplication::translate("IconReader", "not an icon: gzip-compressed data");
    if (starts("PK\x03\x04"))
        return QCoreApplication::translate("IconReader", "not an icon: a ZIP archive");
    if (starts("\x7f" "ELF"))
        return QCoreApplication::translate("IconReader", "not an icon: a program");
    if (looksLikeText(p, n, cut))
        return QCoreApplication::translate("IconReader", "not an icon: looks like text");
    return {};
}

} // namespace

QString notAnIcon(Source& src, const QString& otherwise)
{
    QString err;
    const qint64 n = std::min(src.size(), SniffBytes);
    const uchar* p = src.read(0, n, err);
    if (!p)
        return err;
    const QString other = otherFormat(p, n, n < src.size());
    return other.isEmpty() ? otherwise : other;
}

} // namespace rt::ico::detail
