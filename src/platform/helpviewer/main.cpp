#include "platform/helpviewer/HelpInstance.h"

#include <QApplication>

// zintara-help <file> <command> <data>: the program's help engine.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zintara Help"));
    QApplication::setDesktopFileName(QStringLiteral("zintara-help"));
    return hv::runViewer(QApplication::arguments().mid(1), QApplication::applicationDirPath());
}
