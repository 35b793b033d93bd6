#include "ui/app/programwindows.h"

#include "ui/assist/accessibility.h"

ProgramWindows::AccessibleFirst::AccessibleFirst()
{
    installAccessibleInterfaces();
}

ProgramWindows::ProgramWindows() : Form1(dialogs)
{
    dialogs.setParent(&Form1);
    // Closing the help window only hides it, and it must not keep the
    // program alive once the main window has closed.
    obigr.setAttribute(Qt::WA_QuitOnClose, false);
    Form1.setHelpWindow(&obigr);
    makeAccessible(Form1);
}
