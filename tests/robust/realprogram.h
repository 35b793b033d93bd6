#pragma once

// The real program on an X server of its own, played as a person plays it:
// clicks and typing through xdotool at the places where the window's controls
// lie, and close requests as a window manager sends them.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>

namespace robust {

// A private Xvfb; it picks a free display and names it when it is ready.
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool start();
    QString display() const { return m_display; }
    QString runtimeFolder() const { return m_runtime.path(); }
    // Ends the server as a logout does: every client's connection breaks.
    bool stop();

private:
    QProcess m_server;
    QString m_display;
    QTemporaryDir m_runtime;
};

// The record that the folders of these tests start with: position 20 with
// the counts 0, 0, 1, so that a start of 0, 1, 1 that the computer begins and
// the human wins is learned after two moves, as position 21, 22 and on. Once
// 0, 1, 1 is the record, 0, 2, 2 is learned in four moves.
QByteArray shortGameRecord();

// A position learned: its number and its three counts, such as "011".
struct Learned {
    int number;
    QByteArray counts = "011";
};
// The three files once these positions have been learned, in a folder that
// started with shortGameRecord and the built-in others.
QByteArray losingTableAfter(const QList<Learned> &learned);
QByteArray gameReportAfter(const QList<Learned> &learned);
QByteArray positionRecordAfter(const Learned &last);
// The three files of folder hold what the learned games leave there.
void compareLearned(const QString &folder, const QList<Learned> &learned);

QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);

// The running program built, started by someone else (a session manager),
// whose environment holds HOME=home; 0 while none runs.
qint64 programOfHome(const QString &home);
// Waits until the program of process pid shows its main window and has
// handled everything sent to it so far; false when it did not in time.
bool waitForReadyWindow(const QString &display, qint64 pid, int milliseconds = 30000);
// Waits until process pid, which need not be ours, has ended.
bool waitForProcessEnd(qint64 pid, int milliseconds = 10000);

// Runs a test of the real program: skipped (77) where Xvfb, xdotool or
// ImageMagick's import is missing.
int runWithXTools(QObject &test, int argc, char *argv[]);

class RealProgram {
public:
    explicit RealProgram(const XServer &server);
    ~RealProgram();
    RealProgram(const RealProgram &) = delete;
    RealProgram &operator=(const RealProgram &) = delete;

    // Starts the program in folder, with the session manager's address if
    // one is given; false when it did not start.
    bool start(const QString &folder, const QString &sessionManager = {});
    // Waits until the main window shows its board; false when it never did.
    bool waitForWindow();
    // The visible top-level windows of the process, as xdotool finds them.
    QList<quint64> windows() const;
    // Waits until the process shows exactly one visible window; 0 when not.
    quint64 waitForOneWindow() const;
    QString windowTitle(quint64 window) const;
    // Waits for a box of the program by its title (the error box and the
    // questions are "Зуфра", the main window " Зуфра"); 0 when none came.
    quint64 waitForBox(const QString &title = QStringLiteral("Зуфра"),
                       int milliseconds = 30000) const;
    // Waits for the error box, answers it with Enter and waits until only the
    // main window is left; false when no box came.
    bool answerErrorBox();
    // Waits until the program has handled all the input sent to it so far,
    // boxes that it opened included; false when it did not in time.
    bool waitUntilIdle();
    // A close request, as a window manager sends it when the close box is
    // clicked (WM_DELETE_WINDOW).
    bool requestClose(quint64 window) const;

    // One game that the computer begins from counts ("011" or "022") and the
    // human wins; with chooseMode, the mode panel is set for it first (once a
    // run). True when the board shows the human's win.
    bool playLearnedGame(bool chooseMode, const QByteArray &counts = "011");

    // A key pressed in window, which gets the keyboard's focus first.
    bool pressKey(quint64 window, const QString &key) const;
    // A move begun by the pointer on 4, 5, 6: "игра", "3 ряд", the number
    // typed into the take box, which keeps the focus.
    bool beginMoveOnRow3(const QString &number);
    // Types text into the first chip-count edit, its panel opened.
    bool typeFirstCount(const QString &text);
    bool clickGameButton() { return click(kGameButtonX, kGameButtonY); }
    // A click at a point of the client area, from the window's layout.
    bool clickAt(int x, int y) { return click(x, y); }
    // A key pressed and let go, or held down for milliseconds with the
    // server's auto-repeat on (xdotool's names: "Return", "space", "Tab").
    bool key(const QString &name);
    bool holdKey(const QString &name, int milliseconds);
    // The chips each row shows, counted on the screen; -1 for none read.
    std::array<int, 3> chipsShown() const;

    bool signal(int number) const;
    // Waits for the process to end.
    bool waitForEnd(int milliseconds = 20000);

    QProcess process;
    // A command that runs the program, such as setpriv with another user's
    // ids; empty: the program itself.
    QStringList wrapper;
    // The program to run; empty: the one built. Another user may not reach
    // the build tree (a home folder of mode 0700).
    QString program;

private:
    static constexpr int kGameButtonX = 11 + 30;
    static constexpr int kGameButtonY = 13;
    bool click(int x, int y);
    // The main window, found by its title once it shows; 0 while it does not.
    quint64 mainWindow();
    bool type(int x, int y, const QString &text);
    bool xdotool(const QStringList &arguments, QByteArray *output = nullptr) const;
    QImage screenshot() const;
    bool winShown();

    const XServer &m_server;
    int m_clientTop = -1;
    quint64 m_window = 0;
};

} // namespace robust
