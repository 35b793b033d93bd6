// The real program in a session of xfce4-session, Xfce's session manager, run
// headless on a private session bus: its checkpoint saves what the game has
// not yet written; its logout, which always lets the game ask, brings up the
// question when the files cannot be written, where "Нет" keeps the game and
// cancels the logout and "Да" ends it; and the session started again brings
// the game back in its own folder, with its table, not in the manager's home.
#include "realprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace robust;

namespace {

// The failsafe session of a new home: one command that tells the test the
// manager's address; no agents of its own.
const QByteArray kSessionSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="FailsafeSessionName" type="string" value="Failsafe"/>
    <property name="SaveOnExit" type="bool" value="true"/>
  </property>
  <property name="startup" type="empty">
    <property name="gpg-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
    <property name="ssh-agent" type="empty">
      <property name="enabled" type="bool" value="false"/>
    </property>
  </property>
  <property name="sessions" type="empty">
    <property name="Failsafe" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="1"/>
      <property name="Client0_Command" type="array">
        <value type="string" value="sh"/>
        <value type="string" value="-c"/>
        <value type="string" value="echo &quot;$SESSION_MANAGER&quot; &gt; address"/>
      </property>
      <property name="Client0_Priority" type="int" value="15"/>
    </property>
  </property>
</channel>
)";

} // namespace

class TestXfce : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkpointSavesWhatIsUnsaved();
    void logoutWithFailingSaveAsks();
    void restoredSessionComesBackInItsFolder();

private:
    QString file(const char *name) const { return QDir(m_folder->path()).filePath(name); }
    QString homeFile(const char *name) const { return QDir(m_home->path()).filePath(name); }
    // Starts the manager in its home; for a new session, returns the address
    // its first client was given.
    QString startSession();
    // The session bus of this test's manager, read from its environment.
    QString managerBus() const;
    bool callManager(const QString &method, const QStringList &arguments);
    // Asks the manager to log out without its own dialog, saving the session.
    bool logout() { return callManager("Logout", {"boolean:false", "boolean:true"}); }
    bool waitForSessionEnd();
    void learnInSession(RealProgram &program);
    // The game that the manager started itself, or 0.

    XServer m_server;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_folder;
    QProcess m_session;
    QString m_bus;
};

void TestXfce::initTestCase()
{
    for (const char *tool : {"xfce4-session", "dbus-run-session", "dbus-send", "iceauth"}) {
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    }
    QVERIFY2(m_server.start(), "Xvfb did not start");
}

void TestXfce::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid() && m_folder->isValid());
    QVERIFY(writeFile(file("pozicia.txt"), shortGameRecord()));
    const QString settings = homeFile(".config/xfce4/xfconf/xfce-perchannel-xml");
    QVERIFY(QDir().mkpath(settings));
    QVERIFY(writeFile(settings + "/xfce4-session.xml", kSessionSettings));
}

void TestXfce::cleanup()
{
    if (m_session.state() != QProcess::NotRunning) {
        logout();
        if (!m_session.waitForFinished(10000)) {
            m_session.kill();
            m_session.waitForFinished(5000);
        }
    }
}

QString TestXfce::startSession()
{
    QFile::remove(homeFile("address"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", m_home->path());
    environment.insert("XDG_CONFIG_HOME", homeFile(".config"));
    environment.insert("XDG_CACHE_HOME", homeFile(".cache"));
    environment.insert("XDG_DATA_HOME", homeFile(".local/share"));
    environment.insert("DISPLAY", m_server.display());
    environment.insert("XDG_RUNTIME_DIR", m_server.runtimeFolder());
    // The game that the manager starts again shows on its display.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("SESSION_MANAGER");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    m_session.setProcessEnvironment(environment);
    m_session.setWorkingDirectory(m_home->path());
    m_session.setProcessChannelMode(QProcess::MergedChannels);
    m_session.start("dbus-run-session", {"--", "xfce4-session"});
    if (!m_session.waitForStarted())
        return {};
    // The bus, from the manager's own environment; the address, from the
    // failsafe session's one command, which a saved session does not run.
    m_bus.clear();
    // The first session of a fresh machine sets itself up for a while.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 90000 && m_session.state() == QProcess::Running) {
        if (m_bus.isEmpty())
            m_bus = managerBus();
        const QByteArray address = readFile(homeFile("address")).trimmed();
        if (!m_bus.isEmpty() && !address.isEmpty() && address != "<missing>")
            return QString::fromLocal8Bit(address);
        if (!m_bus.isEmpty() && QFileInfo::exists(homeFile(".cache/sessions")))
            return {};
        m_session.waitForFinished(100);
    }
    return {};
}

QString TestXfce::managerBus() const
{
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        if (readFile("/proc/" + entry + "/comm") != "xfce4-session\n")
            continue;
        const QList<QByteArray> variables = readFile("/proc/" + entry + "/environ").split('\0');
        if (!variables.contains("HOME=" + m_home->path().toUtf8()))
            continue;
        for (const QByteArray &variable : variables) {
            if (variable.startsWith("DBUS_SESSION_BUS_ADDRESS="))
                return QString::fromLocal8Bit(variable.mid(25));
        }
    }
    return {};
}

bool TestXfce::callManager(const QString &method, const QStringList &arguments)
{
    QProcess call;
    call.start("dbus-send",
               QStringList{"--bus=" + m_bus, "--print-reply", "--dest=org.xfce.SessionManager",
                           "/org/xfce/SessionManager", "org.xfce.Session.Manager." + method} +
                   arguments);
    return call.waitForFinished(20000) && call.exitCode() == 0;
}

bool TestXfce::waitForSessionEnd()
{
    return m_session.waitForFinished(20000);
}

void TestXfce::learnInSession(RealProgram &program)
{
    const QString address = startSession();
    QVERIFY2(!address.isEmpty(), m_session.readAll().constData());
    QVERIFY(QDir(m_folder->path()).mkdir("pdsk.txt"));
    QVERIFY(program.start(m_folder->path(), address));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    QVERIFY2(program.playLearnedGame(true), "the game was not won");
    // The failed save of the position learned is told once.
    QVERIFY(program.answerErrorBox());
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
}

void TestXfce::checkpointSavesWhatIsUnsaved()
{
    RealProgram program(m_server);
    learnInSession(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));

    QVERIFY(callManager("Checkpoint", {"string:"}));
    QElapsedTimer clock;
    clock.start();
    while (readFile(file("pozicia.txt")) != positionRecordAfter({21}) && clock.elapsed() < 10000)
        QThread::msleep(100);
    qInfo("saved %lld ms after the checkpoint", static_cast<long long>(clock.elapsed()));
    compareLearned(m_folder->path(), {{21}});
    QCOMPARE(program.windows().size(), 1); // still running, no box
    QVERIFY(logout());
    QVERIFY(program.waitForEnd());
    QVERIFY(waitForSessionEnd());
}

void TestXfce::logoutWithFailingSaveAsks()
{
    RealProgram program(m_server);
    learnInSession(program);
    if (QTest::currentTestFailed())
        return;

    // "Нет", the question's default: the game stays, and so does the session.
    QVERIFY(logout());
    quint64 question = program.waitForBox();
    QVERIFY2(question != 0, "no question");
    QVERIFY(program.waitUntilIdle());
    QVERIFY(program.pressKey(question, "Return"));
    QVERIFY(program.waitForOneWindow() != 0);
    QVERIFY(program.waitUntilIdle());
    // The claim is that nothing ends: a logout that went on would end the
    // session, its clients first, within this time.
    QVERIFY(!m_session.waitForFinished(2000));
    QCOMPARE(program.process.state(), QProcess::Running);
    QCOMPARE(program.windows().size(), 1);

    // Asked again, "Да": the game ends without saving, and the session ends.
    QVERIFY(logout());
    question = program.waitForBox();
    QVERIFY2(question != 0, "no question the second time");
    QVERIFY(program.waitUntilIdle());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(program.pressKey(question, "shift+Tab"));
    QVERIFY(program.pressKey(question, "space"));
    // The manager orders the end once every client is done.
    QVERIFY2(program.waitForEnd(), "the game did not end");
    qInfo("the game ended %lld ms after \"Да\"", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(waitForSessionEnd());
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
}

void TestXfce::restoredSessionComesBackInItsFolder()
{
    RealProgram program(m_server);
    learnInSession(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));
    QVERIFY(logout());
    QVERIFY(program.waitForEnd());
    QVERIFY(waitForSessionEnd());
    compareLearned(m_folder->path(), {{21}});
    if (QTest::currentTestFailed())
        return;

    // The saved session, not the failsafe one: the manager starts the game
    // from its restart command, in the folder the game named.
    QVERIFY(startSession().isEmpty());
    QVERIFY2(!m_bus.isEmpty(), m_session.readAll().constData());
    qint64 restored = 0;
    QElapsedTimer clock;
    clock.start();
    while ((restored = programOfHome(m_home->path())) == 0 && clock.elapsed() < 30000)
        QThread::msleep(200);
    QVERIFY2(restored != 0, "xfce4-session did not start the game again");
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(restored)).canonicalFilePath(),
             QDir(m_folder->path()).canonicalPath());
    // Up and with its table read: a signal saves it, unchanged, where it was.
    QVERIFY(waitForReadyWindow(m_server.display(), restored));
    QVERIFY(::kill(pid_t(restored), SIGTERM) == 0);
    QVERIFY(waitForProcessEnd(restored));
    compareLearned(m_folder->path(), {{21}});
    for (const char *name : {"pdsk.txt", "othcet.txt", "pozicia.txt"})
        QVERIFY2(!QFileInfo::exists(homeFile(name)), name);
    QVERIFY(logout());
    QVERIFY(waitForSessionEnd());
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestXfce test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_xfce.moc"
