#include "platform/gnome/portal_gnome.h"

#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gnome/bus_gnome.h"
#include "platform/gnome/restore_token_gnome.h"
#include "platform/trace.h"

namespace platform::gnome {

namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* remoteDesktopInterface = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* screenCastInterface = "org.freedesktop.portal.ScreenCast";
constexpr const char* sessionInterface = "org.freedesktop.portal.Session";

// The portal's device types and source types.
constexpr uint32_t keyboardDevice = 1;
constexpr uint32_t pointerDevice = 2;
constexpr uint32_t monitorSource = 1;
// Sessions that stay granted until the user revokes them.
constexpr uint32_t persistUntilRevoked = 2;
// Version 2 of the interface added persistence: version 1 refuses it for remote desktops.
constexpr uint32_t persistingVersion = 2;

// The portal answers its requests quickly when it asks no one; when it asks, the user reads a
// dialog, which is given minutes.
constexpr std::chrono::seconds answerLimit{10};
constexpr std::chrono::seconds askLimit{180};

Target portal(const char* interface) { return {portalName, portalPath, interface}; }

Target sessionOf(const RemoteDesktop& desktop) {
    return {portalName, desktop.portalSession, sessionInterface};
}

// The portal names a request's object after the caller's unique name and the caller's token, so
// that the caller can listen for its answer before it asks.
std::string nextToken() {
    static unsigned counter = 0;
    return "input_helper_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

std::string requestPath(GDBusConnection* bus, const std::string& token) {
    const gchar* name = g_dbus_connection_get_unique_name(bus);
    return portalRequestPath(name ? name : "", token);
}

struct Response {
    bool answered = false;
    uint32_t code = 2;  // 0 granted, 1 refused by the user, 2 otherwise ended
    Variant results;
};

void onResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
    auto* response = static_cast<Response*>(data);
    if (response->answered || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
    GVariant* results = nullptr;
    g_variant_get(parameters, "(u@a{sv})", &response->code, &results);
    response->results = Variant{results};
    response->answered = true;
}

gboolean onLimit(gpointer data) {
    *static_cast<bool*>(data) = true;
    return G_SOURCE_REMOVE;
}

// Calls a method whose answer comes later as its request's Response signal, and waits for that
// answer on a main context of the calling thread's own: nothing else of the helper runs a GLib
// loop. `arguments` takes the request's token.
template <typename Arguments>
Response request(GDBusConnection* bus, const char* interface, const char* method,
                 Arguments arguments, std::chrono::seconds limit) {
    Response response;
    const std::string token = nextToken();
    const std::string path = requestPath(bus, token);
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, portalName, "org.freedesktop.portal.Request", "Response", path.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onResponse, &response, nullptr);
    const Variant handle =
        callAndWait(bus, portal(interface), method, arguments(token.c_str()), "(o)");
    if (handle) {
        bool late = false;
        GSource* timer = g_timeout_source_new(static_cast<guint>(limit.count() * 1000));
        g_source_set_callback(timer, onLimit, &late, nullptr);
        g_source_attach(timer, context);
        while (!response.answered && !late) g_main_context_iteration(context, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
        if (!response.answered) {
            if (tracing()) trace(std::string("gnome portal ") + method + " went unanswered");
            callOnly(bus, {portalName, path, "org.freedesktop.portal.Request"}, "Close", nullptr);
        }
    }
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    // Whatever the unsubscribing left queued, handled here before the context goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (tracing() && response.answered && response.code != 0) {
        trace(std::string("gnome portal ") + method + " answered " + std::to_string(response.code));
    }
    return response;
}

GVariant* options(std::initializer_list<std::pair<const char*, GVariant*>> entries) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [key, value] : entries) g_variant_builder_add(&builder, "{sv}", key, value);
    return g_variant_builder_end(&builder);
}

GVariant* emptyOptions() { return options({}); }

// The portal gives the session's handle as a string, as its documentation has it, or as an
// object path.
std::string sessionHandle(const Variant& results) {
    if (!results) return {};
    const gchar* handle = nullptr;
    if (g_variant_lookup(results.get(), "session_handle", "&s", &handle) ||
        g_variant_lookup(results.get(), "session_handle", "&o", &handle)) {
        return handle ? handle : "";
    }
    return {};
}

// The streams the portal started, in logical pixels: the portal places pointer motion in each
// stream's logical coordinates.
std::vector<Stream> readStreams(const Variant& results) {
    std::vector<Stream> streams;
    GVariant* list = g_variant_lookup_value(results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})"));
    if (!list) return streams;
    const gsize count = g_variant_n_children(list);
    for (gsize i = 0; i < count; ++i) {
        guint32 node = 0;
        GVariant* properties = nullptr;
        g_variant_get_child(list, i, "(u@a{sv})", &node, &properties);
        Stream stream;
        stream.node = node;
        gint32 x = 0, y = 0, width = 0, height = 0;
        g_variant_lookup(properties, "position", "(ii)", &x, &y);
        g_variant_lookup(properties, "size", "(ii)", &width, &height);
        stream.x = x;
        stream.y = y;
        stream.width = width;
        stream.height = height;
        // The portal names no primary monitor: the one at the origin, as GNOME lays it out.
        stream.primary = x == 0 && y == 0;
        g_variant_unref(properties);
        if (width > 0 && height > 0) streams.push_back(stream);
    }
    g_variant_unref(list);
    return streams;
}

void closeSession(RemoteDesktop& desktop) {
    if (!desktop.portalSession.empty())
        callAndWait(desktop.bus, sessionOf(desktop), "Close", nullptr);
    desktop.portalSession.clear();
    desktop.streams.clear();
    desktop.running = false;
}

GVariant* sessionArguments(const RemoteDesktop& desktop, GVariant* optionsValue) {
    return g_variant_new("(o@a{sv})", desktop.portalSession.c_str(), optionsValue);
}

}  // namespace

std::string portalRequestPath(std::string sender, const std::string& token) {
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender) {
        if (c == '.') c = '_';
    }
    return std::string(portalPath) + "/request/" + sender + "/" + token;
}

uint32_t portalRemoteDesktopVersion() {
    GDBusConnection* bus = sessionBus();
    if (!bus || !hasOwner(bus, portalName)) return 0;
    // The portal lists an interface only when a backend of the desktop implements it.
    const Variant version = property(bus, portal(remoteDesktopInterface), "version");
    if (!version || !g_variant_is_of_type(version.get(), G_VARIANT_TYPE_UINT32)) return 0;
    return g_variant_get_uint32(version.get());
}

RemoteDesktop* portalRemoteDesktop(uint32_t version) {
    auto* desktop = new RemoteDesktop;
    desktop->bus = sessionBus();
    desktop->road = Road::portal;
    desktop->portalVersion = version;
    desktop->running = false;
    return desktop;
}

bool startPortalSession(RemoteDesktop& desktop, bool mayAsk) {
    if (desktop.running) return true;
    const std::string tokenPath = restoreTokenPath();
    const bool persists = desktop.portalVersion >= persistingVersion;
    const std::optional<std::string> kept =
        persists ? keptRestoreToken(tokenPath) : std::optional<std::string>{};
    if (!kept && !mayAsk) return false;
    GDBusConnection* bus = desktop.bus;
    desktop.lost = false;

    const Response created = request(
        bus, remoteDesktopInterface, "CreateSession",
        [](const char* token) {
            return g_variant_new("(@a{sv})",
                                 options({{"handle_token", g_variant_new_string(token)},
                                          {"session_handle_token", g_variant_new_string(token)}}));
        },
        answerLimit);
    desktop.portalSession = created.code == 0 ? sessionHandle(created.results) : "";
    if (desktop.portalSession.empty()) return false;

    const Response devices = request(
        bus, remoteDesktopInterface, "SelectDevices",
        [&](const char* token) {
            GVariantBuilder builder;
            g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
            g_variant_builder_add(&builder, "{sv}", "handle_token", g_variant_new_string(token));
            g_variant_builder_add(&builder, "{sv}", "types",
                                  g_variant_new_uint32(keyboardDevice | pointerDevice));
            if (persists) {
                g_variant_builder_add(&builder, "{sv}", "persist_mode",
                                      g_variant_new_uint32(persistUntilRevoked));
                if (kept) {
                    g_variant_builder_add(&builder, "{sv}", "restore_token",
                                          g_variant_new_string(kept->c_str()));
                }
            }
            return sessionArguments(desktop, g_variant_builder_end(&builder));
        },
        answerLimit);
    const Response sources =
        devices.code != 0
            ? Response{}
            : request(
                  bus, screenCastInterface, "SelectSources",
                  [&](const char* token) {
                      return sessionArguments(
                          desktop, options({{"handle_token", g_variant_new_string(token)},
                                            {"types", g_variant_new_uint32(monitorSource)},
                                            {"multiple", g_variant_new_boolean(TRUE)}}));
                  },
                  answerLimit);
    // Here the portal's backend asks the user, unless a kept token stands for the answer.
    const Response started =
        sources.code != 0 ? Response{}
                          : request(
                                bus, remoteDesktopInterface, "Start",
                                [&](const char* token) {
                                    return g_variant_new(
                                        "(os@a{sv})", desktop.portalSession.c_str(), "",
                                        options({{"handle_token", g_variant_new_string(token)}}));
                                },
                                askLimit);

    guint32 granted = 0;
    if (started.code == 0) g_variant_lookup(started.results.get(), "devices", "u", &granted);
    const uint32_t wanted = keyboardDevice | pointerDevice;
    if (started.code == 0) desktop.streams = readStreams(started.results);
    if (started.code != 0 || (granted & wanted) != wanted || desktop.streams.empty()) {
        if (tracing()) {
            trace("gnome portal session not started: answer " + std::to_string(started.code) +
                  ", devices " + std::to_string(granted) + ", " +
                  std::to_string(desktop.streams.size()) + " streams");
        }
        // A token that did not start a session is the answer of a consent that is gone.
        if (kept) dropRestoreToken(tokenPath);
        closeSession(desktop);
        return false;
    }
    // The portal hands a token only once: each session's token replaces the last.
    const gchar* token = nullptr;
    if (persists && g_variant_lookup(started.results.get(), "restore_token", "&s", &token) &&
        token) {
        if (!keepRestoreToken(tokenPath, token) && tracing()) trace("gnome portal token not kept");
    } else if (kept) {
        dropRestoreToken(tokenPath);
    }
    desktop.running = true;
    if (tracing()) {
        trace("gnome portal session " + traceWord(desktop.portalSession) + " with " +
              std::to_string(desktop.streams.size()) + " streams" + (kept ? ", restored" : ""));
    }
    return true;
}

void portalMotion(RemoteDesktop& desktop, Point at) {
    const StreamPoint point = streamPoint(desktop.streams, at);
    if (point.stream >= desktop.streams.size()) return;
    callOnly(desktop.bus, portal(remoteDesktopInterface), "NotifyPointerMotionAbsolute",
             g_variant_new("(o@a{sv}udd)", desktop.portalSession.c_str(), emptyOptions(),
                           desktop.streams[point.stream].node, point.x, point.y));
}

void portalButton(RemoteDesktop& desktop, uint32_t code, bool down) {
    callOnly(desktop.bus, portal(remoteDesktopInterface), "NotifyPointerButton",
             g_variant_new("(o@a{sv}iu)", desktop.portalSession.c_str(), emptyOptions(),
                           static_cast<gint32>(code), down ? 1u : 0u));
}

void portalWheel(RemoteDesktop& desktop, bool horizontal, int32_t steps) {
    callOnly(desktop.bus, portal(remoteDesktopInterface), "NotifyPointerAxisDiscrete",
             g_variant_new("(o@a{sv}ui)", desktop.portalSession.c_str(), emptyOptions(),
                           horizontal ? 1u : 0u, steps));
}

void portalKeysym(RemoteDesktop& desktop, uint32_t keysym, bool down) {
    callAndWait(desktop.bus, portal(remoteDesktopInterface), "NotifyKeyboardKeysym",
                g_variant_new("(o@a{sv}iu)", desktop.portalSession.c_str(), emptyOptions(),
                              static_cast<gint32>(keysym), down ? 1u : 0u));
}

// The portal answers a read of its session after the notifications before it, which it has sent
// on to its backend by then; a session it closed answers nothing.
void portalSettle(RemoteDesktop& desktop) {
    if (!property(desktop.bus, sessionOf(desktop), "version")) desktop.lost = true;
}

void portalStop(RemoteDesktop& desktop) {
    closeSession(desktop);
    desktop.lost = true;
}

}  // namespace platform::gnome
