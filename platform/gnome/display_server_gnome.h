// The GNOME backend's one export: the display server that posts through mutter's own
// remote-desktop session or the desktop portal's, types what the keyboard layout lacks through the session's IBus, and
// reads the applications from the accessibility bus.
#pragma once

#include "platform/display/display_server.h"

namespace platform::gnome {

// A server where mutter's remote-desktop service is on the session bus and starts a session;
// otherwise none, with the reason when the service is there and refused one.
display::Opening openDisplayServer();

// A server on the desktop portal's remote desktop, where the portal offers one (whichever
// desktop's backend serves it); its session starts when the user grants it. None without.
display::Opening openPortalDisplayServer();

}  // namespace platform::gnome
