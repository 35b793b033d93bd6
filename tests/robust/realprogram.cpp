/*
 * Drives the built program from outside on a private Xvfb: xdotool sends clicks and keys and finds
 * windows, import photographs the root window, and exact pixel colours tell what the board shows.
 * The server has to be started first, then the program, and waitForWindow has to succeed before
 * any point can be clicked, because it measures m_clientTop, the screen row that client-area
 * points are counted from. Each click returns only after the program has answered, so a chain of
 * clicks runs in order. The free functions build the bytes that the knowledge files should hold
 * after a game and follow foreign processes through /proc.
 */
#include "realprogram.h"

#include "x11close.h"

#include "store/knowledge.h"
#include "store/textlist.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace robust {

namespace {

// Without a window manager the window has no frame: its top-left corner, the
// menu bar's, is where the program places it.
constexpr int kLeft = 215;
// Used just as the row where waitForWindow starts to look; afterwards screen rows are counted from
// m_clientTop.
constexpr int kTop = 148;
// Taken off the first green row, so that client row 0 is the top of the band and a button at y 13
// lies inside it.
constexpr int kBandHeight = 30;

const QColor kGreen(0, 128, 0);

// Client-area points of the controls a short game needs, from the window's
// layout: each a point inside the control.
struct Point {
    int x;
    int y;
};
constexpr Point kGameButton{11 + 30, 13};        // "игра"
constexpr Point kModeButton{11 + 67 + 70, 13};   // "режим игры"
constexpr Point kCountButton{11 + 206 + 70, 13}; // "количество фишек"
constexpr Point kVsComputer{272 + 8 + 8 + 6, 160 + 8 + 48 + 8};
constexpr Point kComputerFirst{272 + 8 + 8 + 6, 160 + 80 + 48 + 8};
constexpr Point kModeOk{272 + 8 + 28, 160 + 168 + 12};
constexpr Point kModeClose{272 + 80 + 37, 160 + 168 + 12};
constexpr Point kCountEdits[3] = {
    {152 + 56 + 20, 224 + 24 + 10}, {152 + 56 + 20, 224 + 48 + 10}, {152 + 56 + 20, 224 + 72 + 10}};
constexpr Point kCountOk{152 + 56 + 20, 224 + 104 + 12};
constexpr Point kMoveButton{76, 176 + 12};
constexpr Point kRow3{8 + 16, 128 + 8};
constexpr Point kTakeEdit{8 + 8 + 20, 200 + 16 + 11};
constexpr Point kTake{72 + 32, 200 + 16 + 12};
// Where "ВЫ ВЫИГРАЛИ!!!" is drawn, right of row 3's count.
constexpr Point kResultFrom{150, 130};
// An exclusive corner: winShown reads x 150 to 259 and y 130 to 145.
constexpr Point kResultTo{260, 146};

// True only if the tool ended within ten seconds with exit code 0.
bool runXdotool(const QString &display, const QStringList &arguments, QByteArray *output)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display);
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    const bool done = tool.waitForFinished(10000) && tool.exitCode() == 0;
    // Handed over on failure too, since a window search that finds nothing also exits with an
    // error and its callers read the empty output.
    if (output != nullptr)
        *output = tool.readAllStandardOutput();
    return done;
}

// The expected bytes go through the store's own formatter, so the tests hold no second copy of the
// file format.
QByteArray fileOf(const std::vector<std::string> &lines)
{
    return QByteArray::fromStdString(zufra::FormatTextList(lines));
}

} // namespace

XServer::~XServer()
{
    // Returns at once if the server has ended already; one that had to be killed is waited for by
    // QProcess's destructor.
    stop();
}

bool XServer::start()
{
    // The program gets this folder as XDG_RUNTIME_DIR, which has to belong to its owner alone
    // (mode 0700).
    if (!m_runtime.isValid() ||
        !QFile::setPermissions(m_runtime.path(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // With -displayfd 1 the server picks a free display and writes its number to standard output.
    // The black root (-br) cannot be mistaken for the green board, and -noreset keeps the server
    // as it is when its last client goes, as the short-lived xdotool does.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                            "-br", "-noreset"});
    if (!m_server.waitForStarted())
        return false;
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // The number may come in pieces, and only the newline shows that it is whole: "1" read from
    // "12\n" would name the wrong display. A server that dies ends the wait early.
    while (!number.endsWith('\n') && clock.elapsed() < 20000 &&
           m_server.state() == QProcess::Running) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n'))
        return false;
    m_display = ":" + QString::fromLatin1(number.trimmed());
    return true;
}

// False means that the server ignored the polite request for ten seconds and was killed; a server
// that is not running counts as stopped.
bool XServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return true;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        return false;
    }
    return true;
}

QByteArray shortGameRecord()
{
    return "20\r\n0\r\n0\r\n1\r\n";
}

QByteArray losingTableAfter(const QList<Learned> &learned)
{
    std::vector<std::string> lines = zufra::BuiltinLosingTable();
    for (const Learned &position : learned) {
        const std::string counts = position.counts.toStdString();
        // Each count is one character, so "022" gives 0, 2 and 2, and a count above 9 cannot be
        // expressed. A string shorter than two characters makes substr throw.
        lines.push_back(zufra::LosingTableRow(std::to_string(position.number), counts.substr(0, 1),
                                              counts.substr(1, 1), counts.substr(2, 1)));
    }
    return fileOf(lines);
}

QByteArray gameReportAfter(const QList<Learned> &learned)
{
    std::vector<std::string> lines = zufra::BuiltinGameReport();
    // The three spaces at the end belong to the line, because compareLearned compares byte for
    // byte.
    for (const Learned &position : learned)
        lines.push_back("Позицию №" + std::to_string(position.number) + " выиграл Гюф   ");
    return fileOf(lines);
}

QByteArray positionRecordAfter(const Learned &last)
{
    const std::string counts = last.counts.toStdString();
    return fileOf({std::to_string(last.number), counts.substr(0, 1), counts.substr(1, 1),
                   counts.substr(2, 1)});
}

// A failed QCOMPARE returns from this function only, so the calling test goes on unless it checks
// for the failure itself. The list must not be empty, as last() is taken from it.
void compareLearned(const QString &folder, const QList<Learned> &learned)
{
    const QDir dir(folder);
    QCOMPARE(readFile(dir.filePath("pdsk.txt")), losingTableAfter(learned));
    QCOMPARE(readFile(dir.filePath("othcet.txt")), gameReportAfter(learned));
    QCOMPARE(readFile(dir.filePath("pozicia.txt")), positionRecordAfter(learned.last()));
}

// The marker keeps a file that cannot be opened apart from an empty one and shows up in a failed
// comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Only a reference is kept, so the server has to outlive this object.
RealProgram::RealProgram(const XServer &server) : m_server(server) {}

RealProgram::~RealProgram()
{
    if (process.state() != QProcess::NotRunning) {
        // SIGKILL leaves the program no chance to save or to ask a question.
        process.kill();
        process.waitForFinished(5000);
    }
}

bool RealProgram::start(const QString &folder, const QString &sessionManager)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_server.display());
    // Together with the removal of WAYLAND_DISPLAY this keeps the window on the private server,
    // even when the tests run in a Wayland session.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.insert("XDG_RUNTIME_DIR", m_server.runtimeFolder());
    environment.remove("WAYLAND_DISPLAY");
    // An inherited address would tie the program to the session of whoever runs the tests.
    if (sessionManager.isEmpty())
        environment.remove("SESSION_MANAGER");
    else
        environment.insert("SESSION_MANAGER", sessionManager);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    // A window id from an earlier run means nothing now; 0 makes mainWindow search again.
    m_window = 0;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With a wrapper the path becomes its last argument: a wrapper of {a, b} runs a with b and the
    // path. mid makes a copy, so wrapper itself stays unchanged for the next start.
    const QString path = program.isEmpty() ? QStringLiteral(ZUFRA_PROGRAM) : program;
    if (wrapper.isEmpty())
        process.start(path, {});
    else
        process.start(wrapper.first(), wrapper.mid(1) << path);
    // True says that the process runs, not that its window shows; waitForWindow is for that.
    return process.waitForStarted();
}

bool RealProgram::waitForWindow()
{
    // The window is up once green shows below the menu bar and the band; the
    // column is one where no control lies on the board at start.
    const int column = kLeft + 300;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        const QImage screen = screenshot();
        for (int y = kTop; !screen.isNull() && y < kTop + 100; ++y) {
            if (screen.pixelColor(column, y) == kGreen) {
                // If the first green is at screen row 200, client row 0 is screen row 170 and a
                // click at y 13 lands on row 183.
                m_clientTop = y - kBandHeight;
                // Green shows with the first frame; what the showing queued
                // is handled once the program answers.
                return waitUntilIdle();
            }
        }
        // This is the pause between two pictures, and it also lets QProcess notice an early end,
        // which stops the loop.
        process.waitForFinished(200);
    }
    return false;
}

QList<quint64> RealProgram::windows() const
{
    QByteArray output;
    QList<quint64> found;
    // xdotool's search fails when it finds nothing.
    xdotool({"search", "--onlyvisible", "--pid", QString::number(process.processId())}, &output);
    // One decimal id stands on each line; the empty piece after the last newline fails to convert
    // and is dropped.
    for (const QByteArray &line : output.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            found << id;
    }
    return found;
}

quint64 RealProgram::waitForOneWindow() const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        const QList<quint64> found = windows();
        // No window and several windows both mean waiting on, so an open box beside the main
        // window holds this back.
        if (found.size() == 1)
            return found.first();
        QThread::msleep(200);
    }
    return 0;
}

QString RealProgram::windowTitle(quint64 window) const
{
    QByteArray output;
    if (!xdotool({"getwindowname", QString::number(window)}, &output))
        return {};
    // Only the newline goes, with no trimming: the leading space is all that tells the main window
    // from a box.
    if (output.endsWith('\n'))
        output.chop(1);
    return QString::fromUtf8(output);
}

quint64 RealProgram::waitForBox(const QString &title, int milliseconds) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        // The list is fetched anew each round, and a window that closes in between yields an empty
        // title.
        for (const quint64 window : windows()) {
            if (windowTitle(window) == title)
                return window;
        }
        QThread::msleep(200);
    }
    return 0;
}

bool RealProgram::answerErrorBox()
{
    const quint64 box = waitForBox();
    // pressKey does not wait for the program, so the return to a single window is the proof that
    // the box has closed.
    return box != 0 && pressKey(box, QStringLiteral("Return")) && waitForOneWindow() != 0;
}

bool RealProgram::requestClose(quint64 window) const
{
    return sendCloseRequest(m_server.display().toLocal8Bit().constData(), window);
}

bool RealProgram::playLearnedGame(bool chooseMode, const QByteArray &counts)
{
    // Still -1 until waitForWindow has found the board, and without it no point can be placed on
    // the screen.
    if (m_clientTop < 0)
        return false;
    if (chooseMode) {
        for (const Point p : {kModeButton, kVsComputer, kComputerFirst, kModeOk, kModeClose}) {
            if (!click(p.x, p.y))
                return false;
        }
    }
    if (!click(kCountButton.x, kCountButton.y))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!type(kCountEdits[i].x, kCountEdits[i].y, QString(QLatin1Char(counts.at(i)))))
            return false;
    }
    if (!click(kCountOk.x, kCountOk.y) || !click(kGameButton.x, kGameButton.y))
        return false;
    // From 0, n, n the computer takes one chip of row 2 and the human one of
    // row 3, n times over: the human takes the last one.
    for (int move = 0; move < counts.at(2) - '0'; ++move) {
        // With "022" this runs twice: 0, 2, 2 becomes 0, 1, 2 and 0, 1, 1, then 0, 0, 1 and 0, 0,
        // 0, the human's chip being the last.
        if (!click(kMoveButton.x, kMoveButton.y) || !click(kRow3.x, kRow3.y) ||
            !type(kTakeEdit.x, kTakeEdit.y, QStringLiteral("1")) || !click(kTake.x, kTake.y) ||
            !click(kMoveButton.x, kMoveButton.y))
            return false;
    }
    return winShown();
}

// A single wholly black pixel in the area counts as the text, so its wording is not checked. It
// polls because the drawing may follow the last click late.
bool RealProgram::winShown()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        const QImage screen = screenshot();
        for (int y = kResultFrom.y; !screen.isNull() && y < kResultTo.y; ++y) {
            for (int x = kResultFrom.x; x < kResultTo.x; ++x) {
                if (screen.pixelColor(kLeft + x, m_clientTop + y) == QColor(Qt::black))
                    return true;
            }
        }
        QThread::msleep(200);
    }
    return false;
}

// Returns as soon as the key is sent, unlike key, which waits for the program but leaves the focus
// where it is.
bool RealProgram::pressKey(quint64 window, const QString &key) const
{
    return xdotool({"windowfocus", "--sync", QString::number(window)}) && xdotool({"key", key});
}

bool RealProgram::beginMoveOnRow3(const QString &number)
{
    return m_clientTop >= 0 && click(kGameButton.x, kGameButton.y) && click(kRow3.x, kRow3.y) &&
           type(kTakeEdit.x, kTakeEdit.y, number);
}

bool RealProgram::typeFirstCount(const QString &text)
{
    return m_clientTop >= 0 && click(kCountButton.x, kCountButton.y) &&
           type(kCountEdits[0].x, kCountEdits[0].y, text);
}

bool RealProgram::key(const QString &name)
{
    return xdotool({"key", name}) && waitUntilIdle();
}

bool RealProgram::holdKey(const QString &name, int milliseconds)
{
    QProcess xset;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_server.display());
    xset.setProcessEnvironment(environment);
    // xdotool sends one press only; the repeats come from the server while its auto-repeat is on.
    xset.start("xset", {"r", "on"});
    if (!xset.waitForFinished(10000) || xset.exitCode() != 0 || !xdotool({"keydown", name}))
        return false;
    // The hold itself, as long as a person keeps the key down.
    QThread::msleep(milliseconds);
    return xdotool({"keyup", name}) && waitUntilIdle();
}

std::array<int, 3> RealProgram::chipsShown() const
{
    // A chip is an 8 x 8 square in clNavy every 10 pixels from x 124 on, in
    // the band of its row (tops 80, 104, 128).
    const QImage screen = screenshot();
    // A row keeps -1 when there is no picture or no measured board; a row that was read and is
    // empty gives 0.
    std::array<int, 3> chips{-1, -1, -1};
    if (screen.isNull() || m_clientTop < 0)
        return chips;
    for (int row = 0; row < 3; ++row) {
        const int y = m_clientTop + 80 + 24 * row + 4;
        int count = 0;
        // Samples the middle of each place, client x 128, 138, 148 and so on, and stops at the
        // first that is not navy. Three chips match at 128, 138 and 148 and fail at 158, which
        // gives 3.
        while (screen.pixelColor(kLeft + 124 + 10 * count + 4, y) == QColor(0, 0, 128))
            ++count;
        chips[std::size_t(row)] = count;
    }
    return chips;
}

bool RealProgram::signal(int number) const
{
    return ::kill(static_cast<pid_t>(process.processId()), number) == 0;
}

bool RealProgram::waitForEnd(int milliseconds)
{
    // The state is asked first because waitForFinished returns false for a process that has
    // already ended.
    return process.state() == QProcess::NotRunning || process.waitForFinished(milliseconds);
}

bool RealProgram::click(int x, int y)
{
    // A move --sync to where the pointer is already waits for ever.
    const QPoint at(kLeft + x, m_clientTop + y);
    QByteArray location;
    if (!xdotool({"getmouselocation", "--shell"}, &location))
        return false;
    // The newline belongs to the match: without it X=25 would be found in X=256.
    const bool there = location.contains("X=" + QByteArray::number(at.x()) + "\n") &&
                       location.contains("Y=" + QByteArray::number(at.y()) + "\n");
    const bool done = (there || xdotool({"mousemove", "--sync", QString::number(at.x()),
                                         QString::number(at.y())})) &&
                      xdotool({"click", "1"});
    // Each click is handled before the next one comes.
    return done && waitUntilIdle();
}

quint64 RealProgram::mainWindow()
{
    // A failed search leaves 0, so the next call tries again; a found id is kept until the next
    // start.
    if (m_window == 0) {
        for (const quint64 window : windows()) {
            if (windowTitle(window) == QStringLiteral(" Зуфра"))
                m_window = window;
        }
    }
    return m_window;
}

bool RealProgram::waitUntilIdle()
{
    const quint64 window = mainWindow();
    // Without a main window it fails at once and does not wait for one to appear.
    return window != 0 &&
           waitUntilHandled(m_server.display().toLocal8Bit().constData(), window, 30000);
}

bool RealProgram::type(int x, int y, const QString &text)
{
    // Selecting everything first makes the new text replace the old. Nothing waits after the
    // typing; the next click or key does.
    return click(x, y) && xdotool({"key", "ctrl+a"}) && xdotool({"type", text});
}

bool RealProgram::xdotool(const QStringList &arguments, QByteArray *output) const
{
    return runXdotool(m_server.display(), arguments, output);
}

// The picture covers the whole root window, so its pixels have screen coordinates, and PNG keeps
// the colours exact for the comparisons. A failure gives a null image, which callers have to check
// for.
QImage RealProgram::screenshot() const
{
    QProcess import;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_server.display());
    import.setProcessEnvironment(environment);
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

qint64 programOfHome(const QString &home)
{
    // The link in /proc names the resolved file, so a path with symbolic links in it would not
    // compare equal.
    const QString executable = QFileInfo(QStringLiteral(ZUFRA_PROGRAM)).canonicalFilePath();
    const QByteArray variable = "HOME=" + home.toUtf8();
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() != executable)
            continue;
        // The entries are separated by NUL and compared whole, so HOME=/tmp/a does not match
        // HOME=/tmp/ab.
        if (readFile("/proc/" + entry + "/environ").split('\0').contains(variable))
            return pid;
    }
    return 0;
}

bool waitForReadyWindow(const QString &display, qint64 pid, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QByteArray output;
        // xdotool's search fails when it finds nothing.
        runXdotool(display,
                   {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^ Зуфра$"},
                   &output);
        bool found = false;
        // Empty output still splits into one empty piece, which fails to convert, so first()
        // always has an element.
        const quint64 window = output.split('\n').first().trimmed().toULongLong(&found);
        // The search and the answer share one time limit: if 12000 of 30000 ms are gone, 18000 are
        // left, and never less than 1.
        if (found)
            return waitUntilHandled(display.toLocal8Bit().constData(), window,
                                    int(std::max<qint64>(1, milliseconds - clock.elapsed())));
        QThread::msleep(100);
    }
    return false;
}

bool waitForProcessEnd(qint64 pid, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // Looks at the exe link, not at the process folder: an ended process that its parent has not
    // collected keeps the folder, but its link no longer resolves.
    while (QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(pid))) {
        if (clock.elapsed() >= milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The tools are looked up before any test runs, so the first one missing ends the run as skipped,
// not as failed.
int runWithXTools(QObject &test, int argc, char *argv[])
{
    for (const char *tool : {"Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 77;
        }
    }
    return QTest::qExec(&test, argc, argv);
}

} // namespace robust
