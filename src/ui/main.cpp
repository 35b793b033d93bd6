#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/spravka.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The program takes no arguments: Qt sees the program's name only.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("zufra"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zufra.Zufra"));

    QtDialogs dialogs;
    TForm1 Form1(dialogs);
    dialogs.setParent(&Form1);

    // Created hidden after the main window; closing it only hides it, and it
    // must not keep the program alive once the main window has closed.
    Tobigr obigr;
    obigr.setAttribute(Qt::WA_QuitOnClose, false);
    Form1.setHelpWindow(&obigr);

    Form1.show();
    return application.exec();
}
