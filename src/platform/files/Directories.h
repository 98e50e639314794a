#pragma once
#include <QString>

namespace rt {

// The program's own directory (the directory that holds the program file); known before
// the application object is made too.
QString AppPath();

// The current directory, and changing it; ChDir and ChDrive throw rt::Error on failure
// (also when the directory's volume does not answer: the change is made on a worker).
// The current directory is reported as it was named when it was made current: a path
// through a symbolic link stays that path while the process is still there.
// ChDrive makes current the last-used directory of the volume that holds `drive`
// (a drive text or any path on it).
QString CurDir();
void ChDir(const QString& path);
void ChDrive(const QString& drive);

// `path` made absolute against the current directory and cleaned; "/" for the root.
QString cleanDirPath(const QString& path);

// What a path is as a directory to show: one (after following links) that can be entered
// and listed, none at all, one that cannot be entered or listed, a name longer than the
// system takes, or one whose volume did not answer in time (see BoundedCalls.h). Asked on
// a worker: never blocks the windows.
// A directory on a network or FUSE volume found usable is taken to be so for a second
// (as such volumes' own caches do), so that one step of the user's asks its server once;
// forgetDirectoryState drops that (a change into it or its listing failed).
enum class DirState { Usable, Missing, Closed, NameTooLong, NotAnswering };
DirState directoryState(const QString& path);
// Begins the look directoryState takes at `path`, when it names a directory on a network
// or FUSE volume, for the first directoryState of it: for the program's start, which knows
// the directory it opens before its window is built. That look takes this one's answer
// when it found the directory usable no longer ago than such an answer is kept; otherwise
// it looks again. User-interface thread only.
void lookAtDirectoryAhead(const QString& path);
void forgetDirectoryState(const QString& path);

// What `path` is, links followed, asked of the file system on the calling thread: for the
// command line, which is read before any window is up.
enum class PathKind { Missing, NameTooLong, Directory, ClosedDirectory, File, Other };
PathKind pathKind(const QString& path);

// Throws rt::Error unless `path` is a directory whose entries can be listed, with the
// reason worded for the user: "Directory not found: <path>", "Directory cannot be
// opened: <path>", "File name too long: <path>" or "Directory not answering: <path>". Every
// list control words its faults so, one text for each fault.
void requireListableDir(const QString& path);
// The reason for a directory whose volume did not answer: "Directory not answering: <path>".
QString notAnsweringReason(const QString& path);

} // namespace rt
