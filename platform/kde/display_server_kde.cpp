// The KDE server: each call of the interface handed to the piece of the backend that does it.
#include "platform/kde/display_server_kde.h"

#include <mutex>

#include "platform/freedesktop/accessible_apps.h"
#include "platform/freedesktop/atspi_focus.h"
#include "platform/kde/events_kde.h"
#include "platform/trace.h"
#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/screens_wayland.h"

namespace platform::kde {

namespace {

class KdeServer final : public display::DisplayServer {
public:
    std::string_view name() const override { return "kde"; }

    platform::EventSource* openEventSource() override { return openedSource(); }

    void movePointer(platform::EventSource& source, Point at, bool dragging) override {
        postMotion(source, at, dragging);
    }
    // GTK and Qt count clicks by time and distance themselves.
    void postButton(platform::EventSource& source, MouseButton button, bool down, Point at,
                    int64_t) override {
        kde::postButton(source, button, down, at);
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
        return kde::takePostStarted();
    }
    bool deliverPosted() override { return kde::deliverPosted(); }

    // KWin places its outputs by XDG output in the logical pixels its fake input moves over.
    std::vector<Screen> screens() override {
        const wayland::Connection* opened = wayland::connection();
        if (!opened) return {};
        const std::lock_guard<std::timed_mutex> lock{wayland::connectionLock()};
        return wayland::outputScreens(*opened);
    }
    // KWin tells a client nothing of the pointer: where the helper put it last.
    std::optional<Point> pointerLocation() override {
        Source* source = openedSource();
        if (!source) return std::nullopt;
        const std::lock_guard<std::timed_mutex> lock{wayland::connectionLock()};
        return source->placed;
    }

    // KWin lists the windows only to its own shell: the applications are those on the
    // accessibility bus.
    std::vector<freedesktop::AppSnapshot> runningApps() override {
        return freedesktop::accessibleAppSnapshots("kwin_wayland");
    }
    // KWin lets no ordinary client raise another's window, and the helper has no token of a
    // user's action to hand on: the request is traced and goes no further.
    void activate(const freedesktop::AppSnapshot& app) override {
        if (tracing()) trace("kde cannot bring forward pid " + std::to_string(app.pid));
    }

    // KWin listed the fake input, took the helper's reason, and is still there.
    bool isProcessTrusted() override {
        Source* source = openedSource();
        if (!source) return false;
        const std::lock_guard<std::timed_mutex> lock{wayland::connectionLock()};
        return wayland::stillThere(*source->connection);
    }

    display::ActiveOwner activeWindowOwner() override {
        const std::optional<int32_t> pid = freedesktop::activeApplicationPid();
        if (!pid) return {noValue};
        return {axSuccess, *pid, false};
    }

    // KWin tells no client where the others' windows are, and the accessibility bus gives
    // Wayland windows no place on the screen: no window is known at any point.
    std::optional<std::optional<int32_t>> windowOwnerAt(float, float) override {
        return std::nullopt;
    }
};

}  // namespace

display::Opening openDisplayServer() {
    const wayland::Connection* connection = wayland::connection();
    if (!connection) return {};
    if (!connection->fakeInput) {
        if (!connection->plasma) return {};
        return {nullptr,
                "KWin lists no fake input to the helper: no installed desktop entry names it"};
    }
    if (!openedSource()) return {nullptr, "KWin's fake input did not open"};
    return {std::make_unique<KdeServer>(), {}};
}

}  // namespace platform::kde
