// The real program on a real X server: started as a user starts it, its
// window must come up at its place with the toolbar band over the green
// board, as a screenshot of the screen shows it.
//
// And every end saves on every desktop: the program under each desktop's
// platform theme (none, GNOME's GTK3 theme, KDE's), on X11 (Xvfb with
// openbox) and on Wayland (weston), ended by its display going (the server
// killed with TERM or KILL, or the program's connection ended by the
// server), by SIGTERM, or by a session manager's logout, writes what a close
// writes.
#include "realprogram.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>

using robust::readFile;
using robust::waitForReadyWindow;
using robust::writeFile;

namespace {

// Without a window manager the window has no frame: its top-left corner, the
// menu bar's, is where the program places it.
constexpr int kLeft = 215;
constexpr int kTop = 148;
constexpr int kClientWidth = 683;
constexpr int kClientHeight = 371;
constexpr int kBandHeight = 30; // the toolbar's band container, y 0 to 29

const QColor kGreen(0, 128, 0);

// Files of an earlier run with other line ends, and no record. Read at start,
// they come back from any save with CR LF after every line, and the record
// built in: "8", "2", "4", "6". These are the bytes a close writes (the close
// on Wayland is held to them in tst_wayland).
const QByteArray kLosingTableBefore =
    "   1   0  1  1\n\xcf\xee\xe7\xe8\xf6\xe8\xff 2\n   3   1  2  3\n";
const QByteArray kGameReportBefore = "\xc8\xe3\xf0\xe0\r\xce\xf2\xf7\xe5\xf2";
const QByteArray kLosingTableSaved =
    "   1   0  1  1\r\n\xcf\xee\xe7\xe8\xf6\xe8\xff 2\r\n   3   1  2  3\r\n";
const QByteArray kGameReportSaved = "\xc8\xe3\xf0\xe0\r\n\xce\xf2\xf7\xe5\xf2\r\n";
const QByteArray kPositionRecordSaved = "8\r\n2\r\n4\r\n6\r\n";

// Runs a tool to its end; false when it failed or never ended.
bool run(const QString &tool, const QStringList &arguments, const QProcessEnvironment &environment,
         QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    const bool done = process.waitForFinished(20000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    return done;
}

enum class Platform { Xcb, Wayland };

// How the end comes.
enum class End {
    ServerTerminated,  // the X server or the compositor ends on SIGTERM
    ServerKilled,      // ... is killed with SIGKILL
    ConnectionEnded,   // the X server ends the program's connection (xkill)
    ProgramTerminated, // SIGTERM to the program
    SessionLogout,     // the session manager's logout and order to die
};

// A display of its own for one run of the program: Xvfb with openbox as its
// window manager, or weston's headless compositor.
class DisplayServer {
public:
    explicit DisplayServer(Platform platform) : m_platform(platform) {}
    ~DisplayServer()
    {
        for (QProcess *process : {&m_windowManager, &m_server}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    // False, with the reason in error, when it did not come up.
    bool start(QString &error);
    // The environment of a client on this display only.
    QProcessEnvironment clientEnvironment() const;
    bool signal(int number)
    {
        return ::kill(static_cast<pid_t>(m_server.processId()), number) == 0 &&
               m_server.waitForFinished(10000);
    }
    // Waits until the program shows its window; false when it never did.
    bool waitForWindow(QProcess &program);
    // The X server ends the connection of the program's window.
    bool endConnection() { return run("xdotool", {"windowkill", m_window}, tools()); }

private:
    QProcessEnvironment tools() const;
    bool startXvfb(QString &error);
    bool startWeston(QString &error);
    QImage westonScreenshot() const;

    Platform m_platform;
    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
    QProcess m_server;
    QProcess m_windowManager;
    QString m_display; // ":N" or the Wayland socket's name
    QString m_window;  // the X window of the program, once found
};

bool DisplayServer::start(QString &error)
{
    if (!m_runtime.isValid() || !m_home.isValid() ||
        !QFile::setPermissions(m_runtime.path(),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        error = QStringLiteral("no runtime folder");
        return false;
    }
    return m_platform == Platform::Xcb ? startXvfb(error) : startWeston(error);
}

QProcessEnvironment DisplayServer::tools() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    environment.insert("HOME", m_home.path());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.remove("SESSION_MANAGER");
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("QT_QPA_PLATFORMTHEME");
    environment.remove("QT_LOGGING_RULES");
    if (m_platform == Platform::Xcb) {
        environment.insert("DISPLAY", m_display);
        environment.remove("WAYLAND_DISPLAY");
    } else {
        environment.insert("WAYLAND_DISPLAY", m_display);
        environment.remove("DISPLAY");
    }
    return environment;
}

QProcessEnvironment DisplayServer::clientEnvironment() const
{
    QProcessEnvironment environment = tools();
    environment.insert("QT_QPA_PLATFORM", m_platform == Platform::Xcb ? "xcb" : "wayland");
    return environment;
}

bool DisplayServer::startXvfb(QString &error)
{
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                            "-br", "-noreset"});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.endsWith('\n') && clock.elapsed() < 20000 &&
           m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        error = QStringLiteral("Xvfb named no display");
        return false;
    }
    m_display = ":" + QString::fromLatin1(number.trimmed());

    // openbox manages the screen once it has named itself on the root.
    m_windowManager.setProcessEnvironment(tools());
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.start("openbox", {"--sm-disable"});
    clock.restart();
    while (clock.elapsed() < 20000 && m_windowManager.state() != QProcess::NotRunning) {
        QByteArray root;
        if (run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}, tools(), &root) &&
            root.contains("window id"))
            return true;
        m_windowManager.waitForFinished(100);
    }
    error = QStringLiteral("openbox did not start");
    return false;
}

bool DisplayServer::startWeston(QString &error)
{
    m_display = QStringLiteral("zufra-ends-%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment environment = tools();
    environment.remove("WAYLAND_DISPLAY");
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // --debug lets the screenshooter in; no idle time, so the output never
    // fades to black.
    m_server.start("weston",
                   {"--backend=headless-backend.so", "--socket=" + m_display, "--use-pixman",
                    "--debug", "--no-config", "--idle-time=0", "--width=1280", "--height=1024"});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && m_server.state() != QProcess::NotRunning) {
        if (!westonScreenshot().isNull())
            return true;
        m_server.waitForFinished(200);
    }
    error = QStringLiteral("weston never answered the screenshooter: ") +
            QString::fromLocal8Bit(m_server.readAll());
    return false;
}

QImage DisplayServer::westonScreenshot() const
{
    QDir folder(m_home.path());
    for (const QString &name : folder.entryList({"*.png"}, QDir::Files))
        folder.remove(name);
    QProcess shooter;
    shooter.setProcessEnvironment(tools());
    shooter.setWorkingDirectory(m_home.path());
    shooter.start("weston-screenshooter", {});
    if (!shooter.waitForFinished(20000) || shooter.exitStatus() != QProcess::NormalExit ||
        shooter.exitCode() != 0)
        return {};
    const QStringList shots = folder.entryList({"*.png"}, QDir::Files);
    return shots.size() == 1 ? QImage(folder.filePath(shots.first())) : QImage();
}

bool DisplayServer::waitForWindow(QProcess &program)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && !program.waitForFinished(200)) {
        if (m_platform == Platform::Xcb) {
            // The window is mapped after its first showing has read the files.
            QByteArray found;
            if (run("xdotool",
                    {"search", "--onlyvisible", "--pid", QString::number(program.processId())},
                    tools(), &found)) {
                m_window = QString::fromLatin1(found.split('\n').first().trimmed());
                return true;
            }
            continue;
        }
        // The compositor places the window itself: green as wide as the
        // client area, anywhere.
        const QImage screen = westonScreenshot();
        for (int y = 0; !screen.isNull() && y < screen.height(); ++y) {
            int run = 0;
            for (int x = 0; x < screen.width(); ++x) {
                run = screen.pixelColor(x, y) == kGreen ? run + 1 : 0;
                if (run == kClientWidth)
                    return true;
            }
        }
    }
    return false;
}

// The platform theme of a desktop, as a shared object that Qt loads for it.
QString themeLibrary(const QString &desktop)
{
    const QString folder =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/");
    if (desktop == QLatin1String("GNOME"))
        return folder + QStringLiteral("libqgtk3.so");
    // KDE's own theme for Qt 6 where Debian has it (13 on); else Qt's
    // built-in theme for KDE, which is no library.
    const QString kde = folder + QStringLiteral("KDEPlasmaPlatformTheme6.so");
    if (desktop == QLatin1String("KDE") && QFileInfo::exists(kde))
        return kde;
    return {};
}

bool isLight(const QColor &color)
{
    return color.red() >= 160 && color.green() >= 160 && color.blue() >= 160;
}

QString describe(const QImage &screen, int x, int y)
{
    const QColor c = screen.pixelColor(x, y);
    return QStringLiteral("(%1, %2) is RGB %3,%4,%5")
        .arg(x)
        .arg(y)
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue());
}

} // namespace

Q_DECLARE_METATYPE(Platform)
Q_DECLARE_METATYPE(End)

class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowShowsAtItsPlace();
    void middleClickWithNothingSelected();
    void everyEndSaves_data();
    void everyEndSaves();

private:
    QImage screenshot();
    void startProgram(QProcess &program, const QString &folder);
    // The top of the green board below the band, once the window is up; -1
    // when it did not come up.
    int waitForBoard(QProcess &program, QImage &screen);
    bool xdotool(const QStringList &arguments);

    QProcess m_server;
    QString m_display;
    QTemporaryDir m_runtime;
};

void TestDisplay::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY2(!QStandardPaths::findExecutable("import").isEmpty(),
             "import (imagemagick) is missing");

    // The server picks a free display itself and names it when it is ready.
    m_server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                            "-br", "-noreset"});
    QVERIFY2(m_server.waitForStarted(), qPrintable(m_server.errorString()));
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.endsWith('\n') && clock.elapsed() < 20000) {
        QVERIFY2(m_server.state() == QProcess::Running,
                 m_server.readAllStandardError().constData());
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    QVERIFY2(number.endsWith('\n'), "Xvfb named no display");
    m_display = ":" + QString::fromLatin1(number.trimmed());
}

void TestDisplay::cleanupTestCase()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

QImage TestDisplay::screenshot()
{
    QProcess import;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_display);
    import.setProcessEnvironment(environment);
    import.start("import", {"-window", "root", "png:-"});
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG");
}

void TestDisplay::startProgram(QProcess &program, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_display);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    environment.remove("WAYLAND_DISPLAY");
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZUFRA_PROGRAM), {});
}

int TestDisplay::waitForBoard(QProcess &program, QImage &screen)
{
    // The window is up once green shows below the menu bar and the band; the
    // column is one where no control lies on the board at start.
    const int column = kLeft + 300;
    int boardTop = -1;
    QElapsedTimer clock;
    clock.start();
    while (boardTop < 0 && clock.elapsed() < 30000 && !program.waitForFinished(200)) {
        screen = screenshot();
        for (int y = kTop; !screen.isNull() && y < kTop + 100; ++y) {
            if (screen.pixelColor(column, y) == kGreen) {
                boardTop = y;
                break;
            }
        }
    }
    // Green shows with the first frame; the rest of it is drawn once the
    // program has handled what the showing queued.
    if (boardTop >= 0 && waitForReadyWindow(m_display, program.processId()))
        screen = screenshot();
    return boardTop;
}

bool TestDisplay::xdotool(const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", m_display);
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

void TestDisplay::windowShowsAtItsPlace()
{
    QTemporaryDir workFolder;
    QVERIFY(workFolder.isValid());

    QProcess program;
    startProgram(program, workFolder.path());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QImage screen;
    const int boardTop = waitForBoard(program, screen);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    const qint64 pid = program.processId();
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    QVERIFY(program.waitForFinished(10000));
    const QByteArray output = program.readAll();
    QVERIFY2(boardTop >= 0,
             qPrintable("no green board in the screenshot; the program said: " + output));
    QCOMPARE(screen.size(), QSize(1280, 1024));

    // The client area's origin lies under the menu bar, a plausible height.
    const int clientTop = boardTop - kBandHeight;
    QVERIFY2(clientTop - kTop >= 10 && clientTop - kTop <= 40,
             qPrintable(QString("menu bar %1 pixels high").arg(clientTop - kTop)));
    const int right = kLeft + kClientWidth - 1;
    const int bottom = clientTop + kClientHeight - 1;

    // The board: green to every corner of the area below the band.
    for (const QPoint &p : {QPoint(kLeft, boardTop), QPoint(right, boardTop), QPoint(kLeft, bottom),
                            QPoint(right, bottom), QPoint(kLeft + 340, clientTop + 200)}) {
        QVERIFY2(screen.pixelColor(p) == kGreen, qPrintable(describe(screen, p.x(), p.y())));
    }
    // The band across the top of the client area, and the menu bar above it:
    // light, not green. The points avoid the buttons' captions and icons.
    for (const QPoint &p :
         {QPoint(kLeft + 2, clientTop + 1), QPoint(right - 2, clientTop + 15),
          QPoint(kLeft + 300, clientTop + kBandHeight - 1), QPoint(kLeft + 660, kTop + 5)}) {
        QVERIFY2(isLight(screen.pixelColor(p)), qPrintable(describe(screen, p.x(), p.y())));
    }
    // Nothing of the window outside its place.
    for (const QPoint &p : {QPoint(kLeft - 1, clientTop + 200), QPoint(right + 1, clientTop + 200),
                            QPoint(kLeft + 340, bottom + 1), QPoint(kLeft + 340, kTop - 1)}) {
        QVERIFY2(screen.pixelColor(p) == QColor(Qt::black),
                 qPrintable(describe(screen, p.x(), p.y())));
    }

    // Ended by a signal, the program has saved as a close saves: the built-in
    // lists, whole, and no other file.
    const QDir folder(workFolder.path());
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden),
             (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
    QCOMPARE(QFileInfo(folder.filePath("pdsk.txt")).size(), 459);
    QCOMPARE(QFileInfo(folder.filePath("othcet.txt")).size(), 78);
    QCOMPARE(QFileInfo(folder.filePath("pozicia.txt")).size(), 12);
}

// A middle click pastes the selection; with nothing selected anywhere on the
// display, Qt hands the text boxes data without a single format.
void TestDisplay::middleClickWithNothingSelected()
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");
    QTemporaryDir workFolder;
    QVERIFY(workFolder.isValid());

    QProcess program;
    startProgram(program, workFolder.path());
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    QImage screen;
    const int boardTop = waitForBoard(program, screen);
    QVERIFY2(boardTop >= 0, program.readAll().constData());
    const int clientTop = boardTop - kBandHeight;
    const int menuMiddle = (kTop + clientTop) / 2;

    const auto clickAt = [&](int x, int y, int button) {
        return xdotool({"mousemove", "--sync", QString::number(x), QString::number(y), "click",
                        QString::number(button)});
    };
    // A program that ended answers no more.
    const auto alive = [&] {
        return waitForReadyWindow(m_display, program.processId(), 10000) &&
               program.state() == QProcess::Running;
    };
    const auto shows = [&](QPoint point, QColor colour) {
        QElapsedTimer clock;
        clock.start();
        while ((screen = screenshot()).pixelColor(point) != colour && clock.elapsed() < 10000)
            QThread::msleep(100);
        return screen.pixelColor(point) == colour;
    };

    // "подсказка", then a middle click into the table of losing positions.
    QVERIFY(clickAt(kLeft + 11 + 484 + 70, clientTop + 13, 1));
    const QPoint table(kLeft + 436, clientTop + 200);
    QVERIFY2(shows(table, QColor(255, 0, 0)),
             qPrintable("no hint panel: " + describe(screen, table.x(), table.y())));
    QVERIFY(clickAt(kLeft + 540, clientTop + 120, 2));
    QVERIFY2(alive(), program.readAll().constData());

    // "справка", "об игре", then a middle click into the rules.
    QVERIFY(clickAt(kLeft + 25, menuMiddle, 1));
    QVERIFY(alive());
    QVERIFY(clickAt(kLeft + 40, clientTop + 12, 1));
    const QPoint rules(201 + 150, 128 + 465); // among the blank lines at the end
    QVERIFY2(shows(rules, QColor(Qt::white)),
             qPrintable("no help window: " + describe(screen, rules.x(), rules.y())));
    QVERIFY(clickAt(rules.x(), rules.y(), 2));
    QVERIFY2(alive(), program.readAll().constData());

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(10000));
}

void TestDisplay::everyEndSaves_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<End>("end");

    struct Way {
        const char *name;
        End end;
        bool onX11;
        bool onWayland;
    };
    const Way ways[] = {
        {"server ended (TERM)", End::ServerTerminated, true, true},
        {"server killed (KILL)", End::ServerKilled, true, true},
        // Wayland has no tool that ends one client's connection.
        {"connection ended by the server", End::ConnectionEnded, true, false},
        {"SIGTERM to the program", End::ProgramTerminated, true, true},
        // Qt's session management is X11's (XSMP).
        {"session manager's logout", End::SessionLogout, true, false},
    };
    for (const char *desktop : {"", "GNOME", "KDE"}) {
        for (const Platform platform : {Platform::Xcb, Platform::Wayland}) {
            for (const Way &way : ways) {
                if (!(platform == Platform::Xcb ? way.onX11 : way.onWayland))
                    continue;
                const QString name = QStringLiteral("%1, %2, %3")
                                         .arg(*desktop ? desktop : "no desktop")
                                         .arg(platform == Platform::Xcb ? "xcb" : "wayland")
                                         .arg(way.name);
                QTest::newRow(qPrintable(name))
                    << QString::fromLatin1(desktop) << platform << way.end;
            }
        }
    }
}

void TestDisplay::everyEndSaves()
{
    QFETCH(QString, desktop);
    QFETCH(Platform, platform);
    QFETCH(End, end);
    for (const char *tool : {"xdotool", "xprop", "openbox", "weston-screenshooter"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(tool)));
    }
    if (end == End::SessionLogout && QStringLiteral(ROBUST_SESSION).isEmpty())
        QFAIL("the session manager was not built: libsm-dev and libice-dev are missing");
    const QString theme = themeLibrary(desktop);
    if (!theme.isEmpty() && !QFileInfo::exists(theme))
        QFAIL(qPrintable(theme + " is not installed (qt6-gtk-platformtheme)"));

    DisplayServer display(platform);
    QString error;
    QVERIFY2(display.start(error), qPrintable(error));

    QTemporaryDir workFolder;
    QVERIFY(workFolder.isValid());
    const QDir folder(workFolder.path());
    QVERIFY(writeFile(folder.filePath("pdsk.txt"), kLosingTableBefore));
    QVERIFY(writeFile(folder.filePath("othcet.txt"), kGameReportBefore));

    QProcessEnvironment environment = display.clientEnvironment();
    if (!desktop.isEmpty())
        environment.insert("XDG_CURRENT_DESKTOP", desktop);
    QProcess manager;
    if (end == End::SessionLogout) {
        manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        manager.start(QStringLiteral(ROBUST_SESSION), {});
        QVERIFY(manager.waitForStarted());
        QVERIFY(manager.waitForReadyRead(10000));
        environment.insert("SESSION_MANAGER", QString::fromLatin1(manager.readLine().trimmed()));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(workFolder.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZUFRA_PROGRAM), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
    const auto said = [&program] { return QString::fromLocal8Bit(program.readAll()); };
    QVERIFY2(display.waitForWindow(program), qPrintable("no window; the program said: " + said()));

    // The desktop's theme is the one in the process.
    const QByteArray maps = readFile(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    if (!theme.isEmpty())
        QVERIFY2(maps.contains(QFileInfo(theme).fileName().toLocal8Bit()),
                 qPrintable("Qt did not load " + theme));
    // Nothing written yet: only the end can have written what follows.
    QCOMPARE(readFile(folder.filePath("pdsk.txt")), kLosingTableBefore);
    QVERIFY(!QFileInfo::exists(folder.filePath("pozicia.txt")));

    switch (end) {
    case End::ServerTerminated:
        QVERIFY(display.signal(SIGTERM));
        break;
    case End::ServerKilled:
        QVERIFY(display.signal(SIGKILL));
        break;
    case End::ConnectionEnded:
        QVERIFY(display.endConnection());
        break;
    case End::ProgramTerminated:
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        break;
    case End::SessionLogout: {
        QVERIFY(manager.waitForReadyRead(10000));
        QCOMPARE(manager.readLine(), QByteArray("registered\n"));
        manager.write("shutdown\n");
        QVERIFY(manager.waitForBytesWritten(10000));
        break;
    }
    }
    const bool ended = program.waitForFinished(15000);
    const QString output = said();
    QVERIFY2(ended, qPrintable("the program did not end; it said: " + output));
    if (end == End::ProgramTerminated) {
        // Ended by that signal, as its parent expects.
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(program.exitCode(), int(SIGTERM));
    }
    if (end == End::SessionLogout) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        manager.closeWriteChannel();
        QVERIFY(manager.waitForFinished(10000));
    }

    // What a close writes, and nothing else.
    QVERIFY2(readFile(folder.filePath("pdsk.txt")) == kLosingTableSaved,
             qPrintable(QStringLiteral("not saved; the program ended with %1 (%2) and said: %3")
                            .arg(program.exitCode())
                            .arg(program.exitStatus() == QProcess::NormalExit ? "exit" : "signal")
                            .arg(output)));
    QCOMPARE(readFile(folder.filePath("othcet.txt")), kGameReportSaved);
    QCOMPARE(readFile(folder.filePath("pozicia.txt")), kPositionRecordSaved);
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden),
             (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        std::puts("SKIP: Xvfb is not installed");
        return 77;
    }
    TestDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_display.moc"
