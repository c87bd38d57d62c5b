// The Wayland server's event calls, as display_server_wayland.cpp hands them on: each takes the
// source it made, holds the connection while it posts, and posts nothing once the compositor is
// gone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/display/display_server.h"

namespace platform::wayland {

// The virtual devices on the compositor WAYLAND_DISPLAY names; null unless it offers them.
platform::EventSource* createEventSource();
void postMotion(platform::EventSource& source, Point at, bool dragging);
void postButton(platform::EventSource& source, MouseButton button, bool down, Point at);
void postScroll(platform::EventSource& source, int32_t vertical, int32_t horizontal);
std::optional<display::PressedKeys> pressCombination(platform::EventSource& source, uint32_t keysym,
                                                     std::span<const display::Modifier> modifiers);
void releaseCombination(platform::EventSource& source, const display::PressedKeys& keys);
void typeText(platform::EventSource& source, std::u16string_view units);

// When the opened source's last event call began, forgotten once taken.
std::optional<posix::MonotonicClock::time_point> takePostStarted();
// True once the compositor has taken every event posted since the last call, within its time
// limit, and every character had a key.
bool deliverPosted();

}  // namespace platform::wayland
