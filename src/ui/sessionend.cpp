#include "ui/sessionend.h"

#include "ui/knowledgekeeper.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};

extern "C" void onSignal(int number)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    // A full pipe already holds a signal to act on.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionEnd::SessionEnd(KnowledgeKeeper &keeper, QObject *parent) : QObject(parent), m_keeper(keeper)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the program runs as it would without
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SessionEnd::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);

    // Only lists that were read are written, as at a close: a request that
    // comes before the window loaded anything saves nothing.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { m_keeper.saveQuietly(); });
}

SessionEnd::~SessionEnd()
{
    if (!m_notifier)
        return;
    for (const int number : kSignals)
        std::signal(number, SIG_DFL);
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
    m_keeper.saveQuietly();
    // Leaves every event loop, a dialog's too; the windows are not closed, so
    // nothing asks or saves again on the way out.
    QCoreApplication::exit(0);
}

int SessionEnd::finish(int exitCode)
{
    if (m_signal == 0)
        return exitCode;
    std::signal(m_signal, SIG_DFL);
    std::raise(m_signal);
    return 128 + m_signal;
}
