// Two copies of the real program started in one folder: the second says that
// the game runs there already and ends without touching the files, whichever
// closes first, also both at once; and once the first has ended, the next
// copy runs as usual and learns on top of what the first learned.
#include "realprogram.h"

#include "ui/folderlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace robust;

namespace {

void compareFiles(const QDir &dir, const QList<Learned> &learned)
{
    QCOMPARE(readFile(dir.filePath("pdsk.txt")), losingTableAfter(learned));
    QCOMPARE(readFile(dir.filePath("othcet.txt")), gameReportAfter(learned));
    QCOMPARE(readFile(dir.filePath("pozicia.txt")), positionRecordAfter(learned.last()));
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

} // namespace

enum class Order { FirstCopyFirst, SecondCopyFirst, AtOnce };
Q_DECLARE_METATYPE(Order)

class TestTwoCopies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void secondCopyLeavesTheFilesAlone_data();
    void secondCopyLeavesTheFilesAlone();
    void lockOfOneFolder();

private:
    XServer m_server;
};

void TestTwoCopies::initTestCase()
{
    QVERIFY2(m_server.start(), "Xvfb did not start");
}

void TestTwoCopies::secondCopyLeavesTheFilesAlone_data()
{
    QTest::addColumn<Order>("order");
    QTest::newRow("the first copy closes first") << Order::FirstCopyFirst;
    QTest::newRow("the second copy closes first") << Order::SecondCopyFirst;
    QTest::newRow("both close at once") << Order::AtOnce;
}

void TestTwoCopies::secondCopyLeavesTheFilesAlone()
{
    QFETCH(Order, order);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(writeFile(dir.filePath("pozicia.txt"), shortGameRecord()));

    RealProgram first(m_server);
    QVERIFY(first.start(folder.path()));
    QVERIFY2(first.waitForWindow(), first.process.readAll().constData());
    QVERIFY2(first.playLearnedGame(true), "the first copy's game was not won");
    const quint64 firstWindow = first.waitForOneWindow();
    QVERIFY(firstWindow != 0);

    RealProgram second(m_server);
    QVERIFY(second.start(folder.path()));
    const quint64 box = second.waitForOneWindow();
    QVERIFY2(box != 0, second.process.readAll().constData());
    QCOMPARE(second.windowTitle(box), QStringLiteral("Зуфра"));
    QCOMPARE(first.windowTitle(firstWindow), QStringLiteral(" Зуфра")); // the main window

    switch (order) {
    case Order::FirstCopyFirst:
        QVERIFY(first.requestClose(firstWindow));
        QVERIFY(first.waitForEnd());
        QVERIFY(second.requestClose(box));
        QVERIFY(second.waitForEnd());
        break;
    case Order::SecondCopyFirst:
        QVERIFY(second.requestClose(box));
        QVERIFY(second.waitForEnd());
        QVERIFY(first.requestClose(firstWindow));
        QVERIFY(first.waitForEnd());
        break;
    case Order::AtOnce:
        QVERIFY(first.requestClose(firstWindow));
        QVERIFY(second.requestClose(box));
        QVERIFY(first.waitForEnd());
        QVERIFY(second.waitForEnd());
        break;
    }
    QCOMPARE(first.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.process.exitCode(), 0);
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 1);
    compareFiles(dir, {{21}});
    if (QTest::currentTestFailed())
        return;

    // The folder is free again: the next copy runs and learns on.
    RealProgram next(m_server);
    QVERIFY(next.start(folder.path()));
    QVERIFY2(next.waitForWindow(), next.process.readAll().constData());
    QVERIFY2(next.playLearnedGame(true, "022"), "the next copy's game was not won");
    compareFiles(dir, {{21}, {22, "022"}});
    if (QTest::currentTestFailed())
        return;
    QVERIFY(next.signal(SIGTERM));
    QVERIFY(next.waitForEnd());
    compareFiles(dir, {{21}, {22, "022"}});
    if (QTest::currentTestFailed())
        return;
}

// The lock belongs to one opening of the folder: a second, in this process
// too, finds it held until the first goes.
void TestTwoCopies::lockOfOneFolder()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    {
        auto first = std::make_unique<FolderLock>();
        QCOMPARE(first->state(), FolderLock::State::Held);
        QCOMPARE(FolderLock().state(), FolderLock::State::HeldElsewhere);
        first.reset();
        QCOMPARE(FolderLock().state(), FolderLock::State::Held);
    }
    // A folder that cannot be read is not locked, and the program runs as
    // ever; root reads every folder.
    if (::geteuid() != 0) {
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ExeOwner | QFile::WriteOwner));
        QCOMPARE(FolderLock().state(), FolderLock::State::Unavailable);
        QVERIFY(QFile::setPermissions(folder.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QVERIFY(QDir::setCurrent(previous));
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
    TestTwoCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twocopies.moc"
