#include "platform/gnome/remote_desktop_gnome.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gnome/bus_gnome.h"
#include "platform/gnome/portal_gnome.h"
#include "platform/trace.h"

namespace platform::gnome {

namespace {

constexpr const char* remoteDesktopName = "org.gnome.Mutter.RemoteDesktop";
constexpr const char* screenCastName = "org.gnome.Mutter.ScreenCast";
constexpr const char* sessionInterface = "org.gnome.Mutter.RemoteDesktop.Session";

Target sessionOf(const RemoteDesktop& desktop) {
    return {remoteDesktopName, desktop.session, sessionInterface};
}

struct LogicalMonitor {
    std::string connector;
    double scale = 1;
    bool primary = false;
};

// The logical monitors' first connectors, scales and which is primary, and whether the layout is in logical pixels
// (mutter's layout mode 1), in which a stream has `scale` pixels to the logical pixel.
std::vector<LogicalMonitor> logicalMonitors(GDBusConnection* bus) {
    std::vector<LogicalMonitor> monitors;
    const Variant state = callAndWait(
        bus,
        {"org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
         "org.gnome.Mutter.DisplayConfig"},
        "GetCurrentState", nullptr, "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})");
    if (!state) return monitors;
    Variant logical{g_variant_get_child_value(state.get(), 2)};
    Variant properties{g_variant_get_child_value(state.get(), 3)};
    guint32 layoutMode = 1;
    g_variant_lookup(properties.get(), "layout-mode", "u", &layoutMode);
    const gsize count = g_variant_n_children(logical.get());
    for (gsize i = 0; i < count; ++i) {
        Variant entry{g_variant_get_child_value(logical.get(), i)};
        gdouble scale = 1;
        Variant scaleValue{g_variant_get_child_value(entry.get(), 2)};
        scale = g_variant_get_double(scaleValue.get());
        Variant primaryValue{g_variant_get_child_value(entry.get(), 4)};
        const bool primary = g_variant_get_boolean(primaryValue.get());
        Variant connectors{g_variant_get_child_value(entry.get(), 5)};
        if (g_variant_n_children(connectors.get()) == 0) continue;
        Variant first{g_variant_get_child_value(connectors.get(), 0)};
        const gchar* connector = nullptr;
        g_variant_get_child(first.get(), 0, "&s", &connector);
        monitors.push_back({connector ? connector : "", layoutMode == 1 ? scale : 1.0, primary});
    }
    return monitors;
}

bool readParameters(GDBusConnection* bus, Stream& stream) {
    const Variant parameters = property(
        bus, {screenCastName, stream.path, "org.gnome.Mutter.ScreenCast.Stream"}, "Parameters");
    if (!parameters) return false;
    gint32 x = 0, y = 0, width = 0, height = 0;
    if (!g_variant_lookup(parameters.get(), "position", "(ii)", &x, &y) ||
        !g_variant_lookup(parameters.get(), "size", "(ii)", &width, &height)) {
        return false;
    }
    stream.x = x;
    stream.y = y;
    stream.width = width;
    stream.height = height;
    return true;
}

std::string objectPath(const Variant& reply) {
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(&o)", &path);
    return path ? path : "";
}

// The screen-cast session tied to the remote-desktop session, with a stream for each monitor.
bool recordMonitors(RemoteDesktop& desktop) {
    const Variant id = property(desktop.bus, sessionOf(desktop), "SessionId");
    if (!id) return false;
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "remote-desktop-session-id",
                          g_variant_new_string(g_variant_get_string(id.get(), nullptr)));
    const Variant screenCast =
        callAndWait(desktop.bus,
                    {screenCastName, "/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast"},
                    "CreateSession", g_variant_new("(a{sv})", &options), "(o)");
    if (!screenCast) return false;
    desktop.screenCast = objectPath(screenCast);
    std::vector<LogicalMonitor> monitors = logicalMonitors(desktop.bus);
    // Without the display configuration, the primary monitor alone.
    if (monitors.empty()) monitors.push_back({"", 1, true});
    for (const LogicalMonitor& monitor : monitors) {
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        const Variant stream =
            callAndWait(desktop.bus,
                        {screenCastName, desktop.screenCast, "org.gnome.Mutter.ScreenCast.Session"},
                        "RecordMonitor",
                        g_variant_new("(sa{sv})", monitor.connector.c_str(), &properties), "(o)");
        if (!stream) continue;
        desktop.streams.push_back(
            {objectPath(stream), 0, 0, 0, 0, monitor.scale, monitor.primary});
    }
    return !desktop.streams.empty();
}

// How far a point lies from a monitor; a monitor holds its left and top edges, not its right and
// bottom ones, which are the next monitor's.
double distanceOutside(const Stream& stream, Point at) {
    if (at.x >= stream.x && at.x < stream.x + stream.width && at.y >= stream.y &&
        at.y < stream.y + stream.height) {
        return -1;
    }
    const double dx = std::max({stream.x - at.x, 0.0, at.x - (stream.x + stream.width)});
    const double dy = std::max({stream.y - at.y, 0.0, at.y - (stream.y + stream.height)});
    // Written out rather than std::hypot, which asks glibc 2.35 for a symbol of its own.
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

bool offersRemoteDesktop() {
    GDBusConnection* bus = sessionBus();
    return bus && hasOwner(bus, remoteDesktopName);
}

RemoteDesktop* startRemoteDesktop() {
    GDBusConnection* bus = sessionBus();
    if (!bus) return nullptr;
    const Variant session =
        callAndWait(bus, {remoteDesktopName, "/org/gnome/Mutter/RemoteDesktop", remoteDesktopName},
                    "CreateSession", nullptr, "(o)");
    if (!session) return nullptr;
    auto* desktop = new RemoteDesktop;
    desktop->bus = bus;
    desktop->session = objectPath(session);
    const bool started = recordMonitors(*desktop) &&
                         callAndWait(bus, sessionOf(*desktop), "Start", nullptr) != nullptr;
    // The streams' places are known once the session runs.
    if (started) {
        for (Stream& stream : desktop->streams) readParameters(bus, stream);
    }
    if (!started) {
        callAndWait(bus, sessionOf(*desktop), "Stop", nullptr);
        delete desktop;
        return nullptr;
    }
    if (tracing()) {
        trace("gnome remote desktop " + traceWord(desktop->session) + " with " +
              std::to_string(desktop->streams.size()) + " streams");
    }
    return desktop;
}

StreamPoint streamPoint(const std::vector<Stream>& streams, Point at) {
    StreamPoint point{streams.size(), 0, 0};
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const double distance = distanceOutside(streams[i], at);
        if (distance < nearest) {
            nearest = distance;
            point.stream = i;
        }
    }
    if (point.stream < streams.size()) {
        const Stream& stream = streams[point.stream];
        point.x = (at.x - stream.x) * stream.scale;
        point.y = (at.y - stream.y) * stream.scale;
    }
    return point;
}

void notifyMotion(RemoteDesktop& desktop, Point at) {
    if (desktop.road == Road::portal) return portalMotion(desktop, at);
    const StreamPoint point = streamPoint(desktop.streams, at);
    if (point.stream >= desktop.streams.size()) return;
    callOnly(desktop.bus, sessionOf(desktop), "NotifyPointerMotionAbsolute",
             g_variant_new("(sdd)", desktop.streams[point.stream].path.c_str(), point.x, point.y));
}

void notifyButton(RemoteDesktop& desktop, uint32_t code, bool down) {
    if (desktop.road == Road::portal) return portalButton(desktop, code, down);
    callOnly(desktop.bus, sessionOf(desktop), "NotifyPointerButton",
             g_variant_new("(ib)", static_cast<gint32>(code), down));
}

void notifyWheel(RemoteDesktop& desktop, bool horizontal, int32_t steps) {
    if (desktop.road == Road::portal) return portalWheel(desktop, horizontal, steps);
    callOnly(desktop.bus, sessionOf(desktop), "NotifyPointerAxisDiscrete",
             g_variant_new("(ui)", horizontal ? 1u : 0u, steps));
}

void notifyKeysym(RemoteDesktop& desktop, uint32_t keysym, bool down) {
    if (desktop.road == Road::portal) return portalKeysym(desktop, keysym, down);
    callAndWait(desktop.bus, sessionOf(desktop), "NotifyKeyboardKeysym",
                g_variant_new("(ub)", keysym, down));
}

// A property read is answered from mutter's main loop, after the notifications before it.
void settle(RemoteDesktop& desktop) {
    if (desktop.road == Road::portal) return portalSettle(desktop);
    if (!property(desktop.bus, sessionOf(desktop), "SessionId")) desktop.lost = true;
}

void stopRemoteDesktop(RemoteDesktop& desktop) {
    if (desktop.lost) return;
    if (desktop.road == Road::portal) return portalStop(desktop);
    callAndWait(desktop.bus, sessionOf(desktop), "Stop", nullptr);
    desktop.lost = true;
}

}  // namespace platform::gnome
