#include "platform/session/session.h"

#include "platform/trace.h"
#include "platform/wayland/connection_wayland.h"

namespace platform::session {

bool onWayland() {
    static const bool wayland = [] {
        const bool chosen = wayland::offersVirtualDevices();
        // Without a compositor there is nothing to choose, and nothing to say.
        if (tracing() && wayland::connection()) {
            trace(chosen ? "session wayland"
                         : "session x11: the compositor takes no virtual keyboard and pointer");
        }
        return chosen;
    }();
    return wayland;
}

bool inWaylandSession() { return wayland::connection() != nullptr; }

}  // namespace platform::session
