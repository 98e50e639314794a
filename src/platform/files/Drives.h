#pragma once
#include "platform/base/Seams.h"

#include <QList>
#include <QString>
#include <QStringList>

// Drives on this platform are the machine's mounted volumes. "The drive of a path" is the
// volume whose root is the longest prefix of the path; each volume remembers the
// directory last made current on it.
//
// The volumes are read on workers and waited for a bounded time: a volume that does not
// answer (a stalled network or FUSE file system, anyone's) keeps its last known label and
// is marked so, and a list that does not come in time leaves the last one read in place.
namespace rt::drives {

struct Volume {
    QString root;   // ends in "/"
    QString label;  // may be empty
    bool answering = true;
    // What the drive list shows: the root, then the label in brackets, with a volume that
    // did not answer marked so: "/mnt/share [server, not answering]".
    QString text() const;
};

// The mounted volumes as last read (read the first time it is asked), pseudo file systems
// left out, sorted by root; "/" is always there.
QList<Volume> volumes();
// Reads the volumes again, waiting a bounded time; a read still under way from before is
// not started again.
void readVolumes();
// Begins the first read of the volumes without waiting for it (at start-up, before there
// is an application object): the first look at the volumes then waits for this read, as
// for one of its own, instead of beginning another. Nothing once the volumes were read.
void readVolumesAhead();

// What the machine tells of its volumes, read from the mount table on the calling thread
// (a worker's), each volume asked for its label on a spare thread of its own for a bounded
// time. The reading rt::seams().mountedVolumes stands in for.
QList<MountedVolume> machineVolumes();

// Whether `text` is a drive list text rather than a path.
bool isDriveText(const QString& text);

// The root of the volume holding `pathOrDriveText` (a path, or a drive list text).
QString rootOf(const QString& pathOrDriveText);

// Whether the volume of a drive text (or the volume whose root a path is) is still mounted,
// with the volumes read again first.
bool isMounted(const QString& driveText);

// The drive list text of the volume holding `path`.
QString textOf(const QString& path);

// The directory last made current on the volume holding `path` (its root the first time,
// and when that directory has gone or does not answer), as it was named then.
QString lastDirOn(const QString& path);
void rememberDir(const QString& dir);

} // namespace rt::drives
