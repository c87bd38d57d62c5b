// The displays and the pointer on Linux, from the session's backend.
#include "platform/screens.h"
#include "platform/session/session.h"
#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/screens_wayland.h"
#include "platform/x11/windows/screens_x11.h"

namespace platform {

std::vector<Screen> screens() {
    if (!session::onWayland()) return x11::monitors();
    wayland::Connection* connection = wayland::connection();
    return connection ? wayland::outputScreens(*connection) : std::vector<Screen>{};
}

std::optional<Point> pointerLocation() {
    return session::onWayland() ? wayland::lastPlacedPointer() : x11::pointerOnRoot();
}

}  // namespace platform
