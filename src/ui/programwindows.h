#pragma once

#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/programstyle.h"
#include "ui/spravka.h"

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

public:
    QtDialogs dialogs;
    TForm1 Form1;
    Tobigr obigr;
};
