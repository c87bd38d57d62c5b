// Which backend serves this Linux session, chosen once at start-up and kept for the process:
// Wayland where WAYLAND_DISPLAY names a compositor offering the virtual keyboard and pointer,
// X11 otherwise.
#pragma once

namespace platform::session {

bool onWayland();

// WAYLAND_DISPLAY names a compositor that answers, whatever it offers.
bool inWaylandSession();

}  // namespace platform::session
