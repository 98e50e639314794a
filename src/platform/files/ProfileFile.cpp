#include "platform/files/ProfileFile.h"

#include "platform/files/FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringList>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

// One line of a profile file: where its bytes are, and what it says.
struct Line {
    enum Kind { Other, Header, Key };
    qsizetype begin = 0; // first byte (the byte-order mark belongs to the first line)
    qsizetype textEnd = 0; // end of the text, before the line end
    qsizetype next = 0; // first byte of the next line
    Kind kind = Other;
    QString name; // section or key name, blanks around it removed
    QString value; // key lines: the value, blanks around it removed, quotes still on
};

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b).toString();
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool hasQuotePair(QStringView v)
{
    return v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\'');
}

QString unquoted(const QString& v) { return hasQuotePair(v) ? v.sliced(1, v.size() - 2) : v; }

Line classify(QStringView text)
{
    Line line;
    const QString t = trimBlanks(text);
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            line.kind = Line::Header;
            line.name = trimBlanks(QStringView(t).sliced(1, close - 1));
        }
        return line;
    }
    if (t.startsWith(u';'))
        return line; // a comment
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return line;
    line.name = trimBlanks(QStringView(t).first(eq));
    if (line.name.isEmpty())
        return line;
    line.kind = Line::Key;
    line.value = trimBlanks(QStringView(t).sliced(eq + 1));
    return line;
}

// Only this much of a file is read: a real profile file is a few lines, and a huge one
// (a mistake, or someone else's file) must cost neither the memory nor the time.
constexpr qsizetype ReadLimit = qsizetype(1) << 20;

struct Profile {
    QByteArray bytes;  // what was read: the whole file, or its lines up to the read limit
    QList<Line> lines;
    bool cut = false;  // the file goes on after `bytes`, unread

    // Index of the first header line named `section`, or -1.
    qsizetype findSection(const QString& section) const
    {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Header && sameName(lines[i].name, section))
                return i;
        return -1;
    }
    // One past the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Header)
            ++i;
        return i;
    }
    bool hasLineEnd(qsizetype i) const { return lines[i].textEnd != lines[i].next; }
};

// CR LF, LF and CR all end a line; a last line without one still counts.
Profile parse(QByteArray bytes)
{
    Profile p;
    p.bytes = std::move(bytes);
    const QByteArray& b = p.bytes;
    const qsizetype bom = b.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype pos = 0;
    while (pos < b.size()) {
        qsizetype end = pos;
        while (end < b.size() && b[end] != '\r' && b[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < b.size())
            next += (b[next] == '\r' && next + 1 < b.size() && b[next + 1] == '\n') ? 2 : 1;
        const qsizetype textBegin = pos == 0 ? bom : pos;
        // A value may be a path whose bytes are not UTF-8: they are kept as they are.
        Line line = classify(nameFromBytes(std::string_view(b.constData() + textBegin, size_t(end - textBegin))));
        line.begin = pos;
        line.textEnd = end;
        line.next = next;
        p.lines.append(std::move(line));
        pos = next;
    }
    return p;
}

// The first bytes of `file`, up to the read limit, when it is a regular file that can be
// read; `cut` tells whether the file goes on. Of a longer file only whole lines are kept:
// the line the limit falls in belongs to the rest.
std::optional<QByteArray> readBytes(const QString& file, bool& cut)
{
    cut = false;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.read(ReadLimit + 1);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    if (bytes.size() > ReadLimit) {
        cut = true;
        // A CR whose LF lies beyond the limit goes with its LF, into the rest.
        qsizetype end = bytes[ReadLimit - 1] == '\r' && bytes[ReadLimit] == '\n' ? ReadLimit - 1 : ReadLimit;
        while (end > 0 && bytes[end - 1] != '\n' && bytes[end - 1] != '\r')
            --end;
        bytes.truncate(end);
    }
    return bytes;
}

Profile readProfile(const QString& file, bool& readable)
{
    bool cut = false;
    std::optional<QByteArray> bytes = readBytes(file, cut);
    readable = bytes.has_value();
    Profile p = parse(std::move(bytes).value_or(QByteArray()));
    p.cut = cut;
    return p;
}

Profile load(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile())
        return {};
    bool readable = false;
    return readProfile(file, readable);
}

// Where a write of `file` goes. A symbolic link is written through only when it is the
// user's own and leads to a regular file of the user's own; any other link (someone
// else's, or one to another user's file, a directory, a device or nowhere) is refused and
// left as it is: replacing it would undo what its owner set up, and writing through it
// would write into what is not the user's. A name that is no link is its own target.
std::optional<QString> writeTarget(const QString& file)
{
    const QByteArray native = nameToBytes(file);
    struct stat link {};
    if (::lstat(native.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return file;
    if (link.st_uid != ::geteuid())
        return std::nullopt;
    char resolved[PATH_MAX];
    struct stat target {};
    if (!::realpath(native.constData(), resolved) || ::stat(resolved, &target) != 0 || !S_ISREG(target.st_mode)
        || target.st_uid != ::geteuid())
        return std::nullopt;
    return nameFromBytes(QByteArray(resolved));
}

// Copies what follows the first `from` bytes of `source` to `out`, in pieces; false on any
// failure.
bool copyRest(const QString& source, qsizetype from, QSaveFile& out)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(from))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(qsizetype(64) * 1024)).isEmpty())
        if (out.write(chunk) != chunk.size())
            return false;
    return in.error() == QFileDevice::NoError;
}

// Writes `text` and a closing zero into `buffer` from index 0, at most size - 1
// characters; a surrogate pair is never split. Returns the count written.
int copyValue(const QString& text, QString& buffer, int size)
{
    if (size <= 0)
        return 0;
    qsizetype n = std::min<qsizetype>(text.size(), size - 1);
    if (n < text.size() && n > 0 && text[n - 1].isHighSurrogate())
        --n;
    if (buffer.size() < n + 1)
        buffer.resize(n + 1, u' ');
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = text[i];
    buffer[n] = QChar(0);
    return int(n);
}

// Writes `names`, each followed by a zero, and one more zero; a list that does not fit is
// cut and closed by two zeros. Returns the count written without the last zero.
int copyList(const QStringList& names, QString& buffer, int size)
{
    QString all;
    for (const QString& name : names)
        all += name + QChar(0);
    all += QChar(0);
    if (size <= 0)
        return 0;
    if (all.size() <= size) {
        if (buffer.size() < all.size())
            buffer.resize(all.size(), u' ');
        for (qsizetype i = 0; i < all.size(); ++i)
            buffer[i] = all[i];
        return int(all.size() - 1);
    }
    if (size == 1)
        return copyValue(QString(), buffer, size);
    qsizetype n = size - 2;
    if (n > 0 && all[n - 1].isHighSurrogate())
        --n;
    if (buffer.size() < n + 2)
        buffer.resize(n + 2, u' ');
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = all[i];
    buffer[n] = QChar(0);
    buffer[n + 1] = QChar(0);
    return int(n);
}

QString withoutTrailingBlanks(const QString& s)
{
    qsizetype e = s.size();
    while (e > 0 && isBlank(s[e - 1]))
        --e;
    return s.first(e);
}

// A value that would lose its outer blanks or quotes on reading goes inside one more
// pair of double quotes, so that it reads back as written.
QString encodeValue(const QString& v)
{
    const bool blankEnds = !v.isEmpty() && (isBlank(v.front()) || isBlank(v.back()));
    if (blankEnds || hasQuotePair(v))
        return u'"' + v + u'"';
    return v;
}

bool breaksLine(const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); }

// Only names and values that read back as written are stored.
bool storable(const QString& section, const std::optional<QString>& key, const std::optional<QString>& value)
{
    if (breaksLine(section) || section.contains(QChar(0)))
        return false;
    if (key) {
        const QString k = trimBlanks(*key);
        if (k.isEmpty() || breaksLine(*key) || key->contains(QChar(0)) || key->contains(u'=')
            || k.startsWith(u'[') || k.startsWith(u';'))
            return false;
    }
    return !value || !breaksLine(*value);
}

// Some write permission bit must be set: the superuser passes every access check, and a
// file or directory marked read-only stays unwritten for everyone.
bool writable(const QFileInfo& info)
{
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return (info.permissions() & anyWrite) && info.isWritable();
}

QByteArray crlf() { return QByteArrayLiteral("\r\n"); }

// A program run as another user (root, say) than the file's owner leaves the file to its
// owner and group, with its mode, rather than taking it over.
void keepOwner(int fd, const QString& file)
{
    struct stat st {};
    if (::stat(nameToBytes(file).constData(), &st) != 0)
        return;
    struct stat mine {};
    if (::fstat(fd, &mine) != 0 || (mine.st_uid == st.st_uid && mine.st_gid == st.st_gid))
        return;
    // Only root may give a file away; anyone else keeps what the system allows.
    if (::fchown(fd, st.st_uid, st.st_gid) == 0)
        ::fchmod(fd, st.st_mode & 07777);
}

// The rename is only safe from a power cut once the directory that holds it is on disk.
void syncDirectory(const QString& dir)
{
    const int fd = ::open(nameToBytes(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QByteArray keyLine(const QString& key, const QString& value)
{
    return nameToBytes(key + u'=' + encodeValue(value)) + crlf();
}

// The file's new bytes after the change, or nullopt when nothing changes. `section` is
// written as given and found with the blanks around it ignored. Of a file read only in part
// these are the new bytes of that part. A new section goes in where the next read finds it
// and no line of the unread rest falls into it: before the header of the section the read
// stopped in. With no header in the part read, or when the new line would end beyond what
// the next read takes, no place is safe and the write is refused.
struct Edit {
    QByteArray head;
    bool refused = false;
};
std::optional<Edit> edited(const Profile& p, const QString& section, const std::optional<QString>& key,
                           const std::optional<QString>& value)
{
    enum Action { Keep, Drop, Replace };
    QList<Action> action(p.lines.size(), Keep);
    QList<QByteArray> replacement(p.lines.size());
    constexpr qsizetype nowhere = -2, atEnd = -1;
    qsizetype insertAfter = nowhere, insertBefore = nowhere;
    QByteArray inserted;

    const QString wantedSection = trimBlanks(section);
    const qsizetype header = p.findSection(wantedSection);
    if (!key) {
        if (header < 0)
            return std::nullopt;
        // Every section of that name goes, so that none of its keys can be read any more.
        for (qsizetype h = header; h < p.lines.size();) {
            const qsizetype end = p.sectionEnd(h);
            if (sameName(p.lines[h].name, wantedSection))
                for (qsizetype i = h; i < end; ++i)
                    action[i] = Drop;
            h = end;
        }
    } else if (!value) {
        if (header < 0)
            return std::nullopt;
        bool found = false;
        for (qsizetype i = header + 1; i < p.sectionEnd(header); ++i) {
            if (p.lines[i].kind == Line::Key && sameName(p.lines[i].name, trimBlanks(*key))) {
                action[i] = Drop;
                found = true;
            }
        }
        if (!found)
            return std::nullopt;
    } else if (header < 0) {
        inserted = nameToBytes(u'[' + section + u']') + crlf() + keyLine(*key, *value);
        if (!p.cut) {
            insertAfter = atEnd;
        } else {
            for (qsizetype i = 0; i < p.lines.size(); ++i)
                if (p.lines[i].kind == Line::Header)
                    insertBefore = i;
            if (insertBefore == nowhere)
                return Edit{{}, true};
        }
    } else {
        const qsizetype end = p.sectionEnd(header);
        qsizetype lastKey = header;
        qsizetype existing = -1;
        for (qsizetype i = header + 1; i < end; ++i) {
            if (p.lines[i].kind != Line::Key)
                continue;
            lastKey = i;
            if (existing < 0 && sameName(p.lines[i].name, trimBlanks(*key)))
                existing = i;
        }
        if (existing >= 0) {
            if (unquoted(p.lines[existing].value) == *value)
                return std::nullopt;
            action[existing] = Replace;
            // The key keeps the spelling the file already gives it.
            replacement[existing] = keyLine(p.lines[existing].name, *value);
        } else {
            insertAfter = lastKey;
            inserted = keyLine(*key, *value);
        }
    }

    QByteArray out;
    out.reserve(p.bytes.size() + inserted.size() + 2);
    bool open = false; // the last chunk was a last line without a line end
    auto append = [&](const QByteArray& chunk, bool endsLine) {
        if (chunk.isEmpty())
            return;
        if (open)
            out += crlf();
        out += chunk;
        open = !endsLine;
    };
    qsizetype changeEnd = 0;  // where the last new line ends in the new bytes
    auto appendChange = [&](const QByteArray& chunk) {
        append(chunk, true);
        changeEnd = out.size();
    };
    // The byte-order mark stays whatever happens to the first line.
    const qsizetype bom = p.bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    out += p.bytes.first(bom);
    for (qsizetype i = 0; i < p.lines.size(); ++i) {
        const Line& line = p.lines[i];
        const qsizetype begin = line.begin + (i == 0 ? bom : 0);
        if (i == insertBefore)
            appendChange(inserted);
        if (action[i] == Keep)
            append(p.bytes.sliced(begin, line.next - begin), p.hasLineEnd(i));
        else if (action[i] == Replace)
            appendChange(replacement[i]);
        if (i == insertAfter)
            appendChange(inserted);
    }
    if (insertAfter == atEnd)
        appendChange(inserted);
    return Edit{out, p.cut && changeEnd > ReadLimit};
}

} // namespace

int GetPrivateProfileString(const std::optional<QString>& section, const std::optional<QString>& key,
                            const QString& def, QString& buffer, int size, const QString& file)
{
    const QString fallback = withoutTrailingBlanks(def);
    const Profile p = load(file);
    if (!section) {
        QStringList names;
        for (const Line& line : p.lines)
            if (line.kind == Line::Header && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
        return names.isEmpty() ? copyValue(fallback, buffer, size) : copyList(names, buffer, size);
    }
    const qsizetype header = p.findSection(trimBlanks(*section));
    if (!key) {
        QStringList names;
        if (header >= 0)
            for (qsizetype i = header + 1; i < p.sectionEnd(header); ++i)
                if (p.lines[i].kind == Line::Key && !names.contains(p.lines[i].name, Qt::CaseInsensitive))
                    names.append(p.lines[i].name);
        return names.isEmpty() ? copyValue(fallback, buffer, size) : copyList(names, buffer, size);
    }
    const QString wanted = trimBlanks(*key);
    if (header >= 0 && !wanted.isEmpty())
        for (qsizetype i = header + 1; i < p.sectionEnd(header); ++i)
            if (p.lines[i].kind == Line::Key && sameName(p.lines[i].name, wanted))
                return copyValue(unquoted(p.lines[i].value), buffer, size);
    return copyValue(fallback, buffer, size);
}

int WritePrivateProfileString(const std::optional<QString>& section, const std::optional<QString>& key,
                              const std::optional<QString>& value, const QString& file)
{
    // With no section the call only asks to flush a cache, which this service does not keep.
    if (!section)
        return !key && !value ? 1 : 0;
    if (file.isEmpty() || !storable(*section, key, value))
        return 0;

    const std::optional<QString> target = writeTarget(file);
    if (!target)
        return 0;
    const QFileInfo info(*target);
    if (info.exists() && (!info.isFile() || !writable(info)))
        return 0;
    // The new content is written beside the file and renamed over it.
    const QFileInfo dir(QFileInfo(info.canonicalFilePath().isEmpty() ? info.absoluteFilePath()
                                                                     : info.canonicalFilePath())
                            .absolutePath());
    if (!dir.isDir() || !writable(dir))
        return 0;

    Profile p;
    if (info.exists()) {
        bool readable = false;
        p = readProfile(*target, readable);
        if (!readable)
            return 0;
    }
    const std::optional<Edit> out = edited(p, *section, key, value);
    if (!out)
        return 1;
    if (out->refused)
        return 0;

    // QSaveFile::commit() renames even when flushing its write buffer failed, and ignores a
    // failed sync: write unbuffered, flush and sync here, and give up on any error. An
    // uncommitted QSaveFile removes its temporary file. The part of a large file that was
    // not read is copied over as it is.
    QSaveFile save(*target);
    if (!save.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 0;
    if (info.exists())
        keepOwner(save.handle(), *target);
    bool written = save.write(out->head) == out->head.size();
    if (written && p.cut)
        written = copyRest(*target, p.bytes.size(), save);
    if (!written || !save.flush() || ::fsync(save.handle()) != 0) {
        save.cancelWriting();
        return 0;
    }
    if (!save.commit())
        return 0;
    syncDirectory(dir.absoluteFilePath());
    return 1;
}

} // namespace rt
