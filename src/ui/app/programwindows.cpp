#include "ui/app/programwindows.h"

#include "ui/assist/accessibility.h"
#include "ui/widgets/widgets.h"

ProgramWindows::AccessibleFirst::AccessibleFirst()
{
    installAccessibleInterfaces();
}

ProgramWindows::ProgramWindows() : Form1(dialogs)
{
    dialogs.setParent(&Form1);
    // The design's colours hold only on its light scheme: the main window
    // keeps it in a dark desktop theme too. Its boxes are windows of their
    // own, which do not take a palette from their parent: they follow the
    // desktop.
    Form1.setPalette(designPalette());
    // Closing the help window only hides it, and it must not keep the
    // program alive once the main window has closed.
    obigr.setAttribute(Qt::WA_QuitOnClose, false);
    Form1.setHelpWindow(&obigr);
    makeAccessible(Form1);
}
