#include "platform/x11/windows/screens_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/windows/workspace_display_x11.h"

namespace platform::x11 {

namespace {

bool covers(const Screen& outer, const Screen& inner) {
    return outer.x <= inner.x && outer.y <= inner.y &&
           outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height &&
           (outer.width > inner.width || outer.height > inner.height);
}

// Monitors set up over parts of an output (`xrandr --setmonitor NAME GEOMETRY none`) are listed
// beside the output's own, which then spans them: the parts are the displays the user means.
void dropSpanningMonitors(std::vector<Screen>& all) {
    std::vector<Screen> kept;
    for (const Screen& s : all) {
        bool spans = false;
        for (const Screen& other : all) spans = spans || covers(s, other);
        if (!spans) kept.push_back(s);
    }
    all = std::move(kept);
}

bool hasMonitorList(Display* display) {
    int event = 0, error = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

std::vector<Screen> monitors() {
    Display* display = workspaceDisplay();
    if (!display) return {};
    const Window root = DefaultRootWindow(display);
    std::vector<Screen> all;
    if (hasMonitorList(display)) {
        int count = 0;
        if (XRRMonitorInfo* listed = XRRGetMonitors(display, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = listed[i];
                all.push_back({static_cast<double>(m.x), static_cast<double>(m.y),
                               static_cast<double>(m.width), static_cast<double>(m.height), 1,
                               m.primary == True});
            }
            XRRFreeMonitors(listed);
        }
        dropSpanningMonitors(all);
    }
    if (all.empty()) {
        const int screen = DefaultScreen(display);
        all.push_back({0, 0, static_cast<double>(DisplayWidth(display, screen)),
                       static_cast<double>(DisplayHeight(display, screen)), 1, true});
    }
    // A server that marks no monitor primary: the first stands for it, as window managers take it.
    bool anyPrimary = false;
    for (const Screen& s : all) anyPrimary = anyPrimary || s.primary;
    if (!anyPrimary) all.front().primary = true;
    return all;
}

std::optional<Point> pointerOnRoot() {
    Display* display = workspaceDisplay();
    if (!display) return std::nullopt;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // False only says that the pointer is on another screen of the display; its place on that
    // screen's root is still given.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX,
                  &windowY, &mask);
    return Point{static_cast<double>(rootX), static_cast<double>(rootY)};
}

}  // namespace platform::x11
