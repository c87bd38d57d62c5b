// The Wayland backend's one export: the display server that posts through the virtual keyboard
// and pointer of the wlroots compositor WAYLAND_DISPLAY names, and reads the workspace from its
// toplevel list and sway's window tree.
#pragma once

#include "platform/display/display_server.h"

namespace platform::wayland {

// A server where the compositor offers both virtual device managers; otherwise none, with the
// reason when a compositor answers there.
display::Opening openDisplayServer();

}  // namespace platform::wayland
