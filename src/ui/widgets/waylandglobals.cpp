/*
 * Reads the compositor's list of globals once, in one blocking round trip on Qt's display
 * connection, and keeps it for the life of the program. The searches by interface name run over
 * that list, and a proxy once bound stays in its entry for later callers. Off Wayland the display
 * stays null and the list empty, and the functions give null, false or do nothing. That result is
 * kept too, so the first call must come after QGuiApplication exists.
 */
#include "ui/widgets/waylandglobals.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
    wl_proxy *bound = nullptr;
};

struct Registry {
    wl_display *display = nullptr;
    wl_event_queue *queue = nullptr;
    wl_registry *registry = nullptr;
    std::vector<Global> globals;
};

Registry &registry()
{
    static Registry found = [] {
        Registry r;
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (QGuiApplication::platformName() != QLatin1String("wayland") || native == nullptr)
            return r;
        r.display = static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display"));
        if (r.display == nullptr)
            return r;
        r.queue = wl_display_create_queue(r.display);
        auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(r.display));
        // A new proxy takes the queue of the one that creates it. The wrapper carries the private
        // queue, so Qt's own display proxy stays where it is and no registry event can reach
        // another queue first.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), r.queue);
        r.registry = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener listener = {
            [](void *data, wl_registry *, std::uint32_t name, const char *interface,
               std::uint32_t version) {
                static_cast<Registry *>(data)->globals.push_back({name, interface, version});
            },
            [](void *, wl_registry *, std::uint32_t) {}};
        wl_registry_add_listener(r.registry, &listener, &r);
        // Waits for the compositor's answer, so the globals it announces are in the list before
        // the first search.
        wl_display_roundtrip_queue(r.display, r.queue);
        return r;
    }();
    return found;
}

} // namespace

namespace waylandglobals {

wl_proxy *bind(const wl_interface &interface, std::uint32_t version)
{
    Registry &r = registry();
    for (Global &global : r.globals) {
        // A newer global serves an older request: version 3 meets a request for 2, but not one for
        // 4.
        if (global.interface != interface.name || global.version < version)
            continue;
        if (global.bound == nullptr)
            global.bound = static_cast<wl_proxy *>(
                wl_registry_bind(r.registry, global.name, &interface, version));
        return global.bound;
    }
    return nullptr;
}

bool offered(const char *interface)
{
    const std::vector<Global> &globals = registry().globals;
    return std::any_of(globals.begin(), globals.end(),
                       [interface](const Global &global) { return global.interface == interface; });
}

wl_proxy *surfaceOf(QWindow *window)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (window == nullptr || native == nullptr || registry().display == nullptr)
        return nullptr;
    return static_cast<wl_proxy *>(native->nativeResourceForWindow("surface", window));
}

void flush()
{
    Registry &r = registry();
    if (r.display == nullptr)
        return;
    // Takes only events already read, without waiting; nothing else here empties this queue after
    // the first round trip.
    wl_display_dispatch_queue_pending(r.display, r.queue);
    wl_display_flush(r.display);
}

} // namespace waylandglobals
