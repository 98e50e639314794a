#include "app/App.h"
#include "platform/ApplicationLook.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zintara"));
    // The program ends through its quit routine, never by the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
    rt::fonts::initApplicationLook();
    APP_Start();
    return QApplication::exec();
}
