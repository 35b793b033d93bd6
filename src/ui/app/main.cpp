#include "ui/app/folderlock.h"
#include "ui/app/programend.h"
#include "ui/app/programwindows.h"
#include "ui/mainwindow/knowledgekeeper.h"

#include <QApplication>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Told once at start, where the folder keeps the lock or the flush from this
// copy; the game runs on all the same. A copy that cannot write the folder
// has nothing to lose to a second one, and start-up has told it already.
void tellOfTheFolder(const FolderLock &lock, Dialogs &dialogs, bool folderUnwritable)
{
    QStringList text;
    if (!lock.folderOpened())
        text << QStringLiteral("Папку игры нельзя прочитать, поэтому запись в неё не защищена "
                               "от сбоя питания: выученное может пропасть.");
    if (folderUnwritable) {
        // Nothing of this copy's can be lost to another.
    } else if (lock.state() == FolderLock::State::Unavailable) {
        text << QStringLiteral("Вторую копию игры в этой папке заметить нельзя: если запустить "
                               "две, выученное одной из них пропадёт.");
    } else if (lock.otherViewsPossible()) {
        text << QStringLiteral("Эта папка видна и по другому пути (FUSE или overlay): копию игры, "
                               "запущенную по другому пути, заметить нельзя, и если запустить "
                               "две, выученное одной из них пропадёт.");
    }
    if (!text.isEmpty())
        dialogs.showMessage(text.join(QLatin1Char('\n')));
}

} // namespace

int main(int argc, char *argv[])
{
    // The program takes no arguments. Qt sees the program's name only, and
    // "-session ID" when a session manager restarts the game, so that it
    // joins the session again as the client it was.
    const bool restored = argc == 3 && std::strcmp(argv[1], "-session") == 0;
    const FolderLock::Activation activation = FolderLock::activationOfThisStart();
    int qtArgc = restored ? 3 : std::min(argc, 1);
    ProgramEnd::prepareApplication();
    // Where the compositor draws no frame, Qt draws one. Qt 6.8's own choice
    // on GNOME, the adwaita frame, counts its invisible shadow in the frame
    // the window is sized by, so the help window stood 20 pixels smaller than
    // its outer size; the plain frame, Qt 6.4's only one, has no shadow. A
    // frame the user chose stays.
    if (qEnvironmentVariableIsEmpty("QT_WAYLAND_DECORATION"))
        qputenv("QT_WAYLAND_DECORATION", "bradient");
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("zufra"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zufra.Zufra"));

    // Before anything is read: a second copy in this folder leaves the files
    // to the first, and the player's own brings the first forward instead.
    FolderLock lock(activation);
    if (lock.state() == FolderLock::State::RaisedFirst)
        return 0;
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        ProgramStyle::install();
        QtDialogs().showMessage(QStringLiteral("Зуфра уже запущена в этой папке."));
        return 1;
    }

    ProgramWindows windows;
    lock.onRaise(
        [&windows](const FolderLock::Activation &start) { comeForward(windows.Form1, start); });
    ProgramEnd end(windows.Form1.keeper(), windows.dialogs, windows.Form1);
    windows.Form1.show();
    tellOfTheFolder(lock, windows.dialogs, windows.Form1.keeper().folderUnwritable());
    // An end asked for during start-up, in a box of the first showing too,
    // is not followed by the main loop.
    const int code = end.requested() ? 0 : application.exec();
    lock.stopAnswering();
    return end.finish(code);
}
