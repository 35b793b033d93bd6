#pragma once

#include <cstdint>

struct wl_interface;
struct wl_proxy;
class QWindow;

// Wayland interfaces of the compositor that Qt does not speak for the
// program, asked for on an event queue of their own, so that nothing here
// dispatches Qt's events.
namespace waylandglobals {

// The compositor's global of that interface at that version, bound once;
// null where the compositor has none at that version, or off Wayland.
wl_proxy *bind(const wl_interface &interface, std::uint32_t version);
// Whether the compositor has a global of that interface, at any version.
bool offered(const char *interface);
// The surface that Qt made for the window, or null.
wl_proxy *surfaceOf(QWindow *window);
// Sends the requests made, and drops what the compositor told of them.
void flush();

} // namespace waylandglobals
