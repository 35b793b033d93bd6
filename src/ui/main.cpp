#include "ui/programwindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program takes no arguments: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("zufra"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zufra.Zufra"));

    ProgramWindows windows;
    windows.Form1.show();
    return application.exec();
}
