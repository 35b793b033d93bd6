// The real program under Xvfb, by the keys of a real keyboard: a key held down
// repeats as the X server repeats it, and presses once; and while a box is
// open after the board changed, the program waits without a wakeup.
#include "realprogram.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>
#include <memory>

using robust::RealProgram;
using robust::XServer;

class TestRealKeys : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void heldKeyIsOnePress();
    void noWakeupUnderABox();

private:
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<RealProgram> m_program;
    QTemporaryDir m_folder;
};

void TestRealKeys::init()
{
    m_server = std::make_unique<XServer>();
    QVERIFY(m_server->start());
    m_program = std::make_unique<RealProgram>(*m_server);
    QVERIFY(m_program->start(m_folder.path()));
    QVERIFY(m_program->waitForWindow());
}

void TestRealKeys::cleanup()
{
    m_program.reset();
    m_server.reset();
}

// The rows as drawn, "4 5 6", so that a failure prints what the board shows.
static QString chips(const RealProgram &program)
{
    const std::array<int, 3> rows = program.chipsShown();
    return QStringLiteral("%1 %2 %3").arg(rows[0]).arg(rows[1]).arg(rows[2]);
}

void TestRealKeys::heldKeyIsOnePress()
{
    RealProgram &program = *m_program;
    QVERIFY(program.beginMoveOnRow3(QStringLiteral("1")));
    QCOMPARE(chips(program), QStringLiteral("4 5 6"));
    // Enter held in the take box presses "Брать", and the focus stays there:
    // no move.
    QVERIFY(program.holdKey(QStringLiteral("Return"), 1000));
    QCOMPARE(chips(program), QStringLiteral("4 5 6"));
    // On to the move button past "Брать"; Space held there is one move, and
    // the computer, whose move the button now offers, has not moved.
    QVERIFY(program.key(QStringLiteral("Tab")));
    QVERIFY(program.key(QStringLiteral("Tab")));
    QVERIFY(program.holdKey(QStringLiteral("space"), 1000));
    // A loaded machine may draw the move late; once drawn, it stays alone.
    QTRY_COMPARE_WITH_TIMEOUT(chips(program), QStringLiteral("4 5 5"), 10000);
    QTest::qWait(1000);
    QCOMPARE(chips(program), QStringLiteral("4 5 5"));
    // Enter held on it now: the computer's move, once (all 4 of row 1, by its
    // strategy on 4, 5, 5).
    QVERIFY(program.holdKey(QStringLiteral("Return"), 1000));
    QTRY_COMPARE_WITH_TIMEOUT(chips(program), QStringLiteral("0 5 5"), 10000);
    QTest::qWait(1000);
    QCOMPARE(chips(program), QStringLiteral("0 5 5"));
}

void TestRealKeys::noWakeupUnderABox()
{
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");
    RealProgram &program = *m_program;
    // A game started, then a start that erases the board and fails on the
    // count: the failure box stays open.
    QVERIFY(program.clickGameButton());
    QVERIFY(program.typeFirstCount(QStringLiteral("x")));
    QVERIFY(program.clickGameButton());
    QTRY_COMPARE_WITH_TIMEOUT(program.windows().size(), 2, 10000);
    QVERIFY(program.waitUntilIdle());
    // The system calls of two seconds: the program's threads wait in poll.
    QProcess strace;
    const QString log = QDir(m_folder.path()).filePath(QStringLiteral("strace.txt"));
    strace.start(QStringLiteral("timeout"),
                 {QStringLiteral("2"), QStringLiteral("strace"), QStringLiteral("-f"),
                  QStringLiteral("-o"), log, QStringLiteral("-p"),
                  QString::number(program.process.processId())});
    QVERIFY(strace.waitForFinished(10000));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QByteArray> calls;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.contains("resumed>") && !line.contains("+++") &&
            !line.contains("---"))
            calls << line;
    }
    QVERIFY2(calls.size() < 20, calls.mid(0, 20).join('\n').constData());
    QCOMPARE(program.windows().size(), 2);
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestRealKeys test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_realkeys.moc"
