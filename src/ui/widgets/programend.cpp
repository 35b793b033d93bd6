#include "ui/widgets/programend.h"

#include <QApplication>
#include <QDialog>

namespace {

bool g_requested = false;

} // namespace

bool ProgramEnd::requested()
{
    return g_requested;
}

void ProgramEnd::request()
{
    if (g_requested)
        return;
    g_requested = true;
    // Each box returns from its own loop as if cancelled, so that the code
    // after it takes its most careful way; a box opened later never shows.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QDialog *>(widget); box != nullptr && box->isVisible())
            box->done(QDialog::Rejected);
    }
    // Every loop that runs now returns, a box's as well as a session
    // manager's wait; the main one, when it has not started yet, is never
    // started.
    QCoreApplication::exit(0);
}

int ProgramEnd::exec(QDialog &box)
{
    if (g_requested)
        return QDialog::Rejected;
    return box.exec();
}
