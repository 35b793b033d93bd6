/*
 * Talks to another program's window through client messages, each call on an X connection of its
 * own that it closes before it returns. The close request is sent and not followed up, so a caller
 * that needs its effect has to wait for it separately. The wait listens on the root window first,
 * then sends two pings in turn, the second only after the first was answered.
 */
#include "x11close.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>

namespace {

// One ping and its answer, which the program sends to the root window.
bool ping(Display *connection, Window window, long token,
          std::chrono::steady_clock::time_point deadline)
{
    const Window root = DefaultRootWindow(connection);
    const Atom protocols = XInternAtom(connection, "WM_PROTOCOLS", False);
    const Atom pingAtom = XInternAtom(connection, "_NET_WM_PING", False);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(pingAtom);
    event.xclient.data.l[1] = token; // in place of a time: the answer carries it back
    event.xclient.data.l[2] = static_cast<long>(window);
    if (XSendEvent(connection, window, False, NoEventMask, &event) == 0)
        return false;
    XFlush(connection);
    for (;;) {
        // Empties Xlib's own queue before poll(): an event already read from the socket no longer
        // makes it readable, so poll() could sleep past an answer that is here. Other events of
        // the root window are dropped on the way.
        while (XPending(connection) > 0) {
            XEvent answer;
            XNextEvent(connection, &answer);
            if (answer.type == ClientMessage && answer.xclient.window == root &&
                answer.xclient.message_type == protocols &&
                answer.xclient.data.l[0] == static_cast<long>(pingAtom) &&
                answer.xclient.data.l[1] == token)
                return true;
        }
        // The cast cuts fractions: with 0.9 ms left the count is 0 and the wait ends. Poll() thus
        // gets at least 1, never a negative timeout, which would wait without end.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wait{ConnectionNumber(connection), POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) < 0)
            return false;
    }
}

} // namespace

bool sendCloseRequest(const char *display, unsigned long window)
{
    Display *connection = XOpenDisplay(display);
    if (connection == nullptr)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(connection, window, False, NoEventMask, &event);
    XSync(connection, False);
    XCloseDisplay(connection);
    // Nonzero means that the message went out, not that the window closed.
    return sent != 0;
}

bool waitUntilHandled(const char *display, unsigned long window, int milliseconds)
{
    Display *connection = XOpenDisplay(display);
    if (connection == nullptr)
        return false;
    // The answers go to the root window, to whoever listens for its own changes.
    XSelectInput(connection, DefaultRootWindow(connection), StructureNotifyMask);
    // One deadline for both pings: of 5000 ms, a first answer after 3000 leaves 2000 for the
    // second.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    const bool handled =
        ping(connection, window, 1, deadline) && ping(connection, window, 2, deadline);
    XCloseDisplay(connection);
    return handled;
}
