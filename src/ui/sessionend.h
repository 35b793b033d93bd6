#pragma once

#include <QObject>

#include <memory>

class KnowledgeKeeper;
class QSocketNotifier;

// The ends that the system asks of the program rather than the user: SIGTERM,
// SIGINT and SIGHUP (a kill, Ctrl+C, a closed terminal or a logout) save the
// knowledge as the close does, without a dialog, and end the program; a
// session manager's request to save, at logout, saves the same way and
// leaves the ending to the session manager, which may still cancel it.
//
// A signal handler may do next to nothing safely: it writes the signal's
// number into a pipe, and the event loop reads it there. The handlers reset
// themselves when they run, so that a second signal ends a save that hangs.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    explicit SessionEnd(KnowledgeKeeper &keeper, QObject *parent = nullptr);
    ~SessionEnd() override;

    // What main returns: the event loop's code, or, after a signal, the end
    // by that same signal, so that the parent (a shell, a session) sees it.
    int finish(int exitCode);

private:
    void readSignal();

    KnowledgeKeeper &m_keeper;
    std::unique_ptr<QSocketNotifier> m_notifier;
    int m_signal = 0;
};
