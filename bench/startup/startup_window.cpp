// The program's start-up up to the first painted frame of its main window:
// the windows built as the program builds them, then ended at that frame.
#include "firstpaint.h"

#include "ui/boardcanvas.h"
#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/spravka.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);

    QtDialogs dialogs;
    TForm1 Form1(dialogs);
    dialogs.setParent(&Form1);

    Tobigr obigr;
    obigr.setAttribute(Qt::WA_QuitOnClose, false);
    Form1.setHelpWindow(&obigr);

    QuitAtFirstPaint firstPaint;
    Form1.Canvas->installEventFilter(&firstPaint);
    Form1.show();
    return application.exec();
}
