// The desktop portal's remote desktop (org.freedesktop.portal.RemoteDesktop), with a screen cast
// of the monitors tied to it for absolute pointer motion: the road where mutter's own interface
// is not on the helper's bus or refuses a session (a sandbox that shows only the portal, another
// desktop whose portal backend offers remote desktops). The portal's backend asks the user once
// per session it starts; from the interface's version 2 on, a restore token lets the next
// session start without asking.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gnome/remote_desktop_gnome.h"

namespace platform::gnome {

// The object the portal makes for a request of `sender` (a unique bus name) with `token`: the
// name without its colon, its dots as underscores. The caller listens there before it asks.
std::string portalRequestPath(std::string sender, const std::string& token);

// The version of the portal's remote-desktop interface, 0 when the portal offers none.
uint32_t portalRemoteDesktopVersion();

// A remote desktop on the portal's road, its session not started yet.
RemoteDesktop* portalRemoteDesktop(uint32_t version);

// Starts the session: with the kept token when the interface keeps any, and without one only
// when `mayAsk`, since the portal then asks the user. A session the user refused, or that a kept
// token did not start, drops the token; a session started keeps the token the portal gave for
// the next. Whether a session runs now.
bool startPortalSession(RemoteDesktop& desktop, bool mayAsk);

void portalMotion(RemoteDesktop& desktop, Point at);
void portalButton(RemoteDesktop& desktop, uint32_t code, bool down);
void portalWheel(RemoteDesktop& desktop, bool horizontal, int32_t steps);
void portalKeysym(RemoteDesktop& desktop, uint32_t keysym, bool down);
void portalSettle(RemoteDesktop& desktop);
void portalStop(RemoteDesktop& desktop);

}  // namespace platform::gnome
