#include "ui/app/folderlock.h"
#include "ui/app/programend.h"
#include "ui/app/programwindows.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

namespace {

// Told once at start, where the folder keeps the lock or the flush from this
// copy; the game runs on all the same.
void tellOfTheFolder(const FolderLock &lock, Dialogs &dialogs)
{
    QString text;
    if (!lock.folderOpened())
        text = QStringLiteral("Папку игры нельзя прочитать, поэтому запись в неё не защищена "
                              "от сбоя питания: выученное может пропасть.");
    if (lock.state() == FolderLock::State::Unavailable) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("Вторую копию игры в этой папке заметить нельзя: если запустить "
                               "две, выученное одной из них пропадёт.");
    }
    if (!text.isEmpty())
        dialogs.showMessage(text);
}

} // namespace

int main(int argc, char *argv[])
{
    // The program takes no arguments. Qt sees the program's name only, and
    // "-session ID" when a session manager restarts the game, so that it
    // joins the session again as the client it was.
    const bool restored = argc == 3 && std::strcmp(argv[1], "-session") == 0;
    int qtArgc = restored ? 3 : std::min(argc, 1);
    ProgramEnd::prepareApplication();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("zufra"));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zufra.Zufra"));

    // Before anything is read: a second copy in this folder leaves the files
    // to the first.
    const FolderLock lock;
    if (lock.state() == FolderLock::State::HeldElsewhere) {
        ProgramStyle::install();
        QtDialogs().showMessage(QStringLiteral("Зуфра уже запущена в этой папке."));
        return 1;
    }

    ProgramWindows windows;
    ProgramEnd end(windows.Form1.keeper(), windows.dialogs, windows.Form1);
    windows.Form1.show();
    tellOfTheFolder(lock, windows.dialogs);
    // An end asked for during start-up, in a box of the first showing too,
    // is not followed by the main loop.
    const int code = end.requested() ? 0 : application.exec();
    return end.finish(code);
}
