/*
 * Turns the start of a file into a list of Entry records and ranks them for a wanted size.
 * listFrames fills the list from the icon directory, or makes one entry for a bare PNG or BMP
 * file. prefetchHeads can then fetch the frame headers in one range, and readHead replaces the
 * directory's claims with what each frame's own header says. A frame that is ruled out stays in
 * the list with its reason in Entry::problem, so callers test that for emptiness before using the
 * frame. rankOf relies on the dimensions readHead stores.
 */
#include "ico/IconReaderInternal.h"

#include <QCoreApplication>

// The icon directory and the frames' own headers: what each frame is, what rules it out, and
// how well it fills a cell.
namespace rt::ico::detail {
namespace {

// The bit depth the directory claims: the bit count, else derived from the colour count.
int listedDepth(quint16 bitCount, uchar colourCount)
{
    if (bitCount >= 1 && bitCount <= 32)
        return bitCount;
    if (colourCount > 0) {
        // The smallest bit count whose range covers the colours: 16 colours give 4, 17 give 5. One
        // colour gives 0 here, which the return raises to 1.
        int bits = 0;
        while ((1 << bits) < colourCount)
            ++bits;
        return std::max(bits, 1);
    }
    // 0 stands for a depth the directory does not tell.
    return 0;
}

// A PNG frame's size is one byte in the directory, with 0 meaning 256 or more; a frame more
// than twice or less than half the listed size is not the frame the directory describes.
// (For bitmap frames the header decides, as it does on the platform.)
bool sizeAgrees(int listed, int real)
{
    // A listed 256 accepts anything from 256 up; a smaller real size still has to pass the ratio
    // below, so 128 agrees and 127 does not.
    if (listed == 0 || (listed == 256 && real >= 256))
        return true;
    // For a listed 32, real sizes from 16 to 64 agree.
    return real <= 2 * listed && listed <= 2 * real;
}

// Takes 64-bit sizes so that callers can check raw header fields before narrowing them to int. An
// empty result means the size is acceptable.
QString checkFrameSize(const Entry& e, qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0)
        return frameReason(e, QCoreApplication::translate("IconReader", "dimensions %1 x %2 make no sense").arg(w).arg(h));
    if (w > MaxFrameSide || h > MaxFrameSide)
        return frameReason(e, QCoreApplication::translate("IconReader", "%1 x %2 pixels is too large for an icon (at most %3)")
                                  .arg(w).arg(h).arg(MaxFrameSide));
    return {};
}

} // namespace

QString frameReason(const Entry& e, const QString& what)
{
    // Directory frames are numbered from 1, so 0 marks a file that is itself the picture and is
    // named by its format instead.
    if (e.number == 0)
        return QCoreApplication::translate("IconReader", "%1 image: %2").arg(e.kind == Kind::Png ? QStringLiteral("PNG") : QStringLiteral("BMP"), what);
    return QCoreApplication::translate("IconReader", "frame %1: %2").arg(e.number).arg(what);
}

// Leaves either a reason in e.problem or the frame's real width, height and depth. Width and
// height are stored only after every check has passed, because inventory takes a positive width as
// proof that the header was accepted.
void readHead(Source& src, Entry& e)
{
    QString err;
    qint64 n = std::min<qint64>(e.bytes, HeadBytes);
    const uchar* p = src.read(e.offset, n, err);
    if (!p) {
        e.problem = err;
        return;
    }
    if (e.kind != Kind::BmpFile && isPng(p, n)) {
        e.kind = Kind::Png;
        if (n < PngHeadBytes) {
            // The stream's own chunks decide where a PNG frame ends, not the directory.
            n = std::min<qint64>(PngHeadBytes, src.size() - e.offset);
            // The second read replaces p, since the first one covered too few bytes for the fields
            // below.
            if (n < PngHeadBytes || !(p = src.read(e.offset, n, err))) {
                e.problem = frameReason(e, QCoreApplication::translate("IconReader", "PNG frame is truncated"));
                return;
            }
        }
        // After the 8-byte signature come the first chunk's length and type. It has to be IHDR
        // with 13 bytes of data, which puts width at 16, height at 20, bit depth at 24 and colour
        // type at 25.
        if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) {
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "PNG frame has no image header"));
            return;
        }
        const qint64 w = be32(p + 16);
        const qint64 h = be32(p + 20);
        e.problem = checkFrameSize(e, w, h);
        // Compared only once checkFrameSize has passed, so the casts to int lose nothing.
        if (e.problem.isEmpty() && (!sizeAgrees(e.listedWidth, int(w)) || !sizeAgrees(e.listedHeight, int(h))))
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "its size %1 x %2 disagrees with the directory's %3 x %4")
                                           .arg(w).arg(h).arg(e.listedWidth).arg(e.listedHeight));
        if (!e.problem.isEmpty())
            return;
        e.width = int(w);
        e.height = int(h);
        const int bits = p[24];
        // PNG gives bits per channel, while Entry::depth counts bits per pixel: 8-bit RGBA becomes
        // 32.
        switch (p[25]) {  // colour type: grey, RGB, palette, grey+alpha, RGBA
        case 0: e.depth = bits; break;
        case 2: e.depth = bits * 3; break;
        case 3: e.depth = bits; break;
        case 4: e.depth = bits * 2; break;
        case 6: e.depth = bits * 4; break;
        default: e.depth = 0; break;
        }
        return;
    }
    if (e.kind == Kind::IconBitmap && n >= 4 && le32(p) == 12) {
        e.problem = frameReason(e, QCoreApplication::translate("IconReader", "old-style bitmap headers are not supported"));
        return;
    }
    // The length test comes first because le32 needs four bytes.
    if (n < 4 || le32(p) < BitmapHeaderBytes || le32(p) > LargestBitmapHeader) {
        e.problem = frameReason(e, e.kind == Kind::BmpFile ? QCoreApplication::translate("IconReader", "unknown bitmap header")
                                                           : QCoreApplication::translate("IconReader", "neither a bitmap nor a PNG image"));
        return;
    }
    if (n < BitmapHeaderBytes) {
        e.problem = frameReason(e, QCoreApplication::translate("IconReader", "bitmap header is truncated"));
        return;
    }
    const qint64 w = les32(p + 4);
    // Held in 64 bits so that negating the lowest 32-bit value below cannot overflow.
    qint64 h = les32(p + 8);
    if (e.kind == Kind::IconBitmap) {
        // Colour rows and mask rows together, bottom-up.
        if (h <= 0 || h % 2 != 0) {
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "bitmap height %1 makes no sense for an icon").arg(h));
            return;
        }
        // A stored height of 64 is a 32-pixel image plus its 32 mask rows.
        h /= 2;
    } else if (h < 0) {
        h = -h;  // a BMP file's rows may run top-down
    }
    e.problem = checkFrameSize(e, w, h);
    if (!e.problem.isEmpty())
        return;
    e.width = int(w);
    e.height = int(h);
    e.depth = le16(p + 14);
}

// Lower is better in each field, as decode sorts ascending. For a target of 32, an exact 32 gets
// group 0, then 48 comes before 64 in group 1, then 24 before 16 in group 2. Among equal sizes the
// deeper frame wins, then the square one; the index settles what is left, so the order does not
// depend on the sort.
Rank rankOf(const Entry& e, int index, int target)
{
    const int x = e.extent();
    const int group = x == target ? 0 : x > target ? 1 : 2;
    const int size = x > target ? x : -x;  // the nearest larger, else the largest smaller
    return Rank{group, size, -e.depth, e.width == e.height ? 0 : 1, index};
}

// A returned reason condemns the whole file. Faults of single frames go into their entries and the
// result stays empty, even if no frame is usable. bmpPixelsAt is written only for a bare BMP file.
QString listFrames(Source& src, std::vector<Entry>& entries, qint64& bmpPixelsAt)
{
    const qint64 size = src.size();
    QString err;
    const qint64 headN = std::min(size, HeaderBytes);
    const uchar* p = src.read(0, headN, err);
    if (!p)
        return err;
    const quint16 reserved = headN >= 2 ? le16(p) : 0;
    // The signatures of PNG and BMP files both start with nonzero bytes, so they land here through
    // the reserved field.
    if (headN < HeaderBytes || reserved != 0) {
        // A favicon is often a PNG or BMP file under an icon's name; the platform shows it.
        const qint64 n = std::min<qint64>(size, BmpFileHeaderBytes);
        if (!(p = src.read(0, n, err)))
            return err;
        Entry whole;
        if (isPng(p, n)) {
            whole.kind = Kind::Png;
            whole.bytes = size;
        } else if (n == BmpFileHeaderBytes && p[0] == 'B' && p[1] == 'M') {
            whole.kind = Kind::BmpFile;
            // Skipping the file header puts the bitmap header at the entry's offset, where
            // readHead expects it.
            whole.offset = BmpFileHeaderBytes;
            whole.bytes = size - BmpFileHeaderBytes;
            // The file counts this offset from its own start; it is rebased to the entry's start,
            // so 54 becomes 40 after the 14-byte file header.
            bmpPixelsAt = qint64(le32(p + 10)) - BmpFileHeaderBytes;
        } else {
            return notAnIcon(src, headN < HeaderBytes
                                      ? QCoreApplication::translate("IconReader", "truncated: %1 bytes is too short for an icon").arg(size)
                                      : QCoreApplication::translate("IconReader", "not an icon file"));
        }
        if (whole.bytes > MaxFrameBytes)
            whole.problem = frameReason(whole, QCoreApplication::translate("IconReader", "%1 bytes is too large for an icon").arg(size));
        entries.push_back(whole);
        return {};
    }
    const quint16 type = le16(p + 2);
    const int count = le16(p + 4);
    if (type != 1 && type != 2)  // an icon; a cursor shows like one
        return notAnIcon(src, QCoreApplication::translate("IconReader", "not an icon file (type %1)").arg(type));
    if (count == 0)
        return QCoreApplication::translate("IconReader", "the icon has no frames");
    if (count > MaxFrames)
        return QCoreApplication::translate("IconReader", "absurd frame count %1").arg(count);
    // Three frames need 6 + 16 * 3 = 54 bytes; frame data may not begin before this point.
    const qint64 directoryEnd = HeaderBytes + EntryBytes * count;
    if (directoryEnd > size)
        return QCoreApplication::translate("IconReader", "truncated: a directory of %1 frames needs %2 bytes, the file has %3")
            .arg(count).arg(directoryEnd).arg(size);

    // From here p points at the first directory entry, no longer at the start of the file.
    if (!(p = src.read(HeaderBytes, EntryBytes * count, err)))
        return err;
    entries.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const uchar* d = p + EntryBytes * i;
        Entry& e = entries[size_t(i)];
        e.number = i + 1;
        e.listedWidth = d[0] ? d[0] : 256;
        e.listedHeight = d[1] ? d[1] : 256;
        // A cursor's entry holds its hot spot where an icon's holds planes and bit count.
        e.listedDepth = listedDepth(type == 1 ? le16(d + 6) : 0, d[2]);
        e.bytes = le32(d + 8);
        e.offset = le32(d + 12);
        // Both fields are 32-bit, so the 64-bit sums below cannot overflow.
        if (e.bytes == 0)
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "has no data"));
        else if (e.bytes > MaxFrameBytes)
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "%1 bytes is too large for an icon frame").arg(e.bytes));
        else if (e.offset < directoryEnd)
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "overlaps the icon directory"));
        else if (e.offset + e.bytes > size)
            e.problem = frameReason(e, QCoreApplication::translate("IconReader", "lies outside the file (%1 bytes at %2, the file has %3)")
                                           .arg(e.bytes).arg(e.offset).arg(size));
    }
    return {};
}

void prefetchHeads(Source& src, const std::vector<Entry>& entries)
{
    // Starting values that leave hi below lo when no entry is usable, so nothing is fetched.
    qint64 lo = src.size();
    qint64 hi = 0;
    for (const Entry& e : entries)
        if (e.problem.isEmpty()) {
            lo = std::min(lo, e.offset);
            hi = std::max(hi, e.offset + std::min(e.bytes, HeadBytes));
        }
    // The range also covers whatever lies between the headers, so widely scattered frames are left
    // to their own reads.
    if (hi > lo && hi - lo <= WholeFileBytes)
        src.prefetch(lo, hi - lo);
}

// Keeps the order of the entries, ruled-out ones included; a chosen of -1 marks none as shown.
QList<FrameInfo> inventory(const std::vector<Entry>& entries, int chosen)
{
    QList<FrameInfo> frames;
    frames.reserve(qsizetype(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const bool known = e.width > 0;
        // Without an accepted header the listed size stands in, and the frame is reported as
        // neither PNG nor bitmap.
        frames.append(FrameInfo{known ? e.width : e.listedWidth, known ? e.height : e.listedHeight,
                                e.depth > 0 ? e.depth : e.listedDepth, known && e.kind == Kind::Png,
                                known && e.kind != Kind::Png, int(i) == chosen, e.problem});
    }
    return frames;
}

} // namespace rt::ico::detail
