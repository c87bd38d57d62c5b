// What a Linux display server answers, as one interface: each backend (X11, Wayland, ...) makes
// one DisplayServer, and the Linux platform layer above hands every platform operation to the
// server it chose. The calls say what is wanted (press this key with these modifiers, type these
// units, move here); a server only speaks its protocol. What every server would otherwise repeat
// (the modifier table, the held combinations, the key-up that repeats a text, the pause after
// posting) the layer above does once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/accessibility.h"
#include "platform/events.h"
#include "platform/freedesktop/app_windows.h"
#include "platform/posix/sleep_posix.h"
#include "platform/screens.h"

namespace platform {

// The event source of the platform operations: each server's own kind derives from it, and only
// the server that made a source takes it back.
struct EventSource {};

}  // namespace platform

namespace platform::display {

// The modifiers of a key combination, in the order their keys go down.
enum class Modifier : uint8_t { super, control, alt, shift };

// The keysym of a modifier's left-hand key; X keysyms and XKB keysyms are the same numbers.
constexpr uint32_t modifierKeysym(Modifier modifier) {
    switch (modifier) {
        case Modifier::super:
            return 0xffeb;  // Super_L
        case Modifier::control:
            return 0xffe3;  // Control_L
        case Modifier::alt:
            return 0xffe9;  // Alt_L
        case Modifier::shift:
            return 0xffe1;  // Shift_L
    }
    return 0;
}

// The keys a server pressed for one combination, in its own numbering, so that letting go of
// the combination releases exactly those: the key, then the modifier keys in reverse.
struct PressedKeys {
    uint32_t key = 0;
    std::vector<uint32_t> modifierKeys;  // in pressing order; modifiers already held are not here
    // The modifier state the server sent before, for a server that sends the state apart from
    // the keys (0 for the others).
    uint32_t modifiersBefore = 0;
};

// Lets go of a combination in the order that undoes its pressing: the key, then the modifiers'
// keys in reverse.
template <typename Release>
void releaseInOrder(const PressedKeys& keys, Release release) {
    release(keys.key);
    for (auto key = keys.modifierKeys.rbegin(); key != keys.modifierKeys.rend(); ++key)
        release(*key);
}

// The owner of the active window, as a server tells it, or the status code that says why there
// is none. The bus launcher publishes the accessibility bus on the X display it was started
// for: `displayNamesBus` tells whether it did there.
struct ActiveOwner {
    int status = axSuccess;
    int32_t pid = 0;
    bool displayNamesBus = false;
};

class DisplayServer {
public:
    virtual ~DisplayServer() = default;

    // The name the operator's trace gives the server.
    virtual std::string_view name() const = 0;

    // Events. The source every event is made from, or null when the server gives none; every
    // event call below takes a source this server made, and posts nothing once the server has
    // gone.
    virtual EventSource* openEventSource() = 0;
    // `dragging`: a step of a drag, with a button held.
    virtual void movePointer(EventSource& source, Point at, bool dragging) = 0;
    // A button goes down or up at a point; the pointer goes there first if it is not there.
    // Toolkits count clicks by time and distance, so a server may ignore `clickCount`.
    virtual void postButton(EventSource& source, MouseButton button, bool down, Point at,
                            int64_t clickCount) = 0;
    // Lines on each wheel: vertical positive up, horizontal positive left.
    virtual void scrollLines(EventSource& source, int32_t vertical, int32_t horizontal) = 0;
    // Presses a key that types `keysym` (0: none) on the keymap the server's clients read, with
    // the modifiers' keys first; nothing when the server has no key for it. A combination names
    // the character, not a key position: "ctrl+z" is the key that types z on the layout in use.
    // The Linux layer hands the keysym that the key table's US key types without Shift.
    // When the key is itself the key of one of the modifiers (a modifier held around a click),
    // it goes down once.
    virtual std::optional<PressedKeys> pressKeys(EventSource& source, uint32_t keysym,
                                                 std::span<const Modifier> modifiers) = 0;
    virtual void releaseKeys(EventSource& source, const PressedKeys& keys) = 0;
    // Types the characters of UTF-16 units. A surrogate without its other half in the same
    // units is dropped: the input rules never split a pair between two events.
    virtual void typeUnits(EventSource& source, std::u16string_view units) = 0;
    // When the last event call that sent anything began, forgotten once taken: the pause after
    // an event counts from there, so that the round trips that deliver it do not stretch the
    // rhythm. Nothing without a source.
    virtual std::optional<posix::MonotonicClock::time_point> takePostStarted() = 0;
    // Returns once the server has taken every event posted since the last call, waiting a
    // bounded time; false when any of them was lost: a character no key could carry, a server
    // that did not answer in time or has gone.
    virtual bool deliverPosted() = 0;

    // The monitors in the server's logical pixels, in the order it lists them, and where the
    // pointer is (nothing when the server cannot tell).
    virtual std::vector<Screen> screens() = 0;
    virtual std::optional<Point> pointerLocation() = 0;

    // Running applications: snapshots of their windows, taken afresh for every call.
    virtual std::vector<freedesktop::AppSnapshot> runningApps() = 0;
    // Asks for the application's window to come forward; the server chooses how.
    virtual void activate(const freedesktop::AppSnapshot& app) = 0;

    // Accessibility: whether the events this server posts are delivered, the owner of the
    // active window, and the owner of the topmost window at a point (nothing when there is no
    // window there, an empty owner when the window's owner cannot be told).
    virtual bool isProcessTrusted() = 0;
    // The same, at the moment the user may be asked: a server whose events need the user's
    // consent asks for it here, and only here.
    virtual bool isProcessTrustedWithPrompt() { return isProcessTrusted(); }
    virtual ActiveOwner activeWindowOwner() = 0;
    virtual std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) = 0;
};

// What a backend's one exported function answers: its server, or why it cannot serve.
struct Opening {
    std::unique_ptr<DisplayServer> server;
    // Set when there is no server: the backend found the session's display server (a compositor
    // on WAYLAND_DISPLAY, say), which lacks what the helper needs. The session's applications are
    // that server's, and the servers tried after it reach none of them. Empty when it found none.
    std::string refusal;
};

using OpenDisplayServer = Opening (*)();

}  // namespace platform::display
