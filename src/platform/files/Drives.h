#pragma once
#include <QString>
#include <QStringList>

// Drives on this platform are the machine's mounted volumes. "The drive of a path" is the
// volume whose root is the longest prefix of the path; each volume remembers the
// directory last made current on it.
namespace rt::drives {

struct Volume {
    QString root;   // ends in "/"
    QString label;  // may be empty
    QString text() const; // what the drive list shows: root, then the label in brackets
};

// The mounted volumes, pseudo file systems left out, sorted by root; "/" is always there.
QList<Volume> volumes();

// Whether `text` is a drive list text rather than a path.
bool isDriveText(const QString& text);

// The root of the volume holding `pathOrDriveText` (a path, or a drive list text).
QString rootOf(const QString& pathOrDriveText);

// Whether the volume of a drive text (or the volume whose root a path is) is still mounted.
bool isMounted(const QString& driveText);

// The drive list text of the volume holding `path`.
QString textOf(const QString& path);

// The directory last made current on the volume holding `path` (its root the first time,
// and when that directory has gone), as it was named then.
QString lastDirOn(const QString& path);
void rememberDir(const QString& dir);

} // namespace rt::drives
