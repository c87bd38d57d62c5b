// The X11 server: each call of the interface handed to the piece of the backend that does it.
// For accessibility the active window is the one the window manager names, and the element under
// a point the top-level client window there, which knows its owner and nothing else; the helper
// is trusted when its events will be delivered, that is when the display and XTEST are there.
#include "platform/x11/display_server_x11.h"

#include <utility>

#include "platform/x11/coordinates_x11.h"
#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/events_x11.h"
#include "platform/x11/input/pointer_x11.h"
#include "platform/x11/input/unicode_typing_x11.h"
#include "platform/x11/windows/screens_x11.h"
#include "platform/x11/windows/windows_x11.h"
#include "platform/x11/windows/workspace_display_x11.h"
#include "platform/x11/windows/workspace_x11.h"

namespace platform::x11 {

namespace {

// Serves the display interface without keeping state of its own: input goes through the opened
// event source, window questions through the separate workspace display. Each input method wraps
// its handle in a Posting for the length of the call and posts only if that yields a source, so
// input without one is dropped silently. Window queries fetch the display anew on each call and
// report its absence in their result.
class X11Server final : public display::DisplayServer {
public:
    std::string_view name() const override { return "x11"; }

    platform::EventSource* openEventSource() override { return createEventSource(); }

    void movePointer(platform::EventSource& handle, Point at, bool) override {
        const Posting posting{handle};
        if (posting.source) postMotion(*posting.source, at);
    }

    // The last argument goes unused here. The call inside needs its x11:: prefix: the bare name
    // would find this member, which hides the namespace's function.
    void postButton(platform::EventSource& handle, MouseButton button, bool down, Point at,
                    int64_t) override {
        const Posting posting{handle};
        if (posting.source) x11::postButton(*posting.source, button, down, at);
    }

    void scrollLines(platform::EventSource& handle, int32_t vertical, int32_t horizontal) override {
        const Posting posting{handle};
        if (posting.source) postScroll(*posting.source, vertical, horizontal);
    }

    std::optional<display::PressedKeys> pressKeys(
        platform::EventSource& handle, uint32_t keysym,
        std::span<const display::Modifier> modifiers) override {
        const Posting posting{handle};
        // An empty result tells the caller that nothing was pressed, so there is no combination to
        // hand to releaseKeys.
        if (!posting.source) return std::nullopt;
        return pressCombination(*posting.source, keysym, modifiers);
    }

    void releaseKeys(platform::EventSource& handle, const display::PressedKeys& keys) override {
        const Posting posting{handle};
        if (posting.source) releaseCombination(*posting.source, keys);
    }

    void typeUnits(platform::EventSource& handle, std::u16string_view units) override {
        const Posting posting{handle};
        // Passed as pointer and length, since a view need not end in a null; a character outside
        // the basic plane counts as two units.
        if (posting.source) x11::typeUnits(*posting.source, units.data(), units.size());
    }

    std::optional<posix::MonotonicClock::time_point> takePostStarted() override {
        EventSource* source = openedEventSource();
        if (!source) return std::nullopt;
        // Reading the time also clears it, so one post's start is handed out once and cannot
        // shorten a later pause.
        return std::exchange(source->postStarted, std::nullopt);
    }
    bool deliverPosted() override { return x11::deliverPosted(); }
    std::vector<Screen> screens() override { return monitors(); }
    std::optional<Point> pointerLocation() override { return pointerOnRoot(); }

    std::vector<freedesktop::AppSnapshot> runningApps() override { return runningAppSnapshots(); }
    void activate(const freedesktop::AppSnapshot& app) override { x11::activate(app); }

    bool isProcessTrusted() override {
        const EventSource* source = openedEventSource();
        // A source outlives its connection, so the pointer alone is not enough: lost must be
        // looked at too.
        return source && !source->lost;
    }

    display::ActiveOwner activeWindowOwner() override {
        Display* display = workspaceDisplay();
        if (!display) return {cannotComplete};
        const std::optional<Window> active = activeWindow(display, hasWindowManager(display));
        if (!active) return {noValue};
        const std::optional<int32_t> pid = windowPid(display, *active);
        if (!pid) return {cannotComplete};
        // The third value tells whether the root window carries the accessibility bus property,
        // read only once an owner is known.
        return {axSuccess, *pid, rootHasProperty(display, "AT_SPI_BUS")};
    }

    // Two levels of absence: the outer is empty without a display or a window at the point, the
    // inner when the window is there but its process is unknown.
    std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) override {
        Display* display = workspaceDisplay();
        if (!display) return std::nullopt;
        // Rounded and clamped first: 12.6 becomes 13, and 40000 becomes 32767.
        const std::optional<Window> window =
            clientWindowAt(display, rootCoordinate(x), rootCoordinate(y));
        if (!window) return std::nullopt;
        return windowPid(display, *window);
    }
};

}  // namespace

// Constructing the server contacts no display, so this works before any connection is made.
display::Opening openDisplayServer() { return {std::make_unique<X11Server>(), {}}; }

}  // namespace platform::x11
