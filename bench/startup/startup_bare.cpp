// The yardstick for the program's start-up: a bare green window of the same
// client size and place with one label, so that the fonts are found and
// loaded as for any window with text, ended at its first painted frame.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

int main(int argc, char *argv[])
{
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);

    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.move(215, 148);
    window.resize(683, 371);
    QLabel label(QStringLiteral("Зуфра"), &window);
    label.move(40, 32);

    QuitAtFirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    return application.exec();
}
