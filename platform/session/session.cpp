#include "platform/session/session.h"

#include "platform/wayland/connection_wayland.h"

namespace platform::session {

bool onWayland() {
    static const bool wayland = wayland::offersVirtualDevices();
    return wayland;
}

bool inWaylandSession() { return wayland::connection() != nullptr; }

}  // namespace platform::session
