// The event source on Wayland: the compositor connection with the helper's virtual keyboard and
// pointer, and what the backend keeps about them for the life of the process.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display_server.h"
#include "platform/events.h"
#include "platform/posix/sleep_posix.h"
#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/input_method_wayland.h"
#include "platform/wayland/keyboard_wayland.h"
#include "platform/wayland/pointer_wayland.h"

namespace platform::wayland {

struct Source : platform::EventSource {
    Connection* connection = nullptr;
    Keyboard* keyboard = nullptr;
    Pointer* pointer = nullptr;
    InputMethod* inputMethod = nullptr;  // null where the compositor offers none
    // The last characters typed as keys since the last commit through the input method (a few,
    // and none after a control character or a key combination, whose effect on the text is the
    // application's): a commit waits until the text input shows them before its cursor, at most
    // until the answer limit after the last of them was pressed. A command's first key starts
    // them anew: the client takes keys in order, so once it shows the new ones it has taken the
    // earlier ones too, whatever the application did to its text between the commands.
    std::u32string keyedSinceCommit;
    std::chrono::steady_clock::time_point keyedAt;
    bool keyedInCommand = false;
    // When the last event that sent anything began its posting; the pause after it counts from
    // there.
    std::optional<posix::MonotonicClock::time_point> postStarted;
    // Since the last delivery: a round trip went unanswered, and the command gave up on what
    // was left of it; a character had no key to type it.
    bool stalled = false;
    bool lostText = false;
    // Until then clients may still be taking up the keyboard and pointer that the new devices
    // gave the seat, and would miss what is sent.
    posix::MonotonicClock::time_point devicesSettled;
};

// How long clients get to take up a seat's new keyboard and pointer.
constexpr std::chrono::milliseconds devicesSettle{100};

// The source made at start-up, or null.
Source* openedSource();

// A round trip that notes every key press before it as delivered; false when the compositor
// did not answer in time (the source is then stalled and holds nothing) or has gone.
bool deliver(Source& source);

// Types UTF-16 units: each code point pressed and released, with the keys it needs added to the
// keymap first; while a text input is active, the characters past U+FFFF are committed to it
// through the input method instead, in their place among the keys. Answers whether the keymap
// changed.
bool typeUnits(Source& source, const char16_t* units, std::size_t count);

// Releases everything the helper holds: keys, modifiers, buttons.
void releaseEverything(Source& source);
// Releases everything when the helper ends, at exit or by a termination signal.
void cleanUpAtEnd(Source& source);

}  // namespace platform::wayland
