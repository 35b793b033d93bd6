#include "ui/app/programend.h"

#include "ui/mainwindow/knowledgekeeper.h"
#include "ui/widgets/dialogs.h"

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
#include <cstdio>
#include <cstdlib>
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

ProgramEnd *g_end = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Qt's words just before it ends the process for a lost display, in Qt 6.4
// and 6.8 alike: Qt gives no signal, event or return from exec() for it, so
// its warning is the only moment left to save in. On X11 the loss can show in
// Xlib first, whose handler is ours as well (below).
bool tellsOfLostDisplay(const QString &text)
{
    return text.startsWith(QLatin1String("The Wayland connection")) ||
           text.startsWith(QLatin1String("The X11 connection broke"));
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (g_end != nullptr && tellsOfLostDisplay(text))
        g_end->displayLost();
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, text);
}

// Xlib's handler for a lost display connection is one for the whole process.
// Qt's, which tells of the loss by its warning, gives way to GDK's when
// GNOME's platform theme brings GDK in, and GDK's ends the process at once,
// without a word. Ours saves first, then hands on to the one it replaced,
// which ends the process. libX11 is in the process only on X11.
using XlibIoErrorHandler = int (*)(void *);
XlibIoErrorHandler g_previousXlibHandler = nullptr;

extern "C" int onXlibConnectionLost(void *display)
{
    if (g_end != nullptr)
        g_end->displayLost();
    return g_previousXlibHandler != nullptr ? g_previousXlibHandler(display) : 0;
}

void handleLostXlibConnection()
{
    void *x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr)
        return;
    using Setter = XlibIoErrorHandler (*)(XlibIoErrorHandler);
    if (auto set = reinterpret_cast<Setter>(::dlsym(x11, "XSetIOErrorHandler")))
        g_previousXlibHandler = set(onXlibConnectionLost);
    ::dlclose(x11);
}

// libICE's handler for a broken connection to the session manager, which
// Qt leaves as it is, calls exit(): the manager gone, the game would end from
// under its windows with nothing saved. Ours asks for the end instead, and
// libICE then reports the error to Qt, which closes the connection. libICE is
// in the process only when Qt's X11 support loaded it.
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

void ProgramEnd::prepareApplication()
{
    // Qt's own event loop rather than GLib's. Where the desktop is GNOME (or
    // another GTK desktop), Qt loads its GTK3 platform theme, and GDK opens a
    // display connection of its own, which only GLib's loop reads. When the
    // display goes, GDK ends the process at the first read of it, before Qt
    // says a word, and nothing would be saved. Unread, GDK's connection never
    // ends anything; the theme keeps the fonts and colours it read at start,
    // and the boxes still follow the desktop.
    qputenv("QT_NO_GLIB", "1");
}

ProgramEnd::ProgramEnd(KnowledgeKeeper &keeper, QtDialogs &dialogs, QWidget &mainWindow,
                       QObject *parent)
    : QObject(parent), m_keeper(keeper), m_dialogs(dialogs), m_mainWindow(mainWindow)
{
    g_end = this;
    g_previousHandler = qInstallMessageHandler(onMessage);

    // The session manager's quit comes as a quit event while the main window
    // is still open; every other quit follows its close.
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &ProgramEnd::saveForSession);
    connect(qGuiApp, &QGuiApplication::saveStateRequest, this, &ProgramEnd::saveForSession);
    handleLostSessionManager();
    handleLostXlibConnection();

    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the program runs as it would without
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ProgramEnd::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

ProgramEnd::~ProgramEnd()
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

void ProgramEnd::request()
{
    if (m_requested)
        return;
    m_requested = true;
    // A second signal, of any of the three, ends the program at once.
    defaultSignals();
    // Each box returns from its own loop as if cancelled, so that the code
    // after it takes its most careful way; a box asked for later never shows.
    m_dialogs.closeForTheEnd();
    // Every loop that runs now returns, a box's as well as a session
    // manager's wait; the main one, when it has not started yet, is never
    // started (main asks requested() first).
    QCoreApplication::exit(0);
}

void ProgramEnd::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1 || m_signal != 0)
        return;
    m_signal = byte;
    request();
}

bool ProgramEnd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit && m_mainWindow.isVisible() &&
        !m_requested) {
        // Not a close: nothing may ask or show a box now.
        request();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ProgramEnd::sessionManagerLost()
{
    request();
}

void ProgramEnd::saveForSession(QSessionManager &manager)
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

void ProgramEnd::saveForTheEnd()
{
    if (m_saved)
        return;
    m_saved = true;
    // Only lists that were read are written, as at a close: an end that comes
    // before the window loaded anything saves nothing.
    m_keeper.saveQuietly();
}

int ProgramEnd::finish(int exitCode)
{
    if (m_requested)
        saveForTheEnd();
    if (m_signal != 0) {
        std::signal(m_signal, SIG_DFL);
        std::raise(m_signal);
        exitCode = 128 + m_signal;
    }
    // All is saved. On Wayland the process ends here rather than in Qt's
    // teardown: QWaylandDisplay's destructor can wait for ever for its event
    // thread, which waits in wl_display_read_events (seen with Qt 6.4 and
    // 6.8, in 2 of 15 closes on two busy cores), and a game whose window is
    // gone would linger.
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
    return exitCode;
}

void ProgramEnd::displayLost()
{
    if (QThread::currentThread() == thread()) {
        saveForTheEnd();
        return;
    }
    // The main thread may be stuck in the lost connection too: it is waited
    // for only so long, and Qt then ends the process all the same.
    static QSemaphore saved;
    QMetaObject::invokeMethod(
        this,
        [this] {
            saveForTheEnd();
            saved.release();
        },
        Qt::QueuedConnection);
    saved.tryAcquire(1, 10000);
}
