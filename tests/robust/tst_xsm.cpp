// The real program in a session of xsm, the X session manager, as a desktop
// runs it: a checkpoint that xsm takes on SIGUSR1 (local, no interaction)
// saves what the game has not yet written; a logout that xsm makes on SIGTERM
// (local, fast, no interaction) ends the game within 5 s even when the files
// cannot be written; and the session loaded again brings the game back in its
// own folder, with its table, not in xsm's. When xsm dies without a word, the
// game saves and ends as at the session's end, where libICE would end it with
// exit() and nothing saved.
#include "realprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace robust;

class TestXsm : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void localCheckpointSavesWhatIsUnsaved();
    void logoutWithFailingSaveEnds();
    void restoredSessionComesBackInItsFolder();
    void killedManagerSavesAndEnds();

private:
    QString file(const char *name) const { return QDir(m_folder->path()).filePath(name); }
    // Starts xsm in its home, with the session named or a new one; for a new
    // one, returns the address its first client was given.
    QString startXsm(const QStringList &arguments = {});
    bool stopXsm();
    // Starts the game in the session and plays a learned game while the save
    // after it fails; pdsk.txt is left a folder.
    void learnInSession(RealProgram &program);

    XServer m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess m_xsm;
};

void TestXsm::initTestCase()
{
    for (const char *tool : {"xsm", "iceauth"}) {
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not installed (x11-session-utils, "
                                           "x11-xserver-utils)")
                                .arg(QString::fromLatin1(tool))));
    }
    QVERIFY2(m_server.start(), "Xvfb did not start");
}

void TestXsm::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_folder->isValid());
    QVERIFY(writeFile(file("pozicia.txt"), shortGameRecord()));
    // The session's one default application tells the test where xsm is.
    QVERIFY(writeFile(QDir(m_home->path()).filePath(".xsmstartup"),
                      "sh -c 'echo \"$SESSION_MANAGER\" > address'\n"));
}

void TestXsm::cleanup()
{
    if (m_xsm.state() != QProcess::NotRunning) {
        m_xsm.kill();
        m_xsm.waitForFinished(5000);
    }
}

QString TestXsm::startXsm(const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home->path());
    environment.insert("DISPLAY", m_server.display());
    environment.insert("XDG_RUNTIME_DIR", m_server.runtimeFolder());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.remove("SESSION_MANAGER");
    environment.remove("SM_SAVE_DIR");
    m_xsm.setProcessEnvironment(environment);
    m_xsm.setWorkingDirectory(m_home->path());
    m_xsm.setProcessChannelMode(QProcess::ForwardedChannels);
    m_xsm.start("xsm", arguments);
    if (!m_xsm.waitForStarted() || !arguments.isEmpty())
        return {};
    const QString address = QDir(m_home->path()).filePath("address");
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && m_xsm.state() == QProcess::Running) {
        const QByteArray text = readFile(address).trimmed();
        if (!text.isEmpty() && text != "<missing>")
            return QString::fromLocal8Bit(text);
        QThread::msleep(100);
    }
    return {};
}

bool TestXsm::stopXsm()
{
    return ::kill(static_cast<pid_t>(m_xsm.processId()), SIGTERM) == 0 &&
           m_xsm.waitForFinished(20000);
}

void TestXsm::learnInSession(RealProgram &program)
{
    const QString address = startXsm();
    QVERIFY2(!address.isEmpty(), "xsm named no address");
    QVERIFY(QDir(m_folder->path()).mkdir("pdsk.txt"));
    QVERIFY(program.start(m_folder->path(), address));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    QVERIFY2(program.playLearnedGame(true), "the game was not won");
    // The failed save of the position learned is told once.
    QVERIFY(program.answerErrorBox());
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
}

void TestXsm::localCheckpointSavesWhatIsUnsaved()
{
    RealProgram program(m_server);
    learnInSession(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));

    QVERIFY(::kill(static_cast<pid_t>(m_xsm.processId()), SIGUSR1) == 0);
    QElapsedTimer clock;
    clock.start();
    while (readFile(file("pozicia.txt")) != positionRecordAfter({21}) && clock.elapsed() < 10000)
        QThread::msleep(100);
    qInfo("saved %lld ms after the checkpoint", static_cast<long long>(clock.elapsed()));
    compareLearned(m_folder->path(), {{21}});
    QCOMPARE(program.windows().size(), 1); // still running, no box
    QVERIFY(stopXsm());
    QVERIFY(program.waitForEnd());
}

void TestXsm::logoutWithFailingSaveEnds()
{
    RealProgram program(m_server);
    learnInSession(program);
    if (QTest::currentTestFailed())
        return;

    QElapsedTimer clock;
    clock.start();
    QVERIFY(::kill(static_cast<pid_t>(m_xsm.processId()), SIGTERM) == 0);
    QVERIFY2(program.waitForEnd(5000), "the game did not end within 5 s");
    qInfo("the game ended %lld ms after the logout began", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY2(m_xsm.waitForFinished(20000), "xsm did not end");
    qInfo("xsm ended %lld ms after the logout began", static_cast<long long>(clock.elapsed()));
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
}

void TestXsm::restoredSessionComesBackInItsFolder()
{
    RealProgram program(m_server);
    learnInSession(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));
    QVERIFY(stopXsm());
    QVERIFY(program.waitForEnd());
    compareLearned(m_folder->path(), {{21}});
    if (QTest::currentTestFailed())
        return;

    // xsm starts the game again from the session it saved, in the folder the
    // game named; the game then saves its table there, and nothing in xsm's
    // home.
    startXsm({"-session", "Default"});
    qint64 restored = 0;
    QElapsedTimer clock;
    clock.start();
    while ((restored = programOfHome(m_home->path())) == 0 && clock.elapsed() < 20000)
        QThread::msleep(100);
    QVERIFY2(restored != 0, "xsm did not start the game again");
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(restored)).canonicalFilePath(),
             QDir(m_folder->path()).canonicalPath());
    // Up and with its table read: the window shows, and a signal saves it.
    QVERIFY(waitForReadyWindow(m_server.display(), restored));
    QVERIFY(::kill(pid_t(restored), SIGTERM) == 0);
    QVERIFY(waitForProcessEnd(restored));
    compareLearned(m_folder->path(), {{21}});
    for (const char *name : {"pdsk.txt", "othcet.txt", "pozicia.txt"})
        QVERIFY2(!QFileInfo::exists(QDir(m_home->path()).filePath(name)), name);
    QVERIFY(stopXsm());
}

void TestXsm::killedManagerSavesAndEnds()
{
    const QString address = startXsm();
    QVERIFY2(!address.isEmpty(), "xsm named no address");
    RealProgram program(m_server);
    QVERIFY(program.start(m_folder->path(), address));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    // xsm has the new client save once; those files go, so that only a save
    // at the end can bring them back.
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(file("pdsk.txt")) && clock.elapsed() < 10000)
        QThread::msleep(100);
    for (const char *name : {"pdsk.txt", "othcet.txt", "pozicia.txt"})
        QVERIFY(QFile::remove(file(name)));

    clock.restart();
    QVERIFY(::kill(static_cast<pid_t>(m_xsm.processId()), SIGKILL) == 0);
    QVERIFY2(program.waitForEnd(5000), "the game did not end within 5 s");
    qInfo("the game ended %lld ms after xsm was killed", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
    QCOMPARE(readFile(file("pdsk.txt")), losingTableAfter({}));
    QCOMPARE(readFile(file("othcet.txt")), gameReportAfter({}));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestXsm test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_xsm.moc"
