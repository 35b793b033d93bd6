#pragma once

#include "ui/app/programstyle.h"
#include "ui/help/spravka.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/dialogs.h"

// The program's two windows, built in the order the program starts them: the
// main window with the real dialogs, then the help window, hidden.
class ProgramWindows {
public:
    ProgramWindows();

private:
    // Before any window: the style every widget is built with.
    struct StyleFirst {
        StyleFirst() { ProgramStyle::install(); }
    } m_style;
    // And the accessible interfaces, which Qt makes as the windows are built.
    struct AccessibleFirst {
        AccessibleFirst();
    } m_accessible;

public:
    QtDialogs dialogs;
    TForm1 Form1;
    Tobigr obigr;
};

// The process's exit code, once all is saved. On
// Wayland the process ends here: Qt's client can hang in its own teardown,
// waiting for its event thread to leave wl_display_read_events (seen with Qt
// 6.4 and 6.8), and a game whose window is gone would linger.
int leaveProgram(int code);
