// The program's own windows on the wayland platform, built and ended as
// main() builds and ends them, with the main window then closed the way a
// compositor closes it: a close request to its platform window. The real program cannot be closed
// from outside under a headless compositor, which has no input to click its close box with, and the
// program itself keeps no command line for a test to use.
#include "ui/app/programend.h"
#include "ui/app/programwindows.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    ProgramEnd::prepareApplication();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("zufra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zufra.Zufra"));
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::fprintf(stderr, "on the %s platform, not on wayland\n",
                     qPrintable(QGuiApplication::platformName()));
        return 2;
    }

    ProgramWindows windows;
    ProgramEnd end(windows.Form1.keeper(), windows.dialogs, windows.Form1);
    windows.Form1.show();
    if (!QTest::qWaitForWindowExposed(&windows.Form1, 20000)) {
        std::fputs("the main window was never exposed\n", stderr);
        return 3;
    }
    // From the event loop, where the compositor's request would arrive.
    QTimer::singleShot(0, &windows.Form1, [&windows] { windows.Form1.windowHandle()->close(); });
    return end.finish(application.exec());
}
