/*
 * Lists GNOME's applications and the active one through the accessibility helpers, and raises an
 * application over D-Bus. activate goes from the snapshot's identifier to the desktop entry, and
 * from the entry to the bus name and object path it calls; if a step yields nothing, it returns
 * without a call.
 */
#include "platform/gnome/apps_gnome.h"

#include <string>

#include "platform/freedesktop/accessible_apps.h"
#include "platform/freedesktop/atspi_focus.h"
#include "platform/freedesktop/desktop_entries.h"
#include "platform/gnome/bus_gnome.h"
#include "platform/trace.h"

namespace platform::gnome {

namespace {

// The object path of a D-Bus activatable application: its name with "." turned into "/" and "-"
// into "_".
std::string applicationPath(const std::string& name) {
    // For example, "org.example.My-App" becomes "/org/example/My_App".
    std::string path = "/" + name;
    for (char& c : path) {
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path;
}

}  // namespace

std::vector<freedesktop::AppSnapshot> runningAppSnapshots() {
    return freedesktop::accessibleAppSnapshots("gnome-shell");
}

std::optional<int32_t> activeAppPid() { return freedesktop::activeApplicationPid(); }

void activate(const freedesktop::AppSnapshot& app) {
    if (!app.bundleId) return;
    const std::optional<freedesktop::DesktopEntry> entry =
        freedesktop::entryWithIdentifier(*app.bundleId);
    if (!entry || entry->value("DBusActivatable") != "true") {
        if (tracing()) trace("gnome no D-Bus activation for " + traceWord(*app.bundleId));
        return;
    }
    GDBusConnection* bus = sessionBus();
    if (!bus) return;
    const std::string name = freedesktop::identifierOf(*entry);
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
    // g_variant_new consumes the builder, here an empty dictionary. callAndWait forbids
    // auto-start, so an application that does not own its name is not launched by this call.
    callAndWait(bus, {name.c_str(), applicationPath(name), "org.freedesktop.Application"},
                "Activate", g_variant_new("(a{sv})", &platformData));
}

}  // namespace platform::gnome
