// The real program on a real X server: started as a user starts it, its
// window must come up at its place with the toolbar band over the green
// board, as a screenshot of the screen shows it.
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
#include <memory>

namespace {

// Without a window manager the window has no frame: its top-left corner, the
// menu bar's, is where the program places it.
constexpr int kLeft = 215;
constexpr int kTop = 148;
constexpr int kClientWidth = 683;
constexpr int kClientHeight = 371;
constexpr int kBandHeight = 30; // the toolbar's band container, y 0 to 29

const QColor kGreen(0, 128, 0);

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

class TestDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void windowShowsAtItsPlace();
    void middleClickWithNothingSelected();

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
    if (boardTop >= 0) {
        // Green shows with the first frame; give the rest of it a moment.
        QThread::msleep(500);
        screen = screenshot();
    }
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
    // Waiting also lets the process object see an end.
    const auto alive = [&] { return !program.waitForFinished(700); };

    // "подсказка", then a middle click into the table of losing positions.
    QVERIFY(clickAt(kLeft + 11 + 484 + 70, clientTop + 13, 1));
    QThread::msleep(500);
    screen = screenshot();
    QVERIFY2(screen.pixelColor(kLeft + 436, clientTop + 200) == QColor(255, 0, 0),
             qPrintable("no hint panel: " + describe(screen, kLeft + 436, clientTop + 200)));
    QVERIFY(clickAt(kLeft + 540, clientTop + 120, 2));
    QVERIFY2(alive(), program.readAll().constData());

    // "справка", "об игре", then a middle click into the rules.
    QVERIFY(clickAt(kLeft + 25, menuMiddle, 1));
    QThread::msleep(500);
    QVERIFY(clickAt(kLeft + 40, clientTop + 12, 1));
    QThread::msleep(500);
    screen = screenshot();
    const QPoint rules(201 + 150, 128 + 465); // among the blank lines at the end
    QVERIFY2(screen.pixelColor(rules) == QColor(Qt::white),
             qPrintable("no help window: " + describe(screen, rules.x(), rules.y())));
    QVERIFY(clickAt(rules.x(), rules.y(), 2));
    QVERIFY2(alive(), program.readAll().constData());

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY(program.waitForFinished(10000));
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
