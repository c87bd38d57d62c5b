#include "platform/session/session.h"

#include "platform/trace.h"
#include "platform/wayland/connection_wayland.h"

namespace platform::session {

bool onWayland() {
    static const bool wayland = [] {
        const bool chosen = wayland::offersVirtualDevices();
        if (tracing()) trace(chosen ? "session wayland" : "session x11");
        return chosen;
    }();
    return wayland;
}

bool inWaylandSession() { return wayland::connection() != nullptr; }

}  // namespace platform::session
