// Two copies of the real program in one folder. A second copy of another
// user says that the game runs there already and ends without touching the
// files, whichever closes first, also both at once; once the first has
// ended, the next copy runs as usual and learns on top of what the first
// learned. A second start of the player's own brings the running copy
// forward under a window manager and ends quietly. Nothing that another local
// user (made by the test) takes or plants first keeps the player's copy from
// starting, and every view of one folder either finds the running copy or
// says at start that it cannot.
#include "realprogram.h"

#include "ui/app/folderlock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace robust;

namespace {

const QString kOtherUser = QStringLiteral("zufra-twocopies");

void compareFiles(const QDir &dir, const QList<Learned> &learned)
{
    QCOMPARE(readFile(dir.filePath("pdsk.txt")), losingTableAfter(learned));
    QCOMPARE(readFile(dir.filePath("othcet.txt")), gameReportAfter(learned));
    QCOMPARE(readFile(dir.filePath("pozicia.txt")), positionRecordAfter(learned.last()));
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"othcet.txt", "pdsk.txt", "pozicia.txt"}));
}

// Runs a command to its end; its output in output.
bool run(const QStringList &command, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    const bool done = process.waitForFinished(30000) &&
                      process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output != nullptr)
        *output = process.readAll();
    else if (!done)
        std::printf("%s: %s\n", qPrintable(command.join(' ')), process.readAll().constData());
    return done;
}

// What root does for the test: as root itself, else through sudo, which
// CI's fresh roots give their ordinary user.
QStringList asRoot(const QStringList &command)
{
    return ::geteuid() == 0 ? command : QStringList{"sudo", "-n"} + command;
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The X tools' view of a display: the visible windows with this title.
QList<quint64> windowsNamed(const XServer &server, const QString &title)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", {"search", "--onlyvisible", "--name",
                           "^" + QRegularExpression::escape(title) + "$"});
    tool.waitForFinished(10000);
    QList<quint64> found;
    for (const QByteArray &line : tool.readAllStandardOutput().split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            found << id;
    }
    return found;
}

quint64 activeWindow(const XServer &server)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", {"getactivewindow"});
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput().trimmed().toULongLong();
}

bool xdotool(const XServer &server, const QStringList &arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.display());
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", arguments);
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

// A second local user, made once: the one who attacks and whose copies are
// refused.
struct OtherUser {
    bool made = false;
    QString uid;
    QString gid;
    QString why;

    bool make()
    {
        QByteArray id;
        if (!run({"id", "-u", kOtherUser}, &id) &&
            !run(asRoot({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                         kOtherUser}))) {
            why = "no second user could be made (needs root or sudo -n)";
            return false;
        }
        QByteArray group;
        if (!run({"id", "-u", kOtherUser}, &id) || !run({"id", "-g", kOtherUser}, &group))
            return false;
        uid = QString::fromLatin1(id.trimmed());
        gid = QString::fromLatin1(group.trimmed());
        made = true;
        return true;
    }

    // A command of the other user's, with the environment a desktop gives
    // it; sudo would clear the test's.
    QStringList command(const XServer &server, const QString &runtime) const
    {
        const QStringList environment{"env",
                                      "DISPLAY=" + server.display(),
                                      "QT_QPA_PLATFORM=xcb",
                                      "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                      "LC_ALL=C.UTF-8",
                                      "XDG_RUNTIME_DIR=" + runtime};
        if (::geteuid() == 0)
            return QStringList{"setpriv", "--reuid=" + uid, "--regid=" + gid, "--clear-groups"} +
                   environment;
        return QStringList{"sudo", "-n", "-u", kOtherUser} + environment;
    }
};

// A folder that root mounts for the test, and unmounts at the end.
class Mount {
public:
    Mount() = default;
    ~Mount()
    {
        if (m_mounted)
            run(asRoot({"umount", "-l", m_where}));
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool mount(const QStringList &command, const QString &where)
    {
        m_where = where;
        m_mounted = run(asRoot(command));
        return m_mounted;
    }

private:
    QString m_where;
    bool m_mounted = false;
};

} // namespace

// Kinds of folder, and how the player's second start reaches the first.
enum class View { Same, BindMount, Bindfs, OverlayUpper, OverlayLower };
Q_DECLARE_METATYPE(View)

namespace {

// The folder that the first copy plays in. A blank in the name, which the
// mount table writes as \040; bindfs names its source only where the path
// has none.
QString folderName(View view)
{
    return view == View::Bindfs ? QStringLiteral("folder") : QStringLiteral("a folder");
}

} // namespace

// What another user does before the player starts.
enum class Attack { OldAbstractName, FolderFlock, ReadLock, OwnFileInStickyFolder };
Q_DECLARE_METATYPE(Attack)

enum class Order { FirstCopyFirst, SecondCopyFirst, AtOnce };
Q_DECLARE_METATYPE(Order)

class TestTwoCopies : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void anotherUsersCopyLeavesTheFilesAlone_data();
    void anotherUsersCopyLeavesTheFilesAlone();
    void secondStartRaisesTheFirst_data();
    void secondStartRaisesTheFirst();
    void attacksOfAnotherUser_data();
    void attacksOfAnotherUser();
    void viewsOfOneFolder_data();
    void viewsOfOneFolder();
    void unreadableFolderKeepsOneCopy();
    void killedCopyLeavesTheFolderFree_data();
    void killedCopyLeavesTheFolderFree();

private:
    // The other user's own runtime folder, 0700.
    QString otherRuntime();
    // Makes folders of each view for a row; false, with the reason, when the
    // machine cannot.
    bool makeView(View view, const QString &base, QString &first, QString &second,
                  std::vector<std::unique_ptr<Mount>> &mounts);
    // Holds what an attack takes as the other user, until the process goes.
    bool hold(QProcess &holder, const QString &kind, const QString &path);

    XServer m_server;
    // A second display with a window manager, for the focus.
    XServer m_desktop;
    QProcess m_windowManager;
    OtherUser m_other;
    QTemporaryDir m_tools;
    QString m_program;
    QString m_holder;
    QString m_otherRuntime;
    QString m_why;
};

void TestTwoCopies::initTestCase()
{
    QVERIFY2(m_server.start(), "Xvfb did not start");
    QVERIFY2(m_desktop.start(), "Xvfb did not start");
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_desktop.display());
        m_windowManager.setProcessEnvironment(environment);
        m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_windowManager.start("openbox", {});
        QVERIFY(m_windowManager.waitForStarted());
        // It is up once it names itself on the root window.
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        while (!output.contains("window id") && clock.elapsed() < 20000) {
            QThread::msleep(200);
            run({"env", "DISPLAY=" + m_desktop.display(), "xprop", "-root",
                 "_NET_SUPPORTING_WM_CHECK"},
                &output);
        }
        QVERIFY2(output.contains("window id"), "openbox did not start");
    }
    // Copies of the program and of this test that the other user can reach
    // wherever the build tree is.
    QVERIFY(m_tools.isValid());
    QVERIFY(setMode(m_tools.path(), 0755));
    m_program = QDir(m_tools.path()).filePath("zufra");
    m_holder = QDir(m_tools.path()).filePath("holder");
    QVERIFY(QFile::copy(QStringLiteral(ZUFRA_PROGRAM), m_program));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), m_holder));
    // The other user's own runtime folder, made as that user: also the proof
    // that the test may act as that user.
    if (m_other.make()) {
        m_otherRuntime = otherRuntime();
        m_other.made = !m_otherRuntime.isEmpty();
        m_other.why = "the test cannot act as a second user (needs root or sudo -n)";
    }
}

void TestTwoCopies::cleanupTestCase()
{
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
    }
    if (!m_otherRuntime.isEmpty())
        run(m_other.command(m_server, m_otherRuntime) + QStringList{"rm", "-rf", m_otherRuntime});
}

QString TestTwoCopies::otherRuntime()
{
    QByteArray output;
    if (!run(m_other.command(m_server, "/tmp") + QStringList{"mktemp", "-d"}, &output))
        return {};
    return QString::fromLocal8Bit(output.trimmed());
}

bool TestTwoCopies::hold(QProcess &holder, const QString &kind, const QString &path)
{
    const QStringList command =
        m_other.command(m_server, m_otherRuntime) + QStringList{m_holder, "--hold", kind, path};
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(command.first(), command.mid(1));
    if (!holder.waitForStarted())
        return false;
    QByteArray said;
    while (!said.contains("held\n") && holder.waitForReadyRead(10000))
        said += holder.readAllStandardOutput();
    return said.contains("held\n");
}

bool TestTwoCopies::makeView(View view, const QString &base, QString &first, QString &second,
                             std::vector<std::unique_ptr<Mount>> &mounts)
{
    const QDir dir(base);
    first = dir.filePath(folderName(view));
    second = first;
    if (!dir.mkpath(folderName(view)))
        return false;
    const auto mount = [&](const QStringList &command, const QString &where) {
        mounts.push_back(std::make_unique<Mount>());
        if (mounts.back()->mount(command, where))
            return true;
        m_why = command.first() + " could not mount here (needs root or sudo -n)";
        return false;
    };
    switch (view) {
    case View::Same:
        return true;
    case View::BindMount:
        second = dir.filePath("bound");
        return dir.mkpath("bound") && mount({"mount", "--bind", first, second}, second);
    case View::Bindfs:
        if (QStandardPaths::findExecutable("bindfs").isEmpty()) {
            m_why = "bindfs is not installed";
            return false;
        }
        second = dir.filePath("view");
        return dir.mkpath("view") && mount({"bindfs", first, second}, second);
    case View::OverlayUpper:
    case View::OverlayLower: {
        // The player plays in the merged folder and in the upper or the
        // lower one.
        for (const char *name : {"other", "work", "merged"})
            if (!dir.mkpath(name))
                return false;
        const bool upper = view == View::OverlayUpper;
        second = dir.filePath("merged");
        return mount({"mount", "-t", "overlay", "overlay", "-o",
                      "lowerdir=" + (upper ? dir.filePath("other") : first) +
                          ",upperdir=" + (upper ? first : dir.filePath("other")) +
                          ",workdir=" + dir.filePath("work"),
                      second},
                     second);
    }
    }
    return false;
}

void TestTwoCopies::anotherUsersCopyLeavesTheFilesAlone_data()
{
    QTest::addColumn<Order>("order");
    QTest::newRow("the first copy closes first") << Order::FirstCopyFirst;
    QTest::newRow("the second copy closes first") << Order::SecondCopyFirst;
    QTest::newRow("both close at once") << Order::AtOnce;
}

void TestTwoCopies::anotherUsersCopyLeavesTheFilesAlone()
{
    QFETCH(Order, order);
    if (!m_other.made)
        QSKIP(qPrintable(m_other.why));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A folder that others may enter and read, as a home folder often is.
    QVERIFY(setMode(folder.path(), 0755));
    const QDir dir(folder.path());
    QVERIFY(writeFile(dir.filePath("pozicia.txt"), shortGameRecord()));

    RealProgram first(m_server);
    QVERIFY(first.start(folder.path()));
    QVERIFY2(first.waitForWindow(), first.process.readAll().constData());
    QVERIFY2(first.playLearnedGame(true), "the first copy's game was not won");
    const quint64 firstWindow = first.waitForOneWindow();
    QVERIFY(firstWindow != 0);

    RealProgram second(m_server);
    second.wrapper = m_other.command(m_server, m_otherRuntime);
    second.program = m_program;
    QVERIFY(second.start(folder.path()));
    QElapsedTimer clock;
    clock.start();
    QList<quint64> boxes;
    while (boxes.isEmpty() && clock.elapsed() < 30000) {
        QThread::msleep(200);
        boxes = windowsNamed(m_server, QStringLiteral("Зуфра"));
    }
    QVERIFY2(boxes.size() == 1, second.process.readAll().constData());
    const quint64 box = boxes.first();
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
}

void TestTwoCopies::secondStartRaisesTheFirst_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<bool>("minimized");
    QTest::newRow("under another game") << View::Same << false;
    QTest::newRow("minimized") << View::Same << true;
    QTest::newRow("through a bind mount") << View::BindMount << false;
}

// Under openbox: the running copy's window becomes the active one, the
// second start ends with 0 and has shown nothing.
void TestTwoCopies::secondStartRaisesTheFirst()
{
    QFETCH(View, view);
    QFETCH(bool, minimized);
    if (m_windowManager.state() != QProcess::Running)
        QSKIP("openbox is not installed");
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QString folder;
    QString through;
    std::vector<std::unique_ptr<Mount>> mounts;
    if (!makeView(view, base.path(), folder, through, mounts))
        QSKIP(qPrintable(m_why));
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());

    RealProgram first(m_desktop);
    QVERIFY(first.start(folder));
    const quint64 window = first.waitForOneWindow();
    QVERIFY2(window != 0, first.process.readAll().constData());
    // Another game, in another folder, is what the player used last.
    RealProgram other(m_desktop);
    QVERIFY(other.start(elsewhere.path()));
    const quint64 otherWindow = other.waitForOneWindow();
    QVERIFY(otherWindow != 0);
    QVERIFY(xdotool(m_desktop, {"windowactivate", "--sync", QString::number(otherWindow)}));
    if (minimized)
        QVERIFY(xdotool(m_desktop, {"windowminimize", "--sync", QString::number(window)}));
    QCOMPARE(activeWindow(m_desktop), otherWindow);

    RealProgram second(m_desktop);
    QVERIFY(second.start(through));
    QVERIFY(second.waitForEnd(20000));
    QCOMPARE(second.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process.exitCode(), 0);
    QElapsedTimer clock;
    clock.start();
    while (activeWindow(m_desktop) != window && clock.elapsed() < 10000)
        QThread::msleep(200);
    QCOMPARE(activeWindow(m_desktop), window);
    QCOMPARE(windowsNamed(m_desktop, QStringLiteral("Зуфра")), QList<quint64>());
    QCOMPARE(first.windows(), QList<quint64>{window});
    QCOMPARE(first.process.state(), QProcess::Running);
    QVERIFY(other.signal(SIGTERM));
    QVERIFY(first.signal(SIGTERM));
    QVERIFY(other.waitForEnd());
    QVERIFY(first.waitForEnd());
}

void TestTwoCopies::attacksOfAnotherUser_data()
{
    QTest::addColumn<Attack>("attack");
    QTest::newRow("binds the folder's old abstract socket name") << Attack::OldAbstractName;
    QTest::newRow("locks the folder with flock") << Attack::FolderFlock;
    QTest::newRow("read-locks the player's file") << Attack::ReadLock;
    QTest::newRow("write-locks a file of its own in a sticky folder")
        << Attack::OwnFileInStickyFolder;
}

// What another user takes first never keeps the player out: the player's
// copy starts with no box, and the player's second start still finds it.
void TestTwoCopies::attacksOfAnotherUser()
{
    QFETCH(Attack, attack);
    if (!m_other.made)
        QSKIP(qPrintable(m_other.why));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir dir(folder.path());
    QVERIFY(setMode(folder.path(), attack == Attack::OwnFileInStickyFolder ? 01777 : 0755));
    QVERIFY(writeFile(dir.filePath("pozicia.txt"), shortGameRecord()));
    QProcess holder;
    // TERM at the end, which sudo passes on to the holder; a KILL it cannot.
    struct Ender {
        QProcess &process;
        ~Ender()
        {
            process.terminate();
            if (!process.waitForFinished(10000))
                process.kill();
        }
    } ender{holder};
    switch (attack) {
    case Attack::OldAbstractName:
        QVERIFY(hold(holder, "abstract", folder.path()));
        break;
    case Attack::FolderFlock:
        QVERIFY(hold(holder, "flock", folder.path()));
        break;
    case Attack::ReadLock:
        QVERIFY(hold(holder, "readlock", dir.filePath("pozicia.txt")));
        break;
    case Attack::OwnFileInStickyFolder:
        QVERIFY(hold(holder, "writelock", dir.filePath("pdsk.txt")));
        break;
    }

    RealProgram first(m_server);
    QVERIFY(first.start(folder.path()));
    QVERIFY2(first.waitForWindow(), first.process.readAll().constData());
    // A box would come with the first frame, before the program is idle.
    QVERIFY(first.waitUntilIdle());
    QCOMPARE(first.windows().size(), 1);
    QCOMPARE(first.windowTitle(first.windows().first()), QStringLiteral(" Зуфра"));

    RealProgram second(m_server);
    QVERIFY(second.start(folder.path()));
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(first.process.state(), QProcess::Running);
    QVERIFY(first.signal(SIGTERM));
    QVERIFY(first.waitForEnd());
}

void TestTwoCopies::viewsOfOneFolder_data()
{
    QTest::addColumn<View>("view");
    QTest::addColumn<bool>("otherUser");
    QTest::addColumn<int>("secondExit");   // -1: runs on
    QTest::addColumn<bool>("toldOfViews"); // the start says that it cannot know
    QTest::newRow("a bind mount, the player again") << View::BindMount << false << 0 << false;
    QTest::newRow("a bind mount, another user") << View::BindMount << true << 1 << false;
    QTest::newRow("a bindfs view") << View::Bindfs << false << -1 << true;
    QTest::newRow("an overlay's upper folder beside its merged one")
        << View::OverlayUpper << false << -1 << true;
    QTest::newRow("an overlay's lower folder beside its merged one")
        << View::OverlayLower << false << -1 << true;
}

// The first copy plays in the folder itself, the second through the view:
// one that has the same device and inode finds the first; a FUSE or overlay
// view cannot, and both copies say so at start.
void TestTwoCopies::viewsOfOneFolder()
{
    QFETCH(View, view);
    QFETCH(bool, otherUser);
    QFETCH(int, secondExit);
    QFETCH(bool, toldOfViews);
    if (otherUser && !m_other.made)
        QSKIP(qPrintable(m_other.why));
    QTemporaryDir base;
    QVERIFY(base.isValid());
    QVERIFY(setMode(base.path(), 0755));
    const QDir dir(QDir(base.path()).filePath(folderName(view)));
    QVERIFY(dir.mkpath("."));
    QVERIFY(writeFile(dir.filePath("pozicia.txt"), shortGameRecord()));
    QString folder;
    QString through;
    std::vector<std::unique_ptr<Mount>> mounts;
    if (!makeView(view, base.path(), folder, through, mounts))
        QSKIP(qPrintable(m_why));

    const auto started = [&](RealProgram &copy, const QString &where) {
        if (!copy.start(where))
            return false;
        // The main window, and a box where the start has something to say.
        const int expected = toldOfViews ? 2 : 1;
        QElapsedTimer clock;
        clock.start();
        while (copy.windows().size() < expected && clock.elapsed() < 30000)
            QThread::msleep(200);
        return copy.waitUntilIdle() && copy.windows().size() == expected;
    };
    RealProgram first(m_server);
    QVERIFY2(started(first, folder), first.process.readAll().constData());

    RealProgram second(m_server);
    if (otherUser) {
        second.wrapper = m_other.command(m_server, m_otherRuntime);
        second.program = m_program;
    }
    if (secondExit >= 0) {
        QVERIFY(second.start(through));
        if (secondExit == 1) {
            QElapsedTimer clock;
            clock.start();
            while (windowsNamed(m_server, QStringLiteral("Зуфра")).isEmpty() &&
                   clock.elapsed() < 30000)
                QThread::msleep(200);
            const QList<quint64> boxes = windowsNamed(m_server, QStringLiteral("Зуфра"));
            QCOMPARE(boxes.size(), 1);
            QVERIFY(second.requestClose(boxes.first()));
        }
        QVERIFY(second.waitForEnd());
        QCOMPARE(second.process.exitCode(), secondExit);
    } else {
        QVERIFY2(started(second, through), second.process.readAll().constData());
        QVERIFY(second.signal(SIGTERM));
        QVERIFY(second.waitForEnd());
    }
    QCOMPARE(first.process.state(), QProcess::Running);
    QVERIFY(first.signal(SIGTERM));
    QVERIFY(first.waitForEnd());
}

// As an ordinary user: root reads any folder, so a test run as root runs the
// program as the user nobody, with a runtime folder of nobody's.
void TestTwoCopies::unreadableFolderKeepsOneCopy()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QDir dir(folder.path());
    QVERIFY(writeFile(dir.filePath("pozicia.txt"), shortGameRecord()));
    QStringList wrapper;
    // nobody's own state folder, as every user has one (root's is not nobody's).
    QTemporaryDir state;
    if (::geteuid() == 0) {
        for (const QString &path :
             {folder.path(), dir.filePath("pozicia.txt"), runtime.path(), state.path()})
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        wrapper = QStringList{"setpriv",
                              "--reuid=65534",
                              "--regid=65534",
                              "--clear-groups",
                              "env",
                              "XDG_RUNTIME_DIR=" + runtime.path(),
                              "XDG_STATE_HOME=" + state.path()};
    }
    QVERIFY(setMode(runtime.path(), 0700));
    QVERIFY(setMode(folder.path(), 0333));

    // The first copy runs, and says once that the folder is not safe.
    RealProgram first(m_server);
    first.wrapper = wrapper;
    first.program = m_program;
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

    // The second start of the same user finds it, and leaves the files alone.
    RealProgram second(m_server);
    second.wrapper = wrapper;
    second.program = m_program;
    QVERIFY(second.start(folder.path()));
    QVERIFY(second.waitForEnd());
    QCOMPARE(second.process.exitCode(), 0);
    QCOMPARE(first.windows(), QList<quint64>{windows.last()});

    // The first saves at its end as well as the folder allows.
    QVERIFY(first.signal(SIGTERM));
    QVERIFY(first.waitForEnd());
    QVERIFY(setMode(folder.path(), 0700));
    QCOMPARE(readFile(dir.filePath("pdsk.txt")), losingTableAfter({}));
    QCOMPARE(readFile(dir.filePath("othcet.txt")), gameReportAfter({}));
    QCOMPARE(readFile(dir.filePath("pozicia.txt")), shortGameRecord());
}

void TestTwoCopies::killedCopyLeavesTheFolderFree_data()
{
    QTest::addColumn<bool>("whileWaited");
    QTest::newRow("killed before the next start") << false;
    QTest::newRow("stopped, and killed while the next start waits") << true;
}

// A copy killed leaves its socket behind in the runtime folder: the next
// start takes the folder, also one that was waiting for the stopped copy's
// answer, and a start after it finds that one.
void TestTwoCopies::killedCopyLeavesTheFolderFree()
{
    QFETCH(bool, whileWaited);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    RealProgram killed(m_server);
    QVERIFY(killed.start(folder.path()));
    QVERIFY2(killed.waitForWindow(), killed.process.readAll().constData());
    RealProgram next(m_server);
    if (whileWaited) {
        QVERIFY(killed.signal(SIGSTOP));
        QVERIFY(next.start(folder.path()));
        // The claim is that it waits for the stopped copy's answer rather
        // than give up: still running after this time.
        QVERIFY(!next.process.waitForFinished(2000));
    }
    QVERIFY(killed.signal(SIGKILL));
    QVERIFY(killed.waitForEnd());

    if (!whileWaited)
        QVERIFY(next.start(folder.path()));
    QVERIFY2(next.waitForWindow(), next.process.readAll().constData());
    QCOMPARE(next.windows().size(), 1);
    RealProgram again(m_server);
    QVERIFY(again.start(folder.path()));
    QVERIFY(again.waitForEnd());
    QCOMPARE(again.process.exitCode(), 0);
    QCOMPARE(next.process.state(), QProcess::Running);
    QVERIFY(next.signal(SIGTERM));
    QVERIFY(next.waitForEnd());
}

namespace {

// The other user's side of an attack: takes what kind names and holds it
// until killed.
int holdForAttack(const char *kind, const char *path)
{
    int fd = -1;
    bool held = false;
    if (std::strcmp(kind, "abstract") == 0) {
        // The name that the lock once bound, after the folder's device and inode.
        struct stat folder = {};
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (::stat(path, &folder) == 0) {
            const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                             "zufra-folder-%llx-%llx",
                                             static_cast<unsigned long long>(folder.st_dev),
                                             static_cast<unsigned long long>(folder.st_ino));
            held = ::bind(fd, reinterpret_cast<const sockaddr *>(&address),
                          socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length)) == 0;
        }
    } else if (std::strcmp(kind, "flock") == 0) {
        fd = ::open(path, O_RDONLY | O_DIRECTORY);
        held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    } else {
        // A file the player may write too, whatever the holder's umask: the
        // player's start has nothing else to say of it than of the lock.
        const bool write = std::strcmp(kind, "writelock") == 0;
        fd = write ? ::open(path, O_RDWR | O_CREAT, 0666) : ::open(path, O_RDONLY);
        if (write && fd >= 0)
            ::fchmod(fd, 0666);
        struct flock lock = {};
        lock.l_type = write ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
    if (!held) {
        std::perror(kind);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    ::pause();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--hold") == 0)
        return holdForAttack(argv[2], argv[3]);
    QCoreApplication application(argc, argv);
    TestTwoCopies test;
    return robust::runWithXTools(test, argc, argv);
}

#include "tst_twocopies.moc"
