// The game on Wayland, under weston's headless compositor: the real program
// must start on the wayland platform, show its window with the green board
// (as weston's screenshooter sees the output) and say nothing, although the
// compositor ignores the place it asks for; and the program's windows, closed
// by a close request, must write the three knowledge files, the bytes that
// every other end writes as well (tst_display's table of ends holds them to
// it, the compositor's end among them).
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

constexpr int kClientWidth = 683;
constexpr int kClientHeight = 371;
constexpr int kBandHeight = 30; // the toolbar's band, above the board
constexpr int kBoardHeight = kClientHeight - kBandHeight;

const QColor kGreen(0, 128, 0);

bool isLight(const QColor &color)
{
    return color.red() >= 160 && color.green() >= 160 && color.blue() >= 160;
}

QString describe(const QImage &screen, const QPoint &p)
{
    const QColor c = screen.pixelColor(p);
    return QStringLiteral("(%1, %2) is RGB %3,%4,%5")
        .arg(p.x())
        .arg(p.y())
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue());
}

// The top-left corner of the first green row at least as wide as the client
// area, or (-1, -1): the compositor chooses where the window goes.
QPoint findBoard(const QImage &screen)
{
    for (int y = 0; y < screen.height(); ++y) {
        int run = 0;
        for (int x = 0; x < screen.width(); ++x) {
            run = screen.pixelColor(x, y) == kGreen ? run + 1 : 0;
            if (run == kClientWidth)
                return {x - kClientWidth + 1, y};
        }
    }
    return {-1, -1};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void programShowsItsWindow();
    void closeWritesTheKnowledgeFiles();

private:
    // Starts a compositor on socket; false when it never answered.
    bool startWeston(QProcess &weston, const QString &socket);
    QProcessEnvironment clientEnvironment(const QString &socket = {}) const;
    QImage screenshot(const QString &socket = {});

    QTemporaryDir m_runtime;
    QTemporaryDir m_shots;
    QString m_socket;
    QProcess m_weston;
};

void TestWayland::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_shots.isValid());
    QVERIFY(QFile::setPermissions(m_runtime.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY2(!QStandardPaths::findExecutable("weston-screenshooter").isEmpty(),
             "weston-screenshooter (weston) is missing");

    m_socket = QStringLiteral("zufra-test-%1").arg(QCoreApplication::applicationPid());
    QVERIFY2(startWeston(m_weston, m_socket),
             qPrintable("weston never answered the screenshooter: " + m_weston.readAll()));
    QCOMPARE(screenshot().size(), QSize(1280, 1024));
}

bool TestWayland::startWeston(QProcess &weston, const QString &socket)
{
    // --debug lets the screenshooter in; no idle time, so the output never
    // fades to black while the test waits.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("DISPLAY");
    weston.setProcessEnvironment(environment);
    weston.setProcessChannelMode(QProcess::MergedChannels);
    weston.start("weston",
                 {"--backend=headless-backend.so", "--socket=" + socket, "--use-pixman", "--debug",
                  "--no-config", "--idle-time=0", "--width=1280", "--height=1024"});
    if (!weston.waitForStarted())
        return false;

    // Ready once a screenshot of its output can be taken.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && weston.state() == QProcess::Running) {
        QThread::msleep(200);
        if (!screenshot(socket).isNull())
            return true;
    }
    return false;
}

void TestWayland::cleanupTestCase()
{
    if (m_weston.state() != QProcess::NotRunning) {
        m_weston.terminate();
        if (!m_weston.waitForFinished(10000))
            m_weston.kill();
    }
}

// Wayland only: no X display to fall back on, no session bus.
QProcessEnvironment TestWayland::clientEnvironment(const QString &socket) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", m_runtime.path());
    environment.insert("WAYLAND_DISPLAY", socket.isEmpty() ? m_socket : socket);
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.remove("DISPLAY");
    environment.remove("QT_LOGGING_RULES");
    return environment;
}

QImage TestWayland::screenshot(const QString &socket)
{
    QDir folder(m_shots.path());
    for (const QString &name : folder.entryList(QDir::Files))
        folder.remove(name);
    QProcess shooter;
    QProcessEnvironment environment = clientEnvironment(socket);
    environment.remove("QT_QPA_PLATFORM");
    shooter.setProcessEnvironment(environment);
    shooter.setWorkingDirectory(m_shots.path());
    shooter.start("weston-screenshooter", {});
    if (!shooter.waitForFinished(20000) || shooter.exitStatus() != QProcess::NormalExit ||
        shooter.exitCode() != 0)
        return {};
    const QStringList shots = folder.entryList({"*.png"}, QDir::Files);
    return shots.size() == 1 ? QImage(folder.filePath(shots.first())) : QImage();
}

void TestWayland::programShowsItsWindow()
{
    QTemporaryDir workFolder;
    QVERIFY(workFolder.isValid());

    QProcess program;
    program.setProcessEnvironment(clientEnvironment());
    program.setWorkingDirectory(workFolder.path());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZUFRA_PROGRAM), {});
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    QImage screen;
    QPoint board(-1, -1);
    QElapsedTimer clock;
    clock.start();
    while (board.x() < 0 && clock.elapsed() < 30000) {
        QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
        QThread::msleep(200);
        screen = screenshot();
        if (!screen.isNull())
            board = findBoard(screen);
    }
    // The first frame brings the green; the window is whole once two
    // screenshots in turn are the same.
    for (QImage last; board.x() >= 0 && screen != last && clock.elapsed() < 30000;) {
        last = screen;
        QThread::msleep(100);
        screen = screenshot();
        board = findBoard(screen);
    }
    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(10000));
    const QByteArray output = program.readAll();
    QVERIFY2(board.x() >= 0,
             qPrintable("no green board in the screenshot; the program said: " + output));
    // Not a word, also not about the window's place, which the compositor
    // chose.
    QVERIFY2(output.isEmpty(), qPrintable("the program said: " + output));

    // The board: the whole client area below the band, green to its corners
    // and no further.
    const int right = board.x() + kClientWidth - 1;
    const int bottom = board.y() + kBoardHeight - 1;
    QVERIFY2(bottom < screen.height(), "the board runs off the screen");
    for (const QPoint &p : {QPoint(board.x(), bottom), QPoint(right, bottom),
                            QPoint(board.x() + 340, board.y() + 170)}) {
        QVERIFY2(screen.pixelColor(p) == kGreen, qPrintable(describe(screen, p)));
    }
    for (const QPoint &p :
         {QPoint(board.x() - 1, board.y() + 170), QPoint(right + 1, board.y() + 170),
          QPoint(board.x() + 340, bottom + 1)}) {
        QVERIFY2(screen.pixelColor(p) != kGreen, qPrintable(describe(screen, p)));
    }
    // The band over the board, light; the points avoid the buttons' captions
    // and icons.
    const int clientTop = board.y() - kBandHeight;
    for (const QPoint &p : {QPoint(board.x() + 2, clientTop + 1), QPoint(right - 2, clientTop + 15),
                            QPoint(board.x() + 300, board.y() - 1)}) {
        QVERIFY2(isLight(screen.pixelColor(p)), qPrintable(describe(screen, p)));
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

void TestWayland::closeWritesTheKnowledgeFiles()
{
    QTemporaryDir workFolder;
    QVERIFY(workFolder.isValid());
    const QDir folder(workFolder.path());

    // Files of an earlier run with other line ends: read at start, they come
    // back with CR LF after every line. The record is missing, so the
    // built-in one is written.
    QVERIFY(writeFile(folder.filePath("pdsk.txt"),
                      "   1   0  1  1\n\xcf\xee\xe7\xe8\xf6\xe8\xff 2\n   3   1  2  3\n"));
    QVERIFY(writeFile(folder.filePath("othcet.txt"), "\xc8\xe3\xf0\xe0\r\xce\xf2\xf7\xe5\xf2"));

    QProcess windows;
    windows.setProcessEnvironment(clientEnvironment());
    windows.setWorkingDirectory(workFolder.path());
    windows.setProcessChannelMode(QProcess::MergedChannels);
    windows.start(QStringLiteral(WAYLAND_CLOSER), {});
    QVERIFY2(windows.waitForStarted(), qPrintable(windows.errorString()));
    const bool finished = windows.waitForFinished(60000);
    if (!finished) {
        windows.kill();
        windows.waitForFinished(5000);
    }
    const QByteArray output = windows.readAll();
    QVERIFY2(finished, qPrintable("the windows did not close; they said: " + output));
    QCOMPARE(windows.exitStatus(), QProcess::NormalExit);
    QVERIFY2(
        windows.exitCode() == 0,
        qPrintable(
            QString("exit %1: %2").arg(windows.exitCode()).arg(QString::fromLocal8Bit(output))));
    QVERIFY2(output.isEmpty(), qPrintable("the windows said: " + output));

    QCOMPARE(readFile(folder.filePath("pdsk.txt")),
             QByteArray("   1   0  1  1\r\n\xcf\xee\xe7\xe8\xf6\xe8\xff 2\r\n   3   1  2  3\r\n"));
    QCOMPARE(readFile(folder.filePath("othcet.txt")),
             QByteArray("\xc8\xe3\xf0\xe0\r\n\xce\xf2\xf7\xe5\xf2\r\n"));
    QCOMPARE(readFile(folder.filePath("pozicia.txt")), QByteArray("8\r\n2\r\n4\r\n6\r\n"));
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden),
             (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (QStandardPaths::findExecutable("weston").isEmpty()) {
        std::puts("SKIP: weston is not installed");
        return 77;
    }
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wayland.moc"
