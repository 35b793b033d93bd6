#include "ui/folderlock.h"
#include "ui/programwindows.h"
#include "ui/sessionend.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program takes no arguments: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("zufra"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zufra.Zufra"));

    // Before anything is read: a second copy in this folder leaves the files
    // to the first.
    const FolderLock lock;
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        ProgramStyle::install();
        QtDialogs().showMessage(QStringLiteral("Зуфра уже запущена в этой папке."));
        return 1;
    }

    ProgramWindows windows;
    SessionEnd end(windows.Form1.keeper());
    windows.Form1.show();
    return end.finish(application.exec());
}
