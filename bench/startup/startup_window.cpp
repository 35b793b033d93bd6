// The program's start-up up to the first painted frame of its main window:
// the windows built as the program builds them, then ended at that frame.
#include "firstpaint.h"

#include "ui/app/programwindows.h"
#include "ui/board/boardcanvas.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);

    ProgramWindows windows;
    QuitAtFirstPaint firstPaint;
    windows.Form1.Canvas->installEventFilter(&firstPaint);
    windows.Form1.show();
    return application.exec();
}
