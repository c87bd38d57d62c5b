// Events on GNOME: what the server is asked to post, sent as notifications of the remote-desktop
// session, and text outside the layout committed through IBus.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/display/display_server.h"
#include "platform/events.h"
#include "platform/gnome/remote_desktop_gnome.h"
#include "platform/posix/sleep_posix.h"

namespace platform::gnome {

struct Source : platform::EventSource {
    RemoteDesktop* desktop = nullptr;
    std::optional<Point> placed;        // where the pointer was sent last
    std::vector<uint32_t> heldKeysyms;  // in pressing order
    std::vector<uint32_t> heldButtons;
    std::optional<posix::MonotonicClock::time_point> postStarted;
    char16_t pendingHigh = 0;  // a high surrogate that ended the last text
    bool textLost = false;     // a text since the last look could not be delivered
};

// The source of the remote desktop chosen at start-up, made once; null when there was none.
Source* openSource(RemoteDesktop* desktop);
Source* openedSource();

void postMotion(platform::EventSource& source, Point at, bool dragging);
void postButton(platform::EventSource& source, MouseButton button, bool down, Point at);
void postScroll(platform::EventSource& source, int32_t vertical, int32_t horizontal);
std::optional<display::PressedKeys> pressCombination(platform::EventSource& source, uint32_t keysym,
                                                     std::span<const display::Modifier> modifiers);
void releaseCombination(platform::EventSource& source, const display::PressedKeys& keys);
void typeText(platform::EventSource& source, std::u16string_view units);

std::optional<posix::MonotonicClock::time_point> takePostStarted();
// Whether every text since the last call went out whole; each call starts afresh.
bool deliverPosted();

}  // namespace platform::gnome
