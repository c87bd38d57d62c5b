// The Wayland server: each call of the interface handed to the piece of the backend that does
// it.
#include "platform/wayland/display_server_wayland.h"

#include "platform/wayland/accessibility_wayland.h"
#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/events_wayland.h"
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

    std::vector<freedesktop::AppSnapshot> runningApps() override { return runningAppSnapshots(); }
    void activate(const freedesktop::AppSnapshot& app) override { wayland::activate(app); }

    bool isProcessTrusted() override { return wayland::isProcessTrusted(); }
    display::ActiveOwner activeWindowOwner() override { return wayland::activeWindowOwner(); }
    std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) override {
        return wayland::windowOwnerAt(x, y);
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
