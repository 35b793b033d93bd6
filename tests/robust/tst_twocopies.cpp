// Two copies of the real program started in one folder: the second says that
// the game runs there already and ends without touching the files, whichever
// closes first, also both at once; and once the first has ended, the next
// copy runs as usual and learns on top of what the first learned. A folder
// that its user cannot read (mode 0333), and so cannot lock, keeps the second
// copy out all the same, and the first tells once that the folder cannot be
// flushed.
#include "realprogram.h"

#include "ui/app/folderlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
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
    void unreadableFolderKeepsOneCopy();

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
    // A folder that cannot be read is locked by its name; root reads every
    // folder, and the real program's test below drops root for it.
    if (::geteuid() != 0) {
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ExeOwner | QFile::WriteOwner));
        {
            const FolderLock first;
            QCOMPARE(first.state(), FolderLock::State::Held);
            QVERIFY(!first.folderOpened());
            QCOMPARE(FolderLock().state(), FolderLock::State::HeldElsewhere);
        }
        QVERIFY(QFile::setPermissions(folder.path(),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QVERIFY(QDir::setCurrent(previous));
}

// As an ordinary user: root reads and locks any folder, so a test run as
// root runs the program as the user nobody.
void TestTwoCopies::unreadableFolderKeepsOneCopy()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(writeFile(dir.filePath("pozicia.txt"), shortGameRecord()));
    QStringList wrapper;
    // nobody's own state folder, as every user has one (root's is not nobody's).
    QTemporaryDir state;
    if (::geteuid() == 0) {
        for (const QString &path : {folder.path(), dir.filePath("pozicia.txt"), state.path()})
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        wrapper = QStringList{"setpriv",        "--reuid=65534", "--regid=65534",
                              "--clear-groups", "env",           "XDG_STATE_HOME=" + state.path()};
    }
    const auto setMode = [&](QFile::Permissions mode) {
        return QFile::setPermissions(folder.path(), mode);
    };
    QVERIFY(setMode(QFile::WriteOwner | QFile::ExeOwner | QFile::WriteGroup | QFile::ExeGroup |
                    QFile::WriteOther | QFile::ExeOther));

    // The first copy runs, and says once that the folder is not safe.
    RealProgram first(m_server);
    first.wrapper = wrapper;
    QVERIFY(first.start(folder.path()));
    QElapsedTimer clock;
    clock.start();
    QList<quint64> windows;
    while (windows.size() < 2 && clock.elapsed() < 30000) {
        QThread::msleep(200);
        windows = first.windows();
    }
    QCOMPARE(windows.size(), 2);
    if (first.windowTitle(windows.first()) != QStringLiteral("Зуфра"))
        windows.swapItemsAt(0, 1);
    QCOMPARE(first.windowTitle(windows.first()), QStringLiteral("Зуфра"));
    QCOMPARE(first.windowTitle(windows.last()), QStringLiteral(" Зуфра"));
    QVERIFY(first.pressKey(windows.first(), "Return"));
    QCOMPARE(first.waitForOneWindow(), windows.last());

    // The second is kept out, and leaves the files alone.
    RealProgram second(m_server);
    second.wrapper = wrapper;
    QVERIFY(second.start(folder.path()));
    const quint64 box = second.waitForOneWindow();
    QVERIFY2(box != 0, second.process.readAll().constData());
    QCOMPARE(second.windowTitle(box), QStringLiteral("Зуфра"));
    QVERIFY(second.requestClose(box));
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.process.exitCode(), 1);

    // The first saves at its end as well as the folder allows.
    QVERIFY(first.signal(SIGTERM));
    QVERIFY(first.waitForEnd());
    QVERIFY(setMode(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(readFile(dir.filePath("pdsk.txt")), losingTableAfter({}));
    QCOMPARE(readFile(dir.filePath("othcet.txt")), gameReportAfter({}));
    QCOMPARE(readFile(dir.filePath("pozicia.txt")), shortGameRecord());
}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    TestTwoCopies test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_twocopies.moc"
