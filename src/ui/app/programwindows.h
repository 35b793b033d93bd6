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
