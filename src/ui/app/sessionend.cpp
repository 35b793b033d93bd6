#include "ui/app/sessionend.h"

#include "ui/mainwindow/knowledgekeeper.h"
#include "ui/widgets/programend.h"

#include <QApplication>
#include <QDir>
#include <QSemaphore>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};

void defaultSignals()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

extern "C" void onSignal(int number)
{
    const int savedErrno = errno;
    // Whatever the main thread is doing, also a save that hangs, the next
    // signal of the three ends the program.
    defaultSignals();
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

SessionEnd *g_end = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Qt's words just before it ends the process for a lost display: on X11 it
// calls exit(), on Wayland _exit() from its own thread for the display, which
// runs no exit handler at all.
bool tellsOfLostDisplay(const QString &text)
{
    return text.startsWith(QLatin1String("The Wayland connection")) ||
           text.startsWith(QLatin1String("The X11 connection broke"));
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_end != nullptr && tellsOfLostDisplay(text))
        g_end->saveBeforeQtEnds();
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, text);
}

// libICE's handler for a broken connection to the session manager, which
// Qt leaves as it is, calls exit(): the manager gone, the game would end from
// under its windows with nothing saved. Ours ends the game as the session's
// end does. libICE is in the process only when Qt's X11 support loaded it.
using IceIoErrorHandler = void (*)(void *);

extern "C" void onSessionManagerLost(void *)
{
    if (g_end != nullptr)
        g_end->sessionManagerLost();
}

void handleLostSessionManager()
{
    void *ice = ::dlopen("libICE.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (ice == nullptr)
        return;
    using Setter = IceIoErrorHandler (*)(IceIoErrorHandler);
    if (auto set = reinterpret_cast<Setter>(::dlsym(ice, "IceSetIOErrorHandler")))
        set(onSessionManagerLost);
    ::dlclose(ice);
}

} // namespace

SessionEnd::SessionEnd(KnowledgeKeeper &keeper, Dialogs &dialogs, QWidget &mainWindow,
                       QObject *parent)
    : QObject(parent), m_keeper(keeper), m_dialogs(dialogs), m_mainWindow(mainWindow)
{
    g_end = this;
    g_previousHandler = qInstallMessageHandler(onMessage);

    // The session manager's quit comes as a quit event while the main window
    // is still open; every other quit follows its close.
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::saveForSession);
    connect(qGuiApp, &QGuiApplication::saveStateRequest, this, &SessionEnd::saveForSession);
    handleLostSessionManager();

    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the program runs as it would without
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SessionEnd::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

SessionEnd::~SessionEnd()
{
    qInstallMessageHandler(g_previousHandler);
    g_end = nullptr;
    if (!m_notifier)
        return;
    defaultSignals();
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void SessionEnd::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1 || m_signal != 0)
        return;
    m_signal = byte;
    end();
}

void SessionEnd::end()
{
    // A second signal, of any of the three, ends the program at once.
    defaultSignals();
    ProgramEnd::request();
}

bool SessionEnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit && m_mainWindow.isVisible() &&
        !ProgramEnd::requested()) {
        // Not a close: nothing may ask or show a box now.
        end();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SessionEnd::sessionManagerLost()
{
    if (ProgramEnd::requested())
        return;
    // Saved here already, as an older libICE calls exit() when this returns.
    m_keeper.saveQuietly();
    end();
}

void SessionEnd::saveForSession(QSessionManager &manager)
{
    // Restarted with the session, the game comes back in its own folder,
    // where its knowledge lies, rather than in the session manager's.
    manager.setManagerProperty(QStringLiteral("CurrentDirectory"), QDir::currentPath());
    if (manager.sessionKey() == m_savedSessionKey)
        return;
    m_savedSessionKey = manager.sessionKey();
    if (m_keeper.saveQuietly())
        return;
    // With leave to tell of an error: "Да" lets the logout go on, "Нет" keeps
    // the game and cancels it. Without: the manager learns that the save
    // failed, and a logout goes on all the same.
    if (manager.allowsErrorInteraction() && m_keeper.closeWithoutSaving(m_dialogs)) {
        manager.release();
        return;
    }
    manager.cancel();
}

int SessionEnd::finish(int exitCode)
{
    if (!ProgramEnd::requested())
        return exitCode;
    // Only lists that were read are written, as at a close: an end that comes
    // before the window loaded anything saves nothing.
    m_keeper.saveQuietly();
    if (m_signal == 0)
        return exitCode;
    std::signal(m_signal, SIG_DFL);
    std::raise(m_signal);
    return 128 + m_signal;
}

void SessionEnd::saveBeforeQtEnds()
{
    if (QThread::currentThread() == thread()) {
        m_keeper.saveQuietly();
        return;
    }
    // The main thread may be stuck in the lost connection too: it is waited
    // for only so long, and Qt then ends the process all the same.
    static QSemaphore saved;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_keeper.saveQuietly();
            saved.release();
        },
        Qt::QueuedConnection);
    saved.tryAcquire(1, 10000);
}
