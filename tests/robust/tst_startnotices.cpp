// What the real program tells at start, before the player does anything: a
// position record that it cannot read whole, and a folder where what it
// learns cannot be kept. Each comes in a box of the program's title, the
// program plays on after it, and neither comes twice.
#include "realprogram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <unistd.h>

using robust::Learned;
using robust::RealProgram;
using robust::XServer;

namespace {

// No box comes within the time: the main window stays the only one.
bool staysAlone(const RealProgram &program, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        if (program.windows().size() != 1)
            return false;
        QThread::msleep(200);
    }
    return true;
}

} // namespace

class TestStartNotices : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void damagedRecordToldAndLearningGoesOn();
    void unwritableFolderToldOnce();

private:
    std::unique_ptr<XServer> m_server;
};

void TestStartNotices::init()
{
    m_server = std::make_unique<XServer>();
    QVERIFY(m_server->start());
}

void TestStartNotices::cleanup()
{
    m_server.reset();
}

// The table goes to 20 (0, 0, 1); the record's line 3 is no number. The box
// comes, and the game the computer begins on 0, 1, 1 and loses is learned as
// 21, as after a whole record: the files are whole again, and the next start
// tells nothing.
void TestStartNotices::damagedRecordToldAndLearningGoesOn()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(robust::writeFile(dir.filePath("pdsk.txt"), robust::losingTableAfter({{20, "001"}})));
    QVERIFY(robust::writeFile(dir.filePath("othcet.txt"), robust::gameReportAfter({{20, "001"}})));
    QVERIFY(robust::writeFile(dir.filePath("pozicia.txt"), "20\r\n0\r\nx\r\n1\r\n"));

    RealProgram program(*m_server);
    QVERIFY(program.start(folder.path()));
    QVERIFY2(program.answerErrorBox(), program.process.readAll().constData());
    QVERIFY(program.waitForWindow());
    QVERIFY(staysAlone(program, 1000));
    QVERIFY(program.playLearnedGame(true, "011"));
    // A position learned is saved at once.
    QTRY_COMPARE_WITH_TIMEOUT(robust::readFile(dir.filePath("pozicia.txt")),
                              robust::positionRecordAfter({21, "011"}), 10000);
    QVERIFY(program.requestClose(program.waitForOneWindow()));
    QVERIFY(program.waitForEnd());
    QCOMPARE(program.process.exitCode(), 0);
    QCOMPARE(robust::readFile(dir.filePath("pdsk.txt")),
             robust::losingTableAfter({{20, "001"}, {21, "011"}}));
    QCOMPARE(robust::readFile(dir.filePath("othcet.txt")),
             robust::gameReportAfter({{20, "001"}, {21, "011"}}));

    RealProgram next(*m_server);
    QVERIFY(next.start(folder.path()));
    QVERIFY(next.waitForWindow());
    QVERIFY(staysAlone(next, 2000));
}

// A folder the player may read but not write: told at start; the position
// then learned cannot be saved, and that is not told a second time.
// As an ordinary user: root writes any folder, so a test run as root runs
// the program as the user nobody.
void TestStartNotices::unwritableFolderToldOnce()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(robust::writeFile(dir.filePath("pozicia.txt"), robust::shortGameRecord()));
    QStringList wrapper;
    // nobody's own state and runtime folders, as every user has them.
    QTemporaryDir state;
    QTemporaryDir runtime;
    if (::geteuid() == 0) {
        for (const QString &path :
             {folder.path(), dir.filePath("pozicia.txt"), state.path(), runtime.path()})
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        QVERIFY(QFile::setPermissions(runtime.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        wrapper = QStringList{"setpriv",
                              "--reuid=65534",
                              "--regid=65534",
                              "--clear-groups",
                              "env",
                              "XDG_STATE_HOME=" + state.path(),
                              "XDG_RUNTIME_DIR=" + runtime.path()};
    }
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder.path(), readOnly));
    QVERIFY(QFile::setPermissions(dir.filePath("pozicia.txt"), QFile::ReadOwner));

    RealProgram program(*m_server);
    program.wrapper = wrapper;
    // A copy nobody can reach wherever the build tree is (root's home is 0700).
    QTemporaryDir tools;
    QVERIFY(tools.isValid());
    QVERIFY(QFile::setPermissions(
        tools.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    program.program = QDir(tools.path()).filePath("zufra");
    QVERIFY(QFile::copy(QStringLiteral(ZUFRA_PROGRAM), program.program));
    QVERIFY(program.start(folder.path()));
    QVERIFY2(program.answerErrorBox(), program.process.readAll().constData());
    QVERIFY(program.waitForWindow());
    QVERIFY(staysAlone(program, 1000));
    QVERIFY(program.playLearnedGame(true, "011"));
    QVERIFY(staysAlone(program, 3000));
    QCOMPARE(robust::readFile(dir.filePath("pozicia.txt")), robust::shortGameRecord());
    QCOMPARE(dir.entryList(QDir::Files), QStringList{"pozicia.txt"});

    QVERIFY(QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner));
}

int main(int argc, char *argv[])
{
    TestStartNotices test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_startnotices.moc"
