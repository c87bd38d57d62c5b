// mutter's own remote-desktop session (org.gnome.Mutter.RemoteDesktop), with a screen-cast
// session tied to it: mutter places absolute pointer motion only within a stream, one per
// monitor here. mutter asks no one before it starts such a session, and ends it, releasing what
// it held pressed, when the helper's connection goes.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/events.h"

namespace platform::gnome {

// A monitor's stream: its place in the layout in logical pixels, and how many of the stream's
// pixels make one of them.
struct Stream {
    std::string path;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double scale = 1;
    bool primary = false;
    uint32_t node = 0;  // the stream's PipeWire node, by which the portal names it
};

// Which interface the session is of: mutter's own, or the desktop portal's.
enum class Road { mutter, portal };

struct RemoteDesktop {
    GDBusConnection* bus = nullptr;
    Road road = Road::mutter;
    std::string session;  // mutter's remote-desktop session's object
    std::string screenCast;
    std::string portalSession;   // the portal's session object
    uint32_t portalVersion = 0;  // of the portal's remote-desktop interface
    std::vector<Stream> streams;
    bool running = true;  // a session was started; the portal's starts when the user lets it
    bool lost = false;    // the session was closed, or its service stopped answering
};

// Whether mutter's remote-desktop service is on the session bus.
bool offersRemoteDesktop();

// A started session with a stream for every monitor; null when mutter refused one.
RemoteDesktop* startRemoteDesktop();

// The stream coordinates of a point of the layout, in the stream of the monitor that holds it
// (the nearest monitor's when none does); an index past the streams when there are none.
struct StreamPoint {
    std::size_t stream = 0;
    double x = 0;
    double y = 0;
};
StreamPoint streamPoint(const std::vector<Stream>& streams, Point at);

void notifyMotion(RemoteDesktop& desktop, Point at);
// `code`: the evdev button, BTN_LEFT, BTN_RIGHT or BTN_MIDDLE.
void notifyButton(RemoteDesktop& desktop, uint32_t code, bool down);
// Wheel clicks on one axis, mutter's way: vertical positive down, horizontal positive right.
void notifyWheel(RemoteDesktop& desktop, bool horizontal, int32_t steps);
// mutter finds the key for the keysym in the current layout, with the level's modifiers.
void notifyKeysym(RemoteDesktop& desktop, uint32_t keysym, bool down);

// Waits until mutter has handled every notification sent before; marks the session lost when it
// does not answer.
void settle(RemoteDesktop& desktop);

// Stops the session: mutter releases the keys and buttons it holds for it.
void stopRemoteDesktop(RemoteDesktop& desktop);

}  // namespace platform::gnome
