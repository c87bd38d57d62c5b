// Events on KDE Plasma: what the server is asked to post, sent through KWin's fake input (pointer
// in the compositor's logical pixels, keys as evdev codes of the seat's layout), and text outside
// the layout committed through IBus.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/display_server.h"
#include "platform/events.h"
#include "platform/kde/keymap_kde.h"
#include "platform/posix/sleep_posix.h"
#include "platform/wayland/connection_wayland.h"

namespace platform::kde {

struct Source : platform::EventSource {
    wayland::Connection* connection = nullptr;
    SeatKeymap* keymap = nullptr;
    std::optional<Point> placed;  // where the pointer was sent last
    // The keys down by keysym, with the stroke that pressed each, in pressing order.
    std::vector<std::pair<uint32_t, KeyStroke>> heldKeys;
    std::vector<uint32_t> heldButtons;
    std::optional<posix::MonotonicClock::time_point> postStarted;
    char16_t pendingHigh = 0;  // a high surrogate that ended the last text
    bool textLost = false;     // a text since the last look could not be delivered
    bool stalled = false;      // KWin did not answer a round trip in time
};

// The source made at start-up, or null when KWin lists no fake input to the helper.
Source* openedSource();

void postMotion(platform::EventSource& source, Point at, bool dragging);
void postButton(platform::EventSource& source, MouseButton button, bool down, Point at);
void postScroll(platform::EventSource& source, int32_t vertical, int32_t horizontal);
std::optional<display::PressedKeys> pressCombination(platform::EventSource& source, uint32_t keysym,
                                                     std::span<const display::Modifier> modifiers);
void releaseCombination(platform::EventSource& source, const display::PressedKeys& keys);
void typeText(platform::EventSource& source, std::u16string_view units);

std::optional<posix::MonotonicClock::time_point> takePostStarted();
// Whether KWin took everything since the last call and every text went out whole.
bool deliverPosted();

}  // namespace platform::kde
