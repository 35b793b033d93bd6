#pragma once

#include <QObject>
#include <QString>

#include <memory>

class KnowledgeKeeper;
class QSessionManager;
class QSocketNotifier;
class QtDialogs;
class QWidget;

// How the program ends, in one place. The user ends it by closing the main
// window, whose close saves and may ask. Every other end is asked of the
// program by the system: SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, a closed
// terminal or a logout), the session manager's order to quit, and a session
// manager that goes away without a word. Each of them asks for the end: every
// box closes as if cancelled and no new one opens, every event loop returns,
// also the nested ones of open boxes, and main, once the loops are gone,
// calls finish(), which saves the knowledge as the close does, without a box.
// After the first signal none of the three is caught any more, so that the
// next one ends a save that hangs.
//
// A session manager's request to save, of any kind (local, global or both,
// checkpoint or logout), saves at once and tells the manager the folder to
// start the game in again. When that save fails, the manager is told: with
// leave to ask, the user chooses whether to stay, which cancels a logout;
// without it nothing is shown, and the quit that follows ends the program
// quietly, with what it learned already on disk.
//
// A lost display is the one end that cannot come back to main: Qt ends the
// process itself there, with exit() on X11 and, on Wayland, with _exit() and
// no exit handler at all, and tells the program of it by nothing but its
// warning. So the warning (and, on X11, Xlib's handler for a lost connection)
// is where the same save runs, on the main thread, before the process ends.
class ProgramEnd : public QObject {
    Q_OBJECT

public:
    // Before the application object: the choices that decide how a lost
    // display ends the program.
    static void prepareApplication();

    ProgramEnd(KnowledgeKeeper &keeper, QtDialogs &dialogs, QWidget &mainWindow,
               QObject *parent = nullptr);
    ~ProgramEnd() override;

    // An end other than the close was asked for.
    bool requested() const { return m_requested; }

    // What main returns, once the main loop is over: the loop's code, or,
    // after a signal, the end by that same signal, so that the parent (a
    // shell, a session) sees it. Saves first when the end was asked for.
    int finish(int exitCode);

    // Saves from whichever thread Qt loses its display in; the main thread
    // does the saving, and is waited for a short while only.
    void displayLost();
    // The connection to the session manager broke: the manager is gone, and
    // the game ends as at the session's end.
    void sessionManagerLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void request();
    void readSignal();
    void saveForSession(QSessionManager &manager);
    // The save of every end but the close, once.
    void saveForTheEnd();

    KnowledgeKeeper &m_keeper;
    QtDialogs &m_dialogs;
    QWidget &m_mainWindow;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_requested = false;
    bool m_saved = false;
    int m_signal = 0;
    QString m_savedSessionKey; // a request of both kinds saves once
};
