// What the X11 server's event calls share: the source, the hold on the display while one posts,
// and key combinations pressed through XTest.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "platform/display/display_server.h"
#include "platform/x11/input/display_x11.h"

namespace platform::x11 {

// The display named by DISPLAY, prepared; null without one.
platform::EventSource* createEventSource();

// Waits for the server to have taken every request; false when a character could not be typed
// since the last call, or the server is gone.
bool deliverPosted();

// Holds the display for one event call and marks when its posting began. `source` is null once
// the server has gone: then nothing is posted.
struct Posting {
    explicit Posting(platform::EventSource& handle);
    std::lock_guard<std::timed_mutex> lock;
    EventSource* source = nullptr;
};

// The key of the keysym pressed with the modifiers' keys first (those not held already), on the
// current keymap or on a spare of its own; nothing when it has no key.
std::optional<display::PressedKeys> pressCombination(EventSource& source, KeySym keysym,
                                                     std::span<const display::Modifier> modifiers);
void releaseCombination(EventSource& source, const display::PressedKeys& keys);

}  // namespace platform::x11
