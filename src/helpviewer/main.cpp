#include "helpviewer/HelpInstance.h"
#include "platform/base/Translations.h"

#include <QApplication>
#include <QIcon>

// zintara-help <file> <command> <data>: the program's help engine.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zintara Help"));
    // The viewer's own texts in the user's language, as the program's are; the help file
    // itself stays as written.
    rt::installTranslations(QApplication::applicationDirPath(), QStringLiteral(ZINTARA_DATA_DIR_FROM_VIEWER));
    // The program's desktop entry: the help window belongs to it in the window list.
    QApplication::setDesktopFileName(QStringLiteral("io.github.zintara.zintara"));
    // The program's own icon, so that the help window is seen to belong to it.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/program.ico")));
    return hv::runViewer(QApplication::arguments().mid(1), QApplication::applicationDirPath());
}
