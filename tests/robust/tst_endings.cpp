// The real program ended by what ends it outside the user's hands: a kill, a
// signal (also while a box is open at start-up), the X server going away at
// logout, a session manager's requests to save and its logout. Whatever it
// learned is in the files afterwards. To tell these saves
// from the one after each learning step, the folder holds a folder named
// pdsk.txt while the game is played, so that the save after learning fails,
// and loses it before the end comes.
#include "realprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace robust;

class TestEndings : public QObject {
    Q_OBJECT

private slots:
    void init();

    void learnedIsOnDiskAtOnce();
    void signalSavesAndEnds_data();
    void signalSavesAndEnds();
    void signalDuringStartupBox_data();
    void signalDuringStartupBox();
    void signalDuringABox();
    void brokenDisplaySaves();
    void sessionCheckpointSaves_data();
    void sessionCheckpointSaves();
    void sessionLogoutWithFailingSaveEnds();
    void sessionLogoutAskedCanBeCancelled();

private:
    QString file(const char *name) const { return QDir(m_folder->path()).filePath(name); }
    // Starts the program and plays a learned game while the save after it
    // cannot write; then lets the files be written again.
    void learnWhileSavesFail(RealProgram &program);
    void compareLearned(const QList<Learned> &numbers);
    // Starts the small session manager and the program under it, and plays a
    // learned game while the save after it fails; pdsk.txt stays a folder.
    void startInSession(QProcess &manager, RealProgram &program);
    // The manager's lines up to and with last; empty when it never came.
    static QList<QByteArray> linesUntil(QProcess &manager, const QByteArray &last);
    // The program's box, titled "Зуфра" as the main window is not; 0 when
    // none showed.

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
    // The failed save is told once, and wrote nothing.
    QVERIFY(program.answerErrorBox());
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

void TestEndings::signalDuringStartupBox_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A record that is no number shows its box while the window first shows,
// before the main loop runs. A signal then saves and ends the program: the
// box's loop does not end alone and let the main loop start.
void TestEndings::signalDuringStartupBox()
{
    QFETCH(int, number);
    QVERIFY(writeFile(file("pozicia.txt"), "abc\r\n"));
    RealProgram program(*m_server);
    QVERIFY(program.start(m_folder->path()));
    // The box, titled "Зуфра"; the main window's title begins with a blank.
    QVERIFY2(program.waitForBox() != 0, program.process.readAll().constData());
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{"pozicia.txt"});

    QElapsedTimer clock;
    clock.start();
    QVERIFY(program.signal(number));
    QVERIFY2(program.waitForEnd(5000), "the program did not end within 5 s");
    qInfo("ended %lld ms after the signal", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.process.exitCode(), number);
    // Saved as a close saves: the record as it was read, the others built in.
    QCOMPARE(readFile(file("pozicia.txt")), QByteArray("abc\r\n"));
    QCOMPARE(readFile(file("pdsk.txt")), losingTableAfter({}));
    QCOMPARE(readFile(file("othcet.txt")), gameReportAfter({}));
}

// A box that a handler holds open, here the warning before the restore: the
// signal closes it, saves, and ends the program.
void TestEndings::signalDuringABox()
{
    RealProgram program(*m_server);
    QVERIFY(program.start(m_folder->path()));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    // "подсказка" on the toolbar, then "восстановить начальные параметры"
    // in the hint panel, points from the window's layout.
    QVERIFY(program.clickAt(11 + 484 + 70, 13));
    QVERIFY(program.clickAt(432 + 8 + 116, 32 + 304 + 8));
    QVERIFY2(program.waitForBox(QStringLiteral("Предупреждение")) != 0,
             "the warning box did not show");

    QElapsedTimer clock;
    clock.start();
    QVERIFY(program.signal(SIGTERM));
    QVERIFY2(program.waitForEnd(5000), "the program did not end within 5 s");
    qInfo("ended %lld ms after the signal", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(program.process.exitCode(), int(SIGTERM));
    // Nothing restored: the lists as they were, saved as a close saves them.
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
    QCOMPARE(readFile(file("pdsk.txt")), losingTableAfter({}));
    QCOMPARE(readFile(file("othcet.txt")), gameReportAfter({}));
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

QList<QByteArray> TestEndings::linesUntil(QProcess &manager, const QByteArray &last)
{
    QList<QByteArray> lines;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        while (manager.canReadLine()) {
            lines << manager.readLine().trimmed();
            if (lines.last() == last)
                return lines;
        }
        if (!manager.waitForReadyRead(200) && manager.state() != QProcess::Running)
            break;
    }
    qWarning() << "the session manager said" << lines << "and is" << manager.state()
               << "with exit code" << manager.exitCode();
    return {};
}

void TestEndings::startInSession(QProcess &manager, RealProgram &program)
{
    manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager.start(QStringLiteral(ROBUST_SESSION), {});
    QVERIFY(manager.waitForStarted());
    QVERIFY(manager.waitForReadyRead(10000));
    const QString address = QString::fromLatin1(manager.readLine().trimmed());
    QVERIFY(!address.isEmpty());

    QVERIFY(QDir(m_folder->path()).mkdir("pdsk.txt"));
    QVERIFY(program.start(m_folder->path(), address));
    QVERIFY(manager.waitForReadyRead(20000));
    QCOMPARE(manager.readLine(), QByteArray("registered\n"));
    QVERIFY2(program.waitForWindow(), program.process.readAll().constData());
    QVERIFY2(program.playLearnedGame(true), "the game was not won");
    // The failed save of the position learned is told once.
    QVERIFY(program.answerErrorBox());
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
}

void TestEndings::sessionCheckpointSaves_data()
{
    QTest::addColumn<QByteArray>("kind");
    // Qt tells the program of the first two in different signals.
    QTest::newRow("local") << QByteArray("local");
    QTest::newRow("global") << QByteArray("global");
    QTest::newRow("both") << QByteArray("both");
}

// A session manager's checkpoint of any kind saves as the close does, names
// the folder to restart the game in, and leaves the program running.
void TestEndings::sessionCheckpointSaves()
{
    QFETCH(QByteArray, kind);
    QProcess manager;
    RealProgram program(*m_server);
    startInSession(manager, program);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));

    manager.write(kind + "\n");
    // The folder to restart in comes first, then the answer.
    const QList<QByteArray> lines = linesUntil(manager, "saved");
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last(), QByteArray("saved"));
    QVERIFY2(lines.contains("directory " + QDir(m_folder->path()).canonicalPath().toUtf8()),
             lines.join(' ').constData());
    compareLearned({{21}});
    QCOMPARE(program.windows().size(), 1); // no dialog, and still running
    QVERIFY(program.signal(SIGTERM));
    QVERIFY(program.waitForEnd());
    manager.closeWriteChannel();
    QVERIFY(manager.waitForFinished(10000));
}

// A logout that allows no question, as xsm makes it on SIGTERM, while the
// files cannot be written: the manager learns that the save failed, and at
// its order to die the program ends at once, without a box.
void TestEndings::sessionLogoutWithFailingSaveEnds()
{
    QProcess manager;
    RealProgram program(*m_server);
    startInSession(manager, program);
    if (QTest::currentTestFailed())
        return;

    QElapsedTimer clock;
    clock.start();
    manager.write("shutdown\n");
    QVERIFY(!linesUntil(manager, "failed").isEmpty());
    QVERIFY2(program.waitForEnd(5000), "the program did not end within 5 s");
    qInfo("ended %lld ms after the logout began", static_cast<long long>(clock.elapsed()));
    QCOMPARE(program.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process.exitCode(), 0);
    QVERIFY(!linesUntil(manager, "closed").isEmpty());
    QVERIFY(manager.waitForFinished(10000));
    // Nothing could be written, and nothing was.
    QCOMPARE(readFile(file("pozicia.txt")), shortGameRecord());
}

// A logout that lets the program ask, while the files cannot be written: the
// program asks whether to close without saving, and "Нет" keeps it running
// and cancels the logout.
void TestEndings::sessionLogoutAskedCanBeCancelled()
{
    QProcess manager;
    RealProgram program(*m_server);
    startInSession(manager, program);
    if (QTest::currentTestFailed())
        return;

    manager.write("shutdown-ask\n");
    QVERIFY(manager.waitForBytesWritten(10000));
    const quint64 question = program.waitForBox();
    QVERIFY(question != 0);
    // "Нет" is the question's default button.
    QVERIFY(program.pressKey(question, "Return"));
    const QList<QByteArray> lines = linesUntil(manager, "failed");
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.contains("cancel"), lines.join(' ').constData());
    QVERIFY(program.waitForOneWindow() != 0);
    QVERIFY(program.waitUntilIdle());
    QCOMPARE(program.process.state(), QProcess::Running);
    QCOMPARE(program.windows().size(), 1);

    // The files can be written again: the close saves.
    QVERIFY(QDir(m_folder->path()).rmdir("pdsk.txt"));
    QVERIFY(program.requestClose(program.windows().first()));
    QVERIFY(program.waitForEnd());
    compareLearned({{21}});
    manager.closeWriteChannel();
    QVERIFY(manager.waitForFinished(10000));
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestEndings test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_endings.moc"
