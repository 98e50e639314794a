#include "platform/files/Drives.h"

#include "platform/base/Seams.h"
#include "platform/files/BoundedCalls.h"
#include "platform/files/FileNames.h"
#include "platform/files/Mounts.h"
#include "platform/threads/Workers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStorageInfo>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace rt::drives {
namespace {

// How long the list may take, and how long one volume may take to tell its label; the
// list's own wait covers the labels'.
constexpr std::chrono::milliseconds ListWait{1000};
constexpr std::chrono::milliseconds LabelWait{500};

QHash<QString, QString> lastDirs;  // volume root -> last current directory on it
QList<Volume> known;
bool everRead = false;
quint64 knownVersion = 0;  // of the mount table at the last read that came
using ListRead = work::detail::CallTask<QList<MountedVolume>>;
// A read of the list that did not come in time, until it does.
std::shared_ptr<ListRead> pendingRead;
// The first read, begun before it was asked for, and the mount table's version then.
std::shared_ptr<ListRead> aheadRead;
quint64 aheadVersion = 0;

QString withSlash(QString p)
{
    if (!p.endsWith('/'))
        p += '/';
    return p;
}

bool isPseudo(const QByteArray& type, const QString& root)
{
    static const QByteArrayList pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "tmpfs", "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "bpf", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "overlay", "squashfs",
        "efivarfs", "ramfs", "fuse.gvfsd-fuse", "fuse.portal", "rootfs"};
    if (root == "/")
        return false;
    return pseudo.contains(type) || root.startsWith("/proc") || root.startsWith("/sys") || root.startsWith("/dev")
        || root.startsWith("/run") || root.startsWith("/var/run") || root.startsWith("/var/lock");
}

// A volume's answer to "who are you": its label (or nothing), or that it cannot be used
// (a FUSE mount of another user refuses at once).
struct Label {
    bool usable = false;
    QString name;
};

// The labels asked for and not answered yet, by root: such a volume is not asked again
// until it answers; and the last label each volume gave. Any thread.
std::mutex labelsMutex;
QHash<QString, std::shared_ptr<work::detail::CallTask<Label>>> labelsAsked;
QHash<QString, QString> lastLabels;

} // namespace

QString Volume::text() const
{
    // The bracket keeps a drive text apart from the path of the volume's root directory.
    const QString name = label.isEmpty() ? QCoreApplication::translate("Drives", "drive") : label;
    return root + " [" + (answering ? name : QCoreApplication::translate("Drives", "%1, not answering").arg(name)) + "]";
}

// The volumes the mount table names, each once: its root and its device.
std::vector<std::pair<QString, QString>> mountedRoots()
{
    std::vector<std::pair<QString, QString>> out;
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 3)
            continue;
        const QString root = withSlash(nameFromBytes(mounts::unescapedField(f[1])));
        if (isPseudo(f[2], root) || std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.first == root; }))
            continue;
        out.emplace_back(root, nameFromBytes(mounts::unescapedField(f[0])));
    }
    return out;
}

QList<MountedVolume> machineVolumes()
{
    struct Entry {
        QString root, device;
        std::shared_ptr<work::detail::CallTask<Label>> label;
        bool askedNow = false;  // asked by this read, not left over from one before
    };
    std::vector<Entry> entries;
    for (auto& [root, device] : mountedRoots())
        entries.push_back({std::move(root), std::move(device), nullptr, false});
    {
        std::lock_guard lock(labelsMutex);
        for (Entry& e : entries) {
            if (auto it = labelsAsked.find(e.root); it != labelsAsked.end()) {
                e.label = it.value();
                continue;
            }
            e.label = std::make_shared<work::detail::CallTask<Label>>(std::function<Label()>([root = e.root] {
                const QStorageInfo s(root);
                return Label{s.isValid(), s.name()};
            }));
            labelsAsked.insert(e.root, e.label);
            e.askedNow = true;
            work::submitSpare(e.label);
        }
    }
    // A volume that did not answer a read before is not waited for again.
    const auto deadline = std::chrono::steady_clock::now() + LabelWait;
    for (const Entry& e : entries)
        if (e.askedNow)
            e.label->doneBy(deadline);

    QList<MountedVolume> out;
    std::lock_guard lock(labelsMutex);
    for (const Entry& e : entries) {
        if (!e.label->done()) {
            out.append({e.root, lastLabels.value(e.root, e.device), false});
            continue;
        }
        labelsAsked.remove(e.root);
        const Label label = e.label->take();
        if (!label.usable && e.root != "/")
            continue;
        const QString name = label.name.isEmpty() ? e.device : label.name;
        lastLabels.insert(e.root, name);
        out.append({e.root, name, true});
    }
    return out;
}

namespace {
std::shared_ptr<ListRead> startRead()
{
    auto reader = seams().mountedVolumes ? seams().mountedVolumes : std::function<QList<MountedVolume>()>(&machineVolumes);
    auto task = std::make_shared<ListRead>(std::move(reader));
    work::submitSpare(task);
    return task;
}
} // namespace

void readVolumesAhead()
{
    if (everRead || aheadRead)
        return;
    aheadVersion = mounts::tableVersion();
    aheadRead = startRead();
}

void readVolumes()
{
    // Nothing mounted or unmounted since a read that every volume answered: the list holds
    // (each read asks every volume). A test's stand-in for the machine is read every time.
    quint64 version = mounts::tableVersion();
    const bool allAnswered = std::all_of(known.begin(), known.end(), [](const Volume& v) { return v.answering; });
    if (everRead && !seams().mountedVolumes && version == knownVersion && allAnswered && !pendingRead)
        return;
    everRead = true;
    if (pendingRead && !pendingRead->done())
        return;
    pendingRead.reset();
    std::shared_ptr<ListRead> task = std::exchange(aheadRead, nullptr);
    if (task)
        version = aheadVersion;  // the table as that read began
    else
        task = startRead();
    if (!work::waitFor(*task, ListWait, std::chrono::milliseconds(20))) {
        pendingRead = task;
        if (known.isEmpty())
            known.append({"/", QCoreApplication::translate("Drives", "root"), true});
        return;
    }
    const QList<MountedVolume> read = task->take();
    QList<Volume> out;
    for (const MountedVolume& v : read) {
        const QString root = withSlash(QDir::cleanPath(v.root));
        if (std::none_of(out.begin(), out.end(), [&](const Volume& o) { return o.root == root; }))
            out.append({root, v.label, v.answering});
    }
    if (std::none_of(out.begin(), out.end(), [](const Volume& v) { return v.root == "/"; }))
        out.append({"/", QCoreApplication::translate("Drives", "root"), true});
    std::sort(out.begin(), out.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
    known = out;
    knownVersion = version;
}

QList<Volume> volumes()
{
    if (!everRead)
        readVolumes();
    return known;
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
    readVolumes();
    const QList<Volume> all = volumes();
    return std::any_of(all.begin(), all.end(), [&](const Volume& v) { return v.root == root; });
}

namespace {
// The roots of the volumes. Until the first list has come (its labels ask every volume,
// and a slow one takes its time), those of the mount table it is being read from: the
// program's start finds its own volume without waiting for the others.
QStringList volumeRoots()
{
    QStringList roots;
    if (!everRead && aheadRead && !seams().mountedVolumes && mounts::tableVersion() == aheadVersion) {
        for (const auto& root : mountedRoots())
            roots << root.first;
        return roots;
    }
    for (const Volume& v : volumes())
        roots << v.root;
    return roots;
}
} // namespace

QString rootOf(const QString& pathOrDriveText)
{
    const QString path = pathIn(pathOrDriveText);
    QString best = "/";
    for (const QString& root : volumeRoots())
        if (path.startsWith(root) && root.size() > best.size())
            best = root;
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
    if (last == root)
        return root;
    const std::optional<bool> isDir = fs::ask(last, [native = nameToBytes(last)] {
        struct stat st {};
        return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    });
    return isDir.value_or(false) ? last : root;
}

void rememberDir(const QString& dir)
{
    lastDirs.insert(rootOf(dir), dir);
}

} // namespace rt::drives
