#include "platform/files/Drives.h"

#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "testing/TestAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QStorageInfo>
#include <algorithm>
#include <sys/stat.h>

namespace rt::drives {
namespace {

QHash<QString, QString> lastDirs;  // volume root -> last current directory on it
QList<Volume> testVolumes;

QString withSlash(QString p)
{
    if (!p.endsWith('/'))
        p += '/';
    return p;
}

bool isDirectory(const QString& path)
{
    struct stat st {};
    return ::stat(nameToBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPseudo(const QStorageInfo& s)
{
    static const QStringList pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "bpf", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "overlay", "squashfs",
        "efivarfs", "ramfs", "fuse.gvfsd-fuse", "fuse.portal"};
    const QString type = QString::fromLatin1(s.fileSystemType());
    if (s.rootPath() == "/")
        return false;
    return pseudo.contains(type) || s.rootPath().startsWith("/proc") ||
           s.rootPath().startsWith("/sys") || s.rootPath().startsWith("/dev") ||
           s.rootPath().startsWith("/run");
}

} // namespace

QString Volume::text() const
{
    // The bracket keeps a drive text apart from the path of the volume's root directory.
    return root + " [" + (label.isEmpty() ? QCoreApplication::translate("Drives", "drive") : label) + "]";
}

namespace {
// The mounted volumes as the system lists them, read again only once something was mounted
// or unmounted: the list reads the whole mount table for every volume, and asks each one.
QList<Volume> mountedVolumes()
{
    static QList<Volume> known;
    static quint64 knownVersion = 0;
    const quint64 version = mounts::tableVersion();
    if (version == knownVersion)
        return known;
    QList<Volume> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || isPseudo(s))
            continue;
        const QString root = withSlash(s.rootPath());
        if (std::any_of(out.begin(), out.end(), [&](const Volume& v) { return v.root == root; }))
            continue;
        out.append({root, s.name().isEmpty() ? QString::fromLocal8Bit(s.device()) : s.name()});
    }
    known = out;
    knownVersion = version;
    return out;
}
} // namespace

QList<Volume> volumes()
{
    QList<Volume> out = mountedVolumes();
    const bool haveRoot = std::any_of(out.begin(), out.end(), [](const Volume& v) { return v.root == "/"; });
    if (!haveRoot)
        out.append({"/", QCoreApplication::translate("Drives", "root")});
    for (const Volume& v : testVolumes)
        out.append(v);
    std::sort(out.begin(), out.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
    return out;
}

bool isDriveText(const QString& text)
{
    return text.indexOf(" [") > 0 && text.endsWith(']');
}

namespace {
// A drive list text is the root followed by " [label]"; a path is taken as it is.
QString pathIn(const QString& pathOrDriveText)
{
    QString path = pathOrDriveText;
    const qsizetype bracket = path.indexOf(" [");
    if (bracket > 0 && path.endsWith(']'))
        path = path.left(bracket);
    return withSlash(QDir::cleanPath(path.isEmpty() ? QStringLiteral("/") : path));
}
} // namespace

bool isMounted(const QString& driveText)
{
    const QString root = pathIn(driveText);
    const QList<Volume> all = volumes();
    return std::any_of(all.begin(), all.end(), [&](const Volume& v) { return v.root == root; });
}

QString rootOf(const QString& pathOrDriveText)
{
    const QString path = pathIn(pathOrDriveText);
    QString best = "/";
    for (const Volume& v : volumes())
        if (path.startsWith(v.root) && v.root.size() > best.size())
            best = v.root;
    return best;
}

QString textOf(const QString& path)
{
    const QString root = rootOf(path);
    for (const Volume& v : volumes())
        if (v.root == root)
            return v.text();
    return root;
}

QString lastDirOn(const QString& path)
{
    const QString root = rootOf(path);
    const QString last = lastDirs.value(root, root);
    return isDirectory(last) ? last : root;
}

void rememberDir(const QString& dir)
{
    lastDirs.insert(rootOf(dir), dir);
}

void addTestVolume(const QString& root, const QString& label)
{
    testVolumes.append({withSlash(QDir::cleanPath(root)), label});
}

void clearTestVolumes()
{
    testVolumes.clear();
}

} // namespace rt::drives
