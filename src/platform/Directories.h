#pragma once
#include <QString>

namespace rt {

// The program's own directory (the directory that holds the program file).
QString AppPath();

// The current directory, and changing it; ChDir and ChDrive throw rt::Error on failure.
// ChDrive makes current the last-used directory of the volume that holds `drive`
// (a drive text or any path on it).
QString CurDir();
void ChDir(const QString& path);
void ChDrive(const QString& drive);

// `path` made absolute against the current directory and cleaned; "/" for the root.
QString cleanDirPath(const QString& path);

} // namespace rt
