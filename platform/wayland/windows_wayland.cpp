#include "platform/wayland/windows_wayland.h"

#include <wayland-client.h>

#include <algorithm>
#include <mutex>

#include "platform/wayland/connection_wayland.h"
#include "platform/wayland/toplevels_wayland.h"
#include "text/ascii.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace platform::wayland {

std::vector<Window> pairWindows(const std::vector<Window>& toplevels,
                                const std::optional<std::vector<SwayWindow>>& sway) {
    std::vector<Window> windows = toplevels;
    if (!sway) return windows;
    std::vector<bool> taken(sway->size(), false);
    std::vector<int64_t> age(windows.size(), INT64_MAX);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        for (std::size_t j = 0; j < sway->size(); ++j) {
            const SwayWindow& candidate = (*sway)[j];
            if (taken[j] || candidate.appId != windows[i].appId ||
                candidate.title != windows[i].title) {
                continue;
            }
            taken[j] = true;
            windows[i].pid = candidate.pid;
            age[i] = candidate.id;
            break;
        }
    }
    std::vector<std::size_t> order(windows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&age](std::size_t a, std::size_t b) { return age[a] < age[b]; });
    std::vector<Window> sorted;
    for (std::size_t i : order) sorted.push_back(windows[i]);
    return sorted;
}

void ownersFromAccessibility(std::vector<Window>& toplevels,
                             const std::vector<freedesktop::AccessibleApplication>& applications) {
    for (Window& window : toplevels) {
        if (window.appId.empty()) continue;
        std::optional<int32_t> owner;
        bool several = false;
        for (const freedesktop::AccessibleApplication& application : applications) {
            if (!text::equalIgnoringAsciiCase(application.name, window.appId)) continue;
            several = several || (owner && *owner != application.pid);
            owner = application.pid;
        }
        // Two processes of one name could each own the window: it is left without an owner.
        if (owner && !several) window.pid = owner;
    }
}

std::vector<Window> currentWindows() {
    std::vector<Window> toplevels;
    {
        const std::lock_guard<std::timed_mutex> lock{connectionLock()};
        Connection* c = connection();
        if (!c || !c->toplevels || c->lost) return {};
        roundtrip(*c);
        // A compositor that has gone has no windows, whatever it last told.
        if (c->lost) return {};
        for (const Toplevel* toplevel : c->toplevels->list) {
            toplevels.push_back({toplevel->serial, toplevel->appId, toplevel->title,
                                 toplevel->activated, toplevel->child, std::nullopt});
        }
    }
    if (toplevels.empty()) return {};
    const std::optional<std::vector<SwayWindow>> sway = swayWindows();
    if (!sway) ownersFromAccessibility(toplevels, freedesktop::accessibleApplications());
    return pairWindows(toplevels, sway);
}

bool activateWindow(uint64_t serial) {
    const std::lock_guard<std::timed_mutex> lock{connectionLock()};
    Connection* c = connection();
    if (!c || !c->toplevels || !c->seat || c->lost) return false;
    roundtrip(*c);
    for (const Toplevel* toplevel : c->toplevels->list) {
        if (toplevel->serial != serial) continue;
        zwlr_foreign_toplevel_handle_v1_activate(toplevel->handle, c->seat);
        flush(*c);
        return true;
    }
    return false;
}

std::optional<int32_t> pidAt(const std::vector<SwayWindow>& windows, double x, double y) {
    // Floating windows come after the tiled ones, and lie above them.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!window->visible) continue;
        if (x >= window->x && x < double(window->x) + window->width && y >= window->y &&
            y < double(window->y) + window->height) {
            return window->pid;
        }
    }
    return std::nullopt;
}

}  // namespace platform::wayland
