// The floor of a start-up: the least a Qt 6 widgets program does to put a window on the
// screen. One QLabel as a top-level window with the main window's flags (title, system
// menu, close, minimize and maximize buttons), built with the program's options, so that
// bench/program_timing.sh can time it beside the program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Zintara"));
    label.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    label.setWindowTitle(QStringLiteral("Zintara"));
    label.resize(482, 255);
    label.show();
    return QApplication::exec();
}
