#include "app/App.h"
#include "app/CommandLine.h"
#include "app/IconInfo.h"
#include "platform/access/Accessibility.h"
#include "platform/base/Translations.h"
#include "platform/files/Drives.h"
#include "platform/files/FileNames.h"
#include "platform/forms/ApplicationLook.h"
#include "platform/files/Directories.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <malloc.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Fixed thresholds: by default the allocator raises both to the largest block freed (a
    // huge listing's), and then keeps megabytes freed at the end of a worker's heap for good.
    // Blocks up to 4 MB (a PNG frame's buffers among them) stay in the heaps for reuse.
    ::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // A heap trimmed after a huge listing keeps only this much free at its end (128 KB by
    // default, resident for good in a worker's heap, which nothing trims again); each heap's
    // growth asks for as much more, so that few growths ask the kernel.
    ::mallopt(M_TOP_PAD, 32 * 1024);
    QApplication::setApplicationName(QStringLiteral("Zintara"));
    QApplication::setApplicationVersion(QStringLiteral(ZINTARA_VERSION));
    // Read before the application object, which needs a display: --help, --version and a
    // wrong command line answer on the terminal without one, and open no window.
    const CommandLine commandLine = APP_ParseCommandLine(APP_ArgumentsOf(argc, argv), rt::CurDir());
    switch (commandLine.action) {
    case CommandLine::Action::Print:
        std::fputs(commandLine.text.toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Action::Fail:
        std::fputs(commandLine.text.toUtf8().constData(), stderr);
        return 2;
    case CommandLine::Action::Info: {
        const IconInfo info = APP_IconInfo(commandLine.files, rt::CurDir(), commandLine.json);
        std::fputs(rt::nameToBytes(info.text).constData(), stdout);
        return info.status;
    }
    case CommandLine::Action::Run:
        break;
    }

    // All three read while the application object connects to the display.
    rt::fonts::readFontConfigurationAhead();
    rt::drives::readVolumesAhead();
    APP_ReadStartDirAhead(commandLine.start);
    QApplication app(argc, argv);
    // The windows in the user's language, where the program has a translation for it.
    rt::installTranslations(QApplication::applicationDirPath(), QStringLiteral(ZINTARA_DATA_DIR_FROM_BIN));
    // Desktop shells match the windows to the desktop entry, and show its icon for them.
    QApplication::setDesktopFileName(QStringLiteral("io.github.zintara.zintara"));
    // The program ends through its quit routine, never by the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    rt::fonts::initApplicationLook();
    rt::accessibility::install();
    APP_QuitOnSessionSignals();
    // Should the window system's connection break, the toolkit ends the process with
    // exit(): the directory shown is saved on the way out all the same.
    std::atexit([] { APP_SaveAtExit(); });
    APP_Start(commandLine.start);
    return QApplication::exec();
}
