#pragma once
#include <QByteArray>
#include <QString>

// The machine's mount table, as far as the program needs it: which file systems are on the
// machine's own disks or memory, and which may answer slowly or not at all (a network file
// system, FUSE).
namespace rt::mounts {

// Whether the directory `dir` lies on a file system of this machine's own disks or memory.
// Resolving `dir`'s links asks the file system, so that is done on a worker while the
// windows repaint, for a bounded time (a directory that does not answer is not local);
// answers hold until something is mounted or unmounted.
bool onLocalFileSystem(const QString& dir);
// The same by the path as it is named (an absolute one), its links not followed: asks no
// file system anything, so it answers at once whatever the volume. A link to a network
// volume from a local directory is taken as local here.
bool namedOnLocalFileSystem(const QString& dir);

// A number that changes whenever something is mounted or unmounted (the kernel tells; the
// table is read again only then), so that what was learnt of the mounts can be kept until
// it does. Any thread may ask.
quint64 tableVersion();

// A field of /proc/self/mounts as the bytes it stands for ("\040" is a space, and so on).
QByteArray unescapedField(const QByteArray& field);

} // namespace rt::mounts
