#pragma once
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class QMimeData;

// Services of the platform that the program reaches through small seams: the ones a person
// answers (message boxes) or that end the process are scriptable by tests; the rest are
// the real thing everywhere.
namespace rt {

class Form;

// A mounted volume as the machine tells of it: its root (ending in "/"), its label (or its
// device when it has none), and whether it answered when it was asked.
struct MountedVolume {
    QString root;
    QString label;
    bool answering = true;
};

// Each member, when set, replaces the real service; tests set them and reset them with
// resetSeams().
struct Seams {
    std::function<int(const QString& text, int style, const QString& title)> msgBox;
    std::function<bool(std::intptr_t window, const QString& file, int command, std::int32_t data)> winHelp;
    std::function<void()> endProgram;
    // Stands in for the program's own directory, so that a test's program lives in a
    // directory of its own.
    std::function<QString()> appPath;
    // Runs once a modal form is up, where a person would now answer it.
    std::function<void(Form& form)> modalShown;
    // Runs on a worker thread just before an icon file is read (a slow or stalled file
    // system); copied when the read is queued.
    std::function<void(const QString& path)> beforePictureRead;
    // Milliseconds of a steady clock, for pacing the screen updates of a page load.
    std::function<qint64()> frameClock;
    // Takes what a drag out of the program carries, in place of the program it would be
    // dropped into.
    std::function<void(const QMimeData& data)> startDrag;
    // Stands in for reading the machine's mounted volumes; runs on a worker thread (one
    // that never returns plays a machine whose volumes do not answer). Copied when a read
    // starts.
    std::function<QList<MountedVolume>()> mountedVolumes;
    // Runs on a worker thread just before a question to the file system about `path` (a
    // look at a directory, a listing, a change of directory): a volume that is slow or does
    // not answer. Copied when the question is asked.
    std::function<void(const QString& path)> beforeFileSystemCall;
    // Runs on a worker thread just before the watches of the directory `path` are put in
    // place (the kernel walks its entries then): a directory slow to watch. Copied when the
    // watching begins.
    std::function<void(const QString& path)> beforeWatching;
};
Seams& seams();
void resetSeams();

} // namespace rt
