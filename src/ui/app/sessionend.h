#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Dialogs;
class KnowledgeKeeper;
class QSessionManager;
class QSocketNotifier;
class QWidget;

// The ends that the system asks of the program rather than the user: SIGTERM,
// SIGINT and SIGHUP (a kill, Ctrl+C, a closed terminal or a logout) and the
// session manager's order to quit. Each asks for the end (ProgramEnd): every
// box and loop returns, and finish(), once the main loop is over, saves the
// knowledge as the close does, without a dialog. After the first signal none
// of the three is caught any more, so that the next one ends a save that
// hangs.
//
// A session manager's request to save, of any kind (local, global or both,
// checkpoint or logout), saves at once and tells the manager the folder to
// start the game in again. When that save fails, the manager is told: with
// leave to ask, the user chooses whether to stay, which cancels a logout;
// without it nothing is shown, and the quit that follows ends the program
// quietly, with what it learned already on disk.
//
// A session manager that goes away without a word ends the game the same way.
//
// When the display goes away, Qt ends the process itself, on Wayland without
// running exit handlers; its last word about the lost connection is where
// the lists are written, as a close would write them.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd(KnowledgeKeeper &keeper, Dialogs &dialogs, QWidget &mainWindow,
               QObject *parent = nullptr);
    ~SessionEnd() override;

    // What main returns: the event loop's code, or, after a signal, the end
    // by that same signal, so that the parent (a shell, a session) sees it.
    // Saves first when the end was asked for.
    int finish(int exitCode);

    // Saves from whichever thread Qt loses its display in; the main thread
    // does the saving, and is waited for a short while only.
    void saveBeforeQtEnds();
    // The connection to the session manager broke: the manager is gone, and
    // the game ends as at the session's end.
    void sessionManagerLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readSignal();
    void saveForSession(QSessionManager &manager);
    void end();

    KnowledgeKeeper &m_keeper;
    Dialogs &m_dialogs;
    QWidget &m_mainWindow;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_signal = 0;
    QString m_savedSessionKey; // a request of both kinds saves once
};
