#pragma once
// Helpers shared by the in-process window tests: scripted answers where a person would
// answer, small real fixtures on disk, and waiting for a window to be on screen.
#include "app/CommandLine.h"
#include "platform/forms/Form.h"
#include "platform/forms/Canvas.h"
#include "platform/base/Seams.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include <ostream>

class MainForm;
namespace rt {
class ListBox;
}

// Readable failure messages for Qt strings in EXPECT_EQ.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{";
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << "}";
}

namespace testing_support {

struct MsgBoxCall {
    QString text;
    int style = 0;
    QString title;
};

// Message boxes answered from a script; every call is recorded. Unscripted calls answer
// the box's first button.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes();
    void answer(int id) { answers_.push_back(id); }
    const std::vector<MsgBoxCall>& calls() const { return calls_; }

private:
    std::deque<int> answers_;
    std::vector<MsgBoxCall> calls_;
    decltype(rt::Seams::msgBox) previous_;
};

// Outside a script, a message box in a test is a fault: it is reported and answered with
// its first button instead of waiting for a person.
void installUnexpectedMessageBoxGuard();

// Records requests to end the program instead of ending it.
class EndRecorder {
public:
    EndRecorder();
    ~EndRecorder();
    int count() const { return count_; }

private:
    int count_ = 0;
};

// A temporary directory that stands for the program's own directory.
class ProgramDir {
public:
    ProgramDir();
    ~ProgramDir();
    QString path() const { return dir_.path(); }

private:
    ScratchDir dir_;
};

// Closes every modal form as soon as it is up, recording it; `onShown` may look at it first.
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(rt::Form&)> onShown = {});
    ~ModalCloser();
    int count() const { return count_; }

private:
    int count_ = 0;
    std::function<void(rt::Form&)> onShown_;
};

// A valid 32 x 32 icon file, filled with `color`.
QByteArray iconBytes(const QColor& color);
// Writes files into `dir`: each valid icon, then each broken one (text content).
void writeIcons(const QString& dir, const QStringList& goodNames, const QStringList& badNames = {});
void writeFile(const QString& path, const QByteArray& bytes);
// Waits until the clock the kernel stamps files with has gone past `path`'s stamps, so
// that a change made from now on is told apart from them; false when `path` is not there.
bool clockPast(const QString& path);
// A Unix socket named `name` (raw bytes) in `dir`, bound relative to it so that a long
// directory path still fits; false when it cannot be made.
bool makeSocket(const QString& dir, const QByteArray& name);
// The bytes of a file, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString& path);

// A directory standing in for a mounted volume beside the machine's own, until cleared:
// the runtime's volume list reads them through its seam, and is read again at once.
void addTestVolume(const QString& root, const QString& label);
void clearTestVolumes();

// Initialises the modules the main window relies on, as start-up does, for a window made
// by the test itself.
void initModulesFor(class ::MainForm& form);
// Starts a window made by the test as start-up starts its own: makes `openIn` current when
// given (the window opens in the current directory), initialises the modules, shows the
// window and waits until it is on screen and its first paint has run.
::testing::AssertionResult showMainWindow(::MainForm& form, const QString& openIn = QString());

// Shows a form and waits until it is on screen and its paint handling has run.
void showAndPaint(rt::Form& form);
// Processes events for a short while (queued paints, timers at 0).
void settle(int rounds = 5);
// Processes events until `condition` holds, for at most ten seconds (a bound for a stuck
// run, not a measure); returns whether it holds.
bool waitUntil(const std::function<bool()>& condition);

// The lines of a list box, in order.
QStringList itemsOf(const rt::ListBox& list);

// The colour of a pixel of a surface's retained layer, in pixels of its client area.
QColor layerPixel(const rt::Canvas& canvas, int x, int y);

// The settings file of a program directory: writes "[App]" "Last Dir=<dir>", and reads the
// value back ("" when the file or the key is missing; `found` tells which).
void writeLastDirIni(const QString& programDir, const QString& lastDir);
QString savedLastDir(const QString& programDir, bool* found = nullptr);

// Runs the program's start-up (APP_Start, asked to open at `place`) and waits until the main
// window is on screen and its first paint has run. Use with a ProgramDir and an EndRecorder
// in scope.
::MainForm& startProgram(const StartPlace& place = {});
// Waits until the main window's first paint has run (its WindowReady flag is set).
void waitForFirstPaint(::MainForm& form);
// The main window on screen, found among the application's windows as a person sees them:
// start-up's or a test's own; null while none is shown.
::MainForm* shownMainWindow();

// The grid's page loads since the test process started, counted from the outside: a load
// puts its cells up one by one and processes events after each, so a load is where events
// run with the grid loading and only the first of its cells up. (The test main starts the
// count.)
int gridLoadCount();
void countGridLoads();
// The rows of the page loaded last, as its cells were placed: the first cell that lies in
// the second column. Only once a page has been loaded.
int gridRows();

// Whether the bad-file hand-over counts its window as up: a list handed over now is kept
// back and no window shows. Finding out hands over a list of its own (and, when it is not
// held back, shows it and closes it at once): only where the list stored no longer matters.
bool badFileWindowCountsAsUp();

// Turns Qt's accessibility on in the test process, as a screen reader on the desktop's
// accessibility bus does, and records the events the windows raise (instead of sending
// them to the bus). One at a time.
class AccessibilityEvents {
public:
    struct Event {
        QAccessible::Event type;
        QAccessible::Role role;
        QString name;
    };
    AccessibilityEvents();
    ~AccessibilityEvents();
    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }
    // The names of the items that events of `type` were raised for, in order.
    QStringList namesOf(QAccessible::Event type) const;

private:
    static void record(QAccessibleEvent* event);
    std::vector<Event> events_;
    QAccessible::UpdateHandler previousUpdate_ = nullptr;
    QAccessible::RootObjectHandler previousRoot_ = nullptr;
};

// Icon names that sort in the order of their numbers: f00.ico, f01.ico, ...
QString fileName(int i);
// The first `count` of them.
QStringList fileNames(int count);

} // namespace testing_support
