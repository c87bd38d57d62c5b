// The GNOME server: each call of the interface handed to the piece of the backend that does it.
#include "platform/gnome/display_server_gnome.h"

#include <cstdlib>

#include "platform/gnome/apps_gnome.h"
#include "platform/gnome/events_gnome.h"
#include "platform/gnome/portal_gnome.h"
#include "platform/gnome/remote_desktop_gnome.h"
#include "platform/trace.h"

namespace platform::gnome {

namespace {

class GnomeServer final : public display::DisplayServer {
public:
    std::string_view name() const override { return "gnome"; }

    platform::EventSource* openEventSource() override { return openedSource(); }

    void movePointer(platform::EventSource& source, Point at, bool dragging) override {
        postMotion(source, at, dragging);
    }
    void postButton(platform::EventSource& source, MouseButton button, bool down, Point at,
                    int64_t) override {
        gnome::postButton(source, button, down, at);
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
        return gnome::takePostStarted();
    }
    bool deliverPosted() override { return gnome::deliverPosted(); }

    // The monitors are the session's streams, whose places mutter gives in logical pixels.
    std::vector<Screen> screens() override {
        std::vector<Screen> out;
        if (Source* source = openedSource()) {
            for (const Stream& s : source->desktop->streams) {
                out.push_back({s.x, s.y, s.width, s.height, s.scale, s.primary});
            }
        }
        return out;
    }
    // mutter tells a remote-desktop session nothing of the pointer: where the helper put it last.
    std::optional<Point> pointerLocation() override {
        Source* source = openedSource();
        return source ? source->placed : std::nullopt;
    }

    std::vector<freedesktop::AppSnapshot> runningApps() override { return runningAppSnapshots(); }
    void activate(const freedesktop::AppSnapshot& app) override { gnome::activate(app); }

    // A session runs, or starts without asking: mutter's always does; the portal's does with a
    // kept token the portal accepts.
    bool isProcessTrusted() override {
        Source* source = openedSource();
        if (!source) return false;
        RemoteDesktop& desktop = *source->desktop;
        if (!desktop.running) return startPortalSession(desktop, false);
        settle(desktop);
        return !desktop.lost;
    }
    // The portal's backend asks the user when the session starts; a session the portal closed
    // since (the user revoked it) is asked for anew.
    bool isProcessTrustedWithPrompt() override {
        Source* source = openedSource();
        if (!source) return false;
        RemoteDesktop& desktop = *source->desktop;
        if (desktop.road == Road::portal && desktop.running) {
            settle(desktop);
            if (!desktop.lost) return true;
            desktop.running = false;
        }
        if (!desktop.running) return startPortalSession(desktop, true);
        return isProcessTrusted();
    }

    display::ActiveOwner activeWindowOwner() override {
        const std::optional<int32_t> pid = activeAppPid();
        if (!pid) return {noValue};
        return {axSuccess, *pid, false};
    }

    // mutter tells no client where the others' windows are, and the accessibility bus gives
    // Wayland windows no place on the screen: no window is known at any point.
    std::optional<std::optional<int32_t>> windowOwnerAt(float, float) override {
        return std::nullopt;
    }
};

}  // namespace

// mutter's own interface: it asks no one, and it is what remote-desktop servers drive on GNOME.
display::Opening openDisplayServer() {
    if (!offersRemoteDesktop()) return {};
    if (openSource(startRemoteDesktop())) return {std::make_unique<GnomeServer>(), {}};
    return {nullptr, "mutter started no remote-desktop session"};
}

// Its backend asks the user, at the prompt. Only in a Wayland session: in an X one, XTest
// reaches every application without asking anyone.
display::Opening openPortalDisplayServer() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!wayland || !*wayland) return {};
    const uint32_t version = portalRemoteDesktopVersion();
    if (!version) return {};
    if (tracing()) trace("gnome through the desktop portal, version " + std::to_string(version));
    openSource(portalRemoteDesktop(version));
    return {std::make_unique<GnomeServer>(), {}};
}

}  // namespace platform::gnome
