// The real program ended by what ends it outside the user's hands: a kill, a
// signal, the X server going away at logout, a session manager's request to
// save. Whatever it learned is in the files afterwards. To tell these saves
// from the one after each learning step, the folder holds a folder named
// pdsk.txt while the game is played, so that the save after learning fails,
// and loses it before the end comes.
#include "realprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

using namespace robust;

class TestEndings : public QObject {
    Q_OBJECT

private slots:
    void init();

    void learnedIsOnDiskAtOnce();
    void signalSavesAndEnds_data();
    void signalSavesAndEnds();
    void brokenDisplaySaves();
    void sessionCheckpointSaves();

private:
    QString file(const char *name) const { return QDir(m_folder->path()).filePath(name); }
    // Starts the program and plays a learned game while the save after it
    // cannot write; then lets the files be written again.
    void learnWhileSavesFail(RealProgram &program);
    void compareLearned(const QList<Learned> &numbers);

    std::unique_ptr<XServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestEndings::init()
{
    m_server = std::make_unique<XServer>();
    QVERIFY2(m_server->start(), "Xvfb did not start");
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(writeFile(file("pozicia.txt"), shortGameRecord()));
}

void TestEndings::compareLearned(const QList<Learned> &numbers)
{
    QCOMPARE(readFile(file("pdsk.txt")), losingTableAfter(numbers));
    QCOMPARE(readFile(file("othcet.txt")), gameReportAfter(numbers));
    QCOMPARE(readFile(file("pozicia.txt")), positionRecordAfter(numbers.last()));
    QCOMPARE(
        QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

void TestEndings::learnWhileSavesFail(RealProgram &program)
{
    QVERIFY(QDir(m_folder->path()).mkdir("pdsk.txt"));
    QVERIFY(program.start(m_folder->path()));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    QVERIFY2(program.playLearnedGame(true), "the game was not won");
    // The failed save said nothing and wrote nothing.
    QCOMPARE(program.windows().size(), 1);
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"pozicia.txt"});
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));
}

// Each position learned is on disk at once: a kill that nobody can catch
// loses nothing.
void TestEndings::learnedIsOnDiskAtOnce()
{
    RealProgram program(*m_server);
    QVERIFY(program.start(m_folder->path()));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    QVERIFY2(program.playLearnedGame(true), "the first game was not won");
    compareLearned({{21}});
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(program.playLearnedGame(false), "the second game was not won");
    compareLearned({{21}, {22}});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(program.signal(SIGKILL));
    QVERIFY(program.waitForEnd());
    compareLearned({{21}, {22}});
}

void TestEndings::signalSavesAndEnds_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM: a kill, a shutdown") << int(SIGTERM);
    QTest::newRow("SIGINT: Ctrl+C in the terminal") << int(SIGINT);
    QTest::newRow("SIGHUP: the terminal closed") << int(SIGHUP);
}

// The signal saves as the close does, without a dialog, and the program ends
// by that signal, as its parent expects.
void TestEndings::signalSavesAndEnds()
{
    QFETCH(int, number);
    RealProgram program(*m_server);
    learnWhileSavesFail(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(program.signal(number));
    QVERIFY2(program.waitForEnd(), "the program did not end");
    QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.process.exitCode(), number);
    compareLearned({{21}});
}

// At logout the X server goes first, and Qt ends the program with exit(1):
// what is not yet on disk is written on the way out.
void TestEndings::brokenDisplaySaves()
{
    RealProgram program(*m_server);
    learnWhileSavesFail(program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_server->stop());
    QVERIFY2(program.waitForEnd(), "the program did not end");
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    const QByteArray output = program.process.readAll();
    QVERIFY2(output.contains("X11 connection broke"), output.constData());
    compareLearned({{21}});
}

// A session manager's request to save, as at logout, saves as the close does;
// the program runs on, since the logout may yet be cancelled.
void TestEndings::sessionCheckpointSaves()
{
    QProcess manager;
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start(QStringLiteral(ROBUST_SESSION), {});
    QVERIFY(manager.waitForStarted());
    QVERIFY(manager.waitForReadyRead(10000));
    const QString address = QString::fromLatin1(manager.readLine().trimmed());
    QVERIFY(!address.isEmpty());

    QVERIFY(QDir(m_folder->path()).mkdir("pdsk.txt"));
    RealProgram program(*m_server);
    QVERIFY(program.start(m_folder->path(), address));
    QVERIFY(manager.waitForReadyRead(20000));
    QCOMPARE(manager.readLine(), QByteArray("registered\n"));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    QVERIFY2(program.playLearnedGame(true), "the game was not won");
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));

    manager.write("save\n");
    QVERIFY(manager.waitForReadyRead(20000));
    QCOMPARE(manager.readLine(), QByteArray("saved\n"));
    compareLearned({{21}});
    QCOMPARE(program.windows().size(), 1); // no dialog, and still running
    QVERIFY(program.signal(SIGTERM));
    QVERIFY(program.waitForEnd());
    manager.closeWriteChannel();
    QVERIFY(manager.waitForFinished(10000));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    for (const char *tool : {"Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 77;
        }
    }
    TestEndings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endings.moc"
