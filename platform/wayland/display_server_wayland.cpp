// The Wayland server: each call of the interface handed to the piece of the backend that does
// it. For accessibility the active window is the activated toplevel, its owner sway's to tell;
// the window at a point is sway's too. Without sway, no window has a known owner.
#include "platform/wayland/display_server_wayland.h"

#include <mutex>

#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/events_wayland.h"
#include "platform/wayland/screens_wayland.h"
#include "platform/wayland/source_wayland.h"
#include "platform/wayland/windows_wayland.h"
#include "platform/wayland/workspace_wayland.h"

namespace platform::wayland {

namespace {

class WaylandServer final : public display::DisplayServer {
public:
    std::string_view name() const override { return "wayland"; }

    platform::EventSource* openEventSource() override { return createEventSource(); }

    void movePointer(platform::EventSource& source, Point at, bool dragging) override {
        postMotion(source, at, dragging);
    }
    void postButton(platform::EventSource& source, MouseButton button, bool down, Point at,
                    int64_t) override {
        wayland::postButton(source, button, down, at);
    }
    void scrollLines(platform::EventSource& source, int32_t vertical, int32_t horizontal) override {
        postScroll(source, vertical, horizontal);
    }
    std::optional<display::PressedKeys> pressKeys(
        platform::EventSource& source, uint32_t keysym,
        std::span<const display::Modifier> modifiers) override {
        return pressCombination(source, keysym, modifiers);
    }
    void releaseKeys(platform::EventSource& source, const display::PressedKeys& keys) override {
        releaseCombination(source, keys);
    }
    void typeUnits(platform::EventSource& source, std::u16string_view units) override {
        typeText(source, units);
    }
    std::optional<posix::MonotonicClock::time_point> takePostStarted() override {
        return wayland::takePostStarted();
    }
    bool deliverPosted() override { return wayland::deliverPosted(); }

    std::vector<Screen> screens() override {
        const Connection* opened = connection();
        if (!opened) return {};
        // The outputs change as their events are read, which may happen on the idle reader.
        const std::lock_guard<std::timed_mutex> lock{connectionLock()};
        return outputScreens(*opened);
    }
    // A client cannot ask a Wayland compositor where the pointer is: the helper's own last place.
    std::optional<Point> pointerLocation() override { return lastPlacedPointer(); }

    std::vector<freedesktop::AppSnapshot> runningApps() override { return runningAppSnapshots(); }
    void activate(const freedesktop::AppSnapshot& app) override { wayland::activate(app); }

    // The compositor took both virtual devices, and is still there: one that has gone shows as
    // the end of the socket, read here rather than at the next event.
    bool isProcessTrusted() override {
        Source* source = openedSource();
        if (!source) return false;
        const std::lock_guard<std::timed_mutex> lock{connectionLock()};
        return stillThere(*source->connection);
    }

    display::ActiveOwner activeWindowOwner() override {
        const std::vector<Window> windows = currentWindows();
        if (windows.empty()) return {cannotComplete};
        for (const Window& window : windows) {
            if (!window.activated) continue;
            if (!window.pid) return {cannotComplete};
            return {axSuccess, *window.pid, false};
        }
        return {noValue};
    }

    // From sway's window places; nothing when there is no window there or no sway to ask.
    std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) override {
        const std::optional<std::vector<SwayWindow>> windows = swayWindows();
        if (!windows) return std::nullopt;
        const std::optional<int32_t> pid = pidAt(*windows, x, y);
        if (!pid) return std::nullopt;
        return pid;
    }
};

}  // namespace

display::Opening openDisplayServer() {
    if (offersVirtualDevices()) return {std::make_unique<WaylandServer>(), {}};
    // Without a compositor there is nothing to refuse, and nothing to say.
    if (!connection()) return {};
    return {nullptr, "the compositor takes no virtual keyboard and pointer"};
}

}  // namespace platform::wayland
