// The X11 server: each call of the interface handed to the piece of the backend that does it.
#include "platform/x11/display_server_x11.h"

#include <utility>

#include "platform/x11/input/display_x11.h"
#include "platform/x11/input/events_x11.h"
#include "platform/x11/input/pointer_x11.h"
#include "platform/x11/input/unicode_typing_x11.h"
#include "platform/x11/windows/elements_x11.h"
#include "platform/x11/windows/workspace_x11.h"

namespace platform::x11 {

namespace {

class X11Server final : public display::DisplayServer {
public:
    std::string_view name() const override { return "x11"; }

    platform::EventSource* openEventSource() override { return createEventSource(); }

    void movePointer(platform::EventSource& handle, Point at, bool) override {
        const Posting posting{handle};
        if (posting.source) postMotion(*posting.source, at);
    }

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
        if (!posting.source) return std::nullopt;
        return pressCombination(*posting.source, keysym, modifiers);
    }

    void releaseKeys(platform::EventSource& handle, const display::PressedKeys& keys) override {
        const Posting posting{handle};
        if (posting.source) releaseCombination(*posting.source, keys);
    }

    void typeUnits(platform::EventSource& handle, std::u16string_view units) override {
        const Posting posting{handle};
        if (posting.source) x11::typeUnits(*posting.source, units.data(), units.size());
    }

    std::optional<posix::MonotonicClock::time_point> takePostStarted() override {
        EventSource* source = openedEventSource();
        if (!source) return std::nullopt;
        return std::exchange(source->postStarted, std::nullopt);
    }

    std::vector<freedesktop::AppSnapshot> runningApps() override { return runningAppSnapshots(); }
    void activate(const freedesktop::AppSnapshot& app) override { x11::activate(app); }

    bool isProcessTrusted() override { return x11::isProcessTrusted(); }
    display::ActiveOwner activeWindowOwner() override { return x11::activeWindowOwner(); }
    std::optional<std::optional<int32_t>> windowOwnerAt(float x, float y) override {
        return x11::windowOwnerAt(x, y);
    }
};

}  // namespace

display::Opening openDisplayServer() { return {std::make_unique<X11Server>(), {}}; }

}  // namespace platform::x11
