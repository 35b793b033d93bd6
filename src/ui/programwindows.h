#pragma once

#include "ui/dialogs.h"
#include "ui/form1.h"
#include "ui/spravka.h"

// The program's two windows, built in the order the program starts them: the
// main window with the real dialogs, then the help window, hidden.
class ProgramWindows {
public:
    ProgramWindows();

    QtDialogs dialogs;
    TForm1 Form1;
    Tobigr obigr;
};
